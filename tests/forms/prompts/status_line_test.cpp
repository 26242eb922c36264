// The status line: texts by panel, the session summary in its three shapes on both back ends,
// the main picture, and the refresh after a new company database.
#include "prompts/look_and_feel_fixture.h"

#include "core/data/connections.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "forms/prompts/status_line.h"
#include "platform/app_folder.h"
#include "platform/text/formats.h"

#include <QDir>
#include <QImage>
#include <QLabel>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nvtest::Backend;

namespace {

// Only a LayerScope is set up here, with no database. Values changed through gv() are reset after
// each test.
class StatusTextTest : public ::testing::Test
{
protected:
    void TearDown() override { nv::core::resetValues(); }
    lftest::LayerScope scope;
};

TEST_F(StatusTextTest, PanelsOfBothMainWindowsAreWrittenAndPanelZeroIsBlankWhileTranslating)
{
    // Three main windows: FMain and FMainS receive the text, and FOther must not.
    auto main = lftest::mainWindow("FMain");
    auto second = lftest::mainWindow("FMainS");
    auto other = lftest::mainWindow("FOther");
    auto *bar = lftest::statusBar(main.get());
    auto *secondBar = lftest::statusBar(second.get());

    // While TranslationOn is set, panel 0 is blanked instead of taking the text, even clearing the
    // "eski" already there. Other panels are written as usual.
    gv().TranslationOn = true;
    bar->setPanelText(0, "eski");
    SetStatusText("Durum", 0);
    SetStatusText("Oturum", 1);
    EXPECT_EQ(bar->panelText(0), "");
    EXPECT_EQ(bar->panelText(1), "Oturum");
    EXPECT_EQ(secondBar->panelText(1), "Oturum");
    EXPECT_EQ(lftest::statusBar(other.get())->panelText(1), "");

    gv().TranslationOn = false;
    SetStatusText("Durum", 0);
    EXPECT_EQ(bar->panelText(0), "Durum");
    EXPECT_EQ(secondBar->panelText(0), "Durum");

    // A panel that is not there is passed over.
    SetStatusText("Yok", 2);
    // Both an index past the last panel and a negative one leave every panel as it was.
    SetStatusText("Yok", -1);
    EXPECT_EQ(bar->panelText(0), "Durum");
    EXPECT_EQ(bar->panelText(1), "Oturum");
}

TEST_F(StatusTextTest, AWindowWithoutTheBarOrNoWindowAtAllIsPassedOver)
{
    // No window at all, then an FMain with no status bar, then one with a plain QStatusBar instead
    // of the fixture's bar. None of these may fail, and the plain bar gets no message.
    SetStatusText("Durum", 1);
    QMainWindow bare;
    bare.setObjectName("FMain");
    SetStatusText("Durum", 1);
    auto plain = new QStatusBar(&bare);
    plain->setObjectName("SB");
    bare.setStatusBar(plain);
    SetStatusText("Durum", 0);
    EXPECT_EQ(plain->currentMessage(), "");
}

TEST_F(StatusTextTest, OnlyAPlainFileNameInTheProgramFolderGivesThePicture)
{
    nvtest::TempHome home;
    QDir().mkpath(home.file("alt"));
    for (const char *f : {"Firma A.jpg", "alt/resim.jpg"})
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(home.file(f), "PNG"));
    const struct
    {
        QString name;
        bool found;
    } cases[] = {{"Firma A", true},    {"firma a", true},     {"Yok", false},
                 {"", false},          {".", false},          {"..", false},
                 {"alt/resim", false}, {"alt\\resim", false}, {"../Firma A", false},
                 {"C:Firma A", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString file = MainPictureFile(c.name);
        EXPECT_EQ(!file.isEmpty(), c.found);
        if (c.found) {
            // A found file must sit directly in the program folder, whose path string ends with a
            // slash.
            EXPECT_EQ(QFileInfo(file).absolutePath() + "/", home.path());
        }
    }
}

// --- the session line ------------------------------------------------------------------------

class SessionStatusTest : public lftest::LayerModuleTest
{
protected:
    void SetUp() override
    {
        LayerModuleTest::SetUp();
        // When the fixture skips this back end or fails during its setup, nothing more is
        // prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A fixed user level, currency, language and product make the session line fully
        // predictable. PTARIH is emptied first, so its single row gives the date 05.03.2024.
        auto &v = gv();
        v.UserLevel = 3;
        v.MainCurrency = "TL";
        v.LanguageCode = "tr";
        v.ProductName = "Norvani";
        FSDM->DB->execute("DELETE FROM PTARIH");
        FSDM->DB->execute("INSERT INTO PTARIH (TARIH) VALUES (:T)",
                          {{"T", QDateTime(QDate(2024, 3, 5), QTime(0, 0))}});
        main = lftest::mainWindow();
    }
    // The session line is read from panel 1 of the fixture's main window.
    QString line() const { return lftest::statusBar(main.get())->panelText(1); }

    std::unique_ptr<QMainWindow> main;
};

TEST_P(SessionStatusTest, TheLineHasItsShapeForAnotherDatabaseTheServerAndTheFile)
{
    const bool pg = GetParam() == Backend::PostgreSQL;
    const QString head = "05.03.2024 : ALI (3) Logged In ";
    // With no other database, the line names the connected database. On PostgreSQL it carries the
    // branch text, the currency, TR and the product. On SQLite it carries only the currency and
    // tr, so ownWithList equals own there.
    const QString own = pg ? head + database->name() + " All Branches  TL TR Ver : Norvani"
                           : head + database->name() + " TL tr";
    const QString ownWithList =
        pg ? head + database->name() + " Branches : ,B1,B2, TL TR Ver : Norvani" : own;
    const struct
    {
        const char *alt;
        const char *branch;
        const char *branches;
        QString line;
    } cases[] = {
        {"Firma A", "", "", head + "Firma A All Branches TL tr"},
        {"Firma A", "B1", "", head + "Firma A Branch : B1 TL tr"},
        {"Firma A", "B1", ",B1,B2,", head + "Firma A Branches : ,B1,B2,TL tr"},
        {"", "", "", own},
        {"", "B1", ",B1,B2,", ownWithList},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        auto &v = gv();
        v.AltDatabaseName = c.alt;
        v.UserBranchCode = c.branch;
        v.UserBranchList = c.branches;
        ShowSessionStatus();
        EXPECT_EQ(line(), c.line);
    }
    // Showing the session status never writes panel 0.
    EXPECT_EQ(lftest::statusBar(main.get())->panelText(0), "");
}

TEST_P(SessionStatusTest, ThePictureNamedAfterTheDatabaseIsShownFromTheProgramFolder)
{
    auto *image = new QLabel(main.get());
    image->setObjectName("MainImage");
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(home->file("Firma A.jpg"), "PNG"));

    // A name with a parent step finds no picture, so the label stays empty. The session line is
    // still written with the name as given.
    gv().AltDatabaseName = "../Firma A";
    ShowSessionStatus();
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_TRUE(line().contains("Logged In ../Firma A")) << "the line is still written";

    gv().AltDatabaseName = "Firma A";
    ShowSessionStatus();
    // The label then holds the 6x4 picture saved under the database's name.
    EXPECT_EQ(image->pixmap().size(), QSize(6, 4));
}

INSTANTIATE_TEST_SUITE_P(Backends, SessionStatusTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- a new company database -------------------------------------------------------------------

class NewCompanyStatusTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        // The back end is checked before any database or file is created.
        NV_REQUIRE_BACKEND(GetParam());
        if (GetParam() == Backend::PostgreSQL) {
            // PostgreSQL gets a private database with a firma1 schema, and the ini names both.
            // SQLite uses the DB\FIRMA1.DB file under the temporary home.
            pg = std::make_unique<nvtest::PrivatePgDatabase>("nvlook");
            pg->exec({"CREATE SCHEMA firma1"});
        }
        nvtest::writeDatabaseIni(home.path(), GetParam(), "DB\\FIRMA1.DB",
                                 pg ? pg->name() : QString(), "firma1");
        // Values and caches are reset before the data module is created, so it reads the fresh
        // ini.
        nv::core::resetValues();
        nv::core::ResetCaches();
        nv::core::CreateDataModule();
        ASSERT_TRUE(FSDM->DB->isOpen());
        // The LayerScope is made only once the database is open. TearDown frees things in the
        // reverse order: the scope first, then the data module, with pg released last.
        scope = std::make_unique<lftest::LayerScope>();
    }
    void TearDown() override
    {
        scope.reset();
        nv::core::DestroyDataModule();
        nv::core::ResetCaches();
        nv::core::resetValues();
        pg.reset();
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::PrivatePgDatabase> pg;
    std::unique_ptr<lftest::LayerScope> scope;
};

TEST_P(NewCompanyStatusTest, TheStatusLineNamesTheNewCompanyAndTheConnectionStaysClosed)
{
    auto main = lftest::mainWindow();
    FSDM->User = "ALI";
    // The question about opening automatically is answered No, and allExpectedPromptsShown then
    // checks that it was asked.
    nvtest::expectPrompt(nv::prompt::Kind::Question, QString::fromUtf8("açılışta otomatik"),
                         nv::prompt::Answer::No);
    ASSERT_TRUE(nv::core::DMDatabaseYarat("Yeni_Sirket", "NULL", "NULL"));
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());

    // SQLite names the new company by its file, lowercased, under DB\. PostgreSQL names it as
    // given.
    const QString name = GetParam() == Backend::PostgreSQL ? "Yeni_Sirket" : "DB\\yeni_sirket.DB";
    const QString line = lftest::statusBar(main.get())->panelText(1);
    // User level 0 and no other database name: the line describes the new company, and it starts
    // with today's date in the short format.
    EXPECT_TRUE(line.contains(" : ALI (0) Logged In " + name + " All Branches "))
        << line.toStdString();
    EXPECT_TRUE(line.startsWith(nv::fmt::shortDate(QDate::currentDate()))) << line.toStdString();
    EXPECT_TRUE(gv().AltDatabaseName.isEmpty());
    EXPECT_FALSE(FSDM->DB->isOpen());
    // The file the line names is the company's: no other database appeared.
    if (GetParam() == Backend::SQLite) {
        QStringList files = QDir(home.file("DB")).entryList(QDir::Files);
        // SQLite's -wal and -shm side files are dropped, so only the database files themselves are
        // compared.
        files.removeIf([](const QString &f) { return f.endsWith("-wal") || f.endsWith("-shm"); });
        files.sort(Qt::CaseInsensitive);
        EXPECT_EQ(files, QStringList({"FIRMA1.DB", "KESRASETUP.DB", "yeni_sirket.DB"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, NewCompanyStatusTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
