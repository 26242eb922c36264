#include "platform/ui/sql_memo.h"

#include "platform/ui/colors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>

namespace nv::ui
{

namespace
{

// The block states: where the line's end leaves the next line.
enum SqlBlockState { Plain = 0, InComment = 1, InText = 2 };

// Built on the first call and shared after that. Entries are upper case, so a word must be
// upper-cased before the lookup.
const QSet<QString> &sqlKeywords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w :
             {"ADD",      "ALL",     "ALTER",      "AND",     "ANY",     "AS",        "ASC",
              "AVG",      "BEGIN",   "BETWEEN",    "BY",      "CASE",    "CAST",      "CHECK",
              "COALESCE", "COLUMN",  "CONSTRAINT", "CONVERT", "COUNT",   "CREATE",    "CROSS",
              "DATABASE", "DECLARE", "DEFAULT",    "DELETE",  "DESC",    "DISTINCT",  "DROP",
              "ELSE",     "END",     "EXEC",       "EXECUTE", "EXISTS",  "FETCH",     "FOREIGN",
              "FROM",     "FULL",    "FUNCTION",   "GROUP",   "HAVING",  "IDENTITY",  "IF",
              "IN",       "INDEX",   "INNER",      "INSERT",  "INTO",    "IS",        "ISNULL",
              "JOIN",     "KEY",     "LEFT",       "LIKE",    "LIMIT",   "MAX",       "MIN",
              "NOLOCK",   "NOT",     "NULL",       "OFFSET",  "ON",      "OR",        "ORDER",
              "OUTER",    "OVER",    "PARTITION",  "PERCENT", "PRIMARY", "PROCEDURE", "REFERENCES",
              "RETURN",   "RIGHT",   "SELECT",     "SET",     "SUM",     "TABLE",     "THEN",
              "TOP",      "TRIGGER", "TRUNCATE",   "UNION",   "UNIQUE",  "UPDATE",    "VALUES",
              "VIEW",     "WHEN",    "WHERE",      "WHILE",   "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// The characters a word is made of, so '@from' or '#t1' is scanned as one word rather than a sign
// followed by a keyword.
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

} // namespace

SqlHighlighter::SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    const QColor navy = windowsColor(cl::Navy);
    m_keyword.setFontWeight(QFont::Bold);
    m_comment.setForeground(navy);
    m_comment.setFontItalic(true);
    m_text.setForeground(navy);
}

bool SqlHighlighter::isKeyword(const QString &word)
{
    // Case-insensitive, so 'select' and 'Select' both match.
    return sqlKeywords().contains(word.toUpper());
}

void SqlHighlighter::highlightBlock(const QString &text)
{
    const int n = int(text.size());
    // A negative state (none stored yet, as on the first line) counts as plain.
    int state = previousBlockState() < 0 ? Plain : previousBlockState();
    // A '--' comment ends with its line, so returning after one leaves Plain.
    setCurrentBlockState(Plain);
    int i = 0;
    while (i < n) {
        if (state == InComment) {
            const int end = int(text.indexOf(QLatin1String("*/"), i));
            if (end < 0) {
                setFormat(i, n - i, m_comment);
                setCurrentBlockState(InComment);
                return;
            }
            setFormat(i, end + 2 - i, m_comment);
            i = end + 2;
            state = Plain;
            continue;
        }
        if (state == InText) {
            // A doubled quote is a quote inside the text.
            int j = i;
            // Stops at a lone quote and steps over a doubled one. In it''s' the scan skips the ''
            // and stops at the final quote.
            while (j < n && (text[j] != u'\'' || (j + 1 < n && text[j + 1] == u'\'')))
                j += text[j] == u'\'' ? 2 : 1;
            if (j >= n) {
                setFormat(i, n - i, m_text);
                setCurrentBlockState(InText);
                return;
            }
            setFormat(i, j + 1 - i, m_text);
            i = j + 1;
            state = Plain;
            continue;
        }
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            setFormat(i, n - i, m_comment);
            return;
        }
        if (c == u'/' && next == u'*') {
            setFormat(i, 2, m_comment);
            i += 2;
            state = InComment;
        } else if (c == u'\'') {
            setFormat(i, 1, m_text);
            ++i;
            state = InText;
        } else if (c == u'[' || c == u'"') {
            // A quoted name is no keyword, whatever it spells.
            const QChar close = c == u'[' ? u']' : u'"';
            // An unclosed name runs to the end of the line without carrying over to the next one.
            // Its characters get no format.
            const int end = int(text.indexOf(close, i + 1));
            i = end < 0 ? n : end + 1;
        } else if (wordChar(c)) {
            int j = i;
            while (j < n && wordChar(text[j]))
                ++j;
            // A word starting with '@' or '#' is never a keyword. The lookup takes the whole word,
            // so 'selected' does not match SELECT.
            if (c != u'@' && c != u'#' && isKeyword(text.mid(i, j - i)))
                setFormat(i, j - i, m_keyword);
            i = j;
        } else {
            ++i;
        }
    }
    setCurrentBlockState(state);
}

SqlMemo::SqlMemo(QWidget *parent)
    : QPlainTextEdit(parent), m_highlighter(new SqlHighlighter(document()))
{
    // Prefers Courier New. If the font matched for it is not monospace, the system's fixed font is
    // used instead.
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    if (!QFontInfo(f).fixedPitch())
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(f);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, &SqlMemo::changed);
}

} // namespace nv::ui
