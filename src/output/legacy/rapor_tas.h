#pragma once
// TFRaporTas ("Rapor Tasarim "), the legacy report designer: the report's SQL on the editor's
// first line is run into a grid, a print template is generated from the grid's columns, and
// the report is tried in the legacy report window and saved as an RPR file. The grid is
// exported, printed and kept as named views with their SQL; a table's structure is shown; the
// template's captions are translated into English and recorded as report sentences.
#include "forms/base/form_ml.h"
#include "forms/list/report_designer_link.h"

#include <QComboBox>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QToolBar;

namespace nv::core {
class TDDSet;
}
namespace nv::grid {
class DataSource;
class GridControl;
class GridPrintLink;
class TableView;
} // namespace nv::grid
namespace nv::forms {
class TAction;
class TActionList;
} // namespace nv::forms

namespace nv::output {

// The table box: its list is filled just before it drops down.
class TableBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

class TFRaporTas : public forms::TFormML, public forms::ReportDesignerLink
{
    Q_OBJECT
public:
    explicit TFRaporTas(QWidget *parent = nullptr);
    ~TFRaporTas() override;

    // --- the field chooser's link --------------------------------------------------------
    QString tableBoxText() const override;
    core::TDDSet *designerDataSet() const override;
    void replaceFirstEditorLine(const QString &line) override;

    // --- steps ---------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormClose(forms::CloseAction &action) override;
    void FormDestroy() override;

    // --- handlers ------------------------------------------------------------------------
    void SQLCalistir();         // F2, the tool button, "SQL Çalıştır"
    void SablonuOlustur();      // F3, "Rapor Sablonunu Hazirla"
    void RaporuGoster();        // F4, the tool button
    void TasarimiKaydet();      // F5, the tool button: the editor as a report file
    void RaporuSec();           // F1, the tool button
    void YeniRapor();           // "Yeni Rapora Basla", the tool button
    void KapatClick();          // the tool button: asks first
    void SQLOlustur();          // the pop-up's "SQL Olustur", Enter in tableCB
    void TabloListesi();        // tableCB drops down
    void BtnAlanSecClick();     // "Alanları Seç"
    void BitBtn2Click();        // "Tablo Yapısı "
    void SatirlariBirlestir();  // "Seçili Satirlari Birlestir"
    void BuyukHarfeCevir();     // "Seçili Satirlari Büyük Harfe Çevir"
    void ListeDegisiklik();     // "Liste Değişiklik Yapılabilir"
    void FontDegistir();        // "Font Degistir"
    void CiktilariEkranda();    // "Çiktilari Ekranda Göster"
    void CiktilariDos();        // "Çiktilari DOS Modunda Yazdir"
    void XMLOlarakKaydet();     // "XML Olarak Kaydet"
    void RefreshColumns();
    void OtoGenislik();
    void CBOtoClick();
    void cb1Click();
    void ExcelStd();            // "Excel Std"
    void HTMLGonder();          // "HTML Gönder"
    void ANorvaniExcelExecute();
    void Yazdir();
    void GorunumKaydet();       // "Tasarımı Kaydet" of the action panel: the grid view
    void GorunumAc();           // "Tasarımı Aç"
    void DilDegistir();         // F6

    // The print link of the grid as "Yazdır" prints it.
    std::unique_ptr<grid::GridPrintLink> makePrintLink() const;
    // The editor's lines (an empty editor has none).
    QStringList editorLines() const;
    forms::TAction *action(const QString &name) const;
    QAction *menuItem(const QString &name) const;

    // The wait before an export is opened.
    static constexpr int OpenDelayMs = 1000;

    // --- controls ------------------------------------------------------------------------
    QMenuBar *MainMenu1;
    QMenu *Sistem1;
    QToolBar *ToolBar1;
    QLabel *Label1;
    TableBox *tableCB;
    QLabel *RCLABEL;
    QPushButton *BitBtn2, *BtnAlanSec;
    QCheckBox *cb1, *CBOto;
    grid::GridControl *cxStdGrid;
    grid::TableView *DBG;
    grid::DataSource *DataSource1;
    QWidget *Panel1;
    QLineEdit *EBaslik;
    QLabel *Cetvel;
    QPlainTextEdit *MM;
    QMenu *PopupMenu1;
    core::TDDSet *q = nullptr;
    core::TDDSet *q2 = nullptr;
    grid::DataSource *DataSource2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildActions();
    QString firstLine() const;
    void setEditorLines(const QStringList &lines);
    void newDataSet();
    QString viewFolder() const;
    QString translateText(const QString &text);
    void exportGrid(bool html);

    forms::TActionList *m_actions = nullptr;
    QList<QAction *> m_menuItems;
    bool m_listEditable = false;
};

} // namespace nv::output
