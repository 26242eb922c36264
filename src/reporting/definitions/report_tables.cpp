/*
 * Locates the report tables RT_REPORTS and RT_USERRIGHTS, builds the SQL that loads one report row
 * and the rights-filtered report tree, creates the two tables in the setup database when they are
 * missing, and converts layout streams to and from text columns. A stream is written as
 * StreamParam's bytes through StreamWriteSql's expression. It is read back as bytes through
 * StreamReadSql's expression and then decoded with StreamFromColumn. Table names come from
 * ReportTableName, which raises for any table or database it does not know.
 */
#include "reporting/definitions/report_tables.h"

#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "core/data/setup_database.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"

#include <QSqlQuery>

namespace nv::reporting {

namespace {

// The prefix of a stream stored as base64 rather than plain UTF-8 text; StreamToColumn writes it
// followed by a line break, and StreamFromColumn looks for exactly that form.
const QLatin1String kStreamMarker("NVB64:");

bool isReportTable(const QString &table)
{
    return db::sameName(table, QStringLiteral("RT_REPORTS")) ||
           db::sameName(table, QStringLiteral("RT_USERRIGHTS"));
}

// On a connection whose default database is the setup database, the report tables need no database
// qualifier.
bool isSetupConnection(const db::Connection &c)
{
    return db::sameName(c.defaultDatabase(), QLatin1String(kSetupDatabase));
}

// A connection of its own on the setup file a SQLite connection has attached as KESRASETUP.
std::unique_ptr<db::Connection> attachedSetupFile(db::Connection &c)
{
    QSqlQuery q = c.runQuery(QStringLiteral("PRAGMA database_list"), {}, true);
    QString file;
    while (q.next())
        if (db::sameName(q.value(1).toString(), QLatin1String(kSetupDatabase)))
            file = q.value(2).toString();
    if (file.isEmpty())
        throw Error(QStringLiteral("%1 veritabanı bağlı değil.").arg(QLatin1String(kSetupDatabase)));
    db::ConnectionString cs;
    cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    cs.set(QStringLiteral("Data Source"), file);
    cs.set(QStringLiteral("Attach Setup"), QStringLiteral("False"));
    auto setup = std::make_unique<db::Connection>();
    setup->setConnectionString(cs.toString());
    return setup;
}

} // namespace

const char *const kReportColumns = "TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE, PAGEDESIGN, "
                                   "STYLESNAME, DEFAULTFORMAT, PIVOTDESIGN, GUID, MASTERGUID, "
                                   "KEYFIELDS, MODULEID, RPRNAME";
const char *const kReportViewColumns =
    "VIEW1, VIEW2, VIEW3, VIEW4, VIEW5, VIEW1_TITLE, VIEW2_TITLE, VIEW3_TITLE, VIEW4_TITLE, "
    "VIEW5_TITLE";

// The rights rule: a row is left out when the group may not see it or any row above it
// through MASTERGUID. HIDDEN is every row under a refused one, at any depth; UNION keeps each
// row once, so a cycle of parents in the data ends. NOT EXISTS, unlike NOT IN, is not undone by
// a rights row without a report or a row without a parent.
const char *const kReportTreeSql =
    "WITH RECURSIVE HIDDEN (REPORTID, GUID) AS ("
    "SELECT H.REPORTID, H.GUID FROM %1 H WHERE EXISTS (SELECT 1 FROM %2 UR "
    "WHERE UR.REPORTID = H.REPORTID AND UR.USERCODE = :USERCODE AND UR.RIGHTS < 1) "
    "UNION SELECT C.REPORTID, C.GUID FROM %1 C JOIN HIDDEN P ON C.MASTERGUID = P.GUID "
    "WHERE P.GUID <> '') "
    "SELECT PARENTID, REPORTID, TITLE, "
    "CASE WHEN COALESCE(REPORTTYPE, 0) = 0 THEN 0 ELSE 1 END AS IMGINDEX, ORDERNO, REPORTTYPE, "
    "GUID, MASTERGUID, MODULEID FROM %1 R WHERE R.MODULEID = :MODULEID "
    "AND NOT EXISTS (SELECT 1 FROM HIDDEN X WHERE X.REPORTID = R.REPORTID) "
    "ORDER BY ORDERNO";

// The table name is upper-cased, so "rt_reports" becomes "RT_REPORTS". The central database gives
// it bare, as does the setup database on a setup connection; any other connection gets the
// dialect's cross-database name. Every other database raises.
QString ReportTableName(const db::Connection &c, const QString &database, const QString &table)
{
    if (!isReportTable(table))
        throw Error(QStringLiteral("Bilinmeyen rapor tablosu: %1").arg(table));
    const QString name = table.toUpper();
    if (db::sameName(database, QLatin1String(kCentralDatabase)))
        return name;
    if (db::sameName(database, QLatin1String(kSetupDatabase)))
        return isSetupConnection(c) ? name
                                    : c.dialect().crossDatabaseName(
                                          QLatin1String(kSetupDatabase), name);
    throw Error(QStringLiteral("Rapor tabloları bu veritabanında tutulmaz: %1").arg(database));
}

// The match ignores case and surrounding spaces, so " view1" counts as a stream column.
bool IsStreamColumn(const QString &column)
{
    static const QStringList streams{"GRIDDESIGN", "FRDESIGN", "PAGEDESIGN", "PIVOTDESIGN",
                                     "VIEW1",      "VIEW2",    "VIEW3",      "VIEW4",
                                     "VIEW5"};
    return streams.contains(column.trimmed(), Qt::CaseInsensitive);
}

// With withViews false the list holds 14 columns. GRIDDESIGN becomes "convert_to(GRIDDESIGN,
// 'UTF8') AS GRIDDESIGN" on PostgreSQL and "CAST(GRIDDESIGN AS BLOB) AS GRIDDESIGN" elsewhere, so
// streams arrive as bytes with their own column names. The leading "---" line is an SQL comment.
QString ReportLoadSql(const db::Connection &c, const QString &table, bool withViews)
{
    QString list = QLatin1String(kReportColumns);
    if (withViews)
        list += QStringLiteral(", ") + QLatin1String(kReportViewColumns);
    QStringList columns;
    for (const QString &column : list.split(u',')) {
        const QString name = column.trimmed();
        columns << (IsStreamColumn(name) ? StreamReadSql(c, name) + QStringLiteral(" AS ") + name
                                         : name);
    }
    return QStringLiteral("--- Rapor yükle toplam 1 kayıt \nSELECT %1 FROM %2 WHERE GUID = :GUID")
        .arg(columns.join(QStringLiteral(", ")), table);
}

// %1 gets ReportTableName's default table for the database and %2 that database's RT_USERRIGHTS;
// an unknown database raises before any SQL is built.
QString ReportTreeSql(const db::Connection &c, const QString &database)
{
    return QString::fromLatin1(kReportTreeSql)
        .arg(ReportTableName(c, database), ReportTableName(c, database, QStringLiteral("RT_USERRIGHTS")));
}

// A setup connection is used as it is. Another SQLite connection gets a separate connection on its
// attached setup file. Any other backend uses the folded setup name as a schema scope.
void CreateMissingReportTables(db::Connection &c)
{
    c.open();
    std::unique_ptr<db::Connection> own;
    db::Connection *setup = &c;
    QString scope;
    if (!isSetupConnection(c)) {
        if (c.backend() == db::Backend::SQLite) {
            own = attachedSetupFile(c);
            setup = own.get();
        } else {
            scope = core::FoldedDatabaseName(QLatin1String(kSetupDatabase));
        }
    }
    const core::TableCatalog &catalog = core::SetupTableCatalog();
    QList<const core::TableDef *> missing;
    {
        const auto reader = db::SchemaReader::create(*setup, scope);
        for (const char *name : {"RT_USERRIGHTS", "RT_REPORTS"}) {
            const core::TableDef *t = catalog.table(QLatin1String(name));
            if (!reader->hasTable(t->name))
                missing << t;
        }
    }
    // When both tables exist, no transaction is started and nothing is written.
    if (missing.isEmpty())
        return;
    // All missing tables are created in one transaction; PostgreSQL's SET LOCAL lasts only until
    // that transaction ends, so it has to come after the scope begins.
    db::TransactionScope work(*setup);
    // The statements name the tables bare: on PostgreSQL the setup schema comes first for them.
    if (!scope.isEmpty())
        setup->execute(QStringLiteral("SET LOCAL search_path TO %1, public")
                           .arg(setup->dialect().quoteIdent(scope)));
    for (const core::TableDef *t : missing)
        for (const QString &s : core::CreateTableStatements(setup->dialect(), *t))
            setup->execute(s);
    work.commit();
}

// Empty bytes give a null string. Bytes with no NUL that do not start with the marker are stored
// as their own text when they survive a UTF-8 round trip, so "<xml/>" is kept as written. Anything
// else becomes "NVB64:\n" plus base64, including text that itself begins with the marker.
QVariant StreamToColumn(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    if (!bytes.contains('\0') && !bytes.startsWith(QByteArrayView(kStreamMarker.data(), kStreamMarker.size()))) {
        // Qt drops a leading byte-order mark when it decodes: it is put back as a character.
        static const QByteArray bom("\xEF\xBB\xBF");
        const bool withBom = bytes.startsWith(bom);
        QString text = QString::fromUtf8(withBom ? bytes.mid(bom.size()) : bytes);
        if (withBom)
            text.prepend(QChar(0xFEFF));
        // Invalid UTF-8 is replaced during decoding, so the re-encoded bytes differ and the base64
        // form is used instead.
        if (text.toUtf8() == bytes)
            return text;
    }
    return QString(kStreamMarker + u'\n' + QString::fromLatin1(bytes.toBase64()));
}

// Null gives empty bytes. A byte value is returned raw unless it starts with the marker, in which
// case it is read again as Latin-1 text.
QByteArray StreamFromColumn(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        const QByteArray bytes = value.toByteArray();
        const QByteArrayView marker(kStreamMarker.data(), kStreamMarker.size());
        if (bytes.startsWith(marker))
            return StreamFromColumn(QString::fromLatin1(bytes));
        return bytes;
    }
    const QString text = value.toString();
    if (text.startsWith(kStreamMarker)) {
        const qsizetype eol = text.indexOf(u'\n');
        // The marker has to be followed directly by a line break: in "NVB64:\n…" eol is 6, the
        // marker size, and in "NVB64:\r\n…" eol is 7 with '\r' before it.
        if (eol == kStreamMarker.size() || (eol == kStreamMarker.size() + 1 && text[eol - 1] == u'\r')) {
            const auto decoded = QByteArray::fromBase64Encoding(text.mid(eol + 1).trimmed().toLatin1());
            if (decoded)
                return *decoded;
        }
    }
    // Text without a well-formed marker, or whose base64 fails to decode, is returned as its own
    // UTF-8 bytes.
    return text.toUtf8();
}

QString StreamReadSql(const db::Connection &c, const QString &column)
{
    return c.backend() == db::Backend::PostgreSQL
               ? QStringLiteral("convert_to(%1, 'UTF8')").arg(column)
               : QStringLiteral("CAST(%1 AS BLOB)").arg(column);
}

// The parameter arrives as bytes and is turned into text inside the statement, the reverse of
// StreamReadSql.
QString StreamWriteSql(const db::Connection &c, const QString &param)
{
    return c.backend() == db::Backend::PostgreSQL
               ? QStringLiteral("convert_from(:%1, 'UTF8')").arg(param)
               : QStringLiteral("CAST(:%1 AS TEXT)").arg(param);
}

// Empty bytes bind as a null byte array; other bytes bind as the UTF-8 bytes of StreamToColumn's
// text, so plain text passes through unchanged.
QVariant StreamParam(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QVariant(QMetaType::fromType<QByteArray>());
    return StreamToColumn(bytes).toString().toUtf8();
}

} // namespace nv::reporting
