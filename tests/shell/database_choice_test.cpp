// The first start's database choice and the sign-in with company choice, on both back ends:
// the start from an empty program folder through the data module's creation, the window's
// refusals, and the company rows of the setup database.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"
#include "pbx/main_window.h"
#include "forms/base/page_control.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/password_change.h"
#include "forms/prompts/wait_window.h"
#include "modal_script.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/db/dataset.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/ini/ini_file.h"
#include "shell/company_list.h"
#include "shell/company_login.h"
#include "shell/database_choice.h"
#include "shell/login_window.h"
#include "shell/shell_windows.h"
#include "shell/signin_values.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nv::shell::TFDYSec;
using nv::shell::TFLogin2;
using nvtest::Backend;

namespace {

// Start of the question that "&Select" asks before it saves a choice. Most tests match it alone,
// while the Return-key case appends the listed name to match the whole text.
const QString kAsk = QString::fromUtf8("Açılıştaki Varsayılan Olarak Seçilen Şirket : ");

// Each run starts from an empty program folder with no data module, so CreateDataModule drives the
// first-start choice through the scripted modal windows. The suite runs once for each back end.
class DatabaseChoiceTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        // On PostgreSQL each test gets its own database, so the schemas it creates and lists stay
        // apart from other tests. serverName then names that database instead of the shared one.
        if (pgBackend())
            pg = std::make_unique<nvtest::PrivatePgDatabase>("nvchoice");
        // Values, caches and sign-in values are cleared before the shell windows and the choice
        // are installed, so every test starts like a first start of the program.
        resetValues();
        ResetCaches();
        nv::shell::resetSignInValues();
        nv::shell::RegisterShellWindows();
        nv::shell::InstallDatabaseChoice();
        // A counter replaces the end-program hook so tests can check that the program did not end.
        // The previous hook is kept so TearDown can put it back.
        m_previousEnd = nv::shell::setEndProgramHook([this] { ++programEnds; });
        // The language list offers only Turkish, which is why the expected prompt texts in this
        // suite are Turkish.
        nv::forms::setLanguageNameSource([] { return QStringList{"Turkish"}; });
    }
    void TearDown() override
    {
        // The data module is destroyed before the private PostgreSQL database is released at the
        // end, so that database outlives every connection the module held to it.
        DestroyDataModule();
        // The choice hook is cleared here by hand, since none of the other TearDown calls resets
        // it.
        hooks().openDatabaseChoice = nullptr;
        nv::shell::setEndProgramHook(std::move(m_previousEnd));
        nv::forms::setLanguageNameSource({});
        nv::shell::resetSignInValues();
        ResetCaches();
        resetValues();
        pg.reset();
    }
    bool pgBackend() const { return GetParam() == Backend::PostgreSQL; }
    // Builds the server text as host, backslash, database, comma, port. For example, host h,
    // database d and port 5432 give "h\d,5432", the same shape as the window's placeholder. SQLite
    // runs have no private database and name the shared one.
    QString serverName() const
    {
        return QStringLiteral("%1\\%2,%3").arg(nvtest::pgHost(), pg ? pg->name() : nvtest::pgDatabase())
            .arg(nvtest::pgPort());
    }
    // The ini file is read again on each call, so it sees what the window has just written.
    // "<missing>" tells an absent key apart from an empty value, such as the stored password that
    // must be "".
    QString ini(const QString &section, const QString &key) const
    {
        return nv::ini::IniFile(home.file("Database.Ini")).value(section, key).value_or("<missing>");
    }
    // A SQLite company file with one table in the DB folder.
    void makeCompanyFile(const QString &name)
    {
        // A fresh program folder has no DB folder yet.
        QDir().mkpath(home.file("DB"));
        nv::db::Connection c;
        c.setConnectionString("Provider=SQLite;Data Source=" + home.file("DB/" + name)
                              + ";Attach Setup=False");
        // One table makes the file a real database, unlike a file holding plain text.
        c.execute("CREATE TABLE T (ID INTEGER)");
    }
    void fillServer(TFDYSec &w, const QString &server)
    {
        // Switches to the server page and fills the server and user fields. The password is
        // cleared, which is what the stored password is later checked against.
        w.PC->setCurrentWidget(w.TSSql);
        w.ESQLServerName->setText(server);
        w.ESQLServerUser->setText(nvtest::pgUser());
        w.ESQLServerPsd->clear();
    }
    // The choice's next run creates the company `name` on the page of the back end, opened at
    // the start.
    void expectCreate(const QString &name)
    {
        // The script runs when FDYSEC next opens modally. Only the SQLite page asks the extra
        // question before "Create", so the PostgreSQL path registers none, and any unscripted
        // prompt would fail the test.
        nvtest::expectModal("FDYSEC", [this, name](QDialog *d) {
            auto *w = static_cast<TFDYSec *>(d);
            if (pgBackend())
                fillServer(*w, serverName());
            else
                w->PC->setCurrentWidget(w->TSAccess);
            w->EDBName->setText(name);
            if (!pgBackend())
                nvtest::expectPrompt(Kind::Question, QString::fromUtf8("açılışta otomatik"), Answer::Yes);
            w->YSKur->click();
            // A successful "Create" ends the window.
            EXPECT_TRUE(w->isHidden());
        });
    }
    // The sign-in after the first choice; a company given is listed in its company box.
    void expectFirstSignIn(const QString &company = {})
    {
        nvtest::expectModal("FLOGIN2", [this, company](QDialog *d) {
            auto *w = static_cast<TFLogin2 *>(d);
            // The database must already be open when the sign-in window appears.
            EXPECT_TRUE(FSDM->DB->isOpen()) << "the sign-in comes after the open";
            EXPECT_TRUE(w->DBLSIRKET->isVisibleTo(w));
            EXPECT_TRUE(w->SBTanimla->isVisibleTo(w));
            // With a company given, the company box must list exactly that one entry and nothing
            // else.
            if (!company.isEmpty()) {
                QStringList listed;
                for (int i = 0; i < w->DBLSIRKET->count(); ++i)
                    listed << w->DBLSIRKET->itemText(i);
                EXPECT_EQ(listed, QStringList{company}) << "the chosen company is listed";
            }
            // The boxes and the password-change window of a first sign-in as user S with an empty
            // password are registered before BtnOk. They all appear while its click is being
            // handled.
            nvtest::expectPrompt(Kind::Information, QString::fromUtf8("İlk Kullanıcı Kodu S"));
            nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Şifrenizi Değiştirmelisiniz!"));
            nvtest::expectModal("FSIFRED", [](QDialog *dd) {
                auto *s = static_cast<nv::forms::TFSifreD *>(dd);
                // The new password is typed twice, and the confirmation question is answered Yes
                // before the save button is pressed.
                s->EYSifre->setText("YENI1");
                s->EYSifre2->setText("YENI1");
                nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Onaylıyor musunuz?"),
                                     Answer::Yes);
                nvtest::expectPrompt(Kind::Information, QString::fromUtf8("başarı ile"));
                QTest::mouseClick(s->BtnPost, Qt::LeftButton);
            });
            w->EUserKodu->setText("S");
            w->ESifre->clear();
            w->BtnOk->click();
        });
    }

    // The program folder of the test; Database.Ini, the DB folder and the action log all live
    // under it.
    nvtest::TempHome home;
    std::unique_ptr<nvtest::PrivatePgDatabase> pg;
    // How often the end-program hook ran. Tests expect 0 when the start should go on.
    int programEnds = 0;

private:
    nv::shell::EndProgramHook m_previousEnd;
};

TEST_P(DatabaseChoiceTest, TheFirstStartChoosesADatabaseAndSignsInAfterTheOpen)
{
    if (pgBackend()) {
        // On PostgreSQL a company is a schema, so the listing should show otel1 but none of the
        // system schemas.
        pg->exec({"CREATE SCHEMA otel1"});
    } else {
        // Of these four files, only OTEL1.DB may be listed. AUTOLOG.db and kesrasetup.DB are real
        // database files but are left out, and notlar.db holds text, not a database.
        makeCompanyFile("OTEL1.DB");
        makeCompanyFile("AUTOLOG.db");
        makeCompanyFile("kesrasetup.DB");
        home.writeFile("DB/notlar.db", "no database");
    }
    nvtest::expectModal("FDYSEC", [this](QDialog *d) {
        auto *w = static_cast<TFDYSec *>(d);
        EXPECT_EQ(w->windowTitle(), "Database Operations");
        EXPECT_EQ(w->BtnPost->text(), QString::fromUtf8("&Seç"));
        // The tab bar must be visible, because picking a tab picks the back end.
        EXPECT_TRUE(w->PC->tabBar()->isVisibleTo(w)) << "the tabs choose the kind of database";
        if (pgBackend()) {
            fillServer(*w, serverName());
            // RServer lists the databases of the server typed in, and locate then makes otel1 the
            // current row.
            w->RServer->click();
            const QStringList names = w->ListedNames();
            EXPECT_TRUE(names.contains("otel1"));
            for (const char *system : {"public", "pg_catalog", "information_schema"})
                EXPECT_FALSE(names.contains(system)) << system;
            ASSERT_TRUE(w->qSec->locate("NAME", "otel1"));
        } else {
            w->PC->setCurrentWidget(w->TSAccess);
            ASSERT_EQ(w->FLB->count(), 1);
            EXPECT_EQ(w->FLB->item(0)->text(), "OTEL1.DB");
            w->FLB->setCurrentRow(0);
        }
        // The question is registered before BtnPost because it appears inside the click.
        nvtest::expectPrompt(Kind::Question, kAsk, Answer::Yes);
        w->BtnPost->click();
        // Written before the connection opens.
        EXPECT_FALSE(FSDM->DB->isOpen());
        if (pgBackend()) {
            // The "SQL Server 2000" key records the back end: "1" for the server page and "0" for
            // the file page.
            EXPECT_EQ(ini("Database", "SQL Server 2000"), "1");
            EXPECT_EQ(ini("SQL Server Params", "Server Name"), serverName());
            EXPECT_EQ(ini("SQL Server Params", "Database Name"), "otel1");
            EXPECT_EQ(ini("SQL Server Params", "Login Name"), nvtest::pgUser());
            EXPECT_EQ(ini("SQL Server Params", "Pswd Encrypted"), "");
            // The action log records the change of database by name.
            EXPECT_TRUE(home.readFile("Actions/Sistem.Act").contains(" Db:otel1 Degistirdi."));
        } else {
            EXPECT_EQ(ini("Database", "SQL Server 2000"), "0");
            // The file path is stored relative to the program folder, with a backslash.
            EXPECT_EQ(ini("Hotel", QString::fromUtf8("Veri Tabanı Dosyası")), "DB\\OTEL1.DB");
        }
        EXPECT_TRUE(w->isHidden());
    });
    // The sign-in script must be registered before CreateDataModule, since every modal of the
    // start runs inside that call.
    expectFirstSignIn(pgBackend() ? "otel1" : "OTEL1.DB");
    CreateDataModule();
    EXPECT_TRUE(FSDM->DB->isOpen());
    EXPECT_EQ(DatabaseNameOf(*FSDM->DB), pgBackend() ? "otel1" : "OTEL1.DB");
    EXPECT_EQ(FSDM->User, "S");
    EXPECT_TRUE(gv().SignedIn);
    EXPECT_EQ(programEnds, 0);
    // The start ran exactly these three windows, in this order.
    EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FDYSEC", "FLOGIN2", "FSIFRED"}));
}

TEST_P(DatabaseChoiceTest, TheFirstCompanyIsCreatedWithItsSetupDatabase)
{
    // An empty folder holds no company, so the first start creates Otel1 instead of picking one.
    expectCreate("Otel1");
    CreateDataModule();
    ASSERT_TRUE(FSDM->DB->isOpen());
    // The SQLite file takes the typed name in lower case with ".db" added, so "Otel1" becomes
    // "otel1.db". The PostgreSQL schema is "otel1".
    EXPECT_EQ(DatabaseNameOf(*FSDM->DB), pgBackend() ? "otel1" : "otel1.db");
    if (pgBackend()) {
        EXPECT_EQ(ini("SQL Server Params", "Database Name"), "otel1");
        // Creating the first company also creates the setup database, as a schema on PostgreSQL
        // and as KESRASETUP.db on SQLite.
        EXPECT_TRUE(pg->schemas().contains("kesrasetup"));
    } else {
        EXPECT_EQ(ini("Database", "SQL Server 2000"), "0");
        EXPECT_EQ(ini("Hotel", QString::fromUtf8("Veri Tabanı Dosyası")), "DB\\otel1.db")
            << home.readFile("Database.Ini").toStdString();
        EXPECT_TRUE(QFileInfo(home.file("DB/otel1.db")).isFile());
        EXPECT_TRUE(QFileInfo(home.file("DB/KESRASETUP.db")).isFile());
    }
    nv::db::Connection &s = *FSDM->DBSetup;
    // The new setup database comes with ten language codes.
    EXPECT_EQ(nvtest::firstColumn(s, "SELECT COUNT(*) FROM LANGCODE"), QStringList{"10"});
    QSqlQuery q = s.runQuery("SELECT SIRKETADI, SIRKETCS, ZEBVERSION, MODUL FROM SIRKETLER", {}, true);
    // Exactly one company row must exist. It keeps the name as typed, its stored connection text
    // holds no password, and its version and module columns are still null.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Otel1");
    EXPECT_FALSE(q.value(1).toString().contains("Password", Qt::CaseInsensitive));
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_FALSE(q.next());
    // A freshly created company is flagged for the general database maintenance.
    EXPECT_TRUE(FSDM->DatabaseGenelBakimYapilmali);
}

// The way back to the sign-in: the company's key emptied (the file on SQLite, the database on
// PostgreSQL), the next start opens the choice on the page of that back end, and "&Select" on
// the company signs in.
TEST_P(DatabaseChoiceTest, AnEmptiedCompanyKeyLeadsBackToTheChoiceAndTheSignIn)
{
    // After a first start that creates Otel1, the module and values are dropped to act like a
    // program restart. Database.Ini is kept.
    expectCreate("Otel1");
    CreateDataModule();
    ASSERT_TRUE(FSDM->DB->isOpen());
    DestroyDataModule();
    resetValues();
    ResetCaches();
    {
        // The scope ends the IniFile, and flush is checked, so the emptied key is on disk before
        // the next start reads it.
        nv::ini::IniFile file(home.file("Database.Ini"));
        if (pgBackend())
            file.writeString("SQL Server Params", "Database Name", "");
        else
            file.writeString("Hotel", QString::fromUtf8("Veri Tabanı Dosyası"), "");
        ASSERT_TRUE(file.flush());
    }
    nvtest::expectModal("FDYSEC", [this](QDialog *d) {
        auto *w = static_cast<TFDYSec *>(d);
        // The next start opens on the page of the back end recorded in the ini, with the server
        // fields filled from it.
        EXPECT_EQ(w->PC->currentWidget(), pgBackend() ? w->TSSql : w->TSAccess);
        if (pgBackend()) {
            EXPECT_EQ(w->ESQLServerName->text(), serverName());
            EXPECT_EQ(w->ESQLServerUser->text(), nvtest::pgUser());
            w->RServer->click();
            ASSERT_TRUE(w->qSec->locate("NAME", "otel1"));
        } else {
            ASSERT_EQ(w->FLB->count(), 1);
            // The only company file is already the current row.
            EXPECT_EQ(w->FLB->currentItem()->text(), "otel1.db");
        }
        nvtest::expectPrompt(Kind::Question, kAsk, Answer::Yes);
        w->BtnPost->click();
    });
    // The sign-in lists the company by its name in the setup database, "Otel1", not by the file
    // name.
    expectFirstSignIn("Otel1");
    CreateDataModule();
    EXPECT_TRUE(FSDM->DB->isOpen());
    EXPECT_EQ(DatabaseNameOf(*FSDM->DB), pgBackend() ? "otel1" : "otel1.db");
    EXPECT_EQ(FSDM->User, "S");
    // Two choice runs, one for each start, then the sign-in and the password change.
    EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FDYSEC", "FDYSEC", "FLOGIN2", "FSIFRED"}));
    EXPECT_FALSE(QFileInfo::exists(home.file("DB/NORVANI.MDB")));
}

// Messages of Qt's SQL layer about a statement on a closed connection, collected for a scope.
class ClosedConnectionMessages
{
public:
    // Each construction empties the collected list, so only the messages of this scope count. The
    // previous handler is kept for restoring.
    ClosedConnectionMessages() { s_seen.clear(); m_previous = qInstallMessageHandler(handler); }
    ~ClosedConnectionMessages() { qInstallMessageHandler(m_previous); }
    static QStringList seen() { return s_seen; }

private:
    // The handler does not pass messages on, so every Qt message in the scope is swallowed. Only
    // the two closed-connection texts are kept.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (text.contains("database not open", Qt::CaseInsensitive)
            || text.contains("Driver not loaded", Qt::CaseInsensitive))
            s_seen << text;
    }
    // Static, because a Qt message handler is a plain function with no object to reach.
    static inline QStringList s_seen;
    QtMessageHandler m_previous = nullptr;
};

TEST_P(DatabaseChoiceTest, CreateOpensTheNewCompanyBeforeTheStatusLineReadsIt)
{
    nv::forms::InstallLookAndFeel();
    // The collector lives for the whole test, so it also sees messages from CreateDataModule and
    // everything after it.
    ClosedConnectionMessages messages;
    nvtest::expectModal("FDYSEC", [this](QDialog *d) {
        auto *w = static_cast<TFDYSec *>(d);
        if (pgBackend())
            fillServer(*w, serverName());
        else
            w->PC->setCurrentWidget(w->TSAccess);
        w->EDBName->setText("Otel2");
        if (!pgBackend())
            nvtest::expectPrompt(Kind::Question, QString::fromUtf8("açılışta otomatik"), Answer::Yes);
        w->YSKur->click();
        EXPECT_TRUE(w->isHidden());
    });
    CreateDataModule();
    ASSERT_TRUE(FSDM->DB->isOpen());
    // No error box came (an unscripted one fails the test) and nothing ran on a closed
    // connection.
    EXPECT_TRUE(messages.seen().isEmpty()) << messages.seen().join('\n').toStdString();
    // Every prompt shown must be something other than an error box.
    for (const auto &p : nvtest::shownPrompts())
        EXPECT_NE(p.kind, Kind::Error) << p.text.toStdString();
}

TEST_P(DatabaseChoiceTest, ACancelledChoiceOpensOnceARunAndTheConnectButtonOpensItAgain)
{
    // The failures of the start without a database are boxes; they are not this test's matter.
    for (const Kind k : {Kind::Error, Kind::Warning, Kind::Information})
        nvtest::allowPrompts(k);
    nvtest::expectModal("FDYSEC", [](QDialog *d) {
        auto *w = static_cast<TFDYSec *>(d);
        // Without a Database.Ini the window opens on the file page, with an empty server user.
        EXPECT_EQ(w->PC->currentWidget(), w->TSAccess) << "the embedded default first";
        EXPECT_TRUE(w->ESQLServerUser->text().isEmpty());
        w->BtnVazgec->click();
    });
    // After the cancel the module exists, but without an open database.
    CreateDataModule();
    EXPECT_FALSE(FSDM->DB->isOpen());
    {
        // The window lives in its own scope, so it is destroyed inside the test body, before
        // TearDown destroys the module.
        nv::pbx::TFMain window;
        window.show();
        // Five timer polls after the cancel must not reopen the choice, because it opens only once
        // a run.
        for (int i = 0; i < 5; ++i)
            window.tmGonderTimer();
        EXPECT_EQ(nvtest::modalRuns(), QStringList{"FDYSEC"}) << "the polls open no choice";

        nvtest::expectModal("FDYSEC", [](QDialog *d) {
            static_cast<TFDYSec *>(d)->BtnVazgec->click();
        });
        // The connect button opens the choice again. A poll after that second cancel still opens
        // nothing.
        window.btnKaydet->click();
        EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FDYSEC", "FDYSEC"}));
        window.tmGonderTimer();
        EXPECT_EQ(nvtest::modalRuns().size(), 2);
    }
}

// "Bağlan" after a cancelled start, then "Create": the window showed the default port, which
// is saved without a word, and the wait window of the new company's tables is gone.
TEST_P(DatabaseChoiceTest, CreateFromTheConnectButtonAfterACancelledStartSavesTheDefaultPort)
{
    nv::forms::InstallLookAndFeel();
    for (const Kind k : {Kind::Error, Kind::Warning, Kind::Information})
        nvtest::allowPrompts(k);
    nvtest::expectModal("FDYSEC", [](QDialog *d) { static_cast<TFDYSec *>(d)->BtnVazgec->click(); });
    CreateDataModule();
    ASSERT_FALSE(FSDM->DB->isOpen());
    nv::pbx::TFMain window;
    window.show();
    // With no setting saved, the port field shows the default 15374.
    EXPECT_EQ(window.txtPort->text(), "15374") << "the setting's default";
    // Only the prompts shown from here on are checked, which leaves out the allowed boxes of the
    // cancelled start.
    const size_t before = nvtest::shownPrompts().size();
    // The create script is registered before the connect button is clicked, because the choice
    // opens inside that click.
    expectCreate("Otel3");
    window.btnKaydet->click();
    EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FDYSEC", "FDYSEC"}));
    ASSERT_TRUE(FSDM->DB->isOpen());
    EXPECT_EQ(nv::forms::WaitWindow(), nullptr) << "the wait window stayed open";
    // After the connect button, only questions may appear, and no error, warning or information
    // box.
    for (size_t i = before; i < nvtest::shownPrompts().size(); ++i) {
        const auto &p = nvtest::shownPrompts()[i];
        EXPECT_EQ(p.kind, Kind::Question) << "a box: " << p.text.toStdString();
    }
    // The fallback "x" would show if the port had not been saved. The default must now be stored,
    // though nobody typed it.
    EXPECT_EQ(ReadConfig("SANTRAL", "MiTEL Santral Port", "x"), "15374");
    EXPECT_EQ(window.txtPort->text(), "15374");
}

// The window's refusals, made by itself on a started module.
class DatabaseChoiceWindowTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        // ModuleTest starts a data module on an open database. A skipped or failed base setup
        // leaves nothing to prepare.
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        nv::shell::RegisterShellWindows();
        m_previousEnd = nv::shell::setEndProgramHook([this] { ++programEnds; });
        // English here, so the expected refusal texts are English, apart from the button refusals
        // that stay Turkish.
        nv::forms::setLanguageNameSource([] { return QStringList{"English"}; });
    }
    void TearDown() override
    {
        // QPointer turns null for a window the choice has already freed, and deleting a null
        // pointer does nothing, so only the windows still alive are destroyed.
        for (const QPointer<TFDYSec> &w : windows)
            delete w.data();
        nv::shell::setEndProgramHook(std::move(m_previousEnd));
        nv::forms::setLanguageNameSource({});
        nvtest::ModuleTest::TearDown();
    }
    static void execOnPg(const QStringList &statements)
    {
        nvtest::execOnPgDatabase(nvtest::pgDatabase(), statements);
    }
    int programEnds = 0;
    nv::shell::EndProgramHook m_previousEnd;
    // A window shown non-modally: the choice ends it with a result, which frees it.
    TFDYSec *makeWindow()
    {
        auto *w = nv::forms::MakeForm<TFDYSec>();
        windows.push_back(w);
        w->show();
        return w;
    }
    std::vector<QPointer<TFDYSec>> windows;
    // The port can be changed; port 1 gives a server text whose listing fails.
    QString pgServer(int port = nvtest::pgPort()) const
    {
        return QStringLiteral("%1\\%2,%3").arg(nvtest::pgHost(), nvtest::pgDatabase()).arg(port);
    }
    QByteArray iniText() const { return home->readFile("Database.Ini"); }
};

TEST_P(DatabaseChoiceWindowTest, NamesInputsAndListingErrorsAreRefused)
{
    TFDYSec *w = makeWindow();
    // Only letters and digits can be typed.
    w->EDBName->setFocus();
    // The minus sign is dropped as it is typed, so "Ab-1" becomes "Ab1".
    QTest::keyClicks(w->EDBName, "Ab-1");
    EXPECT_EQ(w->EDBName->text(), "Ab1");

    const bool pgBackend = GetParam() == Backend::PostgreSQL;
    // The ini text before any refusal. Every refusal below must leave it byte for byte the same.
    const QByteArray before = iniText();
    if (pgBackend) {
        execOnPg({"CREATE SCHEMA IF NOT EXISTS otel2"});
        w->PC->setCurrentWidget(w->TSSql);
        w->ESQLServerName->setText(pgServer());
        w->ESQLServerUser->setText(nvtest::pgUser());
    } else {
        nv::db::Connection c;
        c.setConnectionString("Provider=SQLite;Data Source=" + home->file("DB/otel2.db")
                              + ";Attach Setup=False");
        c.execute("CREATE TABLE T (ID INTEGER)");
        // ListFiles reads the DB folder again so the new otel2.db is known as existing.
        w->ListFiles();
        w->PC->setCurrentWidget(w->TSAccess);
    }
    w->EDBName->setText("Otel2");
    // A name that already exists is refused, and the name field is emptied (checked below).
    nvtest::expectPrompt(Kind::Error, "Please Enter A Different Database Name");
    w->YSKur->click();
    EXPECT_TRUE(w->EDBName->text().isEmpty());
    w->EDBName->clear();
    nvtest::expectPrompt(Kind::Error, "Please Enter New Database Name");
    w->YSKur->click();
    // Return in the name presses "Create" (not the window's default "&Select").
    w->EDBName->setFocus();
    nvtest::expectPrompt(Kind::Error, "Please Enter New Database Name");
    // Return in the name field gives the same empty-name refusal that "Create" gives.
    QTest::keyClick(w->EDBName, Qt::Key_Return);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(iniText(), before);

    // The server page's missing inputs, on a window that listed nothing yet.
    w = makeWindow();
    w->PC->setCurrentWidget(w->TSSql);
    w->ESQLServerName->clear();
    w->ESQLServerUser->clear();
    // Listing with empty server and user fields shows both boxes.
    nvtest::expectPrompt(Kind::Information, "Please Enter Server Name or IP Address");
    nvtest::expectPrompt(Kind::Error, "Please Enter SQL User Name and Password");
    w->RServer->click();
    // "&Select" refuses in this order: first a missing server name, then a missing user, then no
    // listing done yet.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce Server Adını Yazınız"));
    w->BtnPost->click();
    w->ESQLServerName->setText(pgServer(1));
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce User Adını Yazınız"));
    w->BtnPost->click();
    w->ESQLServerUser->setText(nvtest::pgUser());
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce Databaseleri Seçiniz"));
    w->BtnPost->click();
    // A listing error is shown and writes nothing.
    nvtest::expectPrompt(Kind::Error, "");
    w->RServer->click();
    // A failed listing leaves the list query closed and the ini unchanged.
    EXPECT_FALSE(w->qSec->isActive());
    EXPECT_EQ(iniText(), before);
    if (pgBackend)
        execOnPg({"DROP SCHEMA IF EXISTS otel2 CASCADE"});
}

// Return and a double click on a listed database choose it, as "&Select" does (its question,
// answered No here, is the sign).
TEST_P(DatabaseChoiceWindowTest, ReturnAndADoubleClickOnAListedDatabaseSelectIt)
{
    const bool pgBackend = GetParam() == Backend::PostgreSQL;
    TFDYSec *w = makeWindow();
    QWidget *list = nullptr;
    QRect row;
    if (pgBackend) {
        execOnPg({"CREATE SCHEMA IF NOT EXISTS otel3"});
        w->PC->setCurrentWidget(w->TSSql);
        w->ESQLServerName->setText(pgServer());
        w->ESQLServerUser->setText(nvtest::pgUser());
        w->RServer->click();
        ASSERT_TRUE(w->qSec->locate("NAME", "otel3"));
        // The setup schema is not offered as a company.
        EXPECT_FALSE(w->ListedNames().contains("kesrasetup")) << "the setup database is no company";
        list = w->DBGrid1;
        // The screen rectangle of the current row, so the mouse events below hit that row.
        row = w->DBGrid1->visualRect(w->DBGrid1->currentIndex());
    } else {
        nv::db::Connection c;
        c.setConnectionString("Provider=SQLite;Data Source=" + home->file("DB/otel3.db")
                              + ";Attach Setup=False");
        c.execute("CREATE TABLE T (ID INTEGER)");
        w->ListFiles();
        w->PC->setCurrentWidget(w->TSAccess);
        const auto found = w->FLB->findItems("otel3.db", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        w->FLB->setCurrentItem(found.first());
        list = w->FLB;
        row = w->FLB->visualItemRect(found.first());
    }
    const QByteArray before = iniText();
    list->setFocus();
    // The question names the chosen database. Answering No leaves the ini unchanged, which the
    // last check confirms.
    nvtest::expectPrompt(Kind::Question, kAsk + (pgBackend ? "otel3" : "otel3.db"), Answer::No);
    QTest::keyClick(list, Qt::Key_Return);
    auto *view = qobject_cast<QAbstractItemView *>(list);
    ASSERT_NE(view, nullptr);
    nvtest::expectPrompt(Kind::Question, kAsk, Answer::No);
    // A double click is a press and a release, then the second press (the view's rule).
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // The question answered during the second press takes its release: let the button go, so
    // the next tests' key states hold no mouse button.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, row.center());
    // No mouse button may still count as pressed.
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    EXPECT_EQ(iniText(), before);
    if (pgBackend)
        execOnPg({"DROP SCHEMA IF EXISTS otel3 CASCADE"});
}

// The pages keep their names and say what they stand for; the window opens on the embedded
// default, without the other server's administrator login.
TEST_P(DatabaseChoiceWindowTest, ThePagesSayWhatTheyStandFor)
{
    TFDYSec *w = makeWindow();
    // The tab texts stay as they are, while the tooltips and the hint labels name the back end
    // each page really uses.
    EXPECT_EQ(w->PC->tabText(0), "MS Access");
    EXPECT_EQ(w->PC->tabText(1), "MS SQL Server");
    EXPECT_TRUE(w->PC->tabToolTip(0).contains("SQLite"));
    EXPECT_TRUE(w->PC->tabToolTip(1).contains("PostgreSQL"));
    EXPECT_TRUE(w->lblAccessHint->text().contains("SQLite"));
    EXPECT_TRUE(w->lblSqlHint->text().contains("PostgreSQL"));
    EXPECT_EQ(w->ESQLServerName->placeholderText(), "127.0.0.1\\santral,5432");
    // The server user is not prefilled with "SA".
    EXPECT_NE(w->ESQLServerUser->text(), "SA");
}

TEST_P(DatabaseChoiceWindowTest, APasswordWithSeparatorsRoundTripsAndConnects)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "a file has no server password";
    // The password holds a semicolon, a double quote, a space and a non-ASCII letter, so it has to
    // survive the connection-string quoting and the ini round trip.
    const QString password = QString::fromUtf8("p;w\"d ş");
    TFDYSec *w = makeWindow();
    w->PC->setCurrentWidget(w->TSSql);
    w->ESQLServerName->setText(pgServer());
    w->ESQLServerUser->setText(nvtest::pgUser());
    w->ESQLServerPsd->setText(password);
    // Nobody is signed in: the sign-in follows the open; its Cancel ends the program.
    nvtest::expectModal("FLOGIN2", [](QDialog *d) { static_cast<TFLogin2 *>(d)->btnCancel->click(); });
    w->RServer->click();
    EXPECT_TRUE(w->DBC->isOpen());
    // Parsing the connection string back gives the password unchanged.
    EXPECT_EQ(nv::db::ConnectionString(w->DBC->connectionString()).value("Password"), password);
    ASSERT_TRUE(w->qSec->locate("NAME", database->name()));
    nvtest::expectPrompt(Kind::Question, kAsk, Answer::Yes);
    w->BtnPost->click();
    // The saved parameters are read back from the ini, so the password now held and the connection
    // string built come from storage, not from the window.
    ReadConnectionParams();
    EXPECT_EQ(gv().DbPassword, password);
    const nv::db::ConnectionString cs(SqlConnectionString());
    EXPECT_EQ(cs.value("Password"), password);
    EXPECT_EQ(cs.value("Initial Catalog"), database->name());
    EXPECT_TRUE(FSDM->DB->isOpen());
    // The redacted form of the connection string shows no part of the password.
    EXPECT_FALSE(nv::db::ConnectionString::redacted(cs.toString()).contains("p;w"));
}

// After a choice only a signed-in user whose stored password is the same in the chosen
// database stays signed in; anyone else signs in again.
TEST_P(DatabaseChoiceWindowTest, OnlyAUserWithTheSameStoredPasswordStaysSignedIn)
{
    // ALI is stored with the hash of "A1" and level 5. BOS is stored with a NULL password and
    // level 7.
    const QString hash = HashPassword("A1");
    FSDM->DB->execute("INSERT INTO \"user\" (KODU,ADI,SIFRESI,GRUBU,YETKISI) VALUES "
                      "('ALI','Ali',:s,'',5), ('BOS','Bos',NULL,'',7)",
                      {{"s", hash}});
    struct Case
    {
        const char *user;
        QString stored;
        bool signInAgain;
    } cases[] = {{"ALI", hash, false}, {"BOS", "", true}, {"", "", true}, {"ALI", "eski", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.stored.left(6).toStdString());
        FSDM->User = c.user;
        FSDM->UserSifre = c.stored;
        // The level is reset to 0, so the 5 checked later can only come from the chosen database.
        gv().UserLevel = 0;
        TFDYSec *w = makeWindow();
        if (GetParam() == Backend::PostgreSQL) {
            w->PC->setCurrentWidget(w->TSSql);
            w->ESQLServerName->setText(pgServer());
            w->ESQLServerUser->setText(nvtest::pgUser());
            w->RServer->click();
            ASSERT_TRUE(w->qSec->locate("NAME", database->name()));
        } else {
            w->PC->setCurrentWidget(w->TSAccess);
            // MatchFixedString matches regardless of case, so the listed file name need not have
            // the same case as the database name.
            const auto found = w->FLB->findItems(QFileInfo(database->name()).fileName(),
                                                 Qt::MatchFixedString);
            ASSERT_EQ(found.size(), 1);
            w->FLB->setCurrentItem(found.front());
        }
        // The sign-in script is registered only where a new sign-in is expected. An unexpected
        // FLOGIN2 would fail the case, and Cancel there ends the program through the counted hook.
        if (c.signInAgain)
            nvtest::expectModal("FLOGIN2", [](QDialog *d) {
                static_cast<TFLogin2 *>(d)->btnCancel->click();
            });
        nvtest::expectPrompt(Kind::Question, kAsk, Answer::Yes);
        w->BtnPost->click();
        EXPECT_TRUE(FSDM->DB->isOpen());
        EXPECT_TRUE(gv().RightsCheckOn);
        if (!c.signInAgain) {
            EXPECT_EQ(gv().UserLevel, 5);
            EXPECT_EQ(FSDM->UserName, "Ali");
            EXPECT_EQ(FSDM->UserG, "ALI");
        }
        // Each case must use up its scripts and prompts before the next window opens.
        nvtest::verifyScriptsDone();
    }
}

// Both suites run once for each back end, and each test name carries the back end's name.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseChoiceTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseChoiceWindowTest,
                         ::testing::ValuesIn(nvtest::AllBackends), nvtest::BackendParamName());

} // namespace
