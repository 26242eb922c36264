/*
 * Filters the rows of an open dataset on the client. A filter text is split into OR groups, each
 * group into AND terms, and each term is parsed into a field, an operator and a value.
 * passesFilter tests the current row against the onFilterRecord callback and then the text.
 * applyFilter first merges back the rows filtered out earlier, in id order, and then moves each
 * failing row to m_filteredOut, so changing or dropping the filter loses no rows.
 */
#include "platform/db/dataset.h"

#include <QRegularExpression>

#include <algorithm>

namespace nv::db
{

// --- client filter ---------------------------------------------------------------------------

namespace
{
// One term of a filter text. A null value stands for NULL on the right side, and wildcard is set
// only for a quoted text holding '*'.
struct Condition {
    QString field;
    QString op;
    QVariant value;
    bool wildcard = false;
};

// Splits at the word with one space on each side, in any case, outside quotes: "A = 1 or B = 'x or
// y'" split at OR gives "A = 1" and "B = 'x or y'". A doubled '' flips the quote flag twice, so it
// leaves the flag as it was.
QStringList splitWord(const QString &text, const QString &word)
{
    QStringList out;
    QString cur;
    bool quote = false;
    const QString w = u' ' + word + u' ';
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            quote = !quote;
        if (!quote && text.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            out << cur;
            cur.clear();
            // Skips the rest of the separator; the loop's ++i then steps past its last space.
            i += int(w.size()) - 1;
            continue;
        }
        cur += text[i];
    }
    out << cur;
    return out;
}

// The field name may stand in brackets and holds no space, '<', '>', '=' or ']'. Two-character
// operators come first in the alternation, so "<=" is not read as "<". A quoted value is unquoted
// and its '' becomes '. An unquoted NULL leaves the value null. Any other text is kept as text for
// coerce to convert later: "TUTAR >= 100" gives TUTAR, >= and "100".
Condition parseCondition(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([^\\s<>=\\]]+)\\]?\\s*(<>|<=|>=|=|<|>)\\s*(.*?)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw Error(QStringLiteral("Filter expression incorrectly formatted: ") + text);
    Condition c{m.captured(1), m.captured(2), {}, false};
    const QString v = m.captured(3);
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\'')) {
        QString s = v.mid(1, v.size() - 2);
        s.replace(QLatin1String("''"), QLatin1String("'"));
        c.wildcard = s.contains(u'*');
        c.value = s;
    } else if (v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
        c.value = v;
    }
    return c;
}
} // namespace

// A false from the callback rejects the row whatever the text says. Terms are parsed again on
// every call.
bool DataSet::passesFilter()
{
    if (onFilterRecord && !onFilterRecord(*this))
        return false;
    if (m_filterText.trimmed().isEmpty())
        return true;
    for (const QString &group : splitWord(m_filterText, QStringLiteral("OR"))) {
        bool all = true;
        for (const QString &term : splitWord(group, QStringLiteral("AND"))) {
            const Condition c = parseCondition(term);
            const Field *f = fieldByName(c.field);
            const QVariant v = f->value();
            bool hit;
            // Against NULL, = asks for a null value and every other operator asks for a non-null
            // one.
            if (c.value.isNull()) {
                hit = c.op == QLatin1String("=") ? v.isNull() : !v.isNull();
            } else if (v.isNull()) {
                hit = false;
            } else if (c.wildcard && c.op == QLatin1String("=")) {
                const QRegularExpression re(
                    QRegularExpression::wildcardToRegularExpression(c.value.toString()),
                    QRegularExpression::CaseInsensitiveOption);
                hit = re.match(f->asString()).hasMatch();
            } else {
                int cmp;
                // The text becomes a value of the field's kind, and this throws when it is none.
                // Text compares without case, dates by QDateTime order, and other kinds as
                // doubles: '5' against an integer 10 gives cmp -1, so < passes.
                const QVariant want = Field::coerce(f->dataType(), c.value);
                if (isTextKind(f->dataType()))
                    cmp = v.toString().compare(want.toString(), Qt::CaseInsensitive);
                else if (isDateKind(f->dataType()))
                    cmp = v.toDateTime() < want.toDateTime()
                              ? -1
                              : (v.toDateTime() == want.toDateTime() ? 0 : 1);
                else
                    cmp = v.toDouble() < want.toDouble()
                              ? -1
                              : (v.toDouble() == want.toDouble() ? 0 : 1);
                const QString &op = c.op;
                hit = op == QLatin1String("=")    ? cmp == 0
                      : op == QLatin1String("<>") ? cmp != 0
                      : op == QLatin1String("<")  ? cmp < 0
                      : op == QLatin1String(">")  ? cmp > 0
                      : op == QLatin1String("<=") ? cmp <= 0
                                                  : cmp >= 0;
            }
            all = all && hit;
        }
        if (all)
            return true;
    }
    return false;
}

// Sorting by id puts the rows back in the same order as before any filter.
void DataSet::mergeFilteredOut()
{
    if (m_filteredOut.empty())
        return;
    for (Row &r : m_filteredOut)
        m_rows.push_back(std::move(r));
    m_filteredOut.clear();
    std::sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
}

// The earlier filter's rows are merged back even when filtering is off, so switching the filter
// off shows every row.
void DataSet::applyFilter()
{
    if (!m_active || m_forwardOnly)
        return;
    mergeFilteredOut();
    if (!m_filtered || (m_filterText.trimmed().isEmpty() && !onFilterRecord))
        return;
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        // Points the dataset at the row under test while passesFilter runs, and clears it again on
        // the way out of an exception too.
        m_rowOverride = &r;
        bool pass = false;
        try {
            pass = passesFilter();
        } catch (...) {
            m_rowOverride = nullptr;
            throw;
        }
        m_rowOverride = nullptr;
        (pass ? kept : m_filteredOut).push_back(std::move(r));
    }
    m_rows = std::move(kept);
}

void DataSet::setFiltered(bool on)
{
    m_filtered = on;
    if (m_active && !m_forwardOnly) {
        checkBrowseMode();
        applyFilter();
        // Puts the cursor on the first kept row, or at -1 with eof when no row is left.
        m_cursor = m_rows.empty() ? -1 : 0;
        m_eof = m_rows.empty();
        m_bof = true;
        resetViews();
    }
}

// A new text takes effect at once only while filtering is on.
void DataSet::setFilterText(const QString &text)
{
    m_filterText = text;
    if (m_filtered)
        setFiltered(true);
}

} // namespace nv::db
