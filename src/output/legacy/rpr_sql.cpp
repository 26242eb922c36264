/*
 * Turns an RPR file's SQL, the report window's condition rows, the typed extra conditions and the
 * order choice into the SQL to run. BuildRprSql applies ApplyRprTextRules to both the file SQL and
 * the extra text. It maps each row's field through ResolveRprAlias to its SELECT-list expression
 * and makes values with RprValueLiteral. It adds the branch, locked and user conditions through
 * the core WHERE helpers, then replaces the ORDER BY. RprNeighbourSql wraps the same file query to
 * look up the next value of one field. The period macros act only when the period's module is 128.
 */
#include "output/legacy/rpr_sql.h"

#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "core/text/sql_text.h"
#include "platform/error.h"

#include <QLocale>

namespace nv::output {

namespace rpr_sql_detail {

QString replaceNoCase(QString text, const QString &from, const QString &to)
{
    return text.replace(from, to, Qt::CaseInsensitive);
}

// `text` without a leading AND or OR word (extra conditions typed to follow the rows).
QString withoutLeadingJoin(const QString &text)
{
    const QString t = text.trimmed();
    // AND or OR must stand as a whole word: "and X=1" becomes "X=1", while "ANDIRIN=1" is kept as
    // it is.
    for (const QString &w : {QStringLiteral("AND"), QStringLiteral("OR")})
        if (t.startsWith(w, Qt::CaseInsensitive) &&
            (t.size() == w.size() || !IsFieldNameChar(t[w.size()])))
            return t.mid(w.size()).trimmed();
    return t;
}

// The order text with each item resolved as an alias; items that are no field are left out.
QString resolvedOrder(const QString &fileSql, const QString &order)
{
    QStringList items;
    for (const QString &item : order.split(u',')) {
        // An item that is no plain identifier resolves to empty and is dropped, so "GRUP, A.B"
        // gives just the resolved GRUP.
        const QString resolved = ResolveRprAlias(fileSql, item.trimmed());
        if (!resolved.isEmpty())
            items << resolved;
    }
    return items.join(u',');
}

} // namespace rpr_sql_detail
using namespace rpr_sql_detail;

RprPeriod CurrentRprPeriod()
{
    RprPeriod p;
    p.module = core::gv().ActiveModule;
    return p;
}

QString ApplyRprTextRules(const QString &sql, const QString &programDateSql,
                          const RprPeriod &period)
{
    QString s = sql;
    if (s.contains(QLatin1String("BUGUN"), Qt::CaseInsensitive))
        s = core::ReplaceSqlWord(s, QStringLiteral("BUGUN"), programDateSql);
    // The period macros run after BUGUN and before the quote rule.
    s = ApplyRprPeriodMacros(s, period);
    s.replace(u'"', u'\'');
    // This runs after the double quotes become single, so ADI LIKE "AH*" becomes ADI LIKE 'AH%'.
    s.replace(QStringLiteral("*'"), QStringLiteral("%'"));
    return s;
}

QString ApplyRprPeriodMacros(const QString &sql, const RprPeriod &period)
{
    QString s = sql;
    if (period.module == 128) {
        const QString month = QString::number(period.month);
        const QString year = QString::number(period.year);
        const QString company = QString::number(period.companyId);
        // The "=" forms keep the "=" and the bracketed forms lose their brackets. With month 5,
        // "DONEMAY=AKTIFDONEMAY" becomes "DONEMAY=5". "= AKTIFDONEMAY" with a blank does not
        // match.
        s = replaceNoCase(s, QStringLiteral("=(SELECT MAX(DONEMAY) FROM DONEM)"), u'=' + month);
        s = replaceNoCase(s, QStringLiteral("=AKTIFDONEMAY"), u'=' + month);
        s = replaceNoCase(s, QStringLiteral("=(SELECT MAX(DONEMYIL) FROM DONEM)"), u'=' + year);
        s = replaceNoCase(s, QStringLiteral("=AKTIFDONEMYIL"), u'=' + year);
        s = replaceNoCase(s, QStringLiteral("=AKTIFFIRMAID"), u'=' + company);
        s = replaceNoCase(s, QStringLiteral("[(SELECT MAX(DONEMAY) FROM DONEM)]"), month);
        s = replaceNoCase(s, QStringLiteral("[AKTIFDONEMAY]"), month);
        s = replaceNoCase(s, QStringLiteral("[(SELECT MAX(DONEMYIL) FROM DONEM)]"), year);
        s = replaceNoCase(s, QStringLiteral("[AKTIFDONEMYIL]"), year);
        s = replaceNoCase(s, QStringLiteral("[AKTIFFIRMAID]"), company);
    }
    return s;
}

QString ResolveRprAlias(const QString &fileSql, const QString &field)
{
    if (!IsPlainFieldName(field))
        return {};
    // Matches are searched in the upper-cased copy, and those positions are used to cut the
    // expression from the original text.
    const QString upper = fileSql.toUpper();
    const QString needle = QStringLiteral("AS ") + field.toUpper();
    for (qsizetype at = upper.indexOf(needle); at >= 0; at = upper.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        // Both ends must be word boundaries, so "CLASS TUTAR" holds no match for "AS TUTAR", and
        // "AS TUTARI" does not name TUTAR.
        if ((at > 0 && IsFieldNameChar(upper[at - 1])) ||
            (end < upper.size() && IsFieldNameChar(upper[end])))
            continue;
        // Back from the AS to the nearest comma or SELECT.
        qsizetype start = -1;
        for (qsizetype i = at - 1; i >= 0; --i) {
            if (upper[i] == u',') {
                start = i + 1;
                break;
            }
            // This stops on the "ECT" of SELECT. In "SELECT A.ADI AS ADI, SUM(B.T) AS TOPLAM FROM
            // X", TOPLAM resolves to "SUM(B.T)" and ADI resolves to "A.ADI".
            if (i >= 2 && upper.mid(i - 2, 3) == QLatin1String("ECT")) {
                start = i + 1;
                break;
            }
        }
        // Without a comma or SELECT before the AS, the field itself is used.
        if (start < 0)
            return field;
        QString expr = fileSql.mid(start, at - start);
        expr.remove(u' ');
        return expr.isEmpty() ? field : expr;
    }
    return field;
}

QString RprValueLiteral(RprFieldKind kind, const QString &typed, const QString &programDateSql)
{
    const QString text = typed.trimmed();
    switch (kind) {
    case RprFieldKind::Number: {
        bool ok = false;
        // The Turkish form is tried first, so "1.234,5" reads as 1234.5; the C form is tried only
        // when that fails.
        double v = QLocale(QLocale::Turkish).toDouble(text, &ok);
        if (!ok)
            v = QLocale::c().toDouble(text, &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' geçerli bir sayı değil").arg(typed));
        return core::FloatToDotText(v);
    }
    case RprFieldKind::Date:
        // BUGUN in any case becomes the program date expression; any other text is read as
        // day.month.year.
        if (text.compare(QLatin1String("BUGUN"), Qt::CaseInsensitive) == 0)
            return programDateSql;
        return core::DateSqlLiteral(core::ParseDateDMY(text));
    case RprFieldKind::Text:
        break;
    }
    // A text value is quoted untrimmed, as typed.
    return core::SqlQuote(typed);
}

RprSql BuildRprSql(const RprSqlInput &input)
{
    RprSql out;
    QString userSql, lockSql, conditions;
    for (const RprConditionRow &row : input.rows) {
        // A row with no field, or with neither bound filled, adds nothing, not even to the
        // conditions text.
        if (row.field.isEmpty() || (row.first.isEmpty() && row.second.isEmpty()))
            continue;
        const QString target = ResolveRprAlias(input.fileSql, row.field);
        if (target.isEmpty())
            continue;
        // Both bounds give BETWEEN, only the first gives ">=", and only the second gives "<=". For
        // example, TUTAR with 100 and a blank second gives "TUTAR   >= 100  ".
        const bool both = !row.first.isEmpty() && !row.second.isEmpty();
        QString part = target + QStringLiteral("  ");
        if (both)
            part += QStringLiteral(" BETWEEN ") +
                    RprValueLiteral(row.kind, row.first, input.programDateSql) +
                    QStringLiteral(" AND ") +
                    RprValueLiteral(row.kind, row.second, input.programDateSql);
        else if (!row.first.isEmpty())
            part += QStringLiteral(" >= ") +
                    RprValueLiteral(row.kind, row.first, input.programDateSql);
        else
            part += QStringLiteral(" <= ") +
                    RprValueLiteral(row.kind, row.second, input.programDateSql);
        part += QStringLiteral("  ");
        // Locked rows build their own condition, kept apart from the user's rows.
        QString &into = row.locked ? lockSql : userSql;
        if (!into.isEmpty())
            into += QStringLiteral("  AND  ");
        into += part;
        // The conditions text lists every row used, locked ones included, by field name and both
        // raw values.
        if (conditions.isEmpty())
            conditions = QStringLiteral(" Koşullar : ");
        conditions += row.field + QStringLiteral(": ") + row.first + QStringLiteral(" .. ") +
                      row.second + QStringLiteral(", ");
    }
    QString extra = ApplyRprTextRules(input.extraWhere, input.programDateSql, input.period);
    // With no user rows there is nothing to join to, so a leading AND or OR is dropped. Otherwise
    // the extra text is appended right after the rows, and its own AND or OR does the joining.
    if (userSql.isEmpty())
        extra = withoutLeadingJoin(extra);
    if (!extra.trimmed().isEmpty() && !core::IsOneCondition(extra, input.backend))
        throw Error(QStringLiteral("Ek Koşullar tek bir koşul değil (parantezler, ';' veya "
                                   "açık kalan tırnak) : ") +
                    input.extraWhere);
    userSql += extra;
    out.userCondition = userSql;

    QString sql = ApplyRprTextRules(input.fileSql, input.programDateSql, input.period);
    QStringList applied;
    // The branch, lock and user conditions are added in this order; each non-blank one goes into
    // the WHERE and, bracketed, into extraSql.
    for (const QString &c : {input.branchCondition, lockSql, userSql}) {
        if (c.trimmed().isEmpty())
            continue;
        sql = core::AddWhereCondition(sql, c, input.backend);
        applied << core::ParenthesizedCondition(c, input.backend);
    }
    out.extraSql = applied.join(QStringLiteral(" AND "));
    // Nothing is applied to a text without WHERE, and then nothing is claimed.
    if (core::HasSqlWord(sql, QStringLiteral("WHERE")))
        out.conditionsText = conditions;

    if (!input.orderBy.trimmed().isEmpty()) {
        const QString order = resolvedOrder(input.fileSql, input.orderBy);
        if (!order.isEmpty()) {
            // Everything from the last ORDER BY onward is cut, then the resolved order is
            // appended.
            const qsizetype at = sql.toUpper().lastIndexOf(QLatin1String("ORDER BY"));
            if (at >= 0)
                sql.truncate(at);
            sql = sql.trimmed() + QStringLiteral(" ORDER BY ") + order;
        }
    }
    out.sql = sql;
    return out;
}

QString RprNeighbourSql(const QString &fileSql, const QString &field, const QString &typed,
                        bool up, const QString &programDateSql, const RprPeriod &period)
{
    if (!IsPlainFieldName(field))
        return {};
    QString query = fileSql;
    // Only the first " ORDER BY", with its leading blank, is cut.
    const qsizetype at = query.toUpper().indexOf(QLatin1String(" ORDER BY"));
    if (at >= 0)
        query.truncate(at);
    query = ApplyRprTextRules(query, programDateSql, period);
    // Going up takes values below the typed one in descending order, and going down takes values
    // above it in ascending order; LIMIT 1 keeps the nearest. The typed value is always quoted as
    // text.
    return QStringLiteral("SELECT ") + field + QStringLiteral(" AS XYZALANI, * FROM (") + query +
           QStringLiteral(") AS TBL1 WHERE ") + field + (up ? QStringLiteral(" < ") : QStringLiteral(" > ")) +
           core::SqlQuote(typed) + QStringLiteral(" ORDER BY ") + field +
           (up ? QStringLiteral(" DESC") : QString()) + QStringLiteral(" LIMIT 1");
}

} // namespace nv::output
