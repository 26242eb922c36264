#pragma once
// The report tables RT_REPORTS and RT_USERRIGHTS: where a statement finds them, the column
// lists the definitions read, the report tree's query, their creation, and how a definition's
// byte streams are kept in their text columns.
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace nv::db {
class Connection;
}

namespace nv::reporting {

// The databases that hold the report tables: the setup database and the central copy.
inline constexpr const char *kSetupDatabase = "KESRASETUP";
inline constexpr const char *kCentralDatabase = "STD_REPORTS";

// The name a statement on `connection` gives the table ("RT_REPORTS" or "RT_USERRIGHTS") of
// `database`: KESRASETUP is the setup database on that connection, STD_REPORTS the central
// connection's own database (named bare). Any other database or table raises.
QString ReportTableName(const db::Connection &connection, const QString &database,
                        const QString &table = QStringLiteral("RT_REPORTS"));

// The columns a definition loads and saves, and the saved views with their titles.
extern const char *const kReportColumns;
extern const char *const kReportViewColumns;
// The statement that loads one definition (:GUID) from `table` on `connection`, with the view
// columns when asked; the stream columns come as their UTF-8 bytes.
QString ReportLoadSql(const db::Connection &connection, const QString &table, bool withViews);
// Whether the column holds one of a definition's streams (the layouts and the saved views).
bool IsStreamColumn(const QString &column);

// The report tree of a module (:MODULEID) as the user group (:USERCODE) may see it; %1 stands
// for RT_REPORTS and %2 for RT_USERRIGHTS.
extern const char *const kReportTreeSql;
QString ReportTreeSql(const db::Connection &connection, const QString &database);

// Makes each of RT_USERRIGHTS and RT_REPORTS that the setup database of `connection` lacks,
// from the setup catalog.
void CreateMissingReportTables(db::Connection &connection);

// A stream as its text column holds it: null when empty, UTF-8 text without NUL as it is (a
// byte-order mark kept), anything else base64 behind the marker line "NVB64:".
QVariant StreamToColumn(const QByteArray &bytes);
// The bytes back from the column (nothing for null), read as text or as its UTF-8 bytes.
QByteArray StreamFromColumn(const QVariant &value);
// The drivers drop a byte-order mark at the start of a text they read or write, so the stream
// columns travel as their UTF-8 bytes: read through StreamReadSql, written through
// StreamWriteSql with the value StreamParam gives.
QString StreamReadSql(const db::Connection &connection, const QString &column);
QString StreamWriteSql(const db::Connection &connection, const QString &param);
QVariant StreamParam(const QByteArray &bytes);

} // namespace nv::reporting
