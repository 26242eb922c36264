// The list window's server-side filtering: the grid filter as SQL, the assembly of the list's
// clauses (grid filter, date bar, tab, branches, row limit), sorting, the tab strip, the date
// bar, the branch box and the filter row's keys and editors.
#include "forms/list/std_list_window.h"

#include "core/data/counters.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "core/data/values.h"
#include "forms/list/grid_filter_sql.h"
#include "forms/list/tab_filter.h"
#include "forms/prompts/check_list_pick.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/model/grid_sort.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/status_bar.h"

#include <QRegularExpression>
#include <QSignalBlocker>
#include <QLocale>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

namespace nv::forms {

namespace {

core::TDDSet *listOf(const grid::TableView *view)
{
    grid::DataSource *source = view ? view->controller()->dataSource() : nullptr;
    return source ? qobject_cast<core::TDDSet *>(source->dataSet()) : nullptr;
}

// Clauses joined by AND, each in parentheses when there is more than one (an OR list must not
// bind to its neighbours).
QString joinAnd(const QStringList &clauses)
{
    QStringList parts;
    for (const QString &c : clauses)
        if (!c.trimmed().isEmpty())
            parts << c;
    if (parts.size() < 2)
        return parts.value(0);
    for (QString &p : parts)
        p = u'(' + p + u')';
    return parts.join(QLatin1String(" AND "));
}

bool hasField(const db::DataSet *dataSet, const char *name)
{
    return dataSet && dataSet->findField(QLatin1String(name));
}

} // namespace

// Every signal connected here runs its handler inside guarded(...). The grid's key hook and the
// filter-row hook are plain callbacks and are not wrapped.
void TFStdDev::bindFilterHandlers()
{
    // The base date bar has no caption: a derived window names its date field there, and the
    // new form row takes it as its date field.
    PStdT->setWindowTitle(QString());
    grid::GridController *g = DBG->controller();
    // In Collect mode the grid only gathers the conditions. beforeChange hands them to
    // DBGDataControllerFilterBeforeChange, which turns them into SQL for the server.
    g->filter()->setMode(grid::GridFilter::Mode::Collect);
    connect(g->filter(), &grid::GridFilter::beforeChange, this,
            [this](const grid::FilterCriteria &criteria, db::DataSet *dataSet,
                   const QString &text) {
                guarded([&] { DBGDataControllerFilterBeforeChange(criteria, dataSet, text); });
            });
    connect(g, &grid::GridController::sortingChanged, this,
            [this](const QList<grid::SortItem> &sorting) {
                guarded([&] { DBGDataControllerSortingChanged(sorting); });
            });
    // The key is passed by reference, so DBGEditKeyDown can set it to 0 to swallow it.
    g->onEditKeyDown = [this](grid::GridColumn *column, QWidget *editor, int &key,
                              Qt::KeyboardModifiers) { DBGEditKeyDown(column, editor, key); };
    // All three views get the same focus handler and filter-row editor rules. Each lambda captures
    // its own view, so DBGFocusedItemChanged acts on that view's filter row.
    for (grid::TableView *view : {DBG, RDBD, DBD}) {
        connect(view->controller(), &grid::GridController::focusedItemChanged, this,
                [this, view] { guarded([&] { DBGFocusedItemChanged(view); }); });
        // In the filter row a lookup column is typed as text, and lookups search nothing.
        view->controller()->filterRow()->onGetPropertiesForEdit =
            [](grid::GridColumn *column, grid::FilterEditorProperties &p) {
                if (column && column->field() && column->field()->lookup)
                    p.kind = grid::EditorKind::Text;
                p.incrementalSearch = false;
            };
    }
    connect(TabG, &QTabBar::currentChanged, this, [this] { guarded([this] { TabGChange(); }); });
    connect(mnuDateSetter, &QMenu::triggered, this,
            [this](QAction *item) { guarded([&] { mnuDatePeriodsClick(item); }); });
    // These two date-bar actions are found by object name and are connected only when they exist.
    if (auto *a = findChild<QAction *>(QStringLiteral("BBBuay")))
        connect(a, &QAction::triggered, this, [this] { guarded([this] { BBBuayClick(); }); });
    if (auto *a = findChild<QAction *>(QStringLiteral("bbOncekGun")))
        connect(a, &QAction::triggered, this, [this] { guarded([this] { bbOncekGunClick(); }); });
    connect(SDTP1, &QDateEdit::dateChanged, this, [this] { guarded([this] { SDTP1Change(); }); });
    // The branch box is read-only, so its text changes only through the picker in
    // BESubelerPropertiesButtonClick.
    BESubeler->setReadOnly(true);
    connect(BESubeler, &grid::ButtonEdit::buttonClicked, this,
            [this](int index) { guarded([&] { BESubelerPropertiesButtonClick(index); }); });
    action(QStringLiteral("AFilitre"))->OnExecute = [this] { AFilitreExecute(); };
    // Each entry pairs an action name in StdActList with a member handler. Names missing from the
    // list are skipped.
    const std::pair<const char *, void (TFStdDev::*)()> tools[] = {
        {"btnFormBoyutlariniKaydet", &TFStdDev::btnFormBoyutlariniKaydetClick},
        {"AFormSil", &TFStdDev::AFormSilExecute},
        {"AZorunlu", &TFStdDev::AZorunluExecute},
        {"AKolonTasSifirla", &TFStdDev::AKolonTasSifirlaExecute},
        {"AFormTasKaydet", &TFStdDev::ListeAlanlariniKaydet}};
    for (const auto &[name, handler] : tools)
        if (TAction *a = StdActList->find(QLatin1String(name)))
            a->OnExecute = [this, handler = handler] { (this->*handler)(); };
}

// The note goes to status panel 1. An empty text clears the panel but does not hide a bar that is
// already shown.
void TFStdDev::FilterNote(const QString &text)
{
    SBar->setPanelText(1, text);
    if (!text.isEmpty())
        SBar->show();
}

// --- the grid's filter ------------------------------------------------------------------------

void TFStdDev::GridFilterToSql(const grid::FilterList &L, QString &S)
{
    // The SQL is appended to S, not put in its place. Conditions that GridFilterSql refuses are
    // left out of S and listed in the status bar instead.
    GridFilterSql sql{core::LiteralDialect(), listOf(DBG), GuestNameContainsSetting()};
    S += sql.list(L);
    if (!sql.refused.isEmpty())
        FilterNote(QStringLiteral("Filtreye eklenmedi: ") + sql.refused.join(QLatin1String("; ")));
}

// The grid's new filter becomes FGridFilter and the list is rebuilt. An empty filter text or
// inactive criteria leave FGridFilter empty, which removes the grid's part of the list clause.
void TFStdDev::DBGDataControllerFilterBeforeChange(const grid::FilterCriteria &criteria,
                                                   db::DataSet *dataSet, const QString &filterText)
{
    // 1: the grid only collects the conditions.
    DBG->controller()->filter()->setMode(grid::GridFilter::Mode::Collect);
    // 2
    FGridFilter.clear();
    // The note is cleared first, so a refused list from an earlier filter does not outlive it.
    FilterNote(QString());
    if (!filterText.isEmpty() && criteria.isActive()) {
        // The data set that came with the signal is preferred. DBG's list is used only when none
        // was given.
        GridFilterSql sql{core::LiteralDialect(), dataSet ? dataSet : listOf(DBG),
                          GuestNameContainsSetting()};
        FGridFilter = sql.criteria(criteria);
        if (!sql.refused.isEmpty())
            FilterNote(QStringLiteral("Filtreye eklenmedi: ")
                       + sql.refused.join(QLatin1String("; ")));
    }
    // 3
    Filitrele();
}

// --- the list's clauses -----------------------------------------------------------------------

void TFStdDev::Filitrele()
{
    // 1
    core::SqlWaitCursor busy;
    // 2
    tGrid = listOf(DBG);
    // Without a TDDSet behind DBG there is nothing to filter, and the call returns quietly.
    if (!tGrid)
        return;
    const bool changing = tGrid->state() == db::DataSetState::Edit
                          || tGrid->state() == db::DataSetState::Insert;
    // Pending edits are posted before the list is reopened, but only when AP is 0. Abort passes
    // through unchanged; any other failure becomes an Error carrying the exception text.
    if (AP == 0 && changing && tGrid->modified()) {
        try {
            tGrid->post();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            throw Error(QStringLiteral("Kayıt yapılamadı : %1").arg(exceptionText(e)));
        }
    }
    // 3-5
    if (TarihFiltresiAktif && !PStdT->isHidden() && SDTP1->isVisibleTo(PStdT)
        && SDTP2->isVisibleTo(PStdT) && !SDTP1->isEmpty() && !SDTP2->isEmpty()
        && db::isPlainIdentifier(TarihFilitrelemeAlani)) {
        const db::Dialect &d = core::LiteralDialect();
        TarihFilitresi = QStringLiteral(" (") + d.datePart(TarihFilitrelemeAlani)
                         + QStringLiteral(" BETWEEN ") + d.datePartLiteral(SDTP1->value())
                         + QStringLiteral(" AND ") + d.datePartLiteral(SDTP2->value())
                         + QStringLiteral(")");
    }
    // For example, a grid filter "A=1" and a tab clause "B=2 OR B=3" give "(A=1) AND (B=2 OR
    // B=3)". A single clause stays bare.
    const QString C = joinAnd({FGridFilter, TarihFilitresi, TabFilitresi});
    // 6
    tGrid->eTop = C.trimmed().isEmpty() ? FormMaxKayitSayisi : QString();
    // 7-8
    QString B;
    // Branch clauses are added only while the branch box is visible in the caption bar.
    if (BESubeler->isVisibleTo(BMBarCaption)) {
        // This builds one clause per branch column that exists: KSKODU and SKODU on tDBG, and
        // SUBEID on tGrid when eSubeZorunlu is set.
        const auto clauses = [&](const QString &codes) {
            QStringList out;
            if (hasField(tDBG, "KSKODU"))
                out << core::LikeListFilterSql(codes, QStringLiteral("KSKODU"));
            if (hasField(tDBG, "SKODU"))
                out << core::LikeListFilterSql(codes, QStringLiteral("SKODU"));
            if (hasField(tGrid, "SUBEID") && tGrid->eSubeZorunlu)
                out << core::BranchFilterSql(codes);
            return out;
        };
        const QString X = BESubeler->text().trimmed();
        const QString U = core::gv().UserBranchList.trimmed();
        // With typed branches only the last clause built is used. If tDBG has both KSKODU and
        // SKODU, B is the SKODU clause. Otherwise the user's own branch list applies, with all
        // clauses ANDed. With neither, B stays empty.
        if (!X.isEmpty()) {
            const QStringList c = clauses(X);
            if (!c.isEmpty())
                B = c.last();
        } else if (!U.isEmpty()) {
            B = joinAnd(clauses(U));
        }
    }
    // 9
    if (C != tGrid->eFilterUser || B != tGrid->eFilterSube) {
        tGrid->eFilterUser = C;
        tGrid->eFilterSube = B;
        tGrid->CloseOpen();
    }
    // 10: a lost connection is no fault of the table; it goes to the caller.
    if (!tGrid->isActive()) {
        try {
            tGrid->open();
        } catch (const Abort &) {
            throw;
        } catch (const db::DbError &e) {
            if (e.isConnectionLost())
                throw;
            core::ShowMsg(e.message());
            tGrid->AlterTable();
        } catch (const std::exception &e) {
            core::ShowMsg(exceptionText(e));
            tGrid->AlterTable();
        }
    }
    // 11
    RecordNoShow();
}

// On the list page the list is closed first, so Filitrele's open step runs even when no clause
// changed. On the detail page only tDetay is reopened; on other pages nothing happens.
void TFStdDev::AFilitreExecute()
{
    if (PC->activePageName() == QLatin1String("TSG")) {
        if (tGrid)
            tGrid->close();
        Filitrele();
    } else if (PC->activePageName() == QLatin1String("TSD") && tDetay) {
        tDetay->CloseOpen();
    }
}

// Only data fields with plain names become ORDER BY items. For example, sorting AD ascending and
// TARIH descending gives eOrder "AD,TARIH DESC".
void TFStdDev::DBGDataControllerSortingChanged(const QList<grid::SortItem> &sorting)
{
    core::TDDSet *list = listOf(DBG);
    if (!list)
        return;
    // The list is opened first so findField can see its fields.
    if (!list->isActive())
        list->open();
    QStringList L;
    for (const grid::SortItem &item : sorting) {
        const db::Field *field = list->findField(item.fieldName);
        if (!field || !field->isDataField() || !db::isPlainIdentifier(field->fieldName()))
            continue;
        L << field->fieldName()
                 + (item.order == grid::SortOrder::Desc ? QStringLiteral(" DESC") : QString());
    }
    // With no usable item the old order is kept and the list is left untouched. Otherwise closing
    // the list lets Filitrele reopen it with the new order.
    if (L.isEmpty())
        return;
    list->close();
    list->eOrder = L.join(u',');
    Filitrele();
}

// --- tabs -------------------------------------------------------------------------------------

void TFStdDev::SetupTabs()
{
    // The tab width is applied before the checks below, so it holds even when no tabs are built.
    if (TabGenisligi > 0)
        TabG->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(TabGenisligi));
    if (FilitrelemeAlani.isEmpty())
        return;
    QStringList captions;
    // TABSQL must be a single SELECT on the FSDM connection; otherwise it is only logged. It runs
    // in a read-only scope, and each row's first column goes to TabCaptions.
    if (!TabSql.trimmed().isEmpty()) {
        db::Connection *connection = core::FSDM ? core::FSDM->DB : nullptr;
        if (!connection || !core::IsOneSelect(TabSql, connection->backend())) {
            core::SaveErrorLog(QStringLiteral("TABSQL is no single SELECT: ") + TabSql);
        } else {
            core::TDDSet *rows = nullptr;
            const db::ReadOnlyScope readOnly(connection);
            if (core::OpenQueryInto(rows, TabSql)) {
                QStringList values;
                for (rows->first(); !rows->eof(); rows->next())
                    values << rows->fields(0)->asString();
                captions = TabCaptions(values);
                TabG->setFixedHeight(24);
            }
            if (rows)
                rows->close();
        }
    }
    // The TABS lines are used only when the query gave no captions. They are trimmed, blank lines
    // are dropped, and the "&0 HEPSI" tab comes first.
    if (captions.isEmpty() && !Tabs.trimmed().isEmpty()) {
        captions << QStringLiteral("&0 HEPSI");
        for (const QString &line : Tabs.split(u'\n'))
            if (!line.trimmed().isEmpty())
                captions << line.trimmed();
    }
    if (captions.isEmpty())
        return;
    // Signals are blocked so that removing and adding tabs does not fire currentChanged, and with
    // it TabGChange and a refilter, for each tab.
    const QSignalBlocker block(TabG);
    while (TabG->count())
        TabG->removeTab(0);
    for (const QString &c : captions)
        TabG->addTab(c);
    TabG->show();
}

void TFStdDev::TabGChange()
{
    core::SqlWaitCursor busy;
    if (TabG->currentIndex() < 0)
        return;
    // ChooseTab writes the clause for the tab's text into TabFilitresi. The list is refiltered
    // only when it returns true. An index below zero means there are no tabs.
    if (ChooseTab(TabG->tabText(TabG->currentIndex()), FilitrelemeAlani, NonNumberTab::Drop,
                  TabFilitresi, [this](const QString &note) { FilterNote(note); }))
        Filitrele();
}

// --- the date bar -----------------------------------------------------------------------------

void TFStdDev::mnuDatePeriodsClick(QAction *item)
{
    // The items in order: "Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl".
    const int period = item ? int(mnuDateSetter->actions().indexOf(item)) : -1;
    // Weeks run Monday to Sunday. On a Wednesday (dayOfWeek 3) the first day is today.addDays(-2),
    // and the last day is six days after that.
    const QDate today = Today();
    QDate first, last;
    switch (period) {
    case 0: first = last = today; break;
    case 1:
        first = today.addDays(1 - today.dayOfWeek());
        last = first.addDays(6);
        break;
    case 2:
        first = core::FirstDayOfMonth(today);
        last = core::LastDayOfMonth(today);
        break;
    case 3: {
        // Two days before the first of this month always falls in the month before, whose first
        // and last days then give the range.
        const QDate before = core::FirstDayOfMonth(today).addDays(-2);
        first = core::FirstDayOfMonth(before);
        last = core::LastDayOfMonth(before);
        break;
    }
    case 4:
        first = core::FirstDayOfYear(today);
        last = core::LastDayOfYear(today);
        break;
    // A null item or one not found in the menu gives -1 and returns here, before item->text()
    // would be used.
    default: return;
    }
    mnuDateSetter->setTitle(item->text());
    SDTP1->setValue(first);
    SDTP2->setValue(last);
    AFilitreExecute();
}

namespace {
// This returns null when the menu has fewer items, which makes mnuDatePeriodsClick return without
// change.
QAction *periodItem(QMenu *menu, int index)
{
    const QList<QAction *> items = menu->actions();
    return index < items.size() ? items.at(index) : nullptr;
}
} // namespace

void TFStdDev::BBBuayClick()
{
    mnuDatePeriodsClick(periodItem(mnuDateSetter, 2));
}

void TFStdDev::bbOncekGunClick()
{
    mnuDatePeriodsClick(periodItem(mnuDateSetter, 1));
}

void TFStdDev::bbSonrakiGunClick()
{
    SDTP2->setValue(SDTP1->value().addDays(-1));
}

// This keeps the range ordered: the end date moves up to the start when it is empty or earlier
// than the start.
void TFStdDev::SDTP1Change()
{
    if (!SDTP1->isEmpty() && (SDTP2->isEmpty() || SDTP1->value() > SDTP2->value()))
        SDTP2->setValue(SDTP1->value());
}

void TFStdDev::mnuTarihEsitleClick()
{
    SDTP2->setValue(SDTP1->value());
}

void TFStdDev::mnuilktarihesitleClick()
{
    SDTP1->setValue(SDTP2->value());
}

// --- the branch box ---------------------------------------------------------------------------

void TFStdDev::BESubelerPropertiesButtonClick(int)
{
    // The picker's result replaces the box text. The list page then refilters, and the detail page
    // reopens its detail list.
    BESubeler->setText(PickBranchesFiltered(BESubeler->text()));
    if (PC->activePageName() == QLatin1String("TSG"))
        Filitrele();
    else if (PC->activePageName() == QLatin1String("TSD") && tDetay)
        tDetay->CloseOpen();
}

// --- the filter row ---------------------------------------------------------------------------

void TFStdDev::DBGFocusedItemChanged(grid::TableView *view)
{
    grid::FilterRow *row = view->controller()->filterRow();
    // The filter editor opens as soon as focus lands in the filter row, so typing goes straight
    // into it.
    if (row->isFocused() && !row->isEditing())
        row->showEditor();
}

void TFStdDev::DBGEditKeyDown(grid::GridColumn *column, QWidget *editor, int &key)
{
    grid::GridController *g = DBG->controller();
    grid::FilterRow *row = g->filterRow();
    const bool inRow = row->isFilterEditor(editor);
    // Up and Down in a filter-row date editor step one day, Down forward and Up back, starting
    // from today when the editor is empty. The key is swallowed and the value committed, so the
    // filter applies at once.
    if (inRow && column && (key == Qt::Key_Up || key == Qt::Key_Down)
        && dynamic_cast<QDateEdit *>(editor)) {
        const QDate today = Today();
        const QDate current = row->editorValue(column).toDate();
        const int step = key == Qt::Key_Down ? 1 : -1;
        row->setEditorValue(column, (current.isValid() ? current : today).addDays(step));
        key = 0;
        row->commitEditor(column);
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // In the filter row, Enter commits only an editor whose value changed. An unchanged Enter is
    // passed on.
    if (inRow) {
        if (column && row->isEditorModified(column)) {
            row->commitEditor(column);
            key = 0;
        }
        return;
    }
    // Enter in the grid's last visible column swallows the key and runs AEkle.
    const QList<grid::GridColumn *> shown = g->visibleColumns();
    if (column && !shown.isEmpty() && shown.last() == column) {
        key = 0;
        action(QStringLiteral("AEkle"))->Execute();
    }
}

} // namespace nv::forms
