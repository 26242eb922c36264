/*
 * Works out how the program reaches its databases. Connection settings are read from the database
 * ini file into the global values (gv()), then turned into PostgreSQL or SQLite connection
 * strings, and the data module's connections get their connect events. PrepareMainConnection runs
 * before the main connection connects: it calls ReadConnectionParams, then SetDatabaseConnection,
 * which calls SqlConnectionString or SqliteConnectionString, and it opens the database choice at
 * most once a run when that fails. The setup, autolog and Ent connections derive their strings
 * from the main one in their own before-connect events. Two flags are shared across calls:
 * g_choiceOffered and g_creatingTables.
 */
#include "core/data/connections.h"

#include "core/data/fsdm.h"
#include "core/data/framework_tables.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/sql_helpers.h"
#include "core/data/transaction_log.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/db/connection_string.h"
#include "platform/db/schema_reader.h"
#include "platform/deployment.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/app_windows.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSysInfo>
#include <QTcpSocket>

namespace nv::core {

namespace {
// A small fixed offset of the numeric password form.
constexpr int kPasswordOffset = 7;

const QString kParams = QStringLiteral("SQL Server Params");

// The database choice opened by itself this run.
bool g_choiceOffered = false;

// The company file a missing key names: a name nobody chose.
const QString kDefaultDatabaseFile = QStringLiteral("DB\\NORVANI.MDB");

// Whether the file name names no company of the user's: the key's default, where no such file
// is but the DB folder holds companies. A new empty file under it would stand in for theirs.
bool namesNoCompany(const QString &name, const QString &file)
{
    // Forward slashes become backslashes first, so "DB/NORVANI.MDB" also matches the default name.
    const QString windowsName = QString(name).replace(u'/', u'\\');
    return windowsName.compare(kDefaultDatabaseFile, Qt::CaseInsensitive) == 0
           && !QFileInfo::exists(file)
           && !CompanyFilesIn(programPath(QStringLiteral("DB"))).isEmpty();
}

// Whether the file begins with SQLite's header.
bool isSqliteFile(const QString &path)
{
    QFile f(path);
    // QByteArray("SQLite format 3", 16) keeps the trailing NUL, so all 16 header bytes must match.
    // A file shorter than 16 bytes reads short and never matches.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

bool databaseIniHasKey(const QString &section, const QString &key)
{
    // Tells a missing key from a key that is there but empty. ReadDatabaseIni alone cannot,
    // because it returns the default in both cases.
    return ini::IniFile(programPath(DatabaseIniName() + QStringLiteral(".Ini")))
        .value(section, key)
        .has_value();
}

QString sqliteSibling(const db::Connection &main, const QString &baseName)
{
    // The sibling sits in the main file's folder, named `baseName` with the main file's suffix.
    // For example, main "/p/DB/OTEL1.DB" and base "KESRASETUP" give "/p/DB/KESRASETUP.DB". A main
    // file without a suffix gives no dot. With no Data Source, the program path of gv().DbName is
    // used.
    const QString file = db::ConnectionString(main.connectionString()).value(QStringLiteral("Data Source"));
    const QFileInfo fi(file.isEmpty() ? programPath(gv().DbName) : file);
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    return fi.absolutePath() + u'/' + baseName + suffix;
}

// Re-entry guard of the framework-table creation.
bool g_creatingTables = false;
} // namespace

QString EncodeNumericPassword(const QString &text)
{
    QString out;
    for (QChar c : text) {
        // Each character becomes three digits: its code minus 7. "AB" gives 'A' 65 → "058" and 'B'
        // 66 → "059", and the output is "059058". An empty text gives an empty string.
        const int code = int(c.unicode()) - kPasswordOffset;
        // A group holds three digits: a character outside that range would read back as another.
        if (code < 0 || code > 999)
            throw Error(QStringLiteral("Şifre saklanamadı: sayısal biçim yalnız kodu %1 ile %2 "
                                       "arasındaki karakterleri alır")
                            .arg(kPasswordOffset)
                            .arg(999 + kPasswordOffset));
        // Prepending stores the groups in reverse order. DecodeNumericPassword also prepends, so a
        // round trip restores the original order.
        out.prepend(QString::number(code).rightJustified(3, u'0'));
    }
    return out;
}

QString DecodeNumericPassword(const QString &digits)
{
    // The length must be a multiple of three and every character an ASCII digit, or the call
    // throws. An empty string passes and decodes to an empty password.
    bool whole = digits.size() % 3 == 0;
    for (QChar c : digits)
        whole = whole && c >= u'0' && c <= u'9';
    if (!whole)
        throw Error(QStringLiteral("Saklanan şifre okunamadı: sayısal biçim üçer rakamlık "
                                   "gruplardan oluşur"));
    QString out;
    for (int i = 0; i + 3 <= digits.size(); i += 3)
        out.prepend(QChar(digits.mid(i, 3).toInt() + kPasswordOffset));
    return out;
}

void ReadConnectionParams()
{
    auto &v = gv();
    // Reruns on every connection preparation, so edits to the ini file take effect at the next
    // connect. Each default below applies only when its key is missing.
    v.SqlServerMode = ReadDatabaseIni(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
                                      QStringLiteral("1"))
                      == QLatin1String("1");
    // The default server name is worked out only when the key is missing.
    const QString serverKey = QStringLiteral("Server Name");
    v.DbServerName = databaseIniHasKey(kParams, serverKey)
                         ? ReadDatabaseIni(kParams, serverKey, QString())
                         : ReadDatabaseIni(kParams, serverKey, DefaultSqlServerName());
    // QString::contains is true for an empty needle, so an empty SqlInstanceName always takes the
    // else branch.
    if (!v.DbServerName.contains(v.SqlInstanceName)) {
        QString encoded = ReadDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), QString());
        const QString numeric =
            ReadDatabaseIni(kParams, QStringLiteral("Numeric Pswd Encrypted"), QString());
        // When only the numeric key is set, its value is encoded and written to "Pswd Encrypted",
        // then read back. From then on the first key is filled.
        if (encoded.isEmpty() && !numeric.isEmpty()) {
            WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), EncodeNumericPassword(numeric));
            encoded = ReadDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), QString());
        }
        // A malformed stored value makes DecodeNumericPassword throw, so ReadConnectionParams
        // throws too.
        v.DbPassword = DecodeNumericPassword(encoded);
    } else {
        // For an instance server, the numeric key is used as it stands, defaulting to the
        // deployment's Instance password.
        v.DbPassword = ReadDatabaseIni(kParams, QStringLiteral("Numeric Pswd Encrypted"),
                                       deploymentValue(QStringLiteral("Instance"),
                                                       QStringLiteral("Password")));
    }
    v.DbLoginName = ReadDatabaseIni(kParams, QStringLiteral("Login Name"), QStringLiteral("SA"));
    v.ProgramDateFollowsNightAudit =
        ReadDatabaseIni(QStringLiteral("Otel"),
                        QStringLiteral("Program Tarihi Gece Raporu Alınca Değişsin"),
                        QStringLiteral("1"))
        == QLatin1String("1");
    // In server mode the database is a catalog name from the params section. Otherwise it is a
    // file from the module's own section, with kDefaultDatabaseFile as the default.
    if (v.SqlServerMode)
        v.DbName = ReadDatabaseIni(kParams, QStringLiteral("Database Name"), QString());
    else
        v.DbName = ReadDatabaseIni(v.ModuleSection, QStringLiteral("Veri Tabanı Dosyası"),
                                   kDefaultDatabaseFile);
}

QString ServerConnectionString(const QString &login, const QString &password,
                               const QString &database, const QString &server)
{
    db::ConnectionString cs;
    cs.set(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
    cs.set(QStringLiteral("User ID"), login);
    // With an empty password the Password key is left out and Persist Security Info is False. An
    // empty `database` writes an empty Initial Catalog.
    if (!password.isEmpty())
        cs.set(QStringLiteral("Password"), password);
    cs.set(QStringLiteral("Persist Security Info"),
           password.isEmpty() ? QStringLiteral("False") : QStringLiteral("True"));
    cs.set(QStringLiteral("Initial Catalog"), database);
    cs.set(QStringLiteral("Data Source"), server);
    return cs.toString();
}

QString SqlConnectionString(const QString &databaseName)
{
    // Rereads the ini file on each call. An empty `databaseName` means gv().DbName. If the login,
    // database or server is empty, the result is an empty string instead of a partial one.
    ReadConnectionParams();
    const auto &v = gv();
    const QString database = databaseName.isEmpty() ? v.DbName : databaseName;
    if (v.DbLoginName.isEmpty() || database.isEmpty() || v.DbServerName.isEmpty())
        return {};
    return ServerConnectionString(v.DbLoginName, v.DbPassword, database, v.DbServerName);
}

QString SqliteConnectionString(const QString &file, bool attachSetup, bool persistKey)
{
    db::ConnectionString cs;
    cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    cs.set(QStringLiteral("Data Source"), file);
    // Persist Security Info and Attach Setup are written only to switch them off. When a flag is
    // not given, the key is absent.
    if (persistKey)
        cs.set(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
    if (!attachSetup)
        cs.set(QStringLiteral("Attach Setup"), QStringLiteral("False"));
    return cs.toString();
}

bool SetDatabaseConnection(db::Connection &connection, const QString &name)
{
    // Closes first, and the result only says whether a string is set afterwards. In file mode an
    // empty name keeps the previous string, and relative names resolve against the program path.
    connection.close();
    if (gv().SqlServerMode) {
        connection.setConnectionString(SqlConnectionString(name));
    } else if (!name.isEmpty()) {
        const QString file = QFileInfo(name).isAbsolute() ? name : programPath(name);
        // For the default name with no such file while the DB folder holds companies, the previous
        // string stays. That avoids opening a new empty file in place of theirs.
        if (namesNoCompany(name, file))
            return !connection.connectionString().isEmpty();
        // The program's own DB folder is made when missing; any other folder must be there.
        const QString folder = QDir::cleanPath(QFileInfo(file).absolutePath());
        // The folder comparison ignores case. Only the program's own DB folder is created; any
        // other path is used as given.
        if (folder.compare(QDir::cleanPath(programPath(QStringLiteral("DB"))),
                           Qt::CaseInsensitive) == 0)
            ensureProgramFolder(QStringLiteral("DB"));
        connection.setConnectionString(SqliteConnectionString(file, true, true));
    }
    return !connection.connectionString().isEmpty();
}

QStringList CompanyFilesIn(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    // Lists files sorted by name, ignoring case. KESRASETUP and AUTOLOG are skipped under any
    // suffix, and only files with the SQLite header are kept. It returns file names, not paths.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString base = fi.completeBaseName();
        if (base.compare(QLatin1String("KESRASETUP"), Qt::CaseInsensitive) == 0
            || base.compare(QLatin1String("AUTOLOG"), Qt::CaseInsensitive) == 0)
            continue;
        if (isSqliteFile(fi.absoluteFilePath()))
            out << fi.fileName();
    }
    return out;
}

void PrepareMainConnection(db::Connection &connection)
{
    auto &v = gv();
    // An override string wins outright, and the ini file is not read.
    if (!v.ConnectionOverride.isEmpty()) {
        connection.close();
        connection.setConnectionString(v.ConnectionOverride);
        return;
    }
    ReadConnectionParams();
    // AltDatabaseName takes precedence over DbName.
    const QString name = v.AltDatabaseName.isEmpty() ? v.DbName : v.AltDatabaseName;
    if (SetDatabaseConnection(connection, name) || !hooks().openDatabaseChoice
        || g_choiceOffered)
        return;
    // Once a run: after a cancel every later statement fails with its error instead of
    // opening the window again at every poll.
    g_choiceOffered = true;
    hooks().openDatabaseChoice();
}

void ResetDatabaseChoice()
{
    // Lets PrepareMainConnection open the database choice again after a failed connection.
    g_choiceOffered = false;
}

bool MainConnectionConfigured()
{
    auto &v = gv();
    if (!v.ConnectionOverride.isEmpty())
        return true;
    ReadConnectionParams();
    // Makes the same decision as PrepareMainConnection, but on a throwaway connection, so the main
    // one is not closed. It can still create the program's DB folder.
    db::Connection probe;
    return SetDatabaseConnection(probe,
                                 v.AltDatabaseName.isEmpty() ? v.DbName : v.AltDatabaseName);
}

bool ChooseDatabase()
{
    if (!hooks().openDatabaseChoice)
        return false;
    // Opens the choice whatever g_choiceOffered holds and marks it offered, so
    // PrepareMainConnection will not open it again this run. The result is whether the main
    // connection ended up open.
    g_choiceOffered = true;
    hooks().openDatabaseChoice();
    return FSDM && FSDM->DB && FSDM->DB->isOpen();
}

bool DatabaseExists(const QString &databaseName)
{
    // Any exception, including a malformed stored password, gives false.
    try {
        if (!gv().SqlServerMode) {
            // The attach makes the setup file: an empty one is no setup database.
            if (db::sameName(databaseName, QStringLiteral("KESRASETUP")))
                return SetupDatabaseExistence() == Existence::Yes;
            QString file = QFileInfo(databaseName).isAbsolute() ? databaseName
                                                                : programPath(databaseName);
            // When the data module exists, a name without a suffix is looked up beside the main
            // file, with the main file's suffix.
            if (QFileInfo(databaseName).suffix().isEmpty() && FSDM && FSDM->DB)
                file = sqliteSibling(*FSDM->DB, databaseName);
            if (!QFileInfo(file).isFile())
                return false;
            // A file that an attach made holds no tables: it is no database.
            db::Connection c;
            // Attach is off, so checking for a file does not create a setup file. A file with no
            // tables counts as missing.
            c.setConnectionString(SqliteConnectionString(file, false, false));
            return !db::SchemaReader::create(c)->tables().isEmpty();
        }
        if (databaseName.isEmpty())
            return false;
        // Server mode reads the ini file directly, not gv(), and connects without a catalog. The
        // name is then looked up as a lower-cased schema in pg_namespace.
        const QString server = databaseIniHasKey(kParams, QStringLiteral("Server Name"))
                                   ? ReadDatabaseIni(kParams, QStringLiteral("Server Name"), {})
                                   : ReadDatabaseIni(kParams, QStringLiteral("Server Name"),
                                                     DefaultSqlServerName());
        const QString password =
            DecodeNumericPassword(ReadDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), {}));
        const QString login = ReadDatabaseIni(kParams, QStringLiteral("Login Name"), QStringLiteral("SA"));
        // When the data module exists, its ADOdb connection is pointed at the server with no
        // catalog. Without the module, a local connection is used and freed on return.
        db::Connection *c = FSDM ? FSDM->ADOdb : nullptr;
        std::unique_ptr<db::Connection> own;
        if (!c) {
            own = std::make_unique<db::Connection>();
            c = own.get();
        }
        c->setConnectionString(ServerConnectionString(login, password, QString(), server));
        db::DataSet ds;
        ds.setConnection(c);
        ds.setCommandText(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = :NAME"));
        ds.setParam(QStringLiteral("NAME"), databaseName.toLower());
        ds.open();
        return ds.recordCount() == 1;
    } catch (...) {
        return false;
    }
}

QStringList ListSqlInstances(QStringList *list)
{
    QStringList found;
    // A local server answers on its socket or on the standard port; no credentials are used.
    bool local = false;
    // A local server counts if a ".s.PGSQL.*" socket file is in either folder. Otherwise a TCP
    // connect to localhost port 5432 is tried for up to 200 ms.
    for (const QString &dir : {QStringLiteral("/var/run/postgresql"), QStringLiteral("/tmp")}) {
        if (!QDir(dir).entryList({QStringLiteral(".s.PGSQL.*")}, QDir::System | QDir::Hidden).isEmpty())
            local = true;
    }
    if (!local) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, 5432);
        local = s.waitForConnected(200);
    }
    if (local) {
        // Instance names come from the deployment's comma list, trimmed, with SqlInstanceName as
        // the fallback. With no local server the list is empty.
        const QString named = deploymentValue(QStringLiteral("PostgreSQL"), QStringLiteral("Instances"));
        for (const QString &n : named.split(u',', Qt::SkipEmptyParts))
            found << n.trimmed();
        if (found.isEmpty())
            found << gv().SqlInstanceName;
    }
    // The optional out list is replaced, not appended to.
    if (list) {
        list->clear();
        *list << found;
    }
    return found;
}

QString DefaultSqlServerName()
{
    // Gives "<computer>\<instance>" when SqlInstanceName is among the listed instances, compared
    // ignoring case; otherwise an empty string. This may wait on the 200 ms port probe.
    const QStringList instances = ListSqlInstances();
    for (const QString &i : instances)
        if (i.compare(gv().SqlInstanceName, Qt::CaseInsensitive) == 0)
            return ComputerName() + u'\\' + gv().SqlInstanceName;
    return {};
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

bool GetHostNameAndIP(QString &hostName, QString &address, QString &errorText)
{
    // The host name is cut to 100 characters. An empty name gives false with an error text.
    hostName = QHostInfo::localHostName().left(100);
    address.clear();
    errorText.clear();
    if (hostName.isEmpty()) {
        errorText = QStringLiteral("WSANotInitialised");
        return false;
    }
    // The blocking lookup keeps the first IPv4 address. The call still returns true when there is
    // none, leaving `address` empty.
    const QHostInfo info = QHostInfo::fromName(hostName);
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            break;
        }
    }
    return true;
}

QString DatabaseNameOf(const db::Connection &connection)
{
    // A file has no default database of its own: its name stands for it.
    const QString d = connection.backend() == db::Backend::SQLite ? QString()
                                                                  : connection.defaultDatabase();
    if (!d.isEmpty())
        return d;
    const QString source = db::ConnectionString(connection.connectionString()).value(QStringLiteral("Data Source"));
    return QFileInfo(source).fileName();
}

QString CurrentServerName()
{
    const QString cs = FSDM && FSDM->DB ? FSDM->DB->connectionString() : QString();
    // The search ignores case but needs "Data Source=" with no spaces. 12 is that key's length.
    const int at = cs.indexOf(QLatin1String("Data Source="), 0, Qt::CaseInsensitive);
    if (cs.isEmpty() || at < 0)
        return QStringLiteral("No Database Selected");
    const int start = at + 12;
    const int end = cs.indexOf(u';', start);
    // The value runs to the next ';' or to the end. "Provider=SQLite;Data Source=DB/A.DB" gives
    // "DB/A.DB".
    return cs.mid(start, end < 0 ? -1 : end - start);
}

namespace {

// The edited string with each password part still holding the mask given back its stored value.
QString withStoredPasswords(const QString &edited, const QString &stored)
{
    const db::ConnectionString current(stored);
    db::ConnectionString out(edited);
    bool changed = false;
    for (const QString &key : {QStringLiteral("Password"), QStringLiteral("Pwd")}) {
        // Password and Pwd are each restored only when the edited value is still exactly "***" and
        // the stored string has that key.
        if (out.has(key) && out.value(key) == QLatin1String("***") && current.has(key)) {
            out.set(key, current.value(key));
            changed = true;
        }
    }
    // When nothing was restored, the text is returned exactly as typed, not re-serialized.
    return changed ? out.toString() : edited;
}

} // namespace

QString EditConnectionString()
{
    // Starts from the main connection's string, or from an empty string when there is no data
    // module or main connection.
    return EditConnectionString(FSDM && FSDM->DB ? FSDM->DB->connectionString() : QString());
}

QString EditConnectionString(const QString &start)
{
    // The password is never shown: the prompt holds the mask, and a mask left in place keeps it.
    // The prompt says what to type, with an example of each back end.
    const QString help = QStringLiteral(
        "Şirketin veri tabanı bağlantı bilgisini yazınız (anahtar=değer; noktalı virgülle), "
        "örneğin:\n"
        "Provider=PostgreSQL;User ID=santral;Initial Catalog=otel1;"
        "Data Source=sunucu\\santral,5432\n"
        "Provider=SQLite;Data Source=DB/OTEL1.DB");
    // Cancelling returns `start` unchanged. An empty `start` shows an empty field.
    const std::optional<QString> text =
        prompt::askText(Translate(QStringLiteral("Veri Baglantisi")), help,
                        start.isEmpty() ? QString() : db::ConnectionString::redacted(start));
    return text ? withStoredPasswords(*text, start) : start;
}

void SetAuditUserCode()
{
    if (!FSDM)
        return;
    // Skipped when there is no data module or when the config "Log" value is not "1". The user
    // code reads "User (HostName)".
    if (ReadConfig(QStringLiteral("Log"), QStringLiteral("Database LogTut Aktif"), QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    FSDM->DB->eUserCode = FSDM->User + QStringLiteral(" (") + gv().HostName + u')';
    // The user id is set only when UserID is not blank. toInt gives 0 for text that is not a
    // number.
    if (!FSDM->UserID.trimmed().isEmpty())
        FSDM->DB->eUserID = FSDM->UserID.trimmed().toInt();
}

void InstallConnectionEvents()
{
    // Needs FSDM and its DB, DBExcel, DBSetup, DBAutoLog and DBEnt connections. The events keep
    // the module pointer, so the module must outlive them.
    TFSDM *m = FSDM;
    m->DB->onBeforeConnect = [](db::Connection &c) { PrepareMainConnection(c); };
    // DBExcel's event prepares the main connection, not the connection that is connecting.
    m->DBExcel->onBeforeConnect = [m](db::Connection &) { PrepareMainConnection(*m->DB); };
    m->DB->onAfterConnect = [m](db::Connection &c) {
        // Each main connect first switches the session to read-uncommitted.
        c.execute(c.dialect().readUncommittedSql());
        // A company database without CONFIG gets its framework tables at once, once.
        if (!g_creatingTables && !TableExists(c, QStringLiteral("CONFIG"))) {
            g_creatingTables = true;
            struct Reset
            {
                ~Reset() { g_creatingTables = false; }
            } reset;
            if (hooks().createFrameworkTables)
                hooks().createFrameworkTables(*m->DB);
            else
                CreateFrameworkTables(*m->DB);
        }
        LogSessionFunctionsLeftOpen(c);
    };
    m->DB->onWillExecute = [](db::Connection &, const QString &sql) { SqlTrace(sql); };
    m->DBSetup->onBeforeConnect = [m](db::Connection &c) {
        // In server mode this is the KESRASETUP catalog on the configured server. In file mode the
        // main connection is prepared if needed, then the KESRASETUP file beside it is opened with
        // attach off.
        if (gv().SqlServerMode) {
            SetDatabaseConnection(c, QStringLiteral("KESRASETUP"));
        } else {
            if (m->DB->connectionString().isEmpty())
                PrepareMainConnection(*m->DB);
            c.setConnectionString(SqliteConnectionString(
                sqliteSibling(*m->DB, QStringLiteral("KESRASETUP")), false, false));
        }
    };
    m->DBSetup->onWillExecute = [](db::Connection &, const QString &sql) { SqlTrace(sql); };
    m->DBAutoLog->onBeforeConnect = [m](db::Connection &c) {
        if (m->DB->connectionString().isEmpty())
            PrepareMainConnection(*m->DB);
        if (gv().SqlServerMode) {
            c.setConnectionString(m->DB->connectionString());
            SetDatabaseConnection(c, QStringLiteral("AUTOLOG"));
        } else {
            // In file mode the AUTOLOG file beside the main one is opened, with attach off.
            c.setConnectionString(SqliteConnectionString(
                sqliteSibling(*m->DB, QStringLiteral("AUTOLOG")), false, false));
        }
    };
    m->DBEnt->onBeforeConnect = [m](db::Connection &c) {
        // The branch id comes from gv().UserBranchId. A blank or non-numeric id is reported
        // through ShowError.
        const QString branch = gv().UserBranchId.trimmed();
        if (branch.isEmpty())
            ShowError(QStringLiteral("Kullanıcı Şubesi Belirlenmemiş ! Ent DB Açılamaz."));
        bool ok = false;
        const int id = branch.toInt(&ok);
        if (!ok)
            ShowError(QStringLiteral("Kullanıcı Şubesi bir sayı değil: ") + branch);
        // PERSONELCONNSTR is read when the FPersonelEnt window is open, otherwise HOTELCONNSTR. An
        // open FMuhFisAktarim window overrides both with ZEBCONNSTR.
        QString column = ui::topLevelWindow(QStringLiteral("FPersonelEnt"))
                             ? QStringLiteral("PERSONELCONNSTR")
                             : QStringLiteral("HOTELCONNSTR");
        auto lookup = [&](const QString &col) {
            db::DataSet ds;
            ds.setConnection(m->DB);
            // The column is inserted into the SQL text, but it is always one of the three constant
            // names. When the branch has no row, the connection string is empty.
            ds.setCommandText(QStringLiteral("SELECT %1 FROM SUBELER WHERE SUBEID=:ID").arg(col));
            ds.setParam(QStringLiteral("ID"), id);
            ds.open();
            return ds.isEmpty() ? QString() : ds.fields(0)->asString();
        };
        QString cs = lookup(column);
        if (ui::topLevelWindow(QStringLiteral("FMuhFisAktarim")))
            cs = lookup(QStringLiteral("ZEBCONNSTR"));
        c.setConnectionString(cs);
    };
    m->DBEnt->onAfterConnect = [](db::Connection &c) {
        // Each ALTER runs alone and its error is discarded, so a column that already exists does
        // not stop the others.
        for (const char *sql : {"ALTER TABLE DEPGGMUH ADD FHESAPID INT",
                                "ALTER TABLE FATISL ADD MASMERID INT",
                                "ALTER TABLE PANDEPTGG ADD FHESAPID INT"}) {
            try {
                c.execute(QString::fromLatin1(sql));
            } catch (...) {
            }
        }
    };
    InstallTransactionLogEvents();
}

} // namespace nv::core
