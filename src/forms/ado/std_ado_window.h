#pragma once
// TFStdAdo, the second standard window for one table: a list page (TSG), a record page (TSR)
// and a detail page (TSD) in a page control whose tabs are shrunk, over the list dataset tDBG
// on the plain data grid DBG. A derived window gives tDBG its table, and where it wants them
// binds the detail grid DBD and the record-page grid RDBD to datasets of its own and puts its
// editors on Panel3. Opening, record editing (new, edit, copy, delete, save, cancel), printing,
// rights, keys, the header tools and the change log are the window's.
//
// Rights, Users.Cfg and the rights editor use the rights key (the caption as designed).
// Copying and the kept old values follow the number of fields. A batch save writes the master
// first and the record-detail rows after it, in one transaction.
#include "forms/base/form_ml.h"
#include "forms/list/list_output_hooks.h"
#include "forms/base/list_window.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTabBar;
class QToolButton;
class QStyleOptionViewItem;

namespace nv::core {
class TDDSet;
}
namespace nv::db {
class Connection;
class DataSet;
class DbError;
} // namespace nv::db
namespace nv::grid {
class DataSource;
class DBGrid;
class GridColumn;
} // namespace nv::grid

namespace nv::forms {

class TPageControl;

class TFStdAdo : public TFormML, public ListWindow
{
    Q_OBJECT
public:
    explicit TFStdAdo(QWidget *parent = nullptr);

    Kind listKind() const override { return Kind::StdAdo; }
    core::TDDSet *listDataSet() const override { return tDBG; }

    // --- the three virtual operations, in slot order -----------------------------------------
    virtual void RecordNoShow();
    virtual void PCChange(QObject *Sender);
    virtual void Filitrele();

    // --- steps -------------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void FormClose(CloseAction &action) override;
    void FormKeyDown(int &key, TShiftState shift) override;
    // The window lost the activation: no tab of the tab bar is highlighted.
    void FormDeactivate();

    // --- operations ----------------------------------------------------------------------------
    void Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *menu);
    // Reads the layout file (creating it from the list on the first opening) and applies it:
    // columns of the three grids, mandatory fields, captions, the date filter, the filter bar.
    virtual void AlanlariOku();
    // The layout file's name without folder and extension: the first 8 characters of Name, or
    // of the cleaned caption for a window named "FGeneric".
    QString LayoutFileName() const;
    // Its full path in the program's Tnm folder.
    QString LayoutFilePath() const;
    // The set-up of one column of DBG, DBD or RDBD; a list column gets its filter edit, left of
    // which the next one starts (`left` moves on).
    void KolonAyarla(grid::GridColumn *column, grid::DBGrid *grid, int &left, bool first);
    // The list SELECT of the filter bar, the tab and the extra filter (Filitrele runs it); sets
    // AllFilter and the row limit. An extra filter that is not one condition throws.
    QString ListSelect();
    // The condition of one filter text on a list column; empty when the text does not fit it.
    QString ColumnCondition(grid::GridColumn *column, const QString &filterText) const;
    // A click on a list title marks the sort column, or unmarks it.
    void DBGTitleClick(grid::GridColumn *column);
    bool SortMarked(const grid::GridColumn *column) const;
    void SBSilClick();
    void PFilterDblClick();
    // The filter bar's edit of a field (names compared without case); null when none.
    QLineEdit *filterEdit(const QString &fieldName) const;
    void CaptionKaydet();
    void RecordShow();
    void BtnDetayClick();
    void ZorunluAlanKontrol();
    // The header caption of the detail page: CTSD with its ":NAME" placeholders filled.
    QString DetailCaption() const;

    void NewRecClick();
    void EditRecClick();
    void CloneRecClick();
    void DeleteRecClick();
    void SelectRecClick();
    void BtnPostClick();
    void BtnKaydetClick();
    void BtnVazgecClick();
    void BitBtn10Click();
    void KYazClick();
    void BitBtn22Click();
    // The record print of KYaz.
    void KayitYazdir();

    void BtnAddClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn9Click();
    void BitBtn1Click();
    // Leaving DBD with unsaved changes asks to save them.
    void DBDExit();
    // Entering RDBD while the list inserts saves the new list row first.
    void RDBDEnter();
    // Entering a column: the auto-open lookup column of RDBD, and a lookup column of DBG while
    // the list is not browsing, drop their list down.
    void RDBDColEnter(grid::GridColumn *column);
    void DBGColEnter(grid::GridColumn *column);

    void RapImgClick();
    void LogImageClick();
    void GuvenlikImageClick();
    void LOGOClick();
    void KaytTarihesiLog1Click();
    void LanguageDesign1Click();
    void HepsiniSe1Click();
    void AktifParametreler1Click();
    void elefonRehberi1Click();
    void HesapMakinesi1Click();
    void BtncevirClick();
    void Manual1Click();
    void SBHelpClick();

    void Panel4Resize();
    void Panel8Resize();

    // An audit row of the current record into LOG (descendants call it).
    void LogTut();
    // Record-page editors for descendants without their own.
    void RFOlustur();

    // The record-history filter of the current list row.
    QString RecordHistoryFilter() const;

    // --- layout saving, the column chooser, the Notepad openers, templates and list output ---
    // "Form Tasarımını Kaydet": the columns of the active page's grid into the layout file.
    void ListeAlanlarnKaydet1Click();
    // "Formda Gözükecek Alanları Seç": the list columns chosen in TFKolonD.
    void AlanlarListedenSe1Click();
    // The Notepad openers, each after the system password: the layout file, the list, record,
    // detail list and detail record templates.
    void ListeAlanlar1Click();
    void RaporFormat1Click();
    void YazdrFormat1Click();
    void DetayRaporFormu1Click();
    void DetayYazdrFormu1Click();
    // "Liste Çıktısını Otomaik Dizayn Et": the list template made again from the list grid.
    void ListektsnOtomaikDizaynEt1Click();
    // Writes the list template from the grid's columns when there is none.
    void RaporOlustur(grid::DBGrid *grid);
    // "&Listele", "Ya&zdır" and "&Excel" of the list and detail pages.
    void ReportClick();
    void BitBtn7Click();
    void BitBtn8Click();
    // The record print of a descendant: the list's record template with the list and detail.
    void IslemleriIleYazdir();
    // Template names in the Tsr folder, after Name (also for a window named "FGeneric").
    QString ListTemplateName() const;
    QString RecordTemplateName() const;
    QString DetailListTemplateName() const;
    QString DetailRecordTemplateName() const;

    // --- the filter bar's date and places, the tab strip, the extra filter, the search -------
    // The tab strip of the tab field TabAlani: `width` below 2 sizes the tabs by their texts; the
    // values come from the first column of `sql` (one SELECT), else from the non-empty `fixed`
    // values, key n standing at n - 1. A query that fails leaves the strip as it was.
    void SetupTabs(int width, const QString &sql, const QStringList &fixed);
    void TabGChange();
    // After the "Ek Filitre Şifresi" password, edits the extra filter and filters by it; a
    // filter that the list cannot run is refused and the one before stays.
    void SBEkFilitreClick();
    void cbTarihFiltreVarClick();
    // The date filter's picker closed: its date goes into the edit while the box is checked.
    void dtpEFiltreCloseUp();
    // The filter bar's edits (and the date picker) under their columns as the list is resized
    // and scrolled.
    void PlaceFilterEdits();
    // Moves to the first list row whose search column (LBul) starts with EAra's text, in
    // Turkish case rules; a date column takes a whole date (5 or 10 characters).
    void Bul();
    void EAraChange();
    void EAraKeyUp(int &key);
    void BBulClick();
    // The most rows EAraChange searches as the text is typed, in selection or in normal mode.
    static int TypingSearchLimit(bool selectionMode);
    // Connects the handlers above (the constructor calls it).
    void bindSearchHandlers();

    // --- fields ------------------------------------------------------------------------------
    QString IslemMode;
    std::vector<QVariant> OldRecord;
    bool tAcik = false;
    bool tAcikRD = false;
    bool tAcikD = false;
    bool KaydetYeni = false;
    QString CTSG, CTSR, CTSD;
    QString AllFilter;
    QStringList ZorunluAlanlar;
    bool TarihFiltresiAktif = false;
    bool TarihFiltreAlanSaatIceriyor = false;
    QString TarihFilitrelemeAlani;
    QString FieldEditButton;
    QString OtomatikAcilanKolon;
    QString TabAlani, TabFiltresi;
    int PMargin = 0;

    // --- components ----------------------------------------------------------------------------
    QLabel *Panel1;
    QToolButton *RapImg, *LogImage, *GuvenlikImage, *LOGO;
    QPushButton *btncevir;
    QFrame *PHelp;
    QToolButton *SBHelp;
    TPageControl *PC;
    QWidget *TSG, *TSR, *TSD;

    QFrame *Panel4;
    QPushButton *NewRec, *EditRec, *DeleteRec, *SelectRec, *SelectRecBYKCHE, *CloneRec,
        *BtnDetay, *PrintRec, *Report, *btnFilitrele, *BtnPost;
    QFrame *PFilter;
    QToolButton *SBSil;
    core::TDDSet *tDBG;
    grid::DataSource *dsDBG;
    grid::DBGrid *DBG;
    QTabBar *TabG;
    QGroupBox *GBALt;
    QPushButton *BBul;
    QLineEdit *EAra;
    QLabel *LCount, *LBul, *EkFilitre;
    QCheckBox *cbTarihFiltreVar;
    QToolButton *SBEkFilitre;

    QFrame *Panel3;
    QScrollArea *SCB;
    grid::DBGrid *RDBD;
    QFrame *PAltToplam;
    QFrame *Panel5;
    QPushButton *BitBtn10, *KYaz, *BitBtn22, *BtnKaydet, *BtnVazgec;

    QFrame *Panel8;
    QPushButton *BtnAdd, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn9, *BitBtn8,
        *BitBtn1;
    grid::DBGrid *DBD;
    QLabel *LCountD, *DBakiye;
    QLineEdit *EAraD;
    QPushButton *BBulD;

    QMenu *PupM;
    QMenuBar *StdMenu;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The datasets of the record-page and detail grids; null while unbound.
    db::DataSet *recordDetailDataSet() const;
    db::DataSet *detailDataSet() const;
    int activePageIndex() const;
    void showPageIndex(int index);
    // The header text of a page index.
    void showPageCaption(int index);
    // Takes a page out of the page control (the window has nothing to show on it).
    void removePage(const QString &name);

private:
    void buildHeader();
    void buildListPage();
    void buildRecordPage();
    void buildDetailPage();
    void buildPopupMenu();
    void bind(QAbstractButton *button, std::function<void()> handler);
    void openList();
    // The header tells that the connection was closed and opened again.
    void showReconnected();
    // Opens the list for its fields with no rows ("1=0"); false when it was open already.
    bool openListForFields();
    void openRecordDetail();
    // The question of a table that cannot be opened; Yes adds the columns it lacks.
    void offerTableRepair(core::TDDSet &dataSet, const std::exception &e);
    bool save();
    void saveBatch(db::DataSet *rd);
    void leaveRecordPage();
    void setSelectedRecordCode();
    void centrePanel3();
    void dropLookupList(grid::DBGrid *grid);
    // A lookup cleared by Delete starts an edit of a browsing row only with the edit right.
    bool mayEdit(const db::DataSet *ds) const;
    void placeInSlots(QFrame *panel, const QList<QWidget *> &buttons);
    bool handleKey(int &key, TShiftState shift);
    void drawRecordDetailRow(QStyleOptionViewItem &option, int recordNumber);
    void restoreCursor();
    db::Connection *listConnection() const;
    void buildFilterEdit(grid::GridColumn *column, int &left, bool first);
    bool m_layoutReadOnlyTold = false;
};

// One column entry of the layout file: the title before the first ",", the width after it
// (30 when missing or no whole number).
struct LayoutColumn
{
    QString title;
    int width = 30;
};
LayoutColumn ParseLayoutColumn(const QString &value);
// A caption as one file name: no path separators, no "..", no characters files cannot hold.
QString CleanLayoutName(const QString &caption);
// A layout file that is there but cannot be read: it is never written over.
bool LayoutFileUnreadable(const QString &path);
// A Windows colour value $00BBGGRR.
QColor WindowsColor(quint32 bbggrr);

// The output dispatcher with a template of the Tsr folder, a header and a detail dataset; an
// error when none is installed.
void StdAdoReportOutput(const QString &templateName, db::DataSet *header, db::DataSet *detail);
// The list template of a grid's columns: an empty line, the three header lines (Turkish or
// not), a blank and the title, an empty line, the title, dash and record lines. Numeric tokens
// get ">", or "|" with `pipeTokens`.
QStringList ListTemplateLines(const QList<grid::GridColumn *> &columns, const QString &title,
                              bool turkish, bool pipeTokens);
// Writes it into the Tsr folder when the template is not there; true when it wrote.
bool WriteListTemplate(grid::DBGrid *grid, const QString &templateName, const QString &title);
// The session speaks Turkish (no language chosen, "TR" or "TURKISH").
bool SessionIsTurkish();
// The widths the column chooser writes for `count` chosen columns of a grid `gridWidth` wide:
// (width − 39) / n each (n = 20 above 15 columns), the last the rest less 45; none below 30.
QList<int> ChosenColumnWidths(int gridWidth, int count);

// The record count text of the list: "Toplam : n Kayıt" (thousands separators), or the cut at
// the row limit when the count equals eTop.
QString RecordCountText(qint64 count, const QString &eTop, bool translationOn);
// Fills ":NAME" placeholders in one left-to-right pass: a name runs from after the colon to
// before the next blank or the end; `value` gives its text, empty for no field. Values are
// never read again for placeholders.
QString FillPlaceholders(const QString &text, const std::function<QString(const QString &)> &value);
// The record page's new group top and left positions of RFOlustur, one editor pair at a time.
struct RecordEditorPlace
{
    int top;
    int left;
};
// The places of `count` label-editor pairs; `groupStarts` marks the fields with tag 98.
std::vector<RecordEditorPlace> RecordEditorPlaces(const std::vector<bool> &groupStarts);

// The read-only "Aktif Parametre Listesi" window of the module values, passwords and
// connection strings left out, run modally.
void ShowActiveParameters(QWidget *parent);
// Its rows: name and value.
QList<std::pair<QString, QString>> ActiveParameterRows();

} // namespace nv::forms
