// TFStdAdo: keys, selection, the header tools, the popup menu's commands and the record page
// built at run time.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_handlers.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/base/page_control.h"
#include "forms/base/rights_key.h"
#include "forms/base/virtual_keys.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/password_prompts.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace nv::forms {

namespace {

// True when w is box itself or sits anywhere inside it; a null pointer on either side gives false.
bool within(const QWidget *w, const QWidget *box)
{
    return w && box && (w == box || box->isAncestorOf(w));
}

// Walks up the parent chain from w, so an editor that a grid has opened in a cell still finds its
// grid.
grid::DBGrid *gridOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *g = qobject_cast<grid::DBGrid *>(w))
            return g;
    return nullptr;
}

// Same upward walk as gridOf for any QObject type; used to find the combo or text edit that owns
// the focused inner widget.
template <class T>
T *ownerOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *t = qobject_cast<T *>(w))
            return t;
    return nullptr;
}

} // namespace

// The base form handles the key first and may clear it to 0; only a key it left alone reaches
// handleKey.
void TFStdAdo::FormKeyDown(int &key, TShiftState shift)
{
    TFormML::FormKeyDown(key, shift);
    if (key != 0)
        handleKey(key, shift);
}

// Returns true when the key is consumed, and then key is set to 0 as well. Step 4 returns false
// with key kept, so the grid still gets End or Home. The order of the checks matters: the filter
// bar and the search box are handled before the lookup, grid and Enter rules, so those rules never
// act on their keys.
bool TFStdAdo::handleKey(int &key, TShiftState shift)
{
    const bool ctrl = shift.testFlag(ssCtrl);
    const bool sh = shift.testFlag(ssShift);
    const bool plain = !ctrl && !sh && !shift.testFlag(ssAlt);
    QWidget *focus = QApplication::focusWidget();
    const int page = activePageIndex();

    // 1. Ctrl+Delete never deletes a row.
    if (key == VK_DELETE && ctrl) {
        // Clearing the key stops the grid's own Ctrl+Delete row deletion.
        key = 0;
        return true;
    }
    // 2. The calculator and the address book.
    if (sh && ctrl && key == VK_F1 + 11) {
        key = 0;
        RunCalculator();
        return true;
    }
    if (sh && ctrl && key == VK_F1 + 10) {
        key = 0;
        elefonRehberi1Click();
        return true;
    }
    // 3. Esc while the list is browsing.
    if (key == VK_ESCAPE && dsDBG->state() == db::DataSetState::Browse) {
        // On a page other than the list, and only when AP is 0, Esc returns to page 0 and runs the
        // page-change handler by hand. In every other case Esc closes the form.
        key = 0;
        if (page != 0 && AP == 0) {
            showPageIndex(0);
            PCChange(PC);
        } else {
            close();
        }
        return true;
    }
    // 4. End and Home on the list page go on to the grid as well.
    if (page == 0 && tDBG->isActive() && (key == VK_END || key == VK_HOME)) {
        // Moves the dataset cursor itself; the key is kept and false returned so the grid sees it
        // too.
        key == VK_END ? tDBG->last() : tDBG->first();
        return false;
    }
    // 5. A date filter edit of the filter bar.
    auto *edit = qobject_cast<QLineEdit *>(focus);
    // Only edits tagged 99 react; buildFilterEdit sets that tag on date columns wider than 55. Up
    // moves the date one day earlier and Down one day later. Text that does not parse becomes
    // today.
    if (edit && within(edit, PFilter) && edit->property("tag").toInt() == 99
        && (key == VK_UP || key == VK_DOWN)) {
        QDate d = fmt::parseShortDate(edit->text());
        d = d.isValid() ? d.addDays(key == VK_UP ? -1 : 1) : QDate::currentDate();
        edit->setText(fmt::shortDate(d));
        key = 0;
        return true;
    }
    // 6. Enter in the filter bar runs the filter.
    if (key == VK_RETURN && within(focus, PFilter)) {
        Filitrele();
        // The key is consumed only when the focused filter edit holds text; otherwise Enter falls
        // through to the Enter handling further down.
        if (edit && !edit->text().isEmpty()) {
            key = 0;
            return true;
        }
    }
    // Keys typed in GBALt are left entirely to that box.
    if (within(focus, GBALt))
        return false;
    // 7. Outside the search box.
    // A new row only with the add right.
    if (key == VK_INSERT && ctrl && page == 1) {
        // Consumed on page 1 even without the add right, so the key never reaches the default
        // insert. With the right, edit then post stores the pending row before a new one is
        // inserted.
        key = 0;
        if (NewRec->isEnabled()) {
            tDBG->edit();
            tDBG->post();
            tDBG->insert();
        }
        return true;
    }
    if (auto *combo = ownerOf<grid::DBLookupCombo>(focus)) {
        // Up or Down on a closed lookup list opens it instead of moving to another value.
        if ((key == VK_UP || key == VK_DOWN) && !combo->view()->isVisible()) {
            combo->showPopup();
            key = 0;
            return true;
        }
        // Delete clears the value only when the field has one and mayEdit allows it. For a lookup
        // field the key fields behind it are cleared, since the shown value comes from them. A
        // combo with no data source just has its shown value emptied.
        if (key == VK_DELETE && plain) {
            db::Field *f = combo->field();
            db::DataSet *ds = combo->dataSource() ? combo->dataSource()->dataSet() : nullptr;
            if (ds && f && !f->isNull() && mayEdit(ds)) {
                ds->edit();
                if (f->lookup)
                    for (const QString &k : db::Field::nameList(f->keyFields))
                        ds->fieldByName(k)->clear();
                else
                    f->clear();
            } else if (!combo->dataSource()) {
                combo->setEditValue(QVariant());
            }
            key = 0;
            return true;
        }
    }
    grid::DBGrid *grid = gridOf(focus);
    // In a grid, plain Delete clears a lookup cell instead of deleting the row, but only when the
    // grid is editable and mayEdit allows it. Other cells fall through.
    if (grid && key == VK_DELETE && plain) {
        grid::GridColumn *c = grid->controller()->focusedColumn();
        db::Field *f = c ? c->field() : nullptr;
        if (f && f->lookup && !f->isNull() && !grid->isReadOnly() && mayEdit(f->dataSet())) {
            db::DataSet *ds = f->dataSet();
            ds->edit();
            f->clear();
            key = 0;
            return true;
        }
    }
    if (key == VK_RETURN) {
        // In select mode on the list page, Enter on the select button closes the form as accepted.
        if (page == 0 && SecModu && focus == SelectRec) {
            SecModu = false;
            key = 0;
            done(mrOk);
            return true;
        }
        if (grid || ownerOf<QPlainTextEdit>(focus)) {
            if (grid) {
                grid::GridController *gc = grid->controller();
                // Enter moves to the next column. At the last column it appends a row and goes
                // back to the first visible column. The append needs an editable grid, the add
                // right and a dataset not named tHESAPISL.
                if (!gc->focusNextColumn()) {
                    db::DataSet *ds = gc->dataSet();
                    if (ds && !grid->isReadOnly() && NewRec->isEnabled()
                        && ds->objectName() != QLatin1String("tHESAPISL"))
                        ds->append();
                    gc->focusFirstVisibleColumn();
                }
            }
            if (page == 0)
                RecordNoShow();
            key = 0;
            return true;
        }
        // Any other widget of this window passes focus on, so Enter acts like Tab across the form.
        if (focus && focus->window() == this) {
            focusNextChild();
            key = 0;
            return true;
        }
    }
    return false;
}

// Editing is allowed when the dataset is already editing or inserting, or when the edit right is
// enabled.
bool TFStdAdo::mayEdit(const db::DataSet *ds) const
{
    return ds->state() != db::DataSetState::Browse || EditRec->isEnabled();
}

// Needs a valid current cell and a grid with focus. Opening the editor moves focus into it, and
// the popup is shown only when that focus lands inside a combo.
void TFStdAdo::dropLookupList(grid::DBGrid *grid)
{
    // The cell's editor opens and drops its list at once (no keys are sent).
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid() || !grid->hasFocus())
        return;
    grid->edit(index);
    if (auto *combo = ownerOf<QComboBox>(QApplication::focusWidget()))
        combo->showPopup();
}

// Only the column named in OtomatikAcilanKolon opens its list, compared without case, and only
// while its lookup value is empty.
void TFStdAdo::RDBDColEnter(grid::GridColumn *column)
{
    if (!column || OtomatikAcilanKolon.isEmpty()
        || column->fieldName().toUpper() != OtomatikAcilanKolon.toUpper())
        return;
    const db::Field *f = column->field();
    if (f && f->lookup && f->isNull())
        dropLookupList(RDBD);
}

// In the list grid every lookup column opens its list on entry, but only while the dataset is
// editing or inserting.
void TFStdAdo::DBGColEnter(grid::GridColumn *column)
{
    const db::Field *f = column ? column->field() : nullptr;
    if (f && f->lookup && dsDBG->state() != db::DataSetState::Browse)
        dropLookupList(DBG);
}

// Outside select mode the button only focuses the list. In select mode, text in the focused edit
// runs the filter instead, so pressing it after typing a search filters rather than picks.
void TFStdAdo::SelectRecClick()
{
    if (!SecModu) {
        DBG->setFocus();
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (edit && !edit->text().isEmpty()) {
        Filitrele();
        return;
    }
    // The code is stored before the flags change and the form closes with mrRecordPicked.
    setSelectedRecordCode();
    SecModu = false;
    Secildi = true;
    done(mrRecordPicked);
}

void TFStdAdo::BtnPostClick()
{
    close();
    // Restores the override cursor after closing.
    QApplication::restoreOverrideCursor();
}

QString TFStdAdo::RecordHistoryFilter() const
{
    // The key is the first field's value on the current row, or empty when the list is closed,
    // empty or has no fields. Both values go through SqlQuote before joining.
    const QString key = tDBG->isActive() && !tDBG->isEmpty() && tDBG->fieldCount() > 0
                            ? tDBG->fields(0)->asString()
                            : QString();
    return QStringLiteral("KAYITNO=") + core::SqlQuote(key) + QStringLiteral(" AND TABLOADI=")
           + core::SqlQuote(tDBG->TableNameFind());
}

void TFStdAdo::KaytTarihesiLog1Click()
{
    OpenForm(QStringLiteral("TFLog"), nullptr, 0, RecordHistoryFilter(), false, this);
}

void TFStdAdo::LogImageClick()
{
    KaytTarihesiLog1Click();
}

void TFStdAdo::RapImgClick()
{
    if (!CheckKeyPassword(QStringLiteral("Rapor Tasarıma Giriş Şifresi")))
        return;
    TFormML *designer = CreateForm(QStringLiteral("TFRaporTas"));
    // Only the designer memo's first line is replaced by the list's SQL text; any further lines
    // are kept.
    if (auto *memo = designer->findChild<QPlainTextEdit *>(QStringLiteral("MM"))) {
        QStringList lines = memo->toPlainText().split(u'\n');
        if (lines.isEmpty())
            lines << QString();
        lines[0] = tDBG->commandText();
        memo->setPlainText(lines.join(u'\n'));
    }
    ShowModal(designer);
    // The designer is shown modally and freed as soon as the dialog returns.
    FreeForm(designer);
}

void TFStdAdo::GuvenlikImageClick()
{
    if (!CheckSystemPassword())
        return;
    // The rights key goes into the global RightsFormName before the rights editor opens, filtered
    // to this form's key.
    const QString key = RightsKey(this);
    fg().RightsFormName = key;
    OpenForm(QStringLiteral("TFYetkiTDev"), &fg().FYetkiTDev, 0, RightsEditorFilter(key), false,
             this);
}

void TFStdAdo::LOGOClick()
{
    QString text = tDBG->commandText();
    // The detail's SQL is added only when a page named TSD exists, marked open or closed and
    // separated by a carriage return.
    if (db::DataSet *d = PC->page(QStringLiteral("TSD")) ? detailDataSet() : nullptr)
        text += u'\r'
                + (d->isActive() ? QStringLiteral("Detay : (Acık) ")
                                 : QStringLiteral("Detay : (Kapalı) "))
                + d->commandText();
    core::ShowMsg(text);
}

void TFStdAdo::LanguageDesign1Click()
{
    // Opens this form's Lng file, named after its objectName, in Notepad.
    OpenInNotepad(programPath(QStringLiteral("Lng/") + objectName() + QStringLiteral(".Lng")));
}

void TFStdAdo::HepsiniSe1Click()
{
    // Marks rows from the current one forward, moving the cursor each step, and leaves it on the
    // last row.
    if (!tDBG->isActive() || tDBG->isEmpty())
        return;
    grid::GridController *gc = DBG->controller();
    while (true) {
        gc->setRowSelected(tDBG->rowId(), true);
        if (tDBG->recNo() >= tDBG->recordCount() - 1)
            break;
        tDBG->next();
    }
}

void TFStdAdo::AktifParametreler1Click()
{
    if (CheckSystemPassword())
        ShowActiveParameters(this);
}

void TFStdAdo::elefonRehberi1Click()
{
    ShowFormModalWithRights(QStringLiteral("TFRehber"), nullptr, 0, this);
}

void TFStdAdo::HesapMakinesi1Click()
{
    RunCalculator();
}

void TFStdAdo::BtncevirClick()
{
    ShowFormModalWithRights(QStringLiteral("TFYTLCevir"), nullptr, 0, this);
}

void TFStdAdo::Manual1Click()
{
    OpenForm(QStringLiteral("TFManual"), nullptr, 0, QString(), false, this);
}

void TFStdAdo::SBHelpClick()
{
    ShowHelpWindow(objectName());
}

bool TFStdAdo::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // Resize events re-lay out their panels; the focus and click handlers run inside guarded.
    if (t == QEvent::Resize && watched == Panel4)
        Panel4Resize();
    else if (t == QEvent::Resize && watched == Panel8)
        Panel8Resize();
    else if (t == QEvent::Resize && watched == TSR)
        centrePanel3();
    else if (t == QEvent::FocusOut && watched == DBD)
        guarded([this] { DBDExit(); });
    else if (t == QEvent::FocusIn && watched == RDBD)
        guarded([this] { RDBDEnter(); });
    else if (t == QEvent::MouseButtonDblClick && watched == PFilter)
        guarded([this] { PFilterDblClick(); });
    else if (t == QEvent::MouseButtonPress && watched->property("nvRecordLabel").toBool()) {
        // Labels built by RFOlustur carry the nvRecordLabel property. A click asks for a new
        // caption and keeps the old one when nothing is returned. The click is consumed.
        auto *label = static_cast<QLabel *>(watched);
        guarded([label] {
            if (auto text = prompt::askText(QStringLiteral("Label Adı"),
                                            QStringLiteral("Adını Giriniz"), label->text()))
                label->setText(*text);
        });
        return true;
    }
    return TFormML::eventFilter(watched, event);
}

// Top starts near the middle of a 400-high area, at least 15. Two editors fit a row: each step
// adds 370 to left, and past 500 the next row starts 25 lower. A group start adds 10 at a row's
// start or 35 mid-row. With 4 editors top starts at lround(350/2)=175, giving (175,15), (175,385),
// (200,15), (200,385).
std::vector<RecordEditorPlace> RecordEditorPlaces(const std::vector<bool> &groupStarts)
{
    std::vector<RecordEditorPlace> places;
    const int n = int(groupStarts.size());
    int top = std::max(15, int(std::lround((400 - 12.5 * n) / 2)));
    int left = 15;
    for (int i = 0; i < n; ++i) {
        if (groupStarts[size_t(i)]) {
            top += left <= 100 ? 10 : 35;
            left = 15;
        }
        if (left > 500) {
            top += 25;
            left = 15;
        }
        places.push_back({top, left});
        left += 110 + 260;
    }
    return places;
}

void TFStdAdo::RFOlustur()
{
    // Any other widget on Panel3 ends the build at once, so the page is built only while Panel3
    // holds nothing but these three.
    for (QObject *o : Panel3->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w != RDBD && w != PAltToplam && w != SCB)
            return;
    }
    // A closed list, or one with four fields or fewer, gets no record page at all.
    if (!tDBG->isActive() || tDBG->fieldCount() <= 4) {
        removePage(QStringLiteral("TSR"));
        return;
    }
    SCB->show();
    SCB->setGeometry(Panel3->rect());
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("SCBInner"));
    std::vector<db::Field *> fields;
    std::vector<bool> groups;
    for (int i = 0; i < tDBG->fieldCount(); ++i) {
        db::Field *f = tDBG->fields(i);
        // Tag 99 hides a field from the page; tag 98 starts a new group.
        if (f->tag == 99)
            continue;
        fields.push_back(f);
        groups.push_back(f->tag == 98);
    }
    const std::vector<RecordEditorPlace> places = RecordEditorPlaces(groups);
    int bottom = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        db::Field *f = fields[i];
        const RecordEditorPlace &p = places[i];
        auto *label = new QLabel(f->displayName() + u' ', inner);
        label->setObjectName(QStringLiteral("L") + f->fieldName());
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setStyleSheet(QStringLiteral("color: maroon;"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label takes the 110 pixels left of the editor, which starts at left+110, and sits 3
        // pixels lower to line up with it.
        label->setGeometry(p.left, p.top + 3, 110, 21);
        label->setProperty("nvRecordLabel", true);
        label->installEventFilter(this);
        QWidget *editor;
        if (f->lookup) {
            auto *c = new grid::DBLookupCombo(inner);
            c->setDataSource(dsDBG);
            c->setDataField(f->fieldName());
            c->resize(250, 21);
            editor = c;
        } else if (f->dataType() == db::FieldKind::Boolean) {
            auto *c = new grid::DBCheckBox(QString(), inner);
            c->setDataSource(dsDBG);
            c->setDataField(f->fieldName());
            c->resize(100, 21);
            editor = c;
        } else {
            auto *e = new grid::DBEdit(inner);
            e->setDataSource(dsDBG);
            e->setDataField(f->fieldName());
            e->resize(250, 21);
            editor = e;
        }
        editor->setObjectName(QStringLiteral("E") + f->fieldName());
        editor->move(p.left + 110, p.top);
        bottom = std::max(bottom, p.top + 30);
    }
    // At least 760 wide so both editor columns fit, and 15 pixels below the lowest editor row, for
    // scrolling.
    inner->resize(std::max(Panel3->width() - 20, 760), bottom + 15);
    SCB->setWidget(inner);
}

} // namespace nv::forms
