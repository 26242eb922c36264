#pragma once
// Edits of SQL text that a report template or the legacy report filter brings: words are found
// outside quoted text ('...', "...", [...]) and comments, in any case.
#include <QString>

namespace nv::core
{

// `sql` with every whole word `word` replaced by `replacement`.
QString ReplaceSqlWord(const QString &sql, const QString &word, const QString &replacement);

// True when the text holds one statement: a ";" may only end it.
bool IsSingleStatement(const QString &sql);
// True when the text is one SELECT that only reads: a single statement, no SELECT ... INTO.
bool IsOneSelect(const QString &sql);
// True when `word` stands in the code as a whole word (any case).
bool HasSqlWord(const QString &sql, const QString &word);

// `sql` with `condition` joined to each WHERE clause: "WHERE (condition) AND (clause)". A clause
// ends at the next GROUP BY, HAVING, ORDER BY, UNION, EXCEPT, INTERSECT or LIMIT of its own
// depth, at the parenthesis that closes its depth, or at the end; so an OR in either part
// cannot let other rows through. A blank condition leaves the text as it is.
QString AddWhereCondition(const QString &sql, const QString &condition);

} // namespace nv::core
