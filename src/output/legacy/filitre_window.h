#pragma once
// TFFilitre ("Sorgu"), the legacy report window: reads an RPR file, offers seven condition rows
// over the fields its template prints, an order, a grouping field, extra conditions and the
// output choice, runs the report's query with the conditions and sends the rows to the chosen
// output; edits the file, adds it to the user's report menu, designs its layout, sets its rights
// and moves it to and from the maker's server.
#include "forms/base/form_ml.h"
#include "output/legacy/rpr_file.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace nv::grid {
class DataSource;
class TableView;
} // namespace nv::grid
namespace nv::ui {
class RadioGroup;
}
namespace nv::forms {
class TPageControl;
}

namespace nv::output {

class TFFilitre : public forms::TFormML
{
    Q_OBJECT
public:
    static constexpr int Rows = 7;

    explicit TFFilitre(QWidget *parent = nullptr);
    ~TFFilitre() override;

    // --- public fields -------------------------------------------------------------------------
    QString RaporAdi; // the report file name (a full path when it holds "\")

    // --- steps and handlers --------------------------------------------------------------------
    void FormShow() override;
    void FormClose(forms::CloseAction &action) override;
    void RaporuOku();
    void PCChange();
    void RaporShow();
    void RaporlaClick();
    void VazgecClick();
    void BitBtn1Click();
    void BDizaynClick();
    void GroupBox7Click();
    void SpeedButton1Click();
    void btnDownloadClick();
    void btnUploadClick();
    void btnNewReportStyleClick();
    void cb1Click();
    void RGCiktiTuruClick();
    void TableCB0Change();
    // The key handler of the fourteen value edits; `edit` is the edit the key went to.
    void EDeger0KeyDown(QLineEdit *edit, int key);
    void BtnCopy0Click(int row);
    void TarihseBul() {}

    // --- the report as read --------------------------------------------------------------------
    const QString &fullPath() const { return m_fullPath; }
    const QString &fileSql() const { return m_fileSql; }
    const QString &runSql() const { return m_runSql; }
    const QString &templateText() const { return m_template; }
    const QString &titleLine() const { return m_title; }
    const QStringList &fields() const { return m_fields; }
    RprFieldKind kindOf(const QString &field) const;
    // The layout file name of the report (without folder).
    QString layoutName() const;
    // The heading the window shows (the title).
    QString heading() const;

    // --- controls ------------------------------------------------------------------------------
    QLabel *Panel1;
    QToolButton *SpeedButton1, *btnDownload, *btnUpload;
    QCheckBox *cb1;
    QPushButton *btnNewReportStyle, *Raporla, *Vazgec, *BitBtn1, *BDizayn;
    forms::TPageControl *PC;
    QWidget *Rapor, *Tasarim;
    QGroupBox *GroupBox1;
    QComboBox *OrderByEdit, *GruplaE;
    QLineEdit *ESS;
    QGroupBox *GroupBox7;
    QLabel *LabelOrnek;
    QLineEdit *EkWhere;
    ui::RadioGroup *RGCiktiTuru;
    QGroupBox *GBKosul;
    QComboBox *TableCB[Rows];
    QLineEdit *EDeger[Rows];
    QLineEdit *EDegerS[Rows];
    QPushButton *BtnCopy[Rows];
    QLabel *EDegerAdi[Rows];
    QLabel *EDegerSAdi[Rows];
    QComboBox *OperatorCB[Rows];
    QRadioButton *RBVe[Rows], *RBVeya[Rows];
    grid::TableView *DBG;
    QLabel *NRaporAdi;
    QPlainTextEdit *MMTasarim;
    grid::DataSource *dsFSDMq = nullptr;
    // The department panel of the attendance report, while it is shown.
    QPointer<QFrame> DepartmanPanel;
    QPointer<QListWidget> DepartmanList;

    // The wait before the exported workbook is opened; empty: outputState().openDelay, else
    // the thread sleeps.
    static constexpr int OpenDelayMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildConditions();
    void runReport();
    void outputRows();
    void exportGrid();
    void applyGrouping();
    // The report file's text into `editor`; empty when there is no file.
    void showDesign(QPlainTextEdit *editor) const;
    void departmentChosen(const QString &item);
    int rowOfEdit(const QLineEdit *edit) const;
    QLabel *labelOfEdit(const QLineEdit *edit) const;

    QString m_fullPath;
    QString m_fileSql;
    QString m_runSql;
    QString m_template;
    QString m_title;
    QStringList m_templateLines;
    QStringList m_fields;
    bool m_stockCount = false;
};

} // namespace nv::output
