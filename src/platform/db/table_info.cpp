#include "platform/db/table_info.h"

#include "platform/db/connection.h"
#include "platform/db/sqlite/sqlite_support.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace nv::db
{

const ColumnInfo *TableInfo::column(const QString &name) const
{
    // Returns the first column whose name matches without regard to case; null when none does.
    for (const ColumnInfo &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableInfo::primaryKey() const
{
    QStringList out;
    for (const ColumnInfo &c : columns)
        if (c.primaryKey)
            out << c.name;
    return out;
}

QStringList splitQualifiedName(const QString &name)
{
    QStringList parts;
    QString cur;
    QChar close;
    // A double quote or an opening bracket starts a quoted part, whose dots are kept and whose
    // quote signs are dropped. Example: "my.schema".t gives [my.schema, t]; an empty text gives
    // one empty part.
    for (const QChar ch : name.trimmed()) {
        if (!close.isNull()) {
            if (ch == close)
                close = QChar();
            else
                cur += ch;
        } else if (ch == u'"') {
            close = u'"';
        } else if (ch == u'[') {
            close = u']';
        } else if (ch == u'.') {
            parts << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last part is always appended, so a trailing dot leaves an empty last part, which
    // readTableInfo rejects.
    parts << cur;
    return parts;
}

ColumnDefault normalizeDefault(const QString &catalogueText)
{
    QString t = catalogueText.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // Outer parentheses around the whole text.
    while (t.startsWith(u'(') && t.endsWith(u')')) {
        int depth = 0;
        bool wraps = true;
        for (int i = 0; i < t.size(); ++i) {
            if (t[i] == u'(')
                ++depth;
            else if (t[i] == u')' && --depth == 0 && i != t.size() - 1) {
                wraps = false;
                break;
            }
        }
        if (!wraps)
            break;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
        t.startsWith(QLatin1String("NULL::"), Qt::CaseInsensitive))
        return {};
    const QString lower = t.toLower();
    if (lower.startsWith(QLatin1String("nextval(")))
        return {DefaultKind::Identity, t};
    if (lower.startsWith(QLatin1String("gen_random_uuid(")) ||
        lower.startsWith(QLatin1String("uuid_generate")))
        return {DefaultKind::NewGuid, t};
    static const QRegularExpression now(QStringLiteral(
        "^(now\\(\\)|current_timestamp|localtimestamp|current_date|transaction_timestamp\\(\\)|"
        "datetime\\('now'.*\\)|getdate\\(\\))(::[a-z ]+)?$"));
    if (now.match(lower).hasMatch())
        return {DefaultKind::Now, t};
    // Example: 'it''s'::character varying gives Literal it's; the doubled quotes are undone below.
    static const QRegularExpression quoted(
        QStringLiteral("^'((?:[^']|'')*)'(::[A-Za-z ]+(\\(\\d+\\))?)?$"));
    if (const auto m = quoted.match(t); m.hasMatch()) {
        QString v = m.captured(1);
        v.replace(QLatin1String("''"), QLatin1String("'"));
        return {DefaultKind::Literal, v};
    }
    // Example: -5::integer or 12.50::numeric(10,2) gives the number text without its cast.
    static const QRegularExpression number(
        QStringLiteral("^\\(?([-+]?[0-9]+(\\.[0-9]+)?)\\)?(::[A-Za-z ]+(\\(\\d+(,\\d+)?\\))?)?$"));
    if (const auto m = number.match(t); m.hasMatch())
        return {DefaultKind::Literal, m.captured(1)};
    if (lower == QLatin1String("true") || lower == QLatin1String("false"))
        return {DefaultKind::Literal, lower};
    return {DefaultKind::Other, t};
}

namespace
{
// Only the ASCII letters A to Z are lowered; any other character, dotted or dotless i included, is
// kept as it is.
QString asciiFold(const QString &s)
{
    QString out = s;
    for (QChar &ch : out)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return out;
}

QSqlQuery run(Connection &c, const QString &sql, const Params &p)
{
    return c.runQuery(sql, p, true);
}

TableInfo readPostgres(Connection &c, const QStringList &parts)
{
    TableInfo info;
    // to_regclass follows the search path, so the connection's schema is the one read.
    QString rel;
    // Each part is quoted by the dialect on its own and joined to the others with a dot.
    for (const QString &p : parts)
        rel += (rel.isEmpty() ? QString() : QStringLiteral(".")) + c.dialect().quoteIdent(p);
    // When to_regclass finds no relation it gives NULL, no attribute matches, and the TableInfo
    // stays without columns. The attnum > 0 and attisdropped tests leave out system and dropped
    // columns.
    QSqlQuery q =
        run(c,
            QStringLiteral(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                "a.attidentity <> '' AS isidentity, a.attgenerated <> '' AS isgenerated, "
                "pg_get_expr(d.adbin, d.adrelid) AS def, "
                "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary "
                "AND a.attnum = ANY (i.indkey)) AS ispk "
                "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND "
                "d.adnum = a.attnum WHERE a.attrelid = to_regclass(CAST(:REL AS text)) AND "
                "a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
            {{QStringLiteral("REL"), rel}});
    while (q.next()) {
        ColumnInfo ci;
        ci.name = q.value(0).toString();
        ci.typeName = q.value(1).toString();
        ci.notNull = q.value(2).toBool();
        ci.identity = q.value(3).toBool();
        ci.generated = q.value(4).toBool();
        ci.defaultText = q.value(5).toString();
        ci.primaryKey = q.value(6).toBool();
        // An identity column's default text is not parsed, and a generated column gets no default
        // at all, whatever its expression.
        ci.defaultValue = ci.identity ? ColumnDefault{DefaultKind::Identity, QString()}
                                      : normalizeDefault(ci.defaultText);
        if (ci.generated)
            ci.defaultValue = {};
        info.columns << ci;
    }
    return info;
}

TableInfo readSqlite(Connection &c, const QStringList &parts)
{
    TableInfo info;
    const QString table = parts.last();
    const QString schema = parts.size() > 1 ? parts.first() : QStringLiteral("main");
    // The schema is spliced into the statement text below rather than bound, so anything but a
    // plain identifier gives an empty result.
    if (!isPlainIdentifier(schema))
        return info;
    // Names are matched here with ASCII case rules: lower() on the connection is Turkish.
    QString createSql;
    QString stored;
    {
        QSqlQuery q = run(c,
                          QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type IN "
                                         "('table','view')")
                              .arg(schema),
                          {});
        while (q.next()) {
            const QString n = q.value(0).toString();
            if (n.size() == table.size() && asciiFold(n) == asciiFold(table)) {
                stored = n;
                createSql = q.value(1).toString();
                break;
            }
        }
        if (stored.isEmpty())
            return info;
    }
    const QString autoinc = sqlite::autoincrementColumn(createSql);
    QSqlQuery q = run(c,
                      QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                     "FROM pragma_table_xinfo(:T, :S) ORDER BY cid"),
                      {{QStringLiteral("T"), stored}, {QStringLiteral("S"), schema}});
    while (q.next()) {
        ColumnInfo ci;
        ci.name = q.value(0).toString();
        ci.typeName = q.value(1).toString();
        ci.notNull = q.value(2).toInt() != 0;
        ci.defaultText = q.value(3).toString();
        // pk is the column's position in the primary key, 0 when the column is not part of it.
        ci.primaryKey = q.value(4).toInt() > 0;
        const int hidden = q.value(5).toInt();
        ci.generated = hidden == 2 || hidden == 3;
        // Only the column the CREATE text declares INTEGER PRIMARY KEY AUTOINCREMENT counts as
        // identity.
        ci.identity = !autoinc.isEmpty() && ci.name.compare(autoinc, Qt::CaseInsensitive) == 0;
        ci.defaultValue = ci.identity ? ColumnDefault{DefaultKind::Identity, QString()}
                                      : normalizeDefault(ci.defaultText);
        if (ci.generated)
            ci.defaultValue = {};
        if (hidden != 1)
            info.columns << ci;
    }
    return info;
}
} // namespace

TableInfo readTableInfo(Connection &connection, const QString &table)
{
    const QStringList parts = splitQualifiedName(table);
    TableInfo info;
    // An empty name, or one ending in a dot, gives an empty TableInfo without querying.
    if (parts.isEmpty() || parts.last().trimmed().isEmpty())
        return info;
    info = connection.backend() == Backend::PostgreSQL ? readPostgres(connection, parts)
                                                       : readSqlite(connection, parts);
    info.table = table;
    return info;
}

} // namespace nv::db
