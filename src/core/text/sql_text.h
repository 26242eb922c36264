#pragma once
// Edits and checks of SQL text that users type and files bring (report templates, the legacy
// report filter, tab queries, extra filters): words are found outside literals, quoted names and
// comments, in any case, read by the lexical rules of the back end the text runs on. Without a
// back end a text must read alike by the rules of both (PostgreSQL and SQLite).
#include "platform/db/dialect.h"

#include <QString>

namespace nv::core
{

// `sql` with every whole word `word` replaced by `replacement`.
QString ReplaceSqlWord(const QString &sql, const QString &word, const QString &replacement);

// True when the text holds one statement: a ";" may only end it. A text the rules cannot read
// one way (an unterminated literal or comment, a block comment inside another, a form the
// driver's placeholder rewriting would change) is no single statement.
bool IsSingleStatement(const QString &sql);
bool IsSingleStatement(const QString &sql, db::Backend backend);
// True when the text is one SELECT that only reads: a single statement, no SELECT ... INTO.
bool IsOneSelect(const QString &sql);
bool IsOneSelect(const QString &sql, db::Backend backend);
// True when `word` stands in the code as a whole word (any case).
bool HasSqlWord(const QString &sql, const QString &word);

// True when the text is one condition that stays inside parentheses put round it: readable as
// above, no ";" in its code, and its parentheses never close one it did not open and all close.
bool IsOneCondition(const QString &condition);
bool IsOneCondition(const QString &condition, db::Backend backend);
// "(" + condition + ")" (the ")" on a line of its own after a closing line comment); a text that
// is no one condition is refused with an error that names it.
QString ParenthesizedCondition(const QString &condition);
QString ParenthesizedCondition(const QString &condition, db::Backend backend);

// `sql` with `condition` joined to each WHERE clause: "WHERE (condition) AND (clause)". A clause
// ends at the next GROUP BY, HAVING, ORDER BY, UNION, EXCEPT, INTERSECT or LIMIT of its own
// depth, at the parenthesis that closes its depth, or at the end; so an OR in either part
// cannot let other rows through. A blank condition leaves the text as it is; a condition that
// is no one condition is refused (ParenthesizedCondition).
QString AddWhereCondition(const QString &sql, const QString &condition);
QString AddWhereCondition(const QString &sql, const QString &condition, db::Backend backend);

} // namespace nv::core
