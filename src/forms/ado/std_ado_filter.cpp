// The list query of TFStdAdo: the filter bar's texts, the tab and the extra filter become one
// SELECT in the connection's dialect; the sort mark and clearing the filters.
#include "forms/ado/std_ado_text.h"
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>

namespace nv::forms {

namespace {

// The name of a dynamic property on a grid column; true marks the column the list is sorted by.
const char *const kSortMark = "nvSortMarked";

bool isWholeNumber(const QString &text)
{
    // Static, so the pattern compiles once. It accepts an optional sign and then digits only, so
    // 1.5 or 12a fail.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re.match(text).hasMatch();
}

bool isNumberKind(db::FieldKind k)
{
    using K = db::FieldKind;
    // Boolean counts as a number, and its filter text is read as 0 or non-zero.
    return k == K::Smallint || k == K::Integer || k == K::Word || k == K::AutoInc
           || k == K::Largeint || k == K::Boolean || k == K::Float || k == K::Currency
           || k == K::BCD || k == K::FMTBcd;
}

} // namespace

std::optional<QDateTime> ShortDateTime(const QString &text)
{
    // A bare time such as 9:30 keeps that time on the fixed base day used here.
    const QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
    if (t.isValid())
        return QDateTime(QDate(1899, 12, 30), t);
    // Otherwise the text is read as a day and month split by a dot, slash or dash, such as 5.3,
    // and placed at midnight in the current year.
    for (const char *f : {"d.M", "d/M", "d-M"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(f));
        if (d.isValid())
            return QDateTime(QDate(QDate::currentDate().year(), d.month(), d.day()), QTime(0, 0));
    }
    return std::nullopt;
}

namespace {

QString lookupTable(const db::DataSet *ds)
{
    // A TDDSet's own table name is preferred; other datasets give their update table.
    if (const auto *t = qobject_cast<const core::TDDSet *>(ds))
        if (!t->eTableName.isEmpty())
            return t->eTableName;
    return ds ? ds->updateTableName() : QString();
}

} // namespace

db::Connection *TFStdAdo::listConnection() const
{
    // Uses the list's own connection, else the data module's; the result is null when neither
    // exists.
    if (tDBG->connection())
        return tDBG->connection();
    return core::FSDM ? core::FSDM->DB : nullptr;
}

QString TFStdAdo::ColumnCondition(grid::GridColumn *column, const QString &filterText) const
{
    const db::Dialect &d = listConnection()->dialect();
    db::Field *f = column->field();
    // A column with no field adds no condition.
    if (!f)
        return {};
    QString text = filterText;
    QString op;
    // Two-character operators are tried first, so >=100 gives " >= " and 100 rather than " > " and
    // =100.
    for (const char *two : {">=", "<=", "<>"})
        if (text.startsWith(QLatin1String(two))) {
            op = u' ' + QString::fromLatin1(two) + u' ';
            text = text.mid(2);
            break;
        }
    if (op.isEmpty())
        for (const char *one : {"<", "=", ">"})
            if (text.startsWith(QLatin1String(one))) {
                op = u' ' + QString::fromLatin1(one) + u' ';
                text = text.mid(1);
                break;
            }
    const QString upper = column->fieldName().toUpper();
    // A lookup column filters on the lookup's result field, inside the subquery built below.
    QString name = f->lookup ? f->lookupResultField : column->fieldName();
    // HESAPKODU is filtered as KODU.
    if (upper == QLatin1String("HESAPKODU"))
        name = QStringLiteral("KODU");
    // Names as the program spells them: PostgreSQL reports them in lower case.
    const QString ident = d.identifier(name.toUpper());
    const db::FieldKind kind = f->dataType();

    QString cond;
    // Numbers default to = and need a whole-number text; anything else, such as 12,5, drops the
    // condition instead of failing.
    if (isNumberKind(kind)) {
        if (op.isEmpty())
            op = QStringLiteral(" = ");
        if (!isWholeNumber(text))
            return {};
        // The value is printed back from the parsed number, so +007 becomes 7, and a Boolean
        // becomes the dialect's literal.
        const QString value = kind == db::FieldKind::Boolean
                                  ? d.boolLiteral(text.toLongLong() != 0)
                                  : QString::number(text.toLongLong());
        cond = ident + u' ' + op + value;
    } else if (kind == db::FieldKind::Date || kind == db::FieldKind::DateTime
               || kind == db::FieldKind::Time) {
        if (op.isEmpty())
            op = QStringLiteral(" = ");
        // Text under 6 characters is a short time or day.month; longer text is parsed as a full
        // date, and a date that does not parse drops the condition.
        if (text.size() < 6) {
            const auto dt = ShortDateTime(text);
            if (!dt)
                return {};
            cond = ident + u' ' + op + d.dateTimeLiteral(*dt);
        } else {
            QDate date;
            try {
                date = core::ParseDateDMY(text);
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &) {
                return {};
            }
            if (!date.isValid())
                return {};
            // When the configured date-filter field holds times, it is cast to its date first, so
            // = matches the whole day.
            if (TarihFiltreAlanSaatIceriyor && upper == TarihFilitrelemeAlani) {
                const QString part = d.isPostgres()
                                         ? QStringLiteral("CAST(%1 AS DATE)").arg(ident)
                                         : QStringLiteral("datetime(date(%1))").arg(ident);
                cond = part + u' ' + op + d.dateLiteral(date);
            } else {
                cond = ident + u' ' + op + d.dateLiteral(date);
            }
        }
    } else if (upper == QLatin1String("MADI1") && tDBG->findField(QStringLiteral("MADI2"))
               && core::ReadConfig(QStringLiteral("Onburo"),
                                   QStringLiteral("Listede Isim Ararken 1. ve 2. Kisi de "
                                                  "Birlikte Ara"),
                                   QStringLiteral("1"))
                      == QLatin1String("1")) {
        // When the setting (default 1) is on and the list has MADI2, a name filter searches both
        // person names anywhere in the text.
        const QString like = core::SqlQuote(u'%' + text + u'%');
        cond = QStringLiteral(" ((MADI1 LIKE ") + like + QStringLiteral(") OR (MADI2 LIKE ")
               + like + QStringLiteral("))");
    } else if (op.isEmpty()) {
        // Without an operator the text is a prefix search: abc becomes LIKE 'abc%'.
        cond = ident + QStringLiteral("  LIKE ") + core::SqlQuote(text + u'%');
    } else {
        cond = ident + u' ' + op + core::SqlQuote(text);
    }

    // A lookup condition becomes a subquery: the row's key fields must be among the lookup keys of
    // the lookup rows that match the condition.
    if (f->lookup) {
        const QString keys = db::Field::nameList(f->keyFields).join(u',');
        const QString lookupKeys = db::Field::nameList(f->lookupKeyFields).join(u',');
        cond = u'(' + keys + QStringLiteral(" IN (SELECT ") + lookupKeys + QStringLiteral(" FROM ")
               + d.identifier(lookupTable(f->lookupDataSet)) + QStringLiteral(" WHERE ") + cond
               + QStringLiteral("))");
    } else if (f->calculated && upper != QLatin1String("HESAPKODU")) {
        // Other calculated columns have no column to filter on, so they add nothing.
        return {};
    }
    return cond;
}

QLineEdit *TFStdAdo::filterEdit(const QString &fieldName) const
{
    // Searches only direct children of PFilter, matching object names regardless of case.
    for (QLineEdit *e : PFilter->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        if (e->objectName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

bool TFStdAdo::SortMarked(const grid::GridColumn *column) const
{
    return column && column->property(kSortMark).toBool();
}

QString TFStdAdo::ListSelect()
{
    const db::Dialect &d = listConnection()->dialect();
    // 2. The sort column.
    QString sort;
    // The last marked column wins; DBGTitleClick keeps at most one column marked.
    for (grid::GridColumn *c : DBG->controller()->columns())
        if (SortMarked(c))
            sort = c->fieldName().toUpper() == QLatin1String("HESAPKODU") ? QStringLiteral("KODU")
                                                                           : c->fieldName();
    // 3. The filter bar's conditions.
    QStringList conds;
    for (grid::GridColumn *c : DBG->controller()->columns()) {
        // The filter edit for HESAPKODU is named KODU.
        const QString editName = c->fieldName().toUpper() == QLatin1String("HESAPKODU")
                                     ? QStringLiteral("KODU")
                                     : c->fieldName();
        auto *edit = filterEdit(editName);
        if (!edit || edit->text().isEmpty())
            continue;
        const QString cond = ColumnCondition(c, edit->text());
        if (!cond.isEmpty())
            conds << cond;
    }
    // 4. The tab.
    if (!TabFiltresi.isEmpty())
        conds << TabFiltresi;
    // Recorded before eFilter and the extra filter are joined, so only bar and tab conditions lift
    // the row limit.
    const bool limited = conds.isEmpty();
    // 5. The whole filter; the extra filter is one condition, never a second statement.
    AllFilter = tDBG->eFilter;
    // The dataset's own eFilter leads, and the bar and tab conditions are joined after it with
    // AND.
    if (!conds.isEmpty())
        AllFilter = AllFilter.isEmpty() ? conds.join(QLatin1String(" AND "))
                                        : AllFilter + QStringLiteral(" AND ")
                                              + conds.join(QLatin1String(" AND "));
    const QString extra = EkFilitre->text();
    if (!extra.isEmpty()) {
        // Read as the list's server reads it: no ";", no parenthesis that closes one it did not
        // open (the statement goes on after it).
        if (!core::IsOneCondition(extra, listConnection()->backend()))
            throw Error(QStringLiteral("Ek filitre tek bir koşul olmalıdır: ") + extra);
        // In its own parentheses (a comment or an OR in it cannot reach the rest).
        const QString wrapped = u'(' + extra + QStringLiteral("\n)");
        AllFilter = AllFilter.isEmpty() ? wrapped : AllFilter + QStringLiteral(" AND ") + wrapped;
    }
    // 6. The row limit only on an unfiltered list.
    if (!limited)
        tDBG->eTop.clear();
    else if (tDBG->eTop != core::gv().StdRecordCount)
        tDBG->eTop = core::gv().StdRecordCount;
    // By here eTop is empty for a filtered list and the standard count for an unfiltered one; a
    // value that is not a whole number raises rather than reaching LIMIT.
    const QString top = tDBG->eTop.trimmed();
    if (!top.isEmpty() && !isWholeNumber(top))
        throw Error(QStringLiteral("%1: eTop '%2' is not a row count").arg(objectName(), top));
    // 7. The statement.
    QString s = tDBG->eDistinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    s += tDBG->eColumns.isEmpty() ? QStringLiteral(" *") : tDBG->eColumns;
    s += QStringLiteral(" FROM ") + d.identifier(tDBG->eTableName);
    if (!AllFilter.isEmpty())
        s += QStringLiteral(" WHERE ") + AllFilter;
    // A marked column overrides the dataset's eOrder.
    if (!sort.isEmpty())
        s += QStringLiteral(" ORDER BY ") + d.identifier(sort.toUpper()) + u' ';
    else if (!tDBG->eOrder.isEmpty())
        s += QStringLiteral(" ORDER BY ") + tDBG->eOrder + u' ';
    if (!top.isEmpty())
        s += QStringLiteral(" LIMIT ") + top;
    return s;
}

void TFStdAdo::Filitrele()
{
    core::SqlWaitCursor wait;
    // 1. A changed list row is saved first.
    if (AP == 0 && tDBG->isActive()
        && (tDBG->state() == db::DataSetState::Edit || tDBG->state() == db::DataSetState::Insert)
        && tDBG->modified()) {
        // Runs only when AP is 0 and the list holds unsaved edits; a failed post stops the filter
        // with a translated message.
        try {
            tDBG->post();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            throw Error(lang::Tr(QStringLiteral("Kayıt yapılamadı : ") + QString::fromUtf8(e.what())));
        }
    }
    // The filter bar's texts need the list's fields: a closed list opens for them (no rows).
    QString sql;
    bool fieldsOpened = false;
    // A closed list opens for its fields only when some filter text exists, and eFilter is saved
    // and put back around openListForFields.
    if (!tDBG->isActive()) {
        bool texts = false;
        for (QLineEdit *e :
             PFilter->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            texts = texts || !e->text().isEmpty();
        const QString filter = tDBG->eFilter;
        if (texts && openListForFields()) {
            tDBG->eFilter = filter;
            // The scope guard closes the list again after ListSelect, even when ListSelect throws.
            const auto closeAgain = qScopeGuard([this] { tDBG->close(); });
            fieldsOpened = true;
            sql = ListSelect();
        }
    }
    // A list that was already open, had no filter texts, or could not be opened builds its
    // statement directly.
    if (!fieldsOpened)
        sql = ListSelect();
    // 8. The statement on the status line; a new one reads the list again.
    core::ShowStatus(sql);
    // The same statement on an open list reads nothing again.
    if (sql != tDBG->commandText() || !tDBG->isActive()) {
        const QString before = tDBG->commandText();
        const bool wasOpen = tDBG->isActive();
        tDBG->close();
        tDBG->setCommandText(sql);
        try {
            tDBG->open();
        } catch (...) {
            // A statement the list cannot run: it shows what it showed before.
            tDBG->setCommandText(before);
            if (wasOpen) {
                // A failed reopen is ignored, so the error raised is the first one.
                try {
                    tDBG->open();
                } catch (...) {
                }
            }
            throw;
        }
    }
    RecordNoShow();
}

void TFStdAdo::DBGTitleClick(grid::GridColumn *column)
{
    db::Field *f = column ? column->field() : nullptr;
    // Only data fields, plus the calculated HESAPKODU, can be sorted on.
    if (!f || (!f->isDataField() && column->fieldName().toUpper() != QLatin1String("HESAPKODU")))
        return;
    // A second click on the marked column removes the sort and sets its colour back to white.
    if (SortMarked(column)) {
        column->setProperty(kSortMark, false);
        grid::StyleValues v = column->contentValues();
        v.color = Qt::white;
        column->setContentValues(v);
    } else {
        // Every mark is cleared before the new column is marked, so at most one column is sorted.
        for (grid::GridColumn *c : DBG->controller()->columns()) {
            db::Field *cf = c->field();
            c->setProperty(kSortMark, false);
            if (cf && cf->isDataField()) {
                grid::StyleValues v = c->contentValues();
                v.color = Qt::white;
                c->setContentValues(v);
            }
        }
        column->setProperty(kSortMark, true);
        grid::StyleValues v = column->contentValues();
        v.color = WindowsColor(0x00BBFFFF);
        column->setContentValues(v);
    }
    // Sorting refilters, so the new ORDER BY takes effect at once.
    Filitrele();
}

void TFStdAdo::SBSilClick()
{
    for (QLineEdit *e : PFilter->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)) {
        try {
            // After every edit is cleared, Filitrele rebuilds the list with no bar conditions,
            // which brings the row limit back.
            e->clear();
        } catch (...) {
        }
    }
    Filitrele();
}

void TFStdAdo::PFilterDblClick()
{
    // Double-clicking the filter bar clears it just like the clear button.
    SBSilClick();
}

} // namespace nv::forms
