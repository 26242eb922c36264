#pragma once
// TFStdDev, the standard list window: a table of the database as a grid (the list page `TSG`),
// one record of it as an editing page (`TSR`) and the detail rows of the focused record (`TSD`),
// with a fixed set of actions on its bars. Every list window of the program derives from it,
// adds its datasets, columns and editors, and leaves the rest here.
//
// Construction builds the window resource (std_list_window.cpp); the create and show steps,
// the pages and the list's opening are in std_list_steps.cpp, the actions with their rights and
// enabling in std_list_actions.cpp, keys, wheel, double clicks and resizing in
// std_list_keys.cpp. The opener (form_opener.h) sees the window through ListWindow.
//
// A non-modal list window is a top-level window of its own (no parent, Qt::Window), so it has
// its own entry on the task bar.
#include "core/data/ddset.h"
#include "forms/base/actions.h"
#include "forms/base/form_ml.h"
#include "forms/base/list_window.h"
#include "forms/base/page_control.h"
#include "platform/grid/views/table_view.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QSettings;
class QTabBar;
class QToolBar;
class QToolButton;


namespace nv::ui {
class StatusBar;
}

namespace nv::grid {
class FilterCriteria;
class GridFilterBox;
struct ExportOptions;
struct PrintSettings;
struct FilterList;
struct SortItem;
class GridColumn;
class GridController;
class ButtonEdit;
class DataSource;
class EmptyableDateEdit;
class GridControl;
class LayoutControl;
class TableView;
} // namespace nv::grid

namespace nv::forms {

// The grid report link of the list grid: page settings, print title and the header and footer
// texts that the list tools print with.
class TGridReportLink : public QObject
{
    Q_OBJECT
public:
    explicit TGridReportLink(QObject *parent = nullptr) : QObject(parent) {}

    bool landscape = true;
    bool scaleToFit = true;
    bool shrinkToPageWidth = true;
    double marginMm = 12.7;
    double headerMm = 5.08;
    double footerMm = 5.08;
    bool grayShading = true;
    QString printTitle = QStringLiteral("StdForm");
    // The right footer and the lines of the right header.
    QString rightFooter;
    QStringList rightHeader;
};

class TFStdDev : public TFormML, public ListWindow
{
    Q_OBJECT
public:
    explicit TFStdDev(QWidget *parent = nullptr);
    ~TFStdDev() override;

    // --- ListWindow -----------------------------------------------------------------------------
    core::TDDSet *listDataSet() const override { return tGrid ? tGrid.data() : tDBG; }

    // --- the window's steps ---------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyDown(int &key, TShiftState shift) override;
    // The base window's key combinations do not run in a list window.
    void FormKeyUp(int &key, TShiftState shift) override;
    virtual void FormDeactivate();
    virtual void FormResize();

    // --- virtual operations, in slot order ------------------------------------------------------
    // The cancel of the record page (Kapat, and closing on the record page).
    virtual void BtnVazgecClick(QObject *sender = nullptr);
    virtual void RecordShow();
    virtual void RecordNoShow();
    virtual void PCChange(QObject *sender);
    virtual void ADetayExecute(QObject *sender);
    virtual void Filitrele();
    virtual void UpdateBatch_DigerDetayTablolar() {}
    virtual void CancelBatch_DigerDetayTablolar() {}

    // --- public operations ----------------------------------------------------------------------
    // Applies the rights of group UG on the window of rights key FC to the actions and to the
    // top-level items of `menu`.
    void Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *menu);
    void CaptionKaydet();
    // The form row and the layouts (filled by the layouts of the window).
    virtual void ReadFormValues();
    virtual void FormTasariminiYukle();
    virtual void AlanlariOku();
    virtual void ListeAlanlariniKaydet();
    // The size, design and required-fields tools of the form row.
    void btnFormBoyutlariniKaydetClick();
    void AFormSilExecute();
    void AZorunluExecute();
    void AKolonTasSifirlaExecute();
    // Create step 7: the tab strip from TabSql's rows or the lines of Tabs.
    virtual void SetupTabs();
    // The first and last date of the date bar by the tag of SDTP1.
    void SetTarihAralik();
    // The caption of the record and detail pages.
    QString CTSD_Olustur() const;
    void AktifGridBul();
    void AktifTblViewBul();
    void AktifTableBul();
    // The text Show SQL shows.
    QString ShowSqlText() const;

    // The record page's row dataset; the setter keeps the dataset's BeforeInsert handler and
    // puts tRecBeforeInsert in its place.
    core::TDDSet *tRec() const { return FtRec; }
    void setTRec(core::TDDSet *dataSet);

    // The bar colours of the program colour index (0 to 14).
    static QColor BarColour(int index);

    // --- handlers ---------------------------------------------------------------------------------
    void DBGDblClick();
    void RDBDDblClick();
    // Whether a row may be added now: the add action, brought up to date, is enabled. Every
    // key and button that inserts or appends asks it.
    bool addAllowed();
    void dsDBGStateChange();
    void tDBGAfterScroll();
    virtual void DBGFocusedRecordChanged() {}
    virtual void cxStdRGridEnter() {}
    void AYetkilerExecute();
    void AShowSQLExecute();
    void AHizliModExecute();
    virtual void AYenileExecute();
    virtual void AEkleExecute();
    void tRecBeforeInsert(db::DataSet &dataSet);

    // --- filtering, sorting, tabs, the date bar and the branch box ------------------------------
    // The grid's filter changed: FGridFilter from it, then the list is filtered.
    void DBGDataControllerFilterBeforeChange(const grid::FilterCriteria &criteria,
                                             db::DataSet *dataSet, const QString &filterText);
    // Appends the conditions of L, joined by L's operator, to S.
    void GridFilterToSql(const grid::FilterList &L, QString &S);
    void AFilitreExecute();
    void DBGDataControllerSortingChanged(const QList<grid::SortItem> &sorting);
    void TabGChange();
    void mnuDatePeriodsClick(QAction *item);
    void BBBuayClick();
    void bbOncekGunClick();
    void bbSonrakiGunClick();
    void SDTP1Change();
    void mnuTarihEsitleClick();
    void mnuilktarihesitleClick();
    void BESubelerPropertiesButtonClick(int buttonIndex);
    void DBGFocusedItemChanged(grid::TableView *view);
    void DBGEditKeyDown(grid::GridColumn *column, QWidget *editor, int &key);
    // The day the date bar counts from (today; tests set their own).
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // --- record editing: add, edit, show, delete, copy, save, pick (std_list_edit.cpp) ----------
    void AGorExecute();
    void ASilExecute();
    void ACogaltExecute();
    void AKaydetExecute();
    void ASecExecute();
    // Stops the save with the first mandatory field (ZorunluAlan) the list row leaves empty.
    void ZorunluAlanKontrol();
    // A field the copy leaves out.
    void AddCloneIgnore(const QString &fieldName);
    // The list dataset's post-error event: the error is shown translated and the post ends
    // silently; a duplicate counter key may be mended first.
    void tDBGPostError(db::DataSet &dataSet, const Error &error, db::DataAction &action);
    // Handlers that derived windows may bind.
    void KayitSil();
    void CloneRecClick();
    void BtnPostClick();
    void RDBDEnter();

    // --- closing and moving (std_list_close.cpp) --------------------------------------------------
    void KapatExecute();
    void ADgeriExecute();
    void FormCloseQuery(bool &canClose) override;
    void FormClose(CloseAction &action) override;
    void AIlkKayitExecute();
    void AOncekiExecute();
    void ASonrakiExecute();
    void ASonKayitExecute();

    // --- record rows, detail, history, documents (std_list_records.cpp) ----------------------------
    void ARecSatirSilExecute();
    void BBDosyadanOkuClick();
    void RDBDNavigatorButtonsButtonClick(int index, bool &handled);
    void DBDNavigatorButtonsButtonClick(int index, bool &handled);
    void ADYenileExecute();
    void AKayitGecmisiExecute();
    void KaytTarihesiLog1Click() { AKayitGecmisiExecute(); }
    void ABelgelerExecute();
    // The documents folder of the current list row (ends with a separator).
    QString BelgelerKlasoru(QString *fileMask = nullptr) const;
    void DBDExit();
    void BtnDEkleClick();
    void BtnDSilClick();
    void BtnDCogaltClick();
    void PersianDateExit(QObject *sender);
    void cxBtnHazirlaClick() { ADYenileExecute(); }
    void NavButtonDuzenle() {}
    void ADizaynExecute() {}
    void TDBDBeforeOpen() {}

    // --- list tools: exports, print preview, copy, selection, columns (std_list_tools.cpp,
    // std_list_print.cpp) and the window tools (std_list_window_tools.cpp) ----------------------
    void AExceleGonderExecute();
    void AHTMLGonderExecute();
    void AXMLGonderExecute();
    void ATextGonderExecute();
    void AElExcelExecute();
    void ADexcelExecute();
    void BtnDExcelClick();
    void AListeleExecute();
    // The paper of the preview from the per-computer setting; another value keeps `settings`.
    void dxStdPrinterBeforePreview(grid::PrintSettings &settings);
    void ACopyClipExecute();
    void ATumunuSecExecute();
    void ATumBirakExecute();
    void AOtoKolonGenisExecute();
    void AEkranaSigExecute();
    void AOtoEditExecute();
    void AGruplamaExecute();
    void AAltBilgiExecute();
    void AGrupAltBilgiExecute();
    void AGFilitreExecute();
    void ADilTabloExecute();
    void AFormTasAcExecute();
    void btnFormCalismaParametreleriClick();
    void bbislemPopup();
    void HepsiniSe1Click();
    void LanguageDesign1Click();
    void Manual1Click();
    void elefonRehberi1Click();
    void HesapMakinesi1Click();
    void YetkiTanmlar1Click();
    void DBGCellDblClick();
    void SpeedButton2Click();
    // Printing through the report chooser and the layout-report host, the report designer,
    // the list template's print and the templates in the editor (std_list_report.cpp).
    void AYazdirExecute();
    void ADYazdirExecute();
    void ARaporlamaExecute();
    void ReportClick();
    void KYazClick();
    void RaporFormat1Click();
    void YazdrFormat1Click();
    void DetayRaporFormu1Click();
    void DetayYazdrFormu1Click();
    // Rows copied from a spreadsheet added to the active list (std_list_paste.cpp).
    void AExceldenOkuExecute();
    virtual void ExceldenOku();
    // The list grid's filter box.
    grid::GridFilterBox *filterBox() const;
    // The random suffix (0 to 99) of an Excel export's name, and the wait before an exported
    // file is opened (tests set their own).
    std::function<int()> RandomSuffix;
    int OpenDelayMs = 1000;

    // --- the window resource ----------------------------------------------------------------------
    TPageControl *PC;
    QWidget *TSG;
    QWidget *TSR;
    QWidget *TSD;
    grid::GridControl *cxStdGrid;
    grid::TableView *DBG;
    QTabBar *TabG;
    QGroupBox *GBAlt;
    QLabel *LCount;
    QFrame *Panel1;
    QFrame *Panel3;
    grid::GridControl *cxStdRGrid;
    grid::TableView *RDBD;
    QFrame *PAltToplam;
    QFrame *Panel5;
    grid::LayoutControl *LC;
    grid::GridControl *cxStdDGrid;
    grid::TableView *DBD;
    core::TDDSet *tDBG;
    grid::DataSource *dsDBG;
    core::TDDSet *TDBD;
    grid::DataSource *dsDBD;
    QMenuBar *StdMenu;
    ui::StatusBar *SBar;
    QObject *BM;
    QToolBar *BMBarCaption;
    QToolBar *BMBarSmlStd;
    QToolBar *BMBarDBNav;
    QToolBar *PStdT;
    QMenu *pMnuAraclar;
    QMenu *PMnuListele;
    QMenu *mnuSTools;
    QMenu *bbislem;
    QMenu *mnuDateSetter;
    QMenu *DiliDeitir1;
    QLabel *mnuFormCaption;
    QLabel *mnuRecInfo;
    grid::ButtonEdit *BESubeler;
    grid::EmptyableDateEdit *SDTP1;
    grid::EmptyableDateEdit *SDTP2;
    QObject *dxStdPrinter;
    TGridReportLink *dxStdCPLink1;
    QObject *dsStdPageStp;
    TActionList *StdActList;
    QMenu *cxGPopM;
    QMenu *DBGPop;
    QMenu *DBDPop;
    QMenu *cxGridPMenu;
    QMenu *cxGPM;

    // The action of that name; throws when there is none.
    TAction *action(const QString &name) const;
    // The bar item of that name (a bar button, a static item or a sub menu); null when none.
    QObject *barItem(const QString &name) const;

    // --- fields -------------------------------------------------------------------------------------
    QString FBelgeBelgeNo;
    QString FOzelYazdirDizin;
    int YazdirRecId = 0;
    QPointer<core::TDDSet> qForm;
    QSettings *IniFile = nullptr;
    bool YetkiEkle = true, YetkiYenile = true, YetkiSil = true, YetkiSec = true,
         YetkiCogalt = true, YetkiYazdir = true, YetkiListele = true, YetkiDetay = true;
    bool TasarimAktif = false;
    bool KayitSayfasiAktif = false;
    QString DETAYTABLO, DETAYKEY, MASTERKEY;
    QString FormMaxKayitSayisi;
    bool HareketEttir = false, BoyutunuDegistir = false;
    QString HareketEden;
    QPoint Pnesne, PNesneBoyut, PnesneLbl, Pilk, Pson;
    QPointer<QWidget> FBelge;
    int PMargin = 0;
    QString TnmFile, TnmFile2;
    QString RaporDizin;
    QString ws;
    std::array<QVariant, 301> OldRecord;
    QString FieldEditButton, FieldDown;
    QString FilitrelemeAlani;
    QString TarihFilitresi, TabFilitresi;
    int TabGenisligi = 0;
    QString TabSql, Tabs;
    bool TarihFiltresiAktif = false, TarihFiltreAlanSaatIceriyor = false;
    QString TarihFilitrelemeAlani;
    QString CTSG, CTSR, CTSD;
    bool tAcik = false, tAcikD = false;
    QString User, UserAdi;
    bool DeletingItems = false, LogAktif = false;
    QString IslemMode;
    QString FormBaslik;
    QString AllTab;
    TShiftState ShiftDurumu;
    QString SonFilitre;
    QString StdKayitFormCaption, StdDetayFormCaption;
    QString ZorunluAlan;
    QStringList ZorunluAlanlar;
    bool KaydetYeni = false;
    bool Browser = false;
    QPointer<core::TDDSet> tGrid;
    QPointer<core::TDDSet> tDetay;
    QPointer<grid::GridControl> AktifGrid;
    QPointer<grid::TableView> AktifTblView;
    QPointer<core::TDDSet> AktifTable;
    bool KaydettenSonraKapatma = false;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Steps of the create and show steps that other parts of the window fill.
    virtual void SetupConstantLookups();
    virtual void ReadFormSize();
    // Whether the program file's name contains "QAB" (it places its windows over its main area).
    static bool isQabProgram();
    // Over the main window's "MainGB" (or the main window): at least its size at its top left
    // below a caption's height with StdForm/"Form Boyutu Max Olsun", else centred on it.
    void placeOverMainArea();

    // The list grid's filter as SQL.
    QString FGridFilter;
    // The text of the status line's second panel (what the filter left out); shown when set.
    void FilterNote(const QString &text);
    // Field names the copy action skips.
    QStringList FIgnoreList;

private:
    // Binds the grid's filter, sorting and filter-row hooks, the tabs, the date bar and the
    // branch box to their handlers (at construction).
    void bindFilterHandlers();
    void buildPages();
    // Binds the record actions, the post-error event and the navigators.
    void bindRecordHandlers();
    // Binds the list tools and sets their pressed states from the list grid.
    void bindToolHandlers();
    void syncToolStates();
    // Writes the active grid's chosen rows to the user's folder as caption + "." + extension
    // and opens the file after the wait.
    void exportActive(const QString &extension,
                      void (*write)(const grid::GridController &, const QString &,
                                    const grid::ExportOptions &));
    void openLater(const QString &path, const QString &workingFolder);
    // The list dataset's lock types: read-only (no update table), batch (cached updates).
    bool isReadOnly() const;
    bool isBatch() const;
    // Hands in what the window's open editors hold.
    void handInEditors();
    // The message of a failed post, after the counter repair when asked for.
    QString postErrorText(const Error &error);
    // Deletes the selected list rows after the question; a failure is told (a reference
    // conflict names the referring table) and the list is read again.
    void deleteSelectedRows();
    void copyRecord(bool withRules);
    void setSelectedRecordCode();
    bool hideOnClose() const;
    void moveInList(void (db::DataSet::*move)(), bool reopen);
    void buildBars();
    void buildActions();
    void bindActionUpdates();
    void applyToolbarShortcuts();
    void setLayoutFilePaths();
    void colourBars();
    void setPrintTexts();
    void openList();
    // The repair question of a list that could not be opened; Yes adds the missing columns.
    void askTableRepair(const QString &message);
    void dropEmptyPages();
    void showPageCaptions();
    void focusStartPage();
    void setRecordCounter();
    // The Enter, Delete and arrow rules of the focused control; true when the key was taken.
    void comboKeys(QWidget *focus, int &key, TShiftState shift);
    void enterKey(QWidget *focus, int &key, TShiftState shift);
    bool onPage(const char *name) const;
    bool recordGridShown() const;

    core::TDDSet *FtRec = nullptr;
    std::function<void(db::DataSet &)> tRecOrgBeforeInsert;
    bool m_resizing = false;
    // The cancel runs inside the closing question.
    bool m_closeQuery = false;
    // An import from the clipboard is under way: its saves do not close the window.
    bool m_importing = false;
};

// The number of list windows alive; the wheel rule works while there is one.
int LiveListWindows();
// Installs the wheel rule of the list windows on the application once.
void installWheelRule();

} // namespace nv::forms
