// The sign-in with company choice and the company list, on both back ends, each test with a
// setup database of its own.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/password_prompts.h"
#include "modal_script.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/editors/lookup_combo.h"
#include "shell/company_list.h"
#include "shell/company_login.h"
#include "shell/shell_windows.h"
#include "shell/signin_values.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nv::shell::TFLogin2;
using nvtest::Backend;

namespace {

// Each test gets a private module database with a user ALI (password A1, rights 5), an empty
// SIRKETLER in the setup database, and the configured connection string saved for later
// comparison.
class CompanyLoginTest : public nvtest::PrivateModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::PrivateModuleTest::SetUp();
        // A skipped or failed base setup leaves no databases to fill, so the rest is not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        nv::shell::resetSignInValues();
        nv::shell::RegisterShellWindows();
        // Ending the program only bumps programEnds. The previous hook is kept so TearDown can put
        // it back.
        m_previousEnd = nv::shell::setEndProgramHook([this] { ++programEnds; });
        nv::forms::setLanguageNameSource([] { return QStringList{"Turkish"}; });
        // The password is stored hashed; signIn types the plain A1 that matches it.
        FSDM->DB->execute("INSERT INTO \"user\" (KODU,ADI,SIFRESI,YETKISI) VALUES ('ALI','Ali',:s,5)",
                          {{"s", HashPassword("A1")}});
        // SIRKETLER is emptied so that row counts, lists and lookups see only the companies the
        // test itself adds.
        setup().execute("DELETE FROM SIRKETLER");
        // Sign-in may replace FSDM->DB's connection string, and the tests compare it with this
        // value to see whether it changed.
        configured = FSDM->DB->connectionString();
    }
    void TearDown() override
    {
        // The hook and language source are restored and the sign-in values cleared before the base
        // teardown, in reverse of SetUp.
        nv::shell::setEndProgramHook(std::move(m_previousEnd));
        nv::forms::setLanguageNameSource({});
        nv::shell::resetSignInValues();
        nvtest::PrivateModuleTest::TearDown();
    }
    // The setup database's connection, where SIRKETLER lives, apart from the module database
    // FSDM->DB.
    static nv::db::Connection &setup() { return *FSDM->DBSetup; }
    // Name and description go in as bound values; a null string-typed QVariant stores a company
    // with no connection description. Returns the highest SIRKETID, taken as the new company's id,
    // or 0 if the lookup yields nothing.
    static int addCompany(const QString &name, const QVariant &description)
    {
        setup().execute("INSERT INTO SIRKETLER (SIRKETADI, SIRKETCS) VALUES (:n, :cs)",
                        {{"n", name}, {"cs", description}});
        return nvtest::firstColumn(setup(), "SELECT MAX(SIRKETID) FROM SIRKETLER").value(0).toInt();
    }
    // The window is shown so that visibility and focus checks work on it; the unique_ptr deletes
    // it at the end of its scope.
    std::unique_ptr<TFLogin2> makeWindow()
    {
        auto w = std::unique_ptr<TFLogin2>(nv::forms::MakeForm<TFLogin2>());
        w->show();
        return w;
    }
    // Picks the company by its id through the lookup's edit value, then signs in as ALI with A1.
    static void signIn(TFLogin2 &w, const QVariant &company)
    {
        w.DBLSIRKET->setEditValue(company);
        w.EUserKodu->setText("ALI");
        w.ESifre->setText("A1");
        w.BtnOk->click();
    }
    bool sqlite() const { return GetParam() == Backend::SQLite; }

    // The module database's connection string as SetUp left it.
    QString configured;
    // Incremented by the end-program hook SetUp installs.
    int programEnds = 0;

private:
    // The hook that was in place before SetUp, restored in TearDown.
    nv::shell::EndProgramHook m_previousEnd;
};

TEST_P(CompanyLoginTest, ACompanyKeepsOrReplacesTheConfiguredConnection)
{
    // The configured connection's own description, as a company row holds it, with a stray
    // password that must not be used.
    QString description = nv::db::ConnectionString::withoutPassword(configured);
    description += ";Password=stray";
    // A company with no description signs in through the configured connection: no override is set
    // and the string stays the same.
    const int empty = addCompany("Bos", QVariant(QMetaType::fromType<QString>()));
    const int own = addCompany("Kendi", description);
    {
        auto w = makeWindow();
        EXPECT_TRUE(w->DBLSIRKET->isVisibleTo(w.get()));
        EXPECT_TRUE(w->SBTanimla->isVisibleTo(w.get()));
        signIn(*w, empty);
        EXPECT_TRUE(gv().SignedIn);
        EXPECT_TRUE(gv().ConnectionOverride.isEmpty());
        EXPECT_EQ(FSDM->DB->connectionString(), configured);
    }
    // SignedIn is cleared so the second window's sign-in is judged on its own.
    gv().SignedIn = false;
    {
        auto w = makeWindow();
        signIn(*w, own);
        EXPECT_TRUE(gv().SignedIn);
        EXPECT_TRUE(FSDM->DB->isOpen());
        const nv::db::ConnectionString used(FSDM->DB->connectionString());
        // A company with a description makes its built string the override and the open
        // connection. The stray password is replaced by the configured one, and the Data Source is
        // kept.
        EXPECT_EQ(FSDM->DB->connectionString(), gv().ConnectionOverride);
        EXPECT_NE(used.value("Password"), "stray");
        // A server connection takes the configured password (none configured here).
        EXPECT_EQ(used.value("Password"), gv().DbPassword);
        EXPECT_EQ(used.value("Data Source"),
                  nv::db::ConnectionString(configured).value("Data Source"));
    }
}

// The configured password goes only to the configured login on the configured server and
// database; another server keeps its own password or has it asked, never the main one.
TEST_P(CompanyLoginTest, OnlyTheConfiguredServerGetsTheConfiguredPassword)
{
    // The current ini values are read first so the test can write them back at the end.
    const QString params = "SQL Server Params";
    const QString server = ReadDatabaseIni(params, "Server Name", QString());
    const QString login = ReadDatabaseIni(params, "Login Name", "SA");
    const QString encoded = ReadDatabaseIni(params, "Pswd Encrypted", QString());
    const QString numeric = ReadDatabaseIni(params, "Numeric Pswd Encrypted", QString());
    WriteDatabaseIni(params, "Server Name", "dbhost,5433");
    WriteDatabaseIni(params, "Login Name", "otel");
    // Both stored forms, whichever the server name makes the program read.
    WriteDatabaseIni(params, "Pswd Encrypted", EncodeNumericPassword("anaSifre"));
    WriteDatabaseIni(params, "Numeric Pswd Encrypted", "anaSifre");
    // ReadConnectionParams reloads the ini; the configured password must come out as anaSifre from
    // either stored form.
    ReadConnectionParams();
    ASSERT_EQ(gv().DbPassword, "anaSifre");
    // Each case gives a company description, the answer typed at the password prompt (null when no
    // prompt is expected), and the password the built string must carry.
    const struct
    {
        const char *name;
        QString description;
        const char *asked; // the typed answer, null: no prompt
        QString password;  // the one the string holds
    } cases[] = {
        {"configured", "Provider=PostgreSQL;User ID=otel;Initial Catalog=a;Data Source=DBHOST,5433",
         nullptr, "anaSifre"},
        {"stray one dropped", "Provider=PostgreSQL;User ID=OTEL;Password=x;Data Source=dbhost,5433",
         nullptr, "anaSifre"},
        {"other host", "Provider=PostgreSQL;User ID=otel;Data Source=baska,5433", "s1", "s1"},
        {"other port", "Provider=PostgreSQL;User ID=otel;Data Source=dbhost", "s2", "s2"},
        {"other database", "Provider=PostgreSQL;User ID=otel;Data Source=dbhost\\x,5433", "", ""},
        {"other login", "Provider=PostgreSQL;User ID=sa;Data Source=dbhost,5433", "s3", "s3"},
        {"own password", "Provider=PostgreSQL;User ID=otel;Pwd=kendi;Data Source=baska", nullptr,
         "kendi"},
        {"file", "Provider=SQLite;Password=x;Data Source=/tmp/a.db", nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A prompt is scripted only for cases that expect one, so an unexpected prompt is not
        // answered by a leftover script.
        if (c.asked)
            nvtest::expectInput(Kind::Password, "", QString::fromUtf8(c.asked));
        const QString made = nv::shell::CompanyConnectionString(c.description);
        // The main password may appear in the string only in the cases that expect it.
        EXPECT_FALSE(made.contains("anaSifre") && c.password != "anaSifre");
        const nv::db::ConnectionString cs(made);
        EXPECT_EQ(cs.value("Password"), c.password);
        EXPECT_EQ(cs.value("Data Source"),
                  nv::db::ConnectionString(c.description).value("Data Source"));
    }
    // Cancelling the password prompt makes CompanyConnectionString throw nv::Abort rather than
    // return a string.
    nvtest::expectInput(Kind::Password, "", "", Answer::Cancel);
    EXPECT_THROW(nv::shell::CompanyConnectionString(
                     "Provider=PostgreSQL;User ID=otel;Data Source=baska"),
                 nv::Abort);

    // Signed in through the window, the configured server as it was: the string handed to the
    // driver holds no main password.
    WriteDatabaseIni(params, "Server Name", server);
    WriteDatabaseIni(params, "Login Name", login);
    ReadConnectionParams();
    ASSERT_EQ(gv().DbPassword, "anaSifre");
    const int other = addCompany("Baska", "Provider=PostgreSQL;User ID=otel;Initial Catalog=b;"
                                          "Data Source=127.0.0.1,1");
    auto w = makeWindow();
    nvtest::expectInput(Kind::Password, "", "");
    nvtest::allowPrompts(Kind::Error);
    signIn(*w, other);
    EXPECT_FALSE(gv().ConnectionOverride.isEmpty());
    EXPECT_FALSE(gv().ConnectionOverride.contains("anaSifre"));
    EXPECT_FALSE(FSDM->DB->connectionString().contains("anaSifre"));
    // The saved ini passwords, the override and the configured connection are put back after the
    // sign-in changed them.
    WriteDatabaseIni(params, "Pswd Encrypted", encoded);
    WriteDatabaseIni(params, "Numeric Pswd Encrypted", numeric);
    gv().ConnectionOverride.clear();
    FSDM->DB->close();
    FSDM->DB->setConnectionString(configured);
}

TEST_P(CompanyLoginTest, AnotherProviderIsRefusedAndTheSettingHidesTheChoice)
{
    // A description with the SQLOLEDB provider is refused with an error naming it: nobody is
    // signed in, the window stays open and the connection is unchanged.
    const int other = addCompany("Eski", "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=x");
    {
        auto w = makeWindow();
        nvtest::expectPrompt(Kind::Error, "SQLOLEDB");
        signIn(*w, other);
        EXPECT_FALSE(gv().SignedIn);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(FSDM->DB->connectionString(), configured);
    }
    // Turning off LOGINDE SIRKET SECIMI AKTIF hides the lookup, its label and the Tanımla button.
    WritePcConfig("LOGIN", "LOGINDE SIRKET SECIMI AKTIF", "0");
    auto w = makeWindow();
    EXPECT_FALSE(w->DBLSIRKET->isVisibleTo(w.get()));
    EXPECT_FALSE(w->lblSIRKET->isVisibleTo(w.get()));
    EXPECT_FALSE(w->SBTanimla->isVisibleTo(w.get()));
    // A hidden choice connects through the configured connection.
    signIn(*w, other);
    EXPECT_TRUE(gv().SignedIn);
    EXPECT_EQ(FSDM->DB->connectionString(), configured);
}

TEST_P(CompanyLoginTest, ASetupDatabaseWithoutTheCompanyTableGetsItWithTheDatabaseInUse)
{
    // With SIRKETLER dropped, opening the sign-in window recreates it with one row for the
    // database in use. The row has the database's name, a connection string without Password, the
    // back end's provider and a null MODUL, and tSIRKETLER is left open on it.
    setup().execute("DROP TABLE SIRKETLER");
    auto w = makeWindow();
    QSqlQuery q = setup().runQuery("SELECT SIRKETADI, SIRKETCS, MODUL FROM SIRKETLER", {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), DatabaseNameOf(*FSDM->DB));
    const nv::db::ConnectionString cs(q.value(1).toString());
    EXPECT_FALSE(cs.has("Password"));
    EXPECT_EQ(cs.value("Provider"), sqlite() ? "SQLite" : "PostgreSQL");
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(FSDM->tSIRKETLER->isActive());
    EXPECT_EQ(FSDM->tSIRKETLER->recordCount(), 1);
}

// "&Tanımla" opens the company list before anyone signed in: only after the system password,
// then with the rights of the supervisor.
TEST_P(CompanyLoginTest, TheCompanyButtonAsksTheSystemPasswordThenOpensTheCompanyList)
{
    // The hooks are saved so the real system password check can be switched in and then restored
    // at the end.
    const nv::forms::FormHooks saved = nv::forms::formHooks();
    nv::forms::formHooks().checkSystemPassword = nv::forms::AskSystemPassword;
    WriteSecretSetting("Sistem", QString::fromUtf8("Sistem Şifresi"), "Gizli1");
    // The new secret setting is written after the caches may already hold old values, so they are
    // reset before the button reads it.
    ResetCaches();
    gv().RightsCheckOn = true;
    addCompany("Kendi", "Provider=PostgreSQL;Data Source=srv;Initial Catalog=otel;"
                        "User ID=otel;Password=eski");
    auto w = makeWindow();
    ASSERT_TRUE(w->SBTanimla->isVisibleTo(w.get()));
    // Under a real display (xvfb-run, NV_SCREENS=folder) the windows are kept as pictures.
    const QString screens = qEnvironmentVariable("NV_SCREENS");
    if (!screens.isEmpty())
        w->grab().save(screens + "/sign-in.png");

    // A wrong system password brings only the Yetkiniz Yok notice: no modal window runs and nobody
    // is signed in.
    nvtest::expectInput(Kind::Password, QString(), "yanlis");
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Yetkiniz Yok"));
    w->SBTanimla->click();
    EXPECT_TRUE(nvtest::modalRuns().isEmpty());
    EXPECT_TRUE(FSDM->User.isEmpty());

    // With the right password, the list opens as the supervisor (level 7, user S, id 0). The check
    // inside the modal sees this because it runs while the list is open. SIRKETID stays hidden,
    // and two captioned columns are shown.
    nvtest::expectInput(Kind::Password, QString(), "Gizli1");
    nvtest::expectModal("FSIRKETLER", [](QDialog *d) {
        auto *list = static_cast<nv::shell::TFSIRKETLER *>(d);
        EXPECT_EQ(gv().UserLevel, 7);
        EXPECT_EQ(FSDM->User, "S");
        EXPECT_EQ(FSDM->UserID, "0");
        nv::db::DataSet *ds = list->tDBG;
        ASSERT_TRUE(ds->isActive());
        EXPECT_FALSE(ds->fieldByName("SIRKETID")->visible);
        EXPECT_EQ(ds->fieldByName("SIRKETADI")->displayName(), QString::fromUtf8("Şirket Adı"));
        EXPECT_EQ(ds->fieldByName("BAGLANTI")->displayName(),
                  QString::fromUtf8("Bağlantı Dizesi"));
        // The list shows the connection without its password.
        const QString shown = ds->fieldByName("BAGLANTI")->asString();
        EXPECT_FALSE(shown.contains("eski")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("Initial Catalog=otel")) << shown.toStdString();
        QStringList captions;
        for (nv::grid::GridColumn *c : list->DBG->controller()->visibleColumns())
            captions << c->caption();
        EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Şirket Adı"),
                                         QString::fromUtf8("Bağlantı Dizesi")}));
        if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
            d->grab().save(screens + "/company-list.png");
        // Rejecting the dialog ends the modal run, so click returns and modalRuns can be checked.
        d->reject();
    });
    w->SBTanimla->click();
    // Exactly one modal run, the company list, took place over both clicks.
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FSIRKETLER"});
    nv::forms::formHooks() = saved;
}

// Return moves on from field to field, but in a dropped-down list it chooses there.
TEST_P(CompanyLoginTest, ReturnInADroppedDownListChoosesThere)
{
    addCompany("Birinci", QVariant(QMetaType::fromType<QString>()));
    const int second = addCompany("Ikinci", QVariant(QMetaType::fromType<QString>()));
    auto w = makeWindow();
    // Key clicks reach the popup only once the window is active, so the test stops if it never
    // becomes active.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QComboBox *combo = w->DBLSIRKET;
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    ASSERT_TRUE(view->isVisible());
    // Row 1 of the lookup's display column is the second company added, Ikinci.
    view->setCurrentIndex(view->model()->index(1, combo->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(w->DBLSIRKET->editValue().toInt(), second);
    // Return both closes the popup and sets the value, and focus stays on the combo with no prompt
    // shown, so the key did not also move on or trigger the sign-in.
    EXPECT_EQ(QApplication::focusWidget(), combo) << "the choice, not a move to the next field";
    EXPECT_TRUE(nvtest::shownPrompts().empty()) << "nothing else took the key";
}

TEST_P(CompanyLoginTest, TheCompanyListStoresATypedConnectionWithoutItsPassword)
{
    // The menu's rights are the list window's own matter.
    gv().RightsCheckOn = false;
    auto w = std::unique_ptr<nv::shell::TFSIRKETLER>(nv::forms::MakeForm<nv::shell::TFSIRKETLER>());
    w->show();
    EXPECT_EQ(w->windowTitle().left(16), QString::fromUtf8("Şirket Tanımları"));
    // With no company row yet, the connection menu only reports an error.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce Şirket Kaydı Oluşturunuz"));
    w->mnuBaglanti->trigger();
    addCompany("Yeni", QVariant(QMetaType::fromType<QString>()));
    // Reopening tDBG makes the newly inserted company its current record.
    w->tDBG->close();
    w->tDBG->open();
    // The typed password is quoted and holds a semicolon. Storing drops the whole Password part
    // and keeps the other parts in their typed order.
    const QString typed = "Provider=PostgreSQL;User ID=otel;Password=\"gi;zli\";Initial "
                          "Catalog=yeni;Data Source=srv";
    nvtest::expectTextPrompt("", typed);
    nvtest::expectPrompt(Kind::Question,
                         QString::fromUtf8("Yeni Adlı Şirketin Bağlantı Bilgisi Kaydedilsin mi ?"),
                         Answer::Yes);
    w->mnuBaglanti->trigger();
    // The last prompt is the save question, and the one before it is the text prompt whose
    // starting value must be empty.
    EXPECT_TRUE(nvtest::shownPrompts().back().kind == Kind::Question);
    const auto &prompts = nvtest::shownPrompts();
    EXPECT_TRUE(prompts[prompts.size() - 2].value.isEmpty()) << "the prompt starts empty";
    const QString stored =
        nvtest::firstColumn(setup(), "SELECT SIRKETCS FROM SIRKETLER").value(0);
    EXPECT_EQ(stored, "Provider=PostgreSQL;User ID=otel;Initial Catalog=yeni;Data Source=srv");
}

TEST_P(CompanyLoginTest, TheCompanyListSavesAndCancelsItsRecordPageOverTheSetupDatabase)
{
    gv().RightsCheckOn = false;
    addCompany("Eski", QVariant(QMetaType::fromType<QString>()));
    auto w = std::unique_ptr<nv::shell::TFSIRKETLER>(nv::forms::MakeForm<nv::shell::TFSIRKETLER>());
    w->show();
    w->StdActList->setIdleUpdates(false);
    ASSERT_TRUE(w->tDBG->isActive());
    // The list's dataset runs over the setup database, not the module one, so writes are checked
    // there.
    ASSERT_EQ(w->tDBG->connection(), FSDM->DBSetup);
    const auto names = [] { return nvtest::firstColumn(setup(), "SELECT SIRKETADI FROM SIRKETLER"); };
    // Save: the record page's editor writes the row of the setup database.
    w->AYenileExecute();
    ASSERT_EQ(w->PC->activePageName(), "TSR");
    w->ESIRKETADI->setFocus();
    w->tDBG->fieldByName("SIRKETADI")->setValue("Yeni Ad");
    w->action("AKaydet")->Execute();
    EXPECT_EQ(names(), QStringList{"Yeni Ad"});
    EXPECT_EQ(w->PC->activePageName(), "TSG");
    // Cancel: nothing is written.
    w->AYenileExecute();
    w->tDBG->fieldByName("SIRKETADI")->setValue("Vazgeçilen");
    // Kapat with unsaved changes asks whether to discard them; with Yes, nothing is written, the
    // field shows the saved name again and the grid page comes back.
    nvtest::expectPrompt(Kind::Question, "Yaptığınız değişiklikler kaydedilmeyecek", Answer::Yes);
    w->action("Kapat")->Execute();
    EXPECT_EQ(names(), QStringList{"Yeni Ad"});
    EXPECT_EQ(w->tDBG->fieldByName("SIRKETADI")->asString(), "Yeni Ad");
    EXPECT_EQ(w->PC->activePageName(), "TSG");
}

// Each test runs once per back end, each with its own setup database.
INSTANTIATE_TEST_SUITE_P(Backends, CompanyLoginTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
