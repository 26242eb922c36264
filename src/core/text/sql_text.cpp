#include "core/text/sql_text.h"

#include "platform/db/dataset.h"
#include "platform/error.h"

#include <QList>
#include <algorithm>
#include <optional>
#include <vector>

namespace nv::core
{

namespace
{

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Both back ends take every character past ASCII as part of a name.
bool startsName(QChar c)
{
    return isAsciiLetter(c) || c == u'_' || c.unicode() >= 0x80;
}

bool continuesName(QChar c)
{
    return startsName(c) || isDigit(c) || c == u'$';
}

// What PostgreSQL takes in a dollar quote's tag.
bool continuesTag(QChar c)
{
    return startsName(c) || isDigit(c);
}

// Qt's PostgreSQL driver turns "?" and ":name" into "$n" before it prepares a text with bound
// values; where that "$" would join a name or close a dollar quote the server reads another text
// than the one judged here.
bool placeholderAt(const QString &s, qsizetype i)
{
    if (s[i] == u'?')
        return true;
    return s[i] == u':' && i + 1 < s.size() && (isAsciiLetter(s[i + 1]) || isDigit(s[i + 1])
                                               || s[i + 1] == u'_')
           && (i == 0 || s[i - 1] != u':');
}

// Which characters of the text are SQL code (not inside a literal, a quoted name or a comment),
// read by one back end's rules; `readable` is false for a text that rules cannot read one way:
// an unterminated literal, quoted name or comment, a block comment opened inside another
// (PostgreSQL nests them, SQLite does not), and forms where the two readings or the driver's
// placeholder rewriting part ways.
struct Reading {
    std::vector<bool> code;
    bool readable = true;
    bool endsInLineComment = false; // a "--" comment runs to the end
};

Reading readSql(const QString &sql, bool postgres)
{
    const qsizetype n = sql.size();
    Reading r;
    r.code.assign(size_t(n), true);
    auto mark = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < std::min(to, n); ++k)
            r.code[size_t(k)] = false;
    };
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    // A quoted run from `open` (the quote) to its closing `close`; a doubled close stays
    // inside. `backslash`: a backslash takes the next character with it.
    auto quoted = [&](qsizetype from, qsizetype open, QChar close, bool doubled,
                      bool backslash) {
        qsizetype j = open + 1;
        while (j < n) {
            if (backslash && sql[j] == u'\\') {
                j += 2;
                continue;
            }
            if (sql[j] == close) {
                if (doubled && at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        if (j >= n)
            r.readable = false;
        mark(from, j + 1);
        return j + 1;
    };
    qsizetype i = 0;
    while (i < n && r.readable) {
        const QChar c = sql[i];
        if (startsName(c)) {
            // A one-letter prefix of a literal: E'..' (backslash escapes on PostgreSQL), B'..',
            // X'..', N'..', U&'..' and U&"..".
            qsizetype j = i;
            while (j < n && continuesName(sql[j]))
                ++j;
            const QChar p = c.toUpper();
            if (j == i + 1 && at(j) == u'\'' && (p == u'E' || p == u'B' || p == u'X' || p == u'N')) {
                const bool escapes = postgres && p == u'E';
                i = quoted(j, j, u'\'', true, escapes);
                continue;
            }
            if (postgres && j == i + 1 && p == u'U' && at(j) == u'&'
                && (at(j + 1) == u'\'' || at(j + 1) == u'"')) {
                i = quoted(j + 1, j + 1, at(j + 1), true, false);
                continue;
            }
            if (postgres && at(j) == u':' && placeholderAt(sql, j))
                r.readable = false;
            if (postgres && at(j) == u'?')
                r.readable = false;
            i = j;
        } else if (isDigit(c)) {
            qsizetype j = i;
            while (j < n && (isWordChar(sql[j]) || sql[j] == u'.'))
                ++j;
            // "1$q$": a number's end against a dollar quote or a name.
            if (at(j) == u'$')
                r.readable = false;
            i = j;
        } else if (c == u'\'') {
            i = quoted(i, i, u'\'', true, false);
        } else if (c == u'"') {
            i = quoted(i, i, u'"', true, false);
        } else if (!postgres && c == u'[') {
            i = quoted(i, i, u']', false, false);
        } else if (!postgres && c == u'`') {
            i = quoted(i, i, u'`', true, false);
        } else if (c == u'-' && at(i + 1) == u'-') {
            qsizetype j = i + 2;
            while (j < n && sql[j] != u'\n' && !(postgres && sql[j] == u'\r'))
                ++j;
            r.endsInLineComment = j >= n;
            mark(i, j);
            i = j;
        } else if (c == u'/' && at(i + 1) == u'*') {
            qsizetype j = i + 2;
            while (j < n && !(sql[j] == u'*' && at(j + 1) == u'/')) {
                if (sql[j] == u'/' && at(j + 1) == u'*')
                    r.readable = false;
                ++j;
            }
            if (j >= n)
                r.readable = false;
            mark(i, j + 2);
            i = j + 2;
        } else if (c == u'$' && postgres) {
            if (isDigit(at(i + 1))) {
                // A positional parameter.
                qsizetype j = i + 1;
                while (j < n && isDigit(sql[j]))
                    ++j;
                if (continuesName(at(j)))
                    r.readable = false;
                i = j;
                continue;
            }
            qsizetype j = i + 1;
            if (startsName(at(j)) || at(j) == u'$') {
                while (j < n && continuesTag(sql[j]))
                    ++j;
            }
            if (at(j) != u'$') {
                // Not a dollar quote: the server refuses a lone "$".
                r.readable = false;
                break;
            }
            const QString tag = sql.mid(i, j - i + 1);
            const qsizetype bodyStart = j + 1;
            const qsizetype close = sql.indexOf(tag, bodyStart);
            if (close < 0) {
                r.readable = false;
                break;
            }
            for (qsizetype k = bodyStart; k < close; ++k)
                if (placeholderAt(sql, k))
                    r.readable = false;
            mark(i, close + tag.size());
            i = close + tag.size();
        } else if (postgres && c == u':') {
            if (!placeholderAt(sql, i)) {
                i += at(i + 1) == u':' ? 2 : 1;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && (isAsciiLetter(sql[j]) || isDigit(sql[j]) || sql[j] == u'_'))
                ++j;
            if (continuesName(at(j)))
                r.readable = false;
            i = j;
        } else if (!postgres && (c == u'$' || c == u'@' || c == u':' || c == u'#')) {
            // SQLite's named parameters; "$name(...)" is one token there.
            qsizetype j = i + 1;
            while (j < n && (continuesName(sql[j]) || (sql[j] == u':' && at(j + 1) == u':')))
                j += sql[j] == u':' ? 2 : 1;
            if (j > i + 1 && at(j) == u'(')
                r.readable = false;
            i = j;
        } else if (postgres && c == u'?') {
            if (i > 0 && (continuesName(sql[i - 1])))
                r.readable = false;
            ++i;
        } else {
            ++i;
        }
    }
    return r;
}

// The text read by the back end's rules, or by both (a text both read alike).
Reading readSql(const QString &sql, std::optional<db::Backend> backend)
{
    if (backend)
        return readSql(sql, *backend == db::Backend::PostgreSQL);
    Reading pg = readSql(sql, true);
    const Reading lite = readSql(sql, false);
    if (!lite.readable || lite.code != pg.code)
        pg.readable = false;
    pg.endsInLineComment = pg.endsInLineComment || lite.endsInLineComment;
    return pg;
}

std::vector<bool> codeMask(const QString &sql)
{
    return readSql(sql, std::nullopt).code;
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

namespace
{

bool singleStatement(const QString &sql, const Reading &r)
{
    if (!r.readable)
        return false;
    bool ended = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (!r.code[size_t(i)])
            continue;
        if (sql[i] == u';')
            ended = true;
        else if (ended && !sql[i].isSpace())
            return false;
    }
    return true;
}

bool oneSelect(const QString &sql, std::optional<db::Backend> backend)
{
    const Reading r = readSql(sql, backend);
    if (!db::isSelectText(sql, true) || !singleStatement(sql, r))
        return false;
    const QList<Word> words = codeWords(sql, r.code);
    return std::none_of(words.cbegin(), words.cend(),
                        [](const Word &w) { return w.upper == QLatin1String("INTO"); });
}

// One condition: readable, no ";" in its code, and its parentheses close in it, none before
// it opened one.
bool oneCondition(const QString &condition, const Reading &r)
{
    if (!r.readable)
        return false;
    int d = 0;
    for (qsizetype i = 0; i < condition.size(); ++i) {
        if (!r.code[size_t(i)])
            continue;
        const QChar c = condition[i];
        if (c == u';')
            return false;
        if (c == u'(')
            ++d;
        else if (c == u')' && --d < 0)
            return false;
    }
    return d == 0;
}

QString parenthesized(const QString &condition, std::optional<db::Backend> backend)
{
    const Reading r = readSql(condition, backend);
    if (!oneCondition(condition, r))
        throw Error(QStringLiteral("Koşul tek başına okunamıyor (parantezleri denk olmalı, "
                                   "tırnak ve açıklamaları kapanmalı, \";\" içermemeli): ")
                    + condition);
    // A closing line comment would take the parenthesis with it.
    return u'(' + condition + (r.endsInLineComment ? QStringLiteral("\n)") : QStringLiteral(")"));
}

} // namespace

bool IsSingleStatement(const QString &sql)
{
    return singleStatement(sql, readSql(sql, std::nullopt));
}

bool IsSingleStatement(const QString &sql, db::Backend backend)
{
    return singleStatement(sql, readSql(sql, backend));
}

bool IsOneSelect(const QString &sql)
{
    return oneSelect(sql, std::nullopt);
}

bool IsOneSelect(const QString &sql, db::Backend backend)
{
    return oneSelect(sql, backend);
}

bool IsOneCondition(const QString &condition)
{
    return oneCondition(condition, readSql(condition, std::nullopt));
}

bool IsOneCondition(const QString &condition, db::Backend backend)
{
    return oneCondition(condition, readSql(condition, backend));
}

QString ParenthesizedCondition(const QString &condition)
{
    return parenthesized(condition, std::nullopt);
}

QString ParenthesizedCondition(const QString &condition, db::Backend backend)
{
    return parenthesized(condition, backend);
}

namespace
{

QString addWhereCondition(const QString &sql, const QString &condition,
                          std::optional<db::Backend> backend)
{
    if (condition.trimmed().isEmpty())
        return sql;
    const QString wrapped = parenthesized(condition, backend);
    const std::vector<bool> code = readSql(sql, backend).code;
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
            while (next < words.size() && words[next].pos < i)
                ++next;
            if (next < words.size() && words[next].pos == i && depth[size_t(i)] == d &&
                endsClause(words[next].upper)) {
                end = i;
                break;
            }
        }
        while (end > start && sql[end - 1].isSpace())
            --end;
        insertions.push_back({start, u' ' + wrapped + QStringLiteral(" AND (")});
        // After a comment the parenthesis goes on a line of its own.
        insertions.push_back({end, end > start && !code[size_t(end - 1)] ? QStringLiteral("\n)")
                                                                          : QStringLiteral(")")});
    }
    // From the last position back, so that earlier positions stay where they were; texts
    // meeting at one position keep the order they were made in (the later one goes in first).
    std::vector<size_t> order(insertions.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return insertions[a].pos != insertions[b].pos ? insertions[a].pos > insertions[b].pos
                                                      : a > b;
    });
    QString out = sql;
    for (size_t k : order)
        out.insert(insertions[k].pos, insertions[k].text);
    return out;
}

} // namespace

QString AddWhereCondition(const QString &sql, const QString &condition)
{
    return addWhereCondition(sql, condition, std::nullopt);
}

QString AddWhereCondition(const QString &sql, const QString &condition, db::Backend backend)
{
    return addWhereCondition(sql, condition, backend);
}

} // namespace nv::core
