/*
 * Builds, starts and tears down the single data module. The constructor makes the named
 * connections, the shared scratch datasets and the table datasets, each bound to DB unless another
 * connection is given, plus the shared grid styles. CreateDataModule publishes the new instance in
 * FSDM before installing its hooks, opens DB, then runs the numbered start-up steps; each of the
 * last two runs under guarded, so a failure does not stop the start. The steps fill the global
 * settings from gv(), mostly from ReadConfig, and call the optional hooks, skipping any left
 * empty. DestroyDataModule closes DB, clears FSDM and deletes the module.
 */
#include "core/data/fsdm.h"

#include "core/data/connections.h"
#include "core/data/counters.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/ui/colors.h"
#include "platform/ui/guard.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace nv::core {

// Set by CreateDataModule and cleared on destruction; DataModule and MainConnection throw while it
// is null instead of handing out a null reference.
TFSDM *FSDM = nullptr;

TFSDM &DataModule()
{
    if (!FSDM)
        throw Error(QStringLiteral("Veri modülü yok"));
    return *FSDM;
}

TNorvaniDB &MainConnection()
{
    TFSDM &m = DataModule();
    if (!m.DB)
        throw Error(QStringLiteral("Missing Connection or ConnectionString"));
    return *m.DB;
}

DataModuleHooks &hooks()
{
    // A function-local static, made on the first call and shared by every caller, so hooks set
    // before the data module exists are kept.
    static DataModuleHooks h;
    return h;
}

void ShowStatus(const QString &text)
{
    // An empty std::function tests false, so the text is dropped when no status line is hooked.
    if (const auto &status = hooks().showStatus)
        status(text);
}

namespace {
// Each connection is parented to owner, so Qt deletes it together with the module.
TNorvaniDB *connection(QObject *owner, const char *name, int commandTimeout, int connectTimeout)
{
    auto *c = new TNorvaniDB(owner);
    c->setObjectName(QString::fromLatin1(name));
    c->setCommandTimeout(commandTimeout);
    c->setConnectionTimeout(connectTimeout);
    return c;
}

QString loginName()
{
    // USER is tried first, then LOGNAME; the result is empty when neither is set.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}
} // namespace

TFSDM::TFSDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FSDM"));
    // DB has a command timeout of 300, the longest of these after DBS at 600.
    DB = connection(this, "DB", 300, 45);
    DBSetup = connection(this, "DBSetup", 30, 45);
    DBEnt = connection(this, "DBEnt", 30, 15);
    DBExcel = connection(this, "DBExcel", 30, 45);
    DBAutoLog = connection(this, "DBAutoLog", 30, 45);
    DBS = connection(this, "DBS", 600, 150);
    DBD = connection(this, "DBD", 30, 15);
    ADOdb = connection(this, "ADOdb", 30, 15);
    dbNORVANI = connection(this, "dbNORVANI", 30, 100);
    // qSec reads through ADOdb, not DB, and is forward only.
    qSec = new db::DataSet(this);
    qSec->setObjectName(QStringLiteral("qSec"));
    qSec->setConnection(ADOdb);
    qSec->setForwardOnly(true);

    cxStyleRepStd = new grid::StyleRepository(this);
    cxStyleRepStd->setObjectName(QStringLiteral("cxStyleRepStd"));
    cxStyleHeader = cxStyleRepStd->addStyle(QStringLiteral("cxStyleHeader"));
    cxStyleOdd = cxStyleRepStd->addStyle(QStringLiteral("cxStyleOdd"));
    cxStyleEven = cxStyleRepStd->addStyle(QStringLiteral("cxStyleEven"));
    cxStyleCOntent = cxStyleRepStd->addStyle(QStringLiteral("cxStyleCOntent"));
    cxStyleFilter = cxStyleRepStd->addStyle(QStringLiteral("cxStyleFilter"));
    cxStyleFilter->setColor(ui::windowsColor(0x0080FFFF));
    cxSCalculated = cxStyleRepStd->addStyle(QStringLiteral("cxSCalculated"));
    cxSCalculated->setColor(ui::windowsColor(0x00FFFF80));

    // Scratch datasets default to the main connection DB.
    q = scratch("q");
    q2 = scratch("q2");
    q3 = scratch("q3");
    q4 = scratch("q4");
    q5 = scratch("q5");
    q6 = scratch("q6");
    qL = scratch("qL");
    qRapor = scratch("qRapor");
    qRapor2 = scratch("qRapor2");
    qRapor3 = scratch("qRapor3");
    qRapor4 = scratch("qRapor4");
    qRaporTarih = scratch("qRaporTarih");
    qConfig = scratch("qConfig");
    qConfig->setForwardOnly(true);
    qCount = scratch("qCount");
    qCount->setForwardOnly(true);
    qCombo = scratch("qCombo");
    qXML = scratch("qXML");
    qXML2 = scratch("qXML2");
    qAktar = scratch("qAktar");
    qFRF = scratch("qFRF");
    qDummy = scratch("qDummy");
    qEnt = scratch("qEnt", DBEnt);
    qConfigEnt = scratch("qConfigEnt", DBEnt);
    qDept = scratch("qDept");

    // user is written as a quoted identifier because USER is a reserved word in SQL.
    tUser = table("tUser", QStringLiteral("\"user\""));
    // The rights of the user tUser stands on.
    tUserD = table("tUserD", QString());
    // table() was given an empty name, so tUserD has no SELECT of its own; it gets a table name
    // and a master filter on KODU against tUser.
    tUserD->eTableName = QStringLiteral("USERD");
    tUserD->eMasterDetayFilter = QStringLiteral("KODU = :KODU");
    tUserD->setMaster(tUser);
    tLU_User = table("tLU_User", QStringLiteral("\"user\""));
    // Newest first.
    tLog = table("tLog", QString());
    tLog->eTableName = QStringLiteral("LOG");
    tLog->eOrder = QStringLiteral("LOGID DESC");
    tMesaj = table("tMesaj", QStringLiteral("MESAJ"));
    tRehber = table("tRehber", QStringLiteral("REHBER"));
    tKurGir = table("tKurGir", QStringLiteral("DOVIZISL"));
    tDovizD = table("tDovizD", QStringLiteral("DOVIZISL"));
    tDoviz = table("tDoviz", QStringLiteral("DOVIZ"));
    tPtarih = table("tPtarih", QStringLiteral("PTARIH"));
    tSube = table("tSube", QStringLiteral("SUBELER"));
    // An empty table name leaves tHesapKod without any command text.
    tHesapKod = table("tHesapKod", QString());
    TSAYACLAR = table("TSAYACLAR", QStringLiteral("SAYACLAR"));
    tCONFIG = table("tCONFIG", QStringLiteral("CONFIG"));
    tKonfig = table("tKonfig", QStringLiteral("CONFIG"));
    TFORMLAR = table("TFORMLAR", QStringLiteral("FORMLAR"));
    // These datasets read the setup database through DBSetup rather than DB.
    tLangCode = table("tLangCode", QStringLiteral("LANGCODE"), DBSetup);
    tSIRKETLER = table("tSIRKETLER", QStringLiteral("SIRKETLER"), DBSetup);
    TSABITLER = table("TSABITLER", QStringLiteral("OPTIONS"), DBSetup);
    // The plain SELECT made by table() is replaced with one that orders the rows by NAME.
    TSABITLER->setCommandText(QStringLiteral("SELECT * FROM OPTIONS ORDER BY NAME"));
    TTransLog = table("TTransLog", QStringLiteral("TRANSACTION_SQLS"), DBSetup);

    TDESIGNES = table("TDESIGNES", QStringLiteral("DESIGNES"), DBSetup);
    installDatasetHandlers();
    // The handler runs under guarded, so an exception while seeding DOVIZ is handled there instead
    // of escaping the afterOpen signal.
    connect(tDoviz, &db::DataSet::afterOpen, this, [this] { guarded([this] { tDovizAfterOpen(); }); });
}

TFSDM::~TFSDM()
{
    // FSDM is cleared only when it points at this instance, so deleting some other TFSDM leaves
    // the live one published.
    if (FSDM == this)
        FSDM = nullptr;
}

TDDSet *TFSDM::scratch(const char *name, db::Connection *c)
{
    auto *ds = new TDDSet(this);
    ds->setObjectName(QString::fromLatin1(name));
    // A null connection means the main connection DB.
    ds->setConnection(c ? c : DB);
    return ds;
}

TDDSet *TFSDM::table(const char *name, const QString &tableName, db::Connection *c)
{
    TDDSet *ds = scratch(name, c);
    // An empty name leaves the command text unset, so the caller sets it or uses other properties.
    if (!tableName.isEmpty())
        ds->setCommandText(QStringLiteral("SELECT * FROM ") + tableName);
    return ds;
}

void TFSDM::tUserNewRecord(db::DataSet &dataSet)
{
    dataSet.fieldByName(QStringLiteral("YETKISI"))->setValue(7);
}

bool TFSDM::DetailVar(TDDSet *detail)
{
    // With no master, the message is shown and true is returned, so a caller treats the detail as
    // having rows.
    if (!detail->master()) {
        ShowMsg(QStringLiteral("Master Source Yok, Detail Varmi Kontrol Edilemedi"));
        return true;
    }
    // The detail is opened and closed again here, so it is left closed whatever its state before
    // the call.
    detail->open();
    const bool any = !detail->isEmpty();
    detail->close();
    return any;
}

void TFSDM::DeleteDetails(TDDSet *detail)
{
    if (!detail->master()) {
        ShowMsg(QStringLiteral("Master Source Yok, Detail Silinemez"));
        return;
    }
    // DeletingItems stays true while the rows go; the Reset guard's destructor sets it back to
    // false on every exit, including an exception from deleteRecord.
    DeletingItems = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{DeletingItems};
    detail->open();
    detail->first();
    // Deletes the current row until the dataset is empty.
    while (!detail->isEmpty())
        detail->deleteRecord();
    detail->close();
}

// The text argument is ignored; the rows go through DeleteDetails.
void TFSDM::DeleteDetailsSQL(TDDSet *detail, const QString &)
{
    DeleteDetails(detail);
}

void TFSDM::tDovizAfterOpen()
{
    // Seeding happens only after an unfiltered open that found no rows. With "SELECT * FROM DOVIZ
    // WHERE KODU='X'", an empty result says nothing about the table, so nothing is inserted.
    if (tDoviz->commandText().contains(QLatin1String("WHERE"), Qt::CaseInsensitive)
        || !tDoviz->isEmpty())
        return;
    db::Connection *c = tDoviz->connection();
    // The four codes go straight through the dataset's connection, one INSERT each.
    for (const char *code : {"TL", "USD", "EURO", "GBP"})
        c->execute(QStringLiteral("INSERT INTO DOVIZ (KODU) VALUES (:KODU)"),
                   {{QStringLiteral("KODU"), QString::fromLatin1(code)}});
    // Signals are blocked so that the reopen does not fire afterOpen and run this handler again.
    const QSignalBlocker block(tDoviz);
    tDoviz->close();
    tDoviz->open();
}

void TFSDM::DataModuleCreate()
{
    runCreateSteps();
}

void TFSDM::runCreateSteps()
{
    auto &v = gv();
    auto &h = hooks();
    // Only std::exception is dropped; any other exception type still propagates out of the step.
    auto swallow = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const std::exception &) {
        }
    };
    // True only for the exact text "1"; "0", an empty value or any other text gives false.
    auto on = [](const QString &section, const QString &key, const QString &def) {
        return ReadConfig(section, key, def) == QLatin1String("1");
    };

    // 1
    v.ProgramColourIndex = int(QRandomGenerator::global()->bounded(15));
    v.FormTabBar = nullptr;
    v.ConnectionOverride.clear();
    v.SqlInstanceName = QStringLiteral("KESRASQL");
    v.RprFolderName = QStringLiteral("RPR");
    v.Fr3FolderName = QStringLiteral("FR3");
    v.FrfFolderName = QStringLiteral("FRF");
    v.StdRecordCount = QStringLiteral("1000");
    v.UserLevel = 0;
    v.AltDatabaseName.clear();
    v.ReportValue.clear();
    // 2
    ReadConnectionParams();
    // 3
    if (h.ensureLogView)
        h.ensureLogView();
    // 4
    if (h.closeWaitWindow)
        h.closeWaitWindow();
    // 5
    v.RightsFormWord = QStringLiteral(" FORM ");
    // 6
    swallow([&] {
        const QString name = loginName();
        // Names of 30 or more characters are dropped, so WindowsUserName is left empty; a
        // 29-character name is kept.
        v.WindowsUserName = name.size() >= 30 ? QString() : name;
    });
    // 7
    swallow([&] {
        QString error;
        GetHostNameAndIP(v.HostName, v.HostAddress, error);
    });
    // 8
    v.ExcelBackgroundColours =
        on(QStringLiteral("Excel"), QStringLiteral("Excelde Background Renkleri Kullan"),
           QStringLiteral("1"));
    // With background colours off, all three Excel colours become white.
    if (!v.ExcelBackgroundColours)
        ExcelDataColour = ExcelSummaryColour = ExcelTitleColour = QStringLiteral("FFFFFF");
    // 9
    {
        bool ok = false;
        const int t = ReadPcConfig(QStringLiteral("Printer"),
                                   QStringLiteral("Listeden Çıktı Türü (0:EkranI 1:EkranII "
                                                  "2:Excel 3:Dosya 5:XML 9:Yazici)"),
                                   QStringLiteral("0"))
                          .toInt(&ok);
        // A setting that does not parse as a number falls back to 0.
        v.ListOutputType = ok ? t : 0;
    }
    // 10
    swallow([&] {
        const bool byUser = on(QStringLiteral("Menu"),
                               QStringLiteral("Kullanıcı Tanımlı Raporlar Network User Name Gore"),
                               QStringLiteral("0"));
        // The menu file is named after the login name or the computer name. When the login name
        // was dropped in step 6, the by-user choice gives just ".MNU".
        const QString name = byUser ? v.WindowsUserName : ComputerName();
        v.UserMenuFile = ensureProgramFolder(QStringLiteral("MNU")) + name + QStringLiteral(".MNU");
    });
    // 11
    ReadConfig(QStringLiteral("Sistem"),
               QStringLiteral("Kullanılan konfigurasyon parametreleri ekranda gorunsun"),
               QStringLiteral("0"));
    // 12
    if (h.readProgramDate)
        h.readProgramDate();
    // 13
    swallow([&] {
        v.HomeCurrencyCode =
            ReadConfig(QStringLiteral("TL"), QStringLiteral("TL Kodu"), QStringLiteral("TL")).toUpper();
        v.MainCurrency =
            ReadConfig(QStringLiteral("TL"), QStringLiteral("Ana Para Birimi"), QStringLiteral("TL"));
        // The code is upper-cased before the lookup. When OpenReportQuery returns false, the home
        // currency is added to DOVIZ with a fixed name.
        if (!OpenReportQuery(QStringLiteral("SELECT KODU FROM DOVIZ WHERE KODU=")
                             + SqlQuote(v.HomeCurrencyCode)))
            RunSql(QStringLiteral("INSERT INTO DOVIZ (KODU,ADI) VALUES (") + SqlQuote(v.HomeCurrencyCode)
                   + QStringLiteral(",'TURK LIRASI')"));
    });
    // 14
    if (v.LanguageCode.isEmpty())
        v.LanguageCode = QStringLiteral("tr");
    // Translation is on for any language other than "tr"; an empty code was first set to "tr".
    v.TranslationOn = v.LanguageCode != QLatin1String("tr");
    // 15
    RPRFolder();
    TSRFolder();
    ensureProgramFolder(QStringLiteral("Users"));
    // The per-user folder sits under Users and is named from the module's User field.
    v.UserFolder = ensureProgramFolder(QStringLiteral("Users/") + User);
    // 16: the password-encoding switch moves to the product's rows.
    {
        const QString where = QStringLiteral("SECTIONSTR='Sistem' AND KEYNAME ='Kullanici Sifreleri Sifreli'");
        // The NORVANI row is made first, so that a failure between the two leaves nothing lost;
        // the next start finishes the move.
        RunSql(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                              "SELECT 'NORVANI','Sistem','Kullanici Sifreleri Sifreli',"
                              "COALESCE((SELECT VALUESTR FROM CONFIG WHERE %1 AND VALUESTR='1' "
                              "LIMIT 1),'0') WHERE NOT EXISTS (SELECT VALUESTR FROM CONFIG "
                              "WHERE PROGNAME='NORVANI' AND %1)")
                   .arg(where));
        // The NORVANI row holds '1' if any row for another program held '1', otherwise '0'. Only
        // after that row exists are the other programs' copies deleted.
        RunSql(QStringLiteral("DELETE FROM CONFIG WHERE PROGNAME <> 'NORVANI' AND ") + where);
    }
    // 17
    v.UserPasswordsEncrypted =
        SqlLookup(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE PROGNAME='NORVANI' AND "
                                 "SECTIONSTR='Sistem' AND KEYNAME ='Kullanici Sifreleri Sifreli' "))
            .trimmed()
            .toInt()
        == 1;
    // 18
    v.OutputToFile = false;
    v.OutputFileName.clear();
    // 19
    v.CompanyTitle = h.companyTitle ? h.companyTitle() : QString();
    // 20
    v.ReportTitle2 = ReadDatabaseIni(QStringLiteral("Rapor Tasarim"),
                                     QStringLiteral("Raporda Standart Unvan2"), QString());
    // 21
    v.ShowSqlWithFilters = on(QStringLiteral("Rapor Tasarım"),
                              QStringLiteral("Raporlarken SQL i Filitreleri ile Birlikte Göster"),
                              QStringLiteral("0"));
    // 22
    v.NoRightMessage =
        ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Ozel Yetkiniz Yok Mesajı"), QString());
    // 23
    v.RightsCheckOn = true;
    v.ConfigCacheOn = true;
    v.ConfigCacheOn =
        on(QStringLiteral("Sistem"), QStringLiteral("Parametreleri Hafızada Tut"), QStringLiteral("1"));
    // 24
    v.StdRecordCount = ReadConfig(QStringLiteral("DataSet"),
                                  QStringLiteral("Listelerde Std Kayit Sayisi"), QStringLiteral("1000"));
    // 25
    v.ListLogOn = on(QStringLiteral("Sistem"), QStringLiteral("Log Tutma Aktif"), QStringLiteral("1"))
                  && DB->eUserCode.isEmpty();
    // 26
    v.FormNameSaveMode =
        on(QStringLiteral("Sistem"), QStringLiteral("Form Adı Kaydet Modu"), QStringLiteral("0"));
    // 27
    v.BalanceByDifference =
        on(QStringLiteral("Genel Tanimlar"),
           QStringLiteral("Mizanda Bakiye Sutunlarini Fark Alarak Hesapla"), QStringLiteral("0"));
    // 28
    v.ScreenOutputLocked = on(QStringLiteral("Rapor Tasarim"),
                              QStringLiteral("Ekran Ciktisina Mudahale Edilemesin"), QStringLiteral("1"));
    // 29 - 31: read only
    ReadConfig(QStringLiteral("TL"), QStringLiteral("TL Std Kusurat"), QStringLiteral("2"));
    ReadConfig(QStringLiteral("Fatura"), QStringLiteral("Tutar alanlari kusurat basamak sayisi"),
               QStringLiteral("2"));
    ReadConfig(QStringLiteral("TL"), QStringLiteral("Borc Gosterim Simgesi"), QStringLiteral("B"));
    ReadConfig(QStringLiteral("TL"), QStringLiteral("Alacak Gosterim Simgesi"), QStringLiteral("A"));
    // 32
    {
        const QString mdi = ReadConfig(QStringLiteral("Sistem"),
                                       QStringLiteral("MDI Sistem Std Olarak Aktif"), QStringLiteral("1"));
        // An empty value also counts as on here, unlike the on helper, which needs exactly "1".
        v.MdiMode = mdi.isEmpty() || mdi == QLatin1String("1");
    }
    // 33
    if (h.accessLogTables)
        h.accessLogTables();
    if (h.checkSetupLanguageTables)
        h.checkSetupLanguageTables();
    if (h.menuTables)
        h.menuTables();
    // 34
    v.LongSqlLogOn =
        on(QStringLiteral("Sistem"), QStringLiteral("UZUNSQL Log tutma aktif"), QStringLiteral("0"));
    {
        bool ok = false;
        const int s = ReadConfig(QStringLiteral("Sistem"),
                                 QStringLiteral("UZUNSQL logu icin alt limit (3 sn.)"), QStringLiteral("3"))
                          .toInt(&ok);
        // A value that is not a number gives the 3-second default.
        v.LongSqlSeconds = ok ? s : 3;
    }
    // 35
    ReadConfig(QStringLiteral("Otel"), QStringLiteral("Hotel Database Name"), QString());
    // 36
    v.ContentStyleBold = on(QStringLiteral("Sistem"),
                            QStringLiteral("Ekranda Listeler Koyu Formatta Gorunsun"), QStringLiteral("0"));
    {
        QFont bold;
        // The font is set either way, so the content style is bold exactly when the setting is on.
        bold.setBold(v.ContentStyleBold);
        cxStyleCOntent->setFont(bold);
    }
    // 37
    ReadConfig(QStringLiteral("Onburo Indexleri"),
               QStringLiteral("Iliskisel veritabani (Foreign Key) hatalarinin tumunde Duzeltme "
                              "Ekrani Gelsin"),
               QStringLiteral("0"));
    // 38
    if (!v.TranslationOn) {
        swallow([&] {
            // The Turkish localizer needs both the setting and the DB/Turkce.ini file, and it is
            // considered only when translation is off.
            v.LocalizerTurkishOn =
                on(QStringLiteral("Genel"), QStringLiteral("Formlarda Turkce Aktif"), QStringLiteral("1"))
                && QFileInfo::exists(programPath(QStringLiteral("DB/Turkce.ini")));
        });
    }
    // 39
    if (h.applySkin)
        h.applySkin();
    // 40
    if (h.readEInvoiceMode)
        h.readEInvoiceMode();
    // 41
    v.SolarCalendarOn = on(QStringLiteral("Sistem"), QStringLiteral("Semsi Takvim Aktif"), QStringLiteral("0"));
    // 42
    GridEnterIleYenile = on(QStringLiteral("StdList"),
                            QStringLiteral("Gridde Enter ile Yenile çalışsın"), QStringLiteral("0"));
}

void TFSDM::DataModuleDestroy()
{
    DB->close();
}

TFSDM *CreateDataModule(QObject *parent)
{
    // FSDM is published before the connection and schema hooks are installed and before DB opens,
    // so code reached from them finds the instance through DataModule.
    InstallCounterHooks();
    auto *m = new TFSDM(parent);
    FSDM = m;
    InstallConnectionEvents();
    InstallSchemaHooks();
    // The main connection opens while the module loads; a failure is shown and the start goes on.
    guarded([m] { m->DB->open(); });
    guarded([m] { m->DataModuleCreate(); });
    return m;
}

void DestroyDataModule()
{
    if (!FSDM)
        return;
    // FSDM is cleared before the delete, so the destructor's check finds it already null.
    TFSDM *m = FSDM;
    m->DataModuleDestroy();
    FSDM = nullptr;
    delete m;
}

} // namespace nv::core
