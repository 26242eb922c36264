// The list window's create and show steps, its pages, the list's opening and filtering, and
// the small routines around them (captions, counters, finders, colours, print texts).
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/tools/ddset_repair.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/rights_key.h"
#include "forms/list/record_rules.h"
#include "forms/opening/form_tabs.h"
#include "forms/prompts/look_and_feel.h"
#include "lang/dictionary.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/layout_control.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/colors.h"
#include "platform/ui/status_bar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolBar>

namespace nv::forms {

namespace {

// The step name goes to the SQL trace followed by the given blanks. Create steps pass one blank
// and show steps pass two.
void trace(const char *step, const char *blanks)
{
    core::SqlTrace(QLatin1String(step) + QLatin1String(blanks));
}

// A setting that cannot be read holds its default.
QString setting(const QString &section, const QString &key, const QString &defaultValue)
{
    // ReadConfigChecked gives an empty optional when the value cannot be read, and value_or then
    // returns the default.
    return core::ReadConfigChecked(section, key, defaultValue).value_or(defaultValue);
}

// This returns the view's dataset only when it is a TDDSet. A null view, a missing data source or
// another kind of dataset all give null.
core::TDDSet *ddsetOf(const grid::TableView *view)
{
    grid::DataSource *source = view ? view->controller()->dataSource() : nullptr;
    return source ? qobject_cast<core::TDDSet *>(source->dataSet()) : nullptr;
}

bool hasSource(const grid::TableView *view)
{
    // This is true whenever the view has a data source, even when that dataset is not a TDDSet and
    // ddsetOf would return null.
    return view && view->controller()->dataSource();
}

int childWidgets(const QWidget *w)
{
    // Only direct children are counted. Widgets nested inside child panels are not included.
    return int(w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}

// The page an AP number names.
const char *pageOfAP(int ap)
{
    // AP 1 gives TSR and AP 2 gives TSD. Any other value, including 0 and negative numbers, gives
    // TSG.
    switch (ap) {
    case 1: return "TSR";
    case 2: return "TSD";
    default: return "TSG";
    }
}

} // namespace

void TFStdDev::FormCreate()
{
    // 1
    TRecDDSET = tDBG;
    PC->setCurrentIndex(0);
    trace("FormCreate_1", " ");
    // 2
    if (objectName().toUpper() == QLatin1String("FSTDDEV"))
        setObjectName(QString());
    trace("FormCreate_2", " ");
    // 3
    SetTarihAralik();
    // All three dataset pointers are cleared before they are read back from the views. A view
    // without a TDDSet therefore leaves its pointer null.
    tGrid = nullptr;
    setTRec(nullptr);
    tDetay = nullptr;
    tGrid = ddsetOf(DBG);
    // The list takes tDBG's connection only when tDBG has one.
    if (tGrid && tDBG->connection())
        tGrid->setConnection(tDBG->connection());
    if (hasSource(RDBD))
        setTRec(ddsetOf(RDBD));
    if (hasSource(DBD))
        tDetay = ddsetOf(DBD);
    setLayoutFilePaths();
    TabFilitresi.clear();
    TarihFilitresi.clear();
    trace("FormCreate_3", " ");
    // 4: the values a new form row starts with, then the row.
    FormMaxKayitSayisi = core::gv().StdRecordCount;
    CTSG = CTSR = windowTitle();
    ReadFormValues();
    trace("FormCreate_4", " ");
    // 5
    if (!DETAYTABLO.isEmpty()) {
        TDBD->close();
        TDBD->eTableName = DETAYTABLO;
        TDBD->setMaster(dsDBG->dataSet());
        TDBD->eFilter = DETAYKEY + QStringLiteral("=:") + MASTERKEY;
        dsDBD->setDataSet(TDBD);
        DBD->controller()->setDataSource(dsDBD);
        tDetay = TDBD;
    }
    trace("FormCreate_5", " ");
    // 6
    FormTasariminiYukle();
    trace("FormCreate_6", " ");
    // 7
    SetupTabs();
    trace("FormCreate_7", " ");
    // 8
    TFormML::FormCreate();
    trace("FormCreate_8", " ");
    // 9
    applyToolbarShortcuts();
    // 10
    SetupConstantLookups();
    // 11
    colourBars();
}

void TFStdDev::setLayoutFilePaths()
{
    const QString name = objectName();
    // The setting defaults to "1", so per-user folders are used unless it is turned off. A plain
    // user code U1 gives Tnm/U1/NAME.tnm and Tnm/U1/NAME2.tnm, and mkpath creates the folder if
    // needed.
    QString folder = core::AppFolder(QStringLiteral("Tnm"));
    const QString user = core::FSDM ? core::FSDM->User : QString();
    // The user's code names a folder only when it is a plain name.
    if (setting(QStringLiteral("Formlar"), QStringLiteral("Kolon Dizaynlari Kullaniciya Gore Degissin"),
                QStringLiteral("1"))
            == QLatin1String("1")
        && isPlainFileName(user)) {
        folder += user + QLatin1Char('/');
        QDir().mkpath(folder);
    }
    TnmFile = folder + name + QStringLiteral(".tnm");
    TnmFile2 = folder + name + QStringLiteral("2.tnm");
}

QColor TFStdDev::BarColour(int index)
{
    // The table has fifteen entries, converted by windowsColor.
    static const quint32 colours[] = {0xE6E6FF, 0xD9FFFF, 0xFFE0E0, 0x8080FF, 0x80FFFF,
                                      0xFFFF80, 0x6A6AFF, 0xD5FFD5, 0x00FB00, ui::cl::GrayText,
                                      0x75D96C, 0x62E8FF, 0x469EFF, 0xFF66FF, 0x4A46FF};
    // Indexes 0 to 14 select an entry. Any other index gives an invalid QColor, which colourBars
    // treats as no colour.
    if (index < 0 || index >= int(std::size(colours)))
        return QColor();
    return ui::windowsColor(colours[index]);
}

void TFStdDev::colourBars()
{
    // A colour is used only when the setting reads "1". Its default "0" leaves the colour invalid.
    const QColor colour = setting(QStringLiteral("Genel"),
                                  QStringLiteral("Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"),
                                  QStringLiteral("0"))
                                  == QLatin1String("1")
                              ? BarColour(core::gv().ProgramColourIndex)
                              : QColor();
    for (QToolBar *bar : {BMBarSmlStd, BMBarCaption}) {
        QPalette p = bar->palette();
        // With no valid colour, the bar takes the window's own background colour back and
        // auto-fill is switched off.
        p.setColor(QPalette::Window, colour.isValid() ? colour : palette().color(QPalette::Window));
        bar->setPalette(p);
        bar->setAutoFillBackground(colour.isValid());
    }
}

void TFStdDev::setPrintTexts()
{
    // The footer and header placeholder texts are chosen by the result of the Turkish Windows
    // check.
    if (IsTurkishWindows()) {
        dxStdCPLink1->rightFooter = QStringLiteral("[Sayfa #] / [Toplam Sayfalar]");
        dxStdCPLink1->rightHeader = {QStringLiteral("[Tarih Yazdırma]"),
                                     QStringLiteral("[Saat Yazdırma]")};
    } else {
        dxStdCPLink1->rightFooter = QStringLiteral("[Page #] / [Total Pages]");
        dxStdCPLink1->rightHeader = {QStringLiteral("[Date Printed]"), QStringLiteral("[Time Printed]")};
    }
}

void TFStdDev::FormShow()
{
    // 1
    setPrintTexts();
    // 2
    ReadFormSize();
    // 3
    RaporDizin = core::RPRTSRFolder() + objectName() + QLatin1Char('/');
    // 4
    core::SqlWaitCursor busy;
    // 5
    if (BESubeler->isVisibleTo(BMBarCaption) && core::gv().ActiveModule != 128)
        BESubeler->setText(core::gv().UserBranchList);
    // 6
    PC->setTabsVisible(false);
    // 7
    openList();
    // 8
    AlanlariOku();
    // 9
    focusStartPage();
    // 10
    Secildi = false;
    // 11
    dropEmptyPages();
    // 12
    showPageCaptions();
    // 13: under the rights key, whatever caption an earlier show left.
    Yetkilendirme(core::FSDM ? core::FSDM->UserG : QString(), RightsKey(this), StdMenu);
    // 14
    TFormML::FormShow();
    // 15
    CaptionKaydet();
}

void TFStdDev::openList()
{
    // The method returns when there is no list, the list is already open, or it has neither
    // command text nor a table name. Showing the window again therefore never reopens an open
    // list.
    if (!tGrid || tGrid->isActive()
        || (tGrid->commandText().isEmpty() && tGrid->eTableName.isEmpty()))
        return;
    trace("FormShow_1", "  ");
    tGrid->setFiltered(false);
    tGrid->setFilterText(QString());
    // The command text is kept only when eNotClrCT is set.
    if (!tGrid->eNotClrCT)
        tGrid->setCommandText(QString());
    trace("FormShow_2", "  ");
    // A lost connection (told by the error's kind) is reconnected and the list opened again;
    // any other failure asks for the table's repair.
    bool first = true;
    try {
        OpenReconnecting(
            *tGrid,
            [this, &first] {
                if (std::exchange(first, false))
                    Filitrele();
                else
                    tGrid->open();
            },
            [] { trace("FormShow_4", "  "); });
        trace("FormShow_3", "  ");
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        askTableRepair(exceptionText(e));
    }
}

void TFStdDev::askTableRepair(const QString &message)
{
    trace("FormShow_5", "  ");
    // The question holds the error text and then the table name that TableNameFind reports.
    const QString question =
        lang::Tr(QStringLiteral("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"))
        + QLatin1Char('\n') + lang::Tr(QStringLiteral("Hata Mesajı")) + QStringLiteral(" : ")
        + message + QLatin1Char(' ') + tGrid->TableNameFind();
    if (core::AskYesNo(question)) {
        trace("FormShow_6", "  ");
        // Missing fields are added only when the answer is yes. The list stays closed either way.
        core::AddMissingFields(*tGrid);
    }
}

void TFStdDev::focusStartPage()
{
    try {
        PC->setActivePage(QString::fromLatin1(pageOfAP(AP)));
        if (AP == 0) {
            cxStdGrid->setFocus();
            grid::GridController *c = DBG->controller();
            // The first row gets the focus only when rows exist, and the first column only when
            // some column is visible.
            if (c->rowCount() > 0)
                c->setFocusedRow(0);
            if (!c->visibleColumns().isEmpty())
                c->focusFirstVisibleColumn();
            DBG->setFocus();
            // The filter row takes the focus with its first column, whose editor opens.
            if (c->filterRow() && c->filterRow()->isVisible()) {
                c->filterRow()->setFocusedColumn(nullptr);
                c->filterRow()->showEditor();
            }
        } else if (AP == 1 && TSR) {
            // The focus chain is walked from TSR until it loops back. The first descendant that is
            // visible, enabled and accepts tab focus takes the focus.
            for (QWidget *next = TSR->nextInFocusChain(); next && next != TSR;
                 next = next->nextInFocusChain()) {
                if (TSR->isAncestorOf(next) && next->isVisibleTo(TSR) && next->isEnabled()
                    && (next->focusPolicy() & Qt::TabFocus)) {
                    next->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        // Focus errors at show time are ignored.
    }
}

void TFStdDev::dropEmptyPages()
{
    // The detail page is freed only when there is no detail table and DBD has no data source. Its
    // pointers are cleared so later checks on them see nothing.
    if (DETAYTABLO.isEmpty() && !hasSource(DBD) && PC->page(QStringLiteral("TSD"))) {
        PC->freePage(QStringLiteral("TSD"));
        TSD = nullptr;
        cxStdDGrid = nullptr;
        DBD = nullptr;
    }
    // If the record page is already gone, nothing more is done.
    if (!PC->page(QStringLiteral("TSR")))
        return;
    // The record page is freed only when it is not forced on, Panel3 has at most four direct
    // children, TSR at most two, and LC is hidden. Every pointer inside the page is then cleared.
    if (!KayitSayfasiAktif && childWidgets(Panel3) <= 4 && childWidgets(TSR) <= 2 && LC->isHidden()) {
        PC->freePage(QStringLiteral("TSR"));
        TSR = nullptr;
        Panel3 = nullptr;
        cxStdRGrid = nullptr;
        RDBD = nullptr;
        PAltToplam = nullptr;
        Panel5 = nullptr;
        LC = nullptr;
        return;
    }
    // The kept record page shows its grid only when RDBD has a data source.
    cxStdRGrid->setVisible(hasSource(RDBD));
}

void TFStdDev::showPageCaptions()
{
    // On AP 1 the caption changes only when CTSR is set, while AP 2 always builds it from
    // CTSD_Olustur.
    PC->setActivePage(QString::fromLatin1(pageOfAP(AP)));
    if (AP == 0) {
        if (!CTSG.isEmpty())
            mnuFormCaption->setText(CTSG);
    } else if ((AP == 1 && !CTSR.isEmpty()) || AP == 2) {
        mnuFormCaption->setText(CTSD_Olustur());
    }
    // AP 2 goes on through ADetayExecute, which opens the detail. AP 1 turns on auto-edit for the
    // list.
    if (AP == 2)
        ADetayExecute(this);
    else if (AP == 1)
        dsDBG->setAutoEdit(true);
}

QString TFStdDev::CTSD_Olustur() const
{
    // If CTSD names a field UNVAN, the value of UNVAN in the current list row becomes the caption.
    // A missing field, a closed list or an empty value falls back to CTSR.
    if (CTSD.isEmpty())
        return CTSR;
    const db::Field *f = tGrid && tGrid->isActive() ? tGrid->findField(CTSD) : nullptr;
    const QString value = f ? f->asString() : QString();
    return value.isEmpty() ? CTSR : value;
}

void TFStdDev::CaptionKaydet()
{
    core::AddToUsersCfg(RightsKey(this));
}

void TFStdDev::SetTarihAralik()
{
    const QDate today = Today();
    QDate first, last;
    // Tag 1 gives today to today, 2 the current month, 3 the current year, and 4 today to month
    // end. Any other tag writes invalid dates to both pickers.
    switch (SDTP1->property("Tag").toInt()) {
    case 1: first = last = today; break;
    case 2: first = core::FirstDayOfMonth(today); last = core::LastDayOfMonth(today); break;
    case 3: first = core::FirstDayOfYear(today); last = core::LastDayOfYear(today); break;
    case 4: first = today; last = core::LastDayOfMonth(today); break;
    default: break;
    }
    SDTP1->setValue(first);
    SDTP2->setValue(last);
}

// --- pages ------------------------------------------------------------------------------------

void TFStdDev::PCChange(QObject *)
{
    const bool list = onPage("TSG");
    const bool record = onPage("TSR");
    const bool detail = onPage("TSD");
    // 1
    for (const char *name : {"AGruplama", "AAltBilgi", "AGrupAltBilgi", "AGFilitre"})
        action(QString::fromLatin1(name))->setVisible(list);
    // 2
    core::SqlWaitCursor busy;
    // The date panel shows on the list page only when the date filter is active, and always on the
    // detail page.
    PStdT->setVisible((list && TarihFiltresiAktif) || detail);
    // The detail table is reopened each time the detail page is entered.
    if (detail && !DETAYTABLO.isEmpty())
        TDBD->CloseOpen();
    // 3
    if (QWidget *w = QApplication::activeWindow())
        w->repaint();
    // 4
    if (hasSource(DBD) && tDetay) {
        // On the detail page the detail dataset opens and moves to its last row. On any other page
        // it closes. A failure other than Abort adds the missing fields to its table instead of
        // being thrown.
        try {
            if (detail) {
                if (!tDetay->isActive())
                    tDetay->open();
                tDetay->last();
            } else {
                tDetay->close();
            }
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &) {
            core::AddMissingFields(*tDetay);
        }
    }
    // 5
    if (tRec()) {
        try {
            if (record)
                tRec()->open();
            else
                tRec()->close();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &) {
            core::AddMissingFields(*tRec());
        }
    }
    // 6
    mnuFormCaption->setText(list ? CTSG : CTSD_Olustur());
}

void TFStdDev::RecordShow()
{
    // Without a record page, the list's first visible column takes the focus instead.
    if (PC->page(QStringLiteral("TSR"))) {
        PC->setActivePage(QStringLiteral("TSR"));
        PCChange(PC);
    } else {
        DBG->controller()->focusFirstVisibleColumn();
    }
}

void TFStdDev::setRecordCounter()
{
    if (!tGrid || !tGrid->isActive())
        return;
    // A browsing list with 10 rows on recNo 3 shows "4 / 10". While inserting with a recordCount
    // of 11, count becomes 10 and the counter shows "11 / 11".
    const bool newRow = tGrid->state() == db::DataSetState::Insert;
    const int count = tGrid->recordCount() - (newRow ? 1 : 0);
    const QString number = QString::number(newRow ? count + 1 : tGrid->recNo() + 1);
    const QString total = QString::number(newRow ? count + 1 : count);
    mnuRecInfo->setText(QStringLiteral("%1 / %2").arg(number, total));
}

void TFStdDev::RecordNoShow()
{
    setRecordCounter();
}

void TFStdDev::ADetayExecute(QObject *sender)
{
    if (!PC->page(QStringLiteral("TSD")))
        return;
    PC->setActivePage(QStringLiteral("TSD"));
    PCChange(sender);
}

void TFStdDev::tDBGAfterScroll()
{
    // Scroll events that come while the grid is loading are ignored.
    if (DBG->controller()->isLoading())
        return;
    setRecordCounter();
    // Only the dataset tied to the current page is reopened to follow the new row. The list page
    // reopens nothing.
    if (onPage("TSR") && tRec())
        tRec()->CloseOpen();
    else if (onPage("TSD") && tDetay)
        tDetay->CloseOpen();
}

void TFStdDev::dsDBGStateChange()
{
    QString text;
    // Browse leaves the status panel text empty.
    switch (dsDBG->state()) {
    case db::DataSetState::Inactive: text = QStringLiteral("Aktif Değil"); break;
    case db::DataSetState::Browse: break;
    case db::DataSetState::Edit: text = QStringLiteral("Düzelt"); break;
    case db::DataSetState::Insert: text = QStringLiteral("Yeni Kayıt"); break;
    }
    SBar->setPanelText(0, text);
    // A post or cancel moves no row but may put it elsewhere: the counter follows, as the
    // grid's footer does.
    if (dsDBG->state() == db::DataSetState::Browse)
        setRecordCounter();
}

// --- the list ---------------------------------------------------------------------------------

// --- finders ----------------------------------------------------------------------------------

void TFStdDev::AktifGridBul()
{
    // When no page matches, the grid stays null. The record page with its grid hidden also gives
    // null here, while AktifTblViewBul falls back to DBG in that case.
    AktifGrid = nullptr;
    if (onPage("TSG"))
        AktifGrid = cxStdGrid;
    else if (onPage("TSR") && recordGridShown())
        AktifGrid = cxStdRGrid;
    else if (onPage("TSD"))
        AktifGrid = cxStdDGrid;
}

void TFStdDev::AktifTblViewBul()
{
    AktifTblView = nullptr;
    if (onPage("TSG"))
        AktifTblView = DBG;
    else if (onPage("TSR"))
        AktifTblView = recordGridShown() ? RDBD : DBG;
    else if (onPage("TSD"))
        AktifTblView = DBD;
}

void TFStdDev::AktifTableBul()
{
    AktifTblViewBul();
    // The result is null when the view is null or has no TDDSet.
    AktifTable = ddsetOf(AktifTblView);
}

// --- window events ----------------------------------------------------------------------------

void TFStdDev::FormDeactivate()
{
    // The tab selection is cleared only when form tabs exist.
    if (FormTabs())
        ClearFormTabSelection();
}

void TFStdDev::FormDestroy()
{
    RemoveFormTab(this);
}

// Key releases are ignored here.
void TFStdDev::FormKeyUp(int &, TShiftState) {}

} // namespace nv::forms
