/*
 * Wires lookup combos whose list source is the constants table (a data set whose name contains
 * TSABITLER) to show only the active, not deleted entries of their own section. A section is the
 * bound data set's name and the field, as in "QCARI.ILCE". SetupConstantLookups installs the row
 * filter and the enter, popup and key handlers on a window's combos, and opens the table once.
 * Entering a combo refilters it. F3 opens the TFSabitler list modally with the same section
 * filter, reads the table again and puts a picked code into the combo.
 */
#include "forms/list/constant_lookups.h"

#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "forms/base/form_globals.h"
#include "forms/base/modal.h"
#include "forms/base/virtual_keys.h"
#include "forms/list/std_list_window.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/editors/lookup_combo.h"

#include <QPointer>

namespace nv::forms {

namespace {

const QString kConstantsClass = QStringLiteral("TFSabitler");
// F3's virtual key, two after F1.
constexpr int kF3 = VK_F1 + 2;

core::TDDSet *constantsTable()
{
    // Null while FSDM is not there, and each caller checks for that.
    return core::FSDM ? core::FSDM->TSABITLER : nullptr;
}

grid::DBLookupCombo *constantCombo(QWidget *sender)
{
    auto *combo = qobject_cast<grid::DBLookupCombo *>(sender);
    // Null for a sender that is not a combo or for a combo that lists something else.
    return combo && IsConstantLookup(*combo) ? combo : nullptr;
}

QString sectionAsWritten(const grid::DBLookupCombo &combo)
{
    const grid::DataSource *source = combo.dataSource();
    const db::DataSet *bound = source ? source->dataSet() : nullptr;
    // Kept in the case it was written; e.g. data set "qCari" and field "ILCE" give "qCari.ILCE",
    // and a combo with no bound data set gives ".ILCE".
    return (bound ? bound->objectName() : QString()) + QLatin1Char('.') + combo.dataField();
}

// The combo's listed entries: active, not deleted rows of its section.
bool listedEntry(const grid::DBLookupCombo &combo, const db::DataSet &list, int row)
{
    auto value = [&list, row](const char *name) {
        const db::Field *f = list.findField(QString::fromLatin1(name));
        // A missing field reads as null, and a null ACTIVE or DELETED hides the row.
        return f ? list.fieldValue(row, f->index()) : QVariant();
    };
    const QVariant active = value("ACTIVE");
    const QVariant deleted = value("DELETED");
    return !active.isNull() && active.toBool() && !deleted.isNull() && !deleted.toBool()
           && value("SECTION").toString().compare(ConstantSectionOf(combo), Qt::CaseInsensitive)
                  == 0;
}

// Reads the cached table again whole: new entries are listed, edited ones show as edited.
void rereadConstants()
{
    if (core::TDDSet *table = constantsTable())
        table->CloseOpen();
}

} // namespace

bool IsConstantLookup(const grid::DBLookupCombo &combo)
{
    const grid::DataSource *source = combo.listSource();
    const db::DataSet *list = source ? source->dataSet() : nullptr;
    // A case-sensitive substring test: any list data set whose name contains TSABITLER counts.
    return list && list->objectName().contains(QLatin1String("TSABITLER"));
}

QString ConstantSectionOf(const grid::DBLookupCombo &combo)
{
    return sectionAsWritten(combo).toUpper();
}

QString ConstantLookupFilter(grid::DBLookupCombo &combo)
{
    // The shared section keeps the case as written, while the filter below uses it upper-cased,
    // matching ConstantSectionOf.
    fg().CurrentConstantSection = sectionAsWritten(combo);
    const core::TDDSet *table = constantsTable();
    const db::Connection *c = table ? table->connection() : nullptr;
    // Without a table or a connection, the literal dialect supplies the true and false words.
    const db::Dialect &dialect = c ? c->dialect() : core::LiteralDialect();
    return QStringLiteral("SECTION = %1 AND ACTIVE = %2 AND DELETED = %3")
        .arg(core::SqlQuote(fg().CurrentConstantSection.toUpper()), dialect.trueLiteral(),
             dialect.falseLiteral());
}

void SetupConstantLookups(QWidget &window)
{
    bool wired = false;
    for (grid::DBLookupCombo *combo : window.findChildren<grid::DBLookupCombo *>()) {
        if (!IsConstantLookup(*combo))
            continue;
        combo->setHeaderVisible(false);
        // Both the popup and enter run ConstantLookupEnter, so the section filter is set before
        // the list shows.
        combo->onInitPopup = ConstantLookupEnter;
        combo->onEnter = ConstantLookupEnter;
        combo->onKeyDown = ConstantLookupKeyDown;
        combo->setHint(QString::fromUtf8(kConstantLookupHint));
        combo->setShowHint(true);
        // The filter holds a QPointer and lists nothing once its combo is gone.
        QPointer<grid::DBLookupCombo> self(combo);
        combo->setListFilter([self](const db::DataSet &list, int row) {
            return self && listedEntry(*self, list, row);
        });
        wired = true;
    }
    core::TDDSet *table = constantsTable();
    // The table is opened once, after the loop, and only if some combo uses it.
    if (wired && table && !table->isActive())
        table->CloseOpen();
}

void ConstantLookupEnter(QWidget *sender)
{
    if (grid::DBLookupCombo *combo = constantCombo(sender)) {
        ConstantLookupFilter(*combo);
        combo->refilter();
    }
}

void ConstantLookupKeyDown(QWidget *sender, int &key, Qt::KeyboardModifiers shift)
{
    QPointer<grid::DBLookupCombo> combo = constantCombo(sender);
    // Any other key, or a sender that is not a constant combo, passes through untouched.
    if (!combo || virtualKeyOf(key, shift) != kF3)
        return;
    // Zeroing the key keeps F3 from reaching the combo itself.
    key = 0;
    const QString filter = ConstantLookupFilter(*combo);
    const int result = ShowStdFormModal(kConstantsClass, &fg().FSabitler, filter);
    // The table is reread whatever the window returned, so entries added or edited in it are
    // listed.
    rereadConstants();
    // The QPointer guards against the combo going away while the modal window ran.
    if (result == mrRecordPicked && combo)
        combo->setEditValue(fg().SelectedRecordCode);
}

void TFStdDev::SetupConstantLookups()
{
    // Runs the free function on this window's own children.
    forms::SetupConstantLookups(*this);
}

} // namespace nv::forms
