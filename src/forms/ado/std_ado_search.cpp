// TFStdAdo's search box (EAra, BBul) over the list's first column, the date filter's check box
// and picker, and the filter bar's edits following the list's columns.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "forms/ado/std_ado_text.h"
#include "forms/base/virtual_keys.h"
#include "lang/dictionary.h"
#include "platform/error.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/text/formats.h"
#include "platform/text/turkish.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

namespace nv::forms {

namespace {

// Key releases in EAra go to EAraKeyUp.
class KeyUpFilter : public QObject
{
public:
    // The filter is a child of its parent, so it is deleted along with EAra.
    KeyUpFilter(TFStdAdo *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events other than key releases pass through unchanged.
        if (event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        auto *e = static_cast<QKeyEvent *>(event);
        // key is passed by reference, and EAraKeyUp sets it to 0 when it handles Return. A zero
        // key makes the filter return true, which consumes the release.
        int key = virtualKeyOf(e->key(), e->modifiers());
        guarded([&] { m_window->EAraKeyUp(key); });
        return key == 0;
    }

private:
    TFStdAdo *m_window;
};

// Whether the row value of a search field starts with the search text, read as the field's
// kind: a date column matches the whole date (a time column the time) it was given.
bool startsWith(db::FieldKind kind, const QVariant &value, const QString &folded,
                const QDateTime &when, bool timeOnly)
{
    // A null value never matches.
    if (value.isNull())
        return false;
    if (db::isDateKind(kind)) {
        // The value may be a plain QTime or a date-time; for the latter, its time part is used.
        const bool plainTime = value.typeId() == QMetaType::QTime;
        const QTime t = plainTime ? value.toTime() : value.toDateTime().time();
        // A time search compares only hours and minutes, so "14:30" matches a row holding
        // 14:30:59.
        if (timeOnly)
            return t.hour() == when.time().hour() && t.minute() == when.time().minute();
        // A date search compares only the date; plain time values never match it.
        return !plainTime && value.toDateTime().date() == when.date();
    }
    // Other kinds match on a prefix of the value, uppercased with Turkish rules. The caller passes
    // the search text already folded the same way.
    return turkish::toUpper(value.toString()).startsWith(folded);
}

// A missing key gives defaultValue, while a value that is not an integer gives notANumber. For
// example, in selection mode "abc" gives 2500, whereas a missing key gives 2000.
int limitSetting(const char *key, const char *defaultValue, int notANumber)
{
    bool ok = false;
    const int n = core::ReadConfig(QStringLiteral("Genel Tanimlar"), QString::fromUtf8(key),
                                   QString::fromLatin1(defaultValue))
                      .trimmed()
                      .toInt(&ok);
    return ok ? n : notANumber;
}

} // namespace

void TFStdAdo::bindSearchHandlers()
{
    connect(TabG, &QTabBar::currentChanged, this, [this] { guarded([this] { TabGChange(); }); });
    bind(SBEkFilitre, [this] { SBEkFilitreClick(); });
    connect(cbTarihFiltreVar, &QCheckBox::clicked, this,
            [this] { guarded([this] { cbTarihFiltreVarClick(); }); });
    connect(EAra, &QLineEdit::textChanged, this, [this] { guarded([this] { EAraChange(); }); });
    // The filter takes EAra as parent, so it lives exactly as long as the edit.
    EAra->installEventFilter(new KeyUpFilter(this, EAra));
    bind(BBul, [this] { BBulClick(); });
    grid::GridHeader *header = DBG->gridHeader();
    // Resizing, moving or horizontal scrolling shifts the columns, so the filter edits are placed
    // again to stay under them.
    connect(header, &QHeaderView::sectionResized, this, [this] { PlaceFilterEdits(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { PlaceFilterEdits(); });
    connect(DBG->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PlaceFilterEdits(); });
}

void TFStdAdo::PlaceFilterEdits()
{
    // Unscrolled, each edit starts 13 pixels in, one pixel after the one before.
    int left = 13 - DBG->gridHeader()->offset();
    // Hidden columns are skipped and take up no room.
    for (grid::GridColumn *c : DBG->controller()->columns()) {
        if (!c->visible())
            continue;
        const QString name = c->fieldName();
        // A column without a filter edit still advances left, so later edits stay aligned.
        if (auto *edit = filterEdit(name)) {
            // Example with no scroll: a first column 80 wide gets an edit at x=13 with width 81,
            // and the next column's edit starts at 94. The edit keeps its own y and height.
            edit->setGeometry(left, edit->y(), c->width() + 1, edit->height());
            // A date column's picker, named "dtp" followed by the field name, is laid exactly over
            // its edit.
            if (auto *dtp = PFilter->findChild<QDateEdit *>(QStringLiteral("dtp") + name,
                                                           Qt::FindDirectChildrenOnly))
                dtp->setGeometry(edit->geometry());
        }
        left += c->width() + 1;
    }
}

void TFStdAdo::cbTarihFiltreVarClick()
{
    // Nothing happens unless the date filter is active and its field has a filter edit.
    QLineEdit *edit = TarihFiltresiAktif ? filterEdit(TarihFilitrelemeAlani) : nullptr;
    if (!edit)
        return;
    auto *dtp = PFilter->findChild<QDateEdit *>(QStringLiteral("dtp") + edit->objectName(),
                                                Qt::FindDirectChildrenOnly);
    // On checking, a valid date already in the edit is only copied to the picker and no refilter
    // is done. Otherwise today's date is filled in and the list is filtered again.
    if (cbTarihFiltreVar->isChecked()) {
        if (dtp)
            dtp->show();
        const QDate d = fmt::parseShortDate(edit->text());
        if (d.isValid()) {
            if (dtp)
                dtp->setDate(d);
            return;
        }
        const QDate today = QDate::currentDate();
        edit->setText(fmt::shortDate(today));
        if (dtp)
            dtp->setDate(today);
        Filitrele();
    } else {
        if (dtp)
            dtp->hide();
        // On unchecking, the list is refiltered only if the edit actually held text.
        if (!edit->text().isEmpty()) {
            edit->clear();
            Filitrele();
        }
    }
}

void TFStdAdo::dtpEFiltreCloseUp()
{
    if (!TarihFiltresiAktif)
        return;
    QLineEdit *edit = filterEdit(TarihFilitrelemeAlani);
    auto *dtp = edit ? PFilter->findChild<QDateEdit *>(QStringLiteral("dtp") + edit->objectName(),
                                                       Qt::FindDirectChildrenOnly)
                     : nullptr;
    if (!dtp)
        return;
    // The picker's date reaches the edit only while the box is checked, but the list is refiltered
    // either way.
    if (cbTarihFiltreVar->isChecked())
        edit->setText(fmt::shortDate(dtp->date()));
    Filitrele();
}

void TFStdAdo::Bul()
{
    const QString text = EAra->text();
    // The search field is the one named in LBul, which FormShow sets to the first visible column.
    db::Field *f = tDBG->isActive() ? tDBG->findField(LBul->text()) : nullptr;
    if (!f || text.isEmpty())
        return;
    QDateTime when;
    bool timeOnly = false;
    if (db::isDateKind(f->dataType())) {
        // For a date field, only texts of 5 or 10 characters are searched; other lengths return
        // quietly. A 5-character text that ShortDateTime accepts counts as a time search if it
        // contains ':'.
        if (text.size() != 5 && text.size() != 10)
            return;
        const std::optional<QDateTime> d =
            text.size() == 5 ? ShortDateTime(text) : std::optional<QDateTime>();
        if (d) {
            when = *d;
            timeOnly = text.contains(u':');
        } else {
            try {
                when = QDateTime(core::ParseDateDMY(text), QTime(0, 0));
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &) {
            }
        }
        if (!when.isValid())
            throw Error(lang::Tr(QStringLiteral("Tarihi Lütfen Tam Giriniz !")));
    }
    grid::GridController *g = DBG->controller();
    // The current row is deselected first. The first match, counting from row 0, becomes current
    // and selected. With no match, the position stays where it was and no row is selected.
    g->setRowSelected(tDBG->rowId(), false);
    const QString folded = turkish::toUpper(text);
    const int rows = tDBG->recordCount();
    for (int i = 0; i < rows; ++i) {
        if (startsWith(f->dataType(), tDBG->fieldValue(i, f->index()), folded, when, timeOnly)) {
            tDBG->moveTo(i);
            g->setRowSelected(tDBG->rowId(), true);
            return;
        }
    }
}

// In selection mode the default is 2000 and a non-number gives 2500. In normal mode both give 100.
int TFStdAdo::TypingSearchLimit(bool selectionMode)
{
    return selectionMode
               ? limitSetting("SECMODU nda otomatik arama yapilacak maximum kayit sayisi", "2000",
                              2500)
               : limitSetting("NORMAL MOD da otomatik arama yapilacak maximum kayit sayisi", "100",
                              100);
}

void TFStdAdo::EAraChange()
{
    if (!tDBG->isActive())
        return;
    // Clearing the text deselects the row and goes back to the first record.
    if (EAra->text().isEmpty()) {
        DBG->controller()->setRowSelected(tDBG->rowId(), false);
        tDBG->first();
        return;
    }
    // Searching as you type runs only on small lists. For example, with 150 records in normal mode
    // and the default limit of 100, nothing happens until Return or BBul.
    if (tDBG->recordCount() <= TypingSearchLimit(SecModu))
        Bul();
}

void TFStdAdo::EAraKeyUp(int &key)
{
    // Return with text searches and zeroes key, so the filter consumes the release. Return on
    // empty text is left alone.
    if (key == VK_RETURN) {
        if (!EAra->text().isEmpty()) {
            Bul();
            key = 0;
        }
        return;
    }
    if (!tDBG->isActive())
        return;
    // End, Home, Up and Down move the data set while the focus stays in EAra.
    switch (key) {
    case VK_END: tDBG->last(); break;
    case VK_HOME: tDBG->first(); break;
    case VK_UP: tDBG->prior(); break;
    case VK_DOWN: tDBG->next(); break;
    default: break;
    }
}

void TFStdAdo::BBulClick()
{
    // Focus moves back to EAra even when there is no text to search.
    EAra->setFocus();
    if (!EAra->text().isEmpty())
        Bul();
}

} // namespace nv::forms
