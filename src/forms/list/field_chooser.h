#pragma once
// The field chooser TFAlanSec ("Alan Seçimi"): the fields of the legacy report designer's table
// are picked and ordered, with an order field, and "&Aktar" writes the SELECT into the first
// line of the designer's editor (report_designer_link.h). The column chooser TFKolonD ("Kolon
// Dizayn") keeps its lists and moves; its caller fills and reads the lists.
#include "forms/base/form_ml.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QToolButton;

namespace nv::forms {

class TFAlanSec : public TFormML
{
    Q_OBJECT
public:
    explicit TFAlanSec(QWidget *parent = nullptr);

    QLabel *SrcLabel;
    QListWidget *SrcList;
    QLabel *DstLabel;
    QListWidget *DstList;
    QToolButton *IncludeBtn;
    QToolButton *IncAllBtn;
    QToolButton *ExcludeBtn;
    QToolButton *ExAllBtn;
    QLabel *SiraLabel;
    QToolButton *UpBtn;
    QToolButton *DownBtn;
    QLabel *Label1;
    QComboBox *cbSiralama;
    QCheckBox *Hepsi;
    QPushButton *OkBtn;
    QPushButton *BtnVazgec;

    // After the base step: the designer's table fields into the source list and the order box.
    void FormShow() override;
    // The transfer of "&Aktar"; the window then ends with OK.
    virtual void OKBtnClick();

    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void UpBtnClick();
    void DownBtnClick();

    // Appends the selected entries of List, in order and with their data, to Items, then
    // deletes them from List.
    void MoveSelected(QListWidget *List, QListWidget *Items);
    // The first selected row of List; -1 when none is.
    int GetFirstSelection(QListWidget *List) const;
    // Focuses List and selects the row at Index: 0 for -1, the last row beyond it, none in an
    // empty list. Then SetButtons.
    void SetItem(QListWidget *List, int Index);
    // ">" and ">>" with entries in the source list, "<" and "<<" with chosen ones.
    void SetButtons();

    // The SELECT of the transfer on `table`.
    QString SelectText(const QString &table) const;

private:
    void MoveAll(QListWidget *from, QListWidget *to);
    void MoveChosen(int step);
};

class TFKolonD : public TFAlanSec
{
    Q_OBJECT
public:
    explicit TFKolonD(QWidget *parent = nullptr);

    // The base window's show step only: no field query.
    void FormShow() override;
    // No transfer: the caller reads the lists.
    void OKBtnClick() override;
};

// Registers the field chooser, the column chooser and the list type window.
void RegisterFieldChooserWindows();

} // namespace nv::forms
