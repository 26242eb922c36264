/*
 * Finds SQL words outside quoted text and comments. codeMask marks each character as code or not,
 * codeWords cuts the code into upper-cased words with their positions, and depths gives the
 * parenthesis depth before each character. ReplaceSqlWord and HasSqlWord compare those words
 * without regard to case, IsSingleStatement looks for code after a ";", and AddWhereCondition uses
 * words and depths to find where each WHERE clause ends. Edits are applied from the back of the
 * text so that earlier positions stay valid.
 */
#include "core/sql_text.h"

#include "platform/db/dataset.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace nv::core
{

namespace
{

bool isWordChar(QChar c)
{
    // Letters, digits and underscore make up a word, so "A.B" gives two words.
    return c.isLetterOrNumber() || c == u'_';
}

// Which characters of the text are SQL code (not inside a literal, a quoted name or a comment).
std::vector<bool> codeMask(const QString &sql)
{
    const qsizetype n = sql.size();
    std::vector<bool> code(size_t(n), true);
    qsizetype i = 0;
    auto mark = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < std::min(to, n); ++k)
            code[size_t(k)] = false;
    };
    while (i < n) {
        const QChar c = sql[i];
        // Inside quotes, a doubled closing quote stays in the literal, so 'it''s' is one literal;
        // a bracket closes at the first "]" with no doubling. An unclosed quote runs to the end of
        // the text.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Marks everything from the opening character through the closing one; the clamp in
            // mark covers an unclosed quote, where j equals n.
            mark(i, j + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment runs up to, but not including, the newline.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            mark(i, j);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            mark(i, j);
            i = j;
        } else {
            ++i;
        }
    }
    return code;
}

struct Word {
    qsizetype pos;
    qsizetype length;
    QString upper;
};

// The words of the code, in order.
QList<Word> codeWords(const QString &sql, const std::vector<bool> &code)
{
    QList<Word> words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        // Characters inside literals or comments are skipped, and a word stops at the first
        // character that is not code.
        if (!code[size_t(i)] || !isWordChar(sql[i])) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && code[size_t(j)] && isWordChar(sql[j]))
            ++j;
        words.append({i, j - i, sql.mid(i, j - i).toUpper()});
        i = j;
    }
    return words;
}

// Parenthesis depth of the code before each character.
std::vector<int> depths(const QString &sql, const std::vector<bool> &code)
{
    // The vector has n+1 entries so that the depth after the last character is kept; an unmatched
    // ")" makes the depth negative.
    std::vector<int> out(size_t(sql.size()) + 1, 0);
    int d = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        out[size_t(i)] = d;
        if (code[size_t(i)]) {
            if (sql[i] == u'(')
                ++d;
            else if (sql[i] == u')')
                --d;
        }
    }
    out[size_t(sql.size())] = d;
    return out;
}

bool endsClause(const QString &upper)
{
    // Only the first word of a clause is needed: GROUP stands for GROUP BY.
    static const char *const enders[] = {"GROUP",  "HAVING",    "ORDER", "UNION",
                                         "EXCEPT", "INTERSECT", "LIMIT"};
    for (const char *e : enders)
        if (upper == QLatin1String(e))
            return true;
    return false;
}

} // namespace

QString ReplaceSqlWord(const QString &sql, const QString &word, const QString &replacement)
{
    const std::vector<bool> code = codeMask(sql);
    const QString upper = word.toUpper();
    QString out = sql;
    const QList<Word> words = codeWords(sql, code);
    // Replacing from the last word backward keeps the earlier positions valid when the replacement
    // has a different length.
    for (auto it = words.crbegin(); it != words.crend(); ++it)
        if (it->upper == upper)
            out.replace(it->pos, it->length, replacement);
    return out;
}

bool HasSqlWord(const QString &sql, const QString &word)
{
    const QString upper = word.toUpper();
    for (const Word &w : codeWords(sql, codeMask(sql)))
        if (w.upper == upper)
            return true;
    return false;
}

bool IsSingleStatement(const QString &sql)
{
    const std::vector<bool> code = codeMask(sql);
    bool ended = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (!code[size_t(i)])
            continue;
        // After a ";" in the code, only blanks may follow; literals and comments are not code and
        // are ignored. "SELECT 1;" passes, while "SELECT 1; SELECT 2" fails.
        if (sql[i] == u';')
            ended = true;
        else if (ended && !sql[i].isSpace())
            return false;
    }
    return true;
}

bool IsOneSelect(const QString &sql)
{
    // INTO anywhere in the code as a whole word rejects the text.
    return db::isSelectText(sql, true) && IsSingleStatement(sql)
           && !HasSqlWord(sql, QStringLiteral("INTO"));
}

QString AddWhereCondition(const QString &sql, const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return sql;
    const std::vector<bool> code = codeMask(sql);
    const std::vector<int> depth = depths(sql, code);
    const QList<Word> words = codeWords(sql, code);
    struct Insertion {
        qsizetype pos;
        QString text;
    };
    std::vector<Insertion> insertions;
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (words[w].upper != QLatin1String("WHERE"))
            continue;
        const qsizetype start = words[w].pos + words[w].length;
        // Because depth is measured before each character, the ")" that closes the WHERE's
        // enclosing parenthesis still carries the WHERE's depth d.
        const int d = depth[size_t(words[w].pos)];
        // The clause runs to the first ender word or ";" of its depth, or to the ")" that
        // closes the depth.
        qsizetype end = sql.size();
        qsizetype next = w + 1;
        for (qsizetype i = start; i < sql.size(); ++i) {
            if (!code[size_t(i)])
                continue;
            if (depth[size_t(i)] == d && (sql[i] == u')' || sql[i] == u';')) {
                end = i;
                break;
            }
            // Moves to the first word starting at or after i; a word counts only if it begins
            // exactly at i.
            while (next < words.size() && words[next].pos < i)
                ++next;
            if (next < words.size() && words[next].pos == i && depth[size_t(i)] == d &&
                endsClause(words[next].upper)) {
                end = i;
                break;
            }
        }
        // Trailing blanks stay outside, so the closing ")" sits right against the clause.
        while (end > start && sql[end - 1].isSpace())
            --end;
        // For "SELECT * FROM T WHERE A=1 OR B=2 ORDER BY C" with condition "X=5", the result is
        // "... WHERE (X=5) AND ( A=1 OR B=2) ORDER BY C".
        insertions.push_back({start, QStringLiteral(" (") + condition + QStringLiteral(") AND (")});
        insertions.push_back({end, QStringLiteral(")")});
    }
    // From the last position back, so that earlier positions stay where they were; texts
    // meeting at one position keep the order they were made in (the later one goes in first).
    std::vector<size_t> order(insertions.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Sorts by position, largest first; when two insertions share a position, the one made later
    // goes in first, so the earlier one ends up in front of it.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return insertions[a].pos != insertions[b].pos ? insertions[a].pos > insertions[b].pos
                                                      : a > b;
    });
    QString out = sql;
    for (size_t k : order)
        out.insert(insertions[k].pos, insertions[k].text);
    return out;
}

} // namespace nv::core
