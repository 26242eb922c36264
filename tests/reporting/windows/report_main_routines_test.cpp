// The reporting tool on both back ends with a central copy: the design level, running a report
// by GUID with its rights, the definition of a legacy RPR file, the download of the central
// reports, the report rights window's group rows, and the main window: the design tab by the
// level, the single library view, Ctrl+Alt+S, a failing tree, the design view and the legacy
// report window's way in.
#include "report_main_fixture.h"

#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "modal_script.h"
#include "window_input.h"
#include "forms/base/modal.h"
#include "output/legacy/filitre_window.h"
#include "output/output_windows.h"
#include "output/values/output_state.h"
#include "reporting/windows/filter_window.h"
#include "reporting/windows/report_preview.h"

#include <QMenu>
#include "platform/ui/ribbon.h"
#include "platform/ui/tree_list.h"
#include "reporting/windows/grid_designer.h"
#include "reporting/windows/report_tree.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTreeWidgetItem>

// The rows name only what a case needs; GCC 12 warns of every member a designated list leaves
// to its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace nvtest;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nv::reporting::CentralReportsConnection;
using nv::reporting::FindReportByRprName;
using nv::reporting::GuidText;
using nv::reporting::MayDesignReports;
using nv::reporting::ReportDesignLevel;
using nv::reporting::ReportHiddenFromGroup;
using nv::reporting::reportingHooks;
using nv::reporting::ReportUserRightsReportId;
using nv::reporting::ShowReport;
using nv::reporting::TfrmFilter;
using nv::reporting::TFReportingToolFilter;
using nv::reporting::TFReportingToolMain;
using nv::reporting::TFReportUserRights;
using nv::reporting::TNorReportDesigner;

namespace
{

using ReportMainRoutines = ReportMainTest;

// What the filter window of ShowReport was shown for: the definition's title and database.
struct FilterSeen {
    // Filled in by the filter window's handler: the caption and database name of the definition it
    // loaded, which tells which copy was read, and how often it was shown, which keeps counting
    // across calls that reuse the same FilterSeen.
    QString title;
    QString database;
    int runs = 0;
};
// Expects the modal named "FReportingToolFilter" and closes it with result; seen is captured by
// reference, so it must outlive the modal run. With mrCancel no preview runs, and with mrOk
// ShowReport goes on to its preview hook.
void expectFilterWindow(FilterSeen &seen, int result)
{
    expectModal("FReportingToolFilter", [&seen, result](QDialog *d) {
        auto *w = static_cast<TFReportingToolFilter *>(d);
        ++seen.runs;
        // Read through the filter's designer, so the title is that of the definition actually
        // loaded, not one passed in.
        seen.title = w->FFilter->Designer()->ReportCaption();
        seen.database = w->FFilter->Designer()->FDBName;
        // Ending the modal with result hands control back to the ShowReport call that opened it.
        w->done(result);
    });
}

} // namespace

// The user may design only when their level is above the setting: "4" with level 4 is refused and
// with level 5 allowed. A setting that is not a number ("x") reads as level 0, so level 1 may
// design, while an empty setting with level 0 may not.
TEST_P(ReportMainRoutines, TheDesignLevelIsANumberBelowTheUsersLevel)
{
    const struct {
        const char *setting;
        int level;
        int designLevel;
        bool may;
    } cases[] = {{"4", 4, 4, false}, {"4", 5, 4, true}, {"x", 1, 0, true}, {"", 0, 0, false}};
    // Each case sets both values afresh, and the streamed setting and level name the case that
    // fails.
    for (const auto &c : cases) {
        setDesignLevel(c.setting, c.level);
        EXPECT_EQ(ReportDesignLevel(), c.designLevel) << c.setting;
        EXPECT_EQ(MayDesignReports(), c.may) << c.setting << " " << c.level;
    }
}

// With the user's level equal to the setting, DesignReport shows the refusal and throws nv::Abort
// instead of opening the designer.
TEST_P(ReportMainRoutines, DesignBelowTheLevelIsRefused)
{
    setDesignLevel("4", 4);
    TNorReportDesigner d;
    expectPrompt(Kind::Information, "Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");
    EXPECT_THROW(reportingHooks().DesignReport(&d, "KESRASETUP"), nv::Abort);
    // No modal ran, so the refusal comes before any designer window is built.
    EXPECT_TRUE(modalRuns().isEmpty());
}

// One GUID is stored in both the local and the central table with different titles, so the title
// shows which table ShowReport read. By default it reads the local one (KESRASETUP); given the
// central connection, it reads STD_REPORTS.
TEST_P(ReportMainRoutines, ShowReportLoadsLocallyOrFromTheCentralCopy)
{
    const QString guid = insertRow(*setup(), {.title = "Yerel"});
    Row far{.title = "Merkez"};
    // Giving the central row the local row's GUID makes the same key point to two different
    // definitions.
    far.guid = guid;
    insertRow(*central, far);
    FilterSeen seen;
    // Cancel closes the filter window so no preview runs.
    expectFilterWindow(seen, nv::forms::mrCancel);
    ShowReport(guid);
    EXPECT_EQ(seen.title, "Yerel");
    EXPECT_EQ(seen.database, "KESRASETUP");

    expectFilterWindow(seen, nv::forms::mrCancel);
    ShowReport(guid, db(), CentralReportsConnection());
    EXPECT_EQ(seen.title, "Merkez");
    EXPECT_EQ(seen.database, "STD_REPORTS");
    // Two, because the same FilterSeen counted both shows.
    EXPECT_EQ(seen.runs, 2);
}

// "&Raporla" of the filter window shows the preview beside it, not behind it: the preview takes
// a click while the filter window stays open, and stays open after it.
TEST_P(ReportMainRoutines, RaporlaShowsAPreviewBesideTheFilterWindow)
{
    // The SQL returns two rows, so the preview has data to fetch before its buttons are used.
    const QString guid =
        insertRow(*setup(), {.title = "Yanyana", .sql = "SELECT 1 AS A UNION ALL SELECT 2"});
    // Installed before ShowReport so that the "&Raporla" button reaches a real preview window.
    nv::reporting::InstallPreviewHooks();
    // A QPointer reads null if the preview is deleted, so the checks after ShowReport cannot touch
    // a freed window.
    QPointer<nv::reporting::TFReportingToolPreview> preview;
    expectModal("FReportingToolFilter", [&](QDialog *d) {
        auto *w = static_cast<TFReportingToolFilter *>(d);
        // The click needs an active filter window; waiting for activation keeps it from going
        // astray.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        nvtest::clickWidget(w->btnRaporla);
        // Polls the top-level widgets until a visible preview exists and its query has stopped
        // fetching, so its toolbar acts on loaded data.
        waitFor([&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<nv::reporting::TFReportingToolPreview *>(t);
                    p && p->isVisible())
                    preview = p;
            return preview && !preview->QAdo->fetching();
        });
        ASSERT_TRUE(preview) << "Raporla showed no preview";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        QToolButton *excel = nvtest::toolButtonOf(preview, preview->action("actGridExcel"));
        ASSERT_TRUE(excel);
        // The Excel button asks for a file to save; answering Cancel writes nothing. Its prompt
        // being shown proves the preview took the click while the filter modal was open.
        expectInput(nv::prompt::Kind::SaveFile, "Excel", QString(), nv::prompt::Answer::Cancel);
        nvtest::clickWidget(excel);
        EXPECT_TRUE(allExpectedPromptsShown()) << "the preview took the click";
        EXPECT_TRUE(w->isVisible()) << "the filter window stays open";
        // Only when NV_SCREENS names a folder: both windows are placed side by side and the whole
        // screen is saved; otherwise this block is skipped.
        if (const QString shots = qEnvironmentVariable("NV_SCREENS"); !shots.isEmpty()) {
            w->move(10, 120);
            preview->showNormal();
            preview->setGeometry(540, 40, 720, 560);
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                shots + "/w84-preview-beside-filter.png");
        }
        // Closing the filter window lets ShowReport return.
        w->done(nv::forms::mrCancel);
    });
    ShowReport(guid);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible()) << "the preview outlives the filter window";
    // Flushing DeferredDelete events completes any deferred deletion now, so the preview does not
    // live on into the next test.
    preview->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The preview hook is replaced by one that records the caption and takes the designer over,
// deleting it and nulling the caller's pointer. It expects reload to be false on the first run.
TEST_P(ReportMainRoutines, ShowReportRunsThePreviewOnOk)
{
    const QString guid = insertRow(*setup(), {.title = "Çalışan"});
    QString previewed;
    reportingHooks().PreviewShowReport = [&previewed](TNorReportDesigner *&d, TfrmFilter *,
                                                      bool reload, int) {
        EXPECT_FALSE(reload);
        previewed = d->ReportCaption();
        delete d;
        d = nullptr;
    };
    FilterSeen seen;
    // mrOk is what makes ShowReport go on to the preview hook.
    expectFilterWindow(seen, nv::forms::mrOk);
    ShowReport(guid);
    // fromUtf8 keeps the Turkish letters of the literal intact in the comparison.
    EXPECT_EQ(previewed, QString::fromUtf8("Çalışan"));
}

TEST_P(ReportMainRoutines, ReportsWithoutSqlOrHiddenFromTheGroupOpenNothing)
{
    // A definition with empty SQL is refused with a prompt before any filter window.
    const QString empty = insertRow(*setup(), {.title = "Boş", .sql = ""});
    expectPrompt(Kind::Information, "Raporun Sql i yok!");
    ShowReport(empty);

    // Hidden itself, or under a hidden category (two levels up).
    const QString top = insertRow(*setup(), {.title = "Kategori", .type = 0});
    // Rows of type 0 act as categories; master links a row to its parent, so under sits two levels
    // below top.
    const QString middle = insertRow(*setup(), {.title = "Alt", .master = top, .type = 0});
    const QString under = insertRow(*setup(), {.title = "Altındaki", .master = middle});
    const QString own = insertRow(*setup(), {.title = "Kendisi"});
    // Hiding top from G1 hides everything beneath it; own is hidden on its own; empty is hidden
    // only from G2.
    hide("G1", reportIdOf(*setup(), top));
    hide("G1", reportIdOf(*setup(), own));
    hide("G2", reportIdOf(*setup(), empty));
    // The lower-case GUID is refused as well, so GUIDs are matched regardless of case.
    for (const QString &guid : {under, own, under.toLower()}) {
        EXPECT_TRUE(ReportHiddenFromGroup(*db(), "KESRASETUP", guid, "G1"));
        expectPrompt(Kind::Information, "Yetkiniz Yok");
        ShowReport(guid);
    }
    // G2 hides only the empty report, so under stays open to G2.
    EXPECT_FALSE(ReportHiddenFromGroup(*db(), "KESRASETUP", under, "G2"));
    // None of the refused reports opened a filter window.
    EXPECT_TRUE(modalRuns().isEmpty());
    // The legacy report window's way in meets the same rule.
    expectPrompt(Kind::Information, "Yetkiniz Yok");
    nv::output::outputState().reportTool.ShowReport(own);
}

TEST_P(ReportMainRoutines, ARprNameOnlyInTheCentralCopyIsSavedLocallyOnce)
{
    // Two central rows, so the test can show that only the asked-for one is copied.
    const QString guid = insertRow(*central, {.title = "Folyo", .rprName = "FOLYO.RPR"});
    insertRow(*central, {.title = "Başka", .rprName = "BASKA.RPR"});
    // With false nothing is taken from the central copy, and a name that exists only there yields
    // null.
    EXPECT_EQ(FindReportByRprName("FOLYO.RPR", false), nullptr);
    auto first = FindReportByRprName("FOLYO.RPR", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GuidText(first->ReportId()), guid);
    // The returned definition is bound to the local connection and database, not the central one.
    EXPECT_EQ(first->Cnn(), db());
    EXPECT_EQ(first->CnnList(), db());
    EXPECT_EQ(first->FDBName, "KESRASETUP");
    // Only FOLYO was copied; BASKA stayed central.
    EXPECT_EQ(firstColumn(*setup(), "SELECT GUID FROM RT_REPORTS"), QStringList{guid});
    // The central copy was only read.
    EXPECT_EQ(firstColumn(*central, "SELECT COUNT(*) FROM RT_REPORTS"), QStringList{"2"});

    // The second time it is found locally, even with the central copy gone.
    home.writeFile("Deployment.ini", "");
    // Found again from the local table; the count of 1 below shows this call added no second copy.
    auto second = FindReportByRprName("FOLYO.RPR", true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GuidText(second->ReportId()), guid);
    EXPECT_EQ(second->ReportCaption(), "Folyo");
    EXPECT_EQ(firstColumn(*setup(), "SELECT COUNT(*) FROM RT_REPORTS"), QStringList{"1"});
    // Through output's hook: the GUID.
    EXPECT_EQ(nv::output::outputState().reportTool.FindReportByRprName("FOLYO.RPR", true), guid);
    EXPECT_EQ(nv::output::outputState().reportTool.FindReportByRprName("YOK.RPR", false), "");
}

// The local table keeps its own titles and GUID case, and only its master GUIDs are mended. Rows
// missing locally are added with their grid design, or with NULL if they have none. The row of
// module 3 is left out when 4 is passed.
TEST_P(ReportMainRoutines, TheDownloadAddsMissingReportsAndOnlyMendsMasterGuids)
{
    // A fresh upper-case braced GUID for the parent, so the case of master GUIDs can be told apart
    // below.
    const QString parent = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString fresh = insertRow(
        *central, {.title = "Yeni", .master = parent, .gridDesign = "[Tasarım]\nA=1"});
    const QString known = insertRow(*central, {.title = "Sunucu Başlığı", .master = parent});
    const QString lower = insertRow(*central, {.title = "Küçük", .master = parent});
    const QString blank = insertRow(*central, {.title = "Boş Tasarım"});
    insertRow(*central, {.title = "Başka Modül", .module = 3});
    // The local copy of known has its own title and a different master, so the download is seen to
    // replace the master and keep the title.
    Row k{.title = "Yerel Başlık", .master = "{00000000-0000-0000-0000-000000000001}"};
    k.guid = known;
    insertRow(*setup(), k);
    // The local copy of lower stores its GUID and master in lower case.
    Row l{.title = "Küçük Yerel", .master = parent.toLower()};
    l.guid = lower.toLower();
    insertRow(*setup(), l);

    // No: nothing happens.
    expectPrompt(Kind::YesNoCancel, "Tüm raporlar sunucudan güncellenecek. Emin misiniz ?", Answer::No);
    TFReportingToolMain::DownloadReportsFromServer(central.get(), db(), 4);
    // Answering No leaves only the two local rows.
    EXPECT_EQ(firstColumn(*setup(), "SELECT COUNT(*) FROM RT_REPORTS"), QStringList{"2"});

    expectPrompt(Kind::YesNoCancel, "Tüm raporlar sunucudan güncellenecek", Answer::Yes);
    TFReportingToolMain::DownloadReportsFromServer(central.get(), db(), 4);
    // Four rows: Yeni and Boş Tasarım added, and no duplicate of lower despite its case. Known
    // keeps its title but now has parent as master; lower keeps its lower-case master. Başka Modül
    // is absent.
    EXPECT_EQ(rowTexts(*setup(), "SELECT TITLE, MASTERGUID FROM RT_REPORTS ORDER BY TITLE"),
              (QStringList{"Boş Tasarım|", "Küçük Yerel|" + parent.toLower(),
                           "Yeni|" + parent, "Yerel Başlık|" + parent}));
    // The new row's grid design is copied byte for byte, including the newline.
    EXPECT_EQ(rowTexts(*setup(), "SELECT GRIDDESIGN FROM RT_REPORTS WHERE GUID = '" + fresh + "'"),
              QStringList{"[Tasarım]\nA=1"});
    // A central row without a grid design arrives with NULL, not an empty text.
    EXPECT_EQ(firstColumn(*setup(), "SELECT COUNT(*) FROM RT_REPORTS WHERE GRIDDESIGN IS NULL "
                                    "AND GUID = '" + blank + "'"),
              QStringList{"1"});
}

// G1 and G2 are groups and U1 a user; the report is hidden from G2. Adding the groups twice still
// gives one row per group, with rights 1 for G1 and 0 for the hidden G2, and none for the user U1.
TEST_P(ReportMainRoutines, TheRightsWindowAddsEachGroupOnceForItsReport)
{
    addUser("G1", "Önbüro", true);
    addUser("G2", "Muhasebe", true);
    addUser("U1", "Ali", false);
    const int report = reportIdOf(*setup(), insertRow(*setup(), {.title = "Yedi"}));
    hide("G2", report);
    std::unique_ptr<TFReportUserRights, FreeForm> w(static_cast<TFReportUserRights *>(
        nv::forms::CreateForm(QStringLiteral("TFReportUserRights"))));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle().left(15), QStringLiteral("Rapor Yetkileri"));
    // Without a report number nothing is added.
    EXPECT_THROW(w->KullaniciGruplariniEkleClick(), nv::Error);
    // The report number comes from this filter once the window is shown.
    w->tDBG->eFilter = "REPORTID=" + QString::number(report);
    w->show();
    EXPECT_EQ(ReportUserRightsReportId(), report);
    // Triggered twice to show that a second add creates no duplicates.
    for (int i = 0; i < 2; ++i)
        w->KullaniciGruplariniEkle1->trigger();
    const QStringList rows = rowTexts(
        *setup(), "SELECT USERCODE, RIGHTS FROM RT_USERRIGHTS WHERE REPORTID = " +
                      QString::number(report) + " ORDER BY USERCODE");
    EXPECT_TRUE(rows.contains("G1|1"));
    EXPECT_TRUE(rows.contains("G2|0"));
    EXPECT_FALSE(rows.join(',').contains("U1"));
    EXPECT_EQ(rows.size(), rows.toList().size());
    // The table holds as many distinct user codes as this report has rows, so no code appears
    // twice.
    EXPECT_EQ(firstColumn(*setup(), "SELECT COUNT(DISTINCT USERCODE) FROM RT_USERRIGHTS"),
              QStringList{QString::number(rows.size())});
    // The window's dataset shows the same rows, with RAPORADI giving the report's title.
    EXPECT_EQ(w->tDBG->recordCount(), rows.size());
    EXPECT_EQ(w->tDBG->fieldByName("RAPORADI")->asString(), "Yedi");
    // The add action is also reachable from the bbislem button.
    EXPECT_TRUE(w->bbislem->actions().contains(w->KullaniciGruplariniEkle1));
    // The group drop-down lists groups only while it is open.
    const auto codes = [] {
        QStringList out;
        nv::core::TDDSet *users = nv::core::FSDM->tUser;
        for (users->first(); !users->eof(); users->next())
            out << users->fieldByName("KODU")->asString();
        return out;
    };
    // Opening the drop-down narrows tUser to groups, and closing it brings the users back.
    w->USERGNAMEPropertiesInitPopup();
    EXPECT_TRUE(codes().contains("G1"));
    EXPECT_FALSE(codes().contains("U1"));
    w->USERGNAMEPropertiesCloseUp();
    EXPECT_TRUE(codes().contains("U1"));
    // The number stays for the run's later windows.
    w.reset();
    EXPECT_EQ(ReportUserRightsReportId(), report);
}

// Every case runs once on SQLite and once on PostgreSQL, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ReportMainRoutines,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendParamName());

// --- the window ---------------------------------------------------------------------------------

namespace nvtest
{
namespace
{

using ReportMainWindow = ReportMainTest;
using nv::prompt::Kind;
using nv::reporting::ReportingToolWindow;
using nv::reporting::TFReportingToolMain;
using nv::reporting::TNorReportDesigner;

// Empty when NV_SCREENS is unset, and callers then skip the grab. With NV_SCREENS=out and name
// "design" it gives "out/rmain-design.png".
QString screenPath(const char *name)
{
    const QByteArray dir = qgetenv("NV_SCREENS");
    return dir.isEmpty() ? QString() : QString::fromUtf8(dir) + "/rmain-" + name + ".png";
}

// The tree tab and the ribbon appear only when the user's level is above the setting, or the
// setting is not a number. The three design tabs stay hidden in a new window at every level.
TEST_P(ReportMainWindow, TheDesignTabFollowsTheLevel)
{
    const struct {
        const char *setting;
        int level;
        bool shown;
    } cases[] = {{"4", 4, false}, {"4", 5, true}, {"x", 1, true}};
    for (const auto &c : cases) {
        setDesignLevel(c.setting, c.level);
        // A new window for each case, freed through FreeForm when the iteration ends.
        std::unique_ptr<TFReportingToolMain, FreeForm> w(static_cast<TFReportingToolMain *>(
            nv::forms::CreateForm(QStringLiteral("TFReportingToolMain"))));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->rTabTreeMain->isVisible(), c.shown) << c.setting << " " << c.level;
        EXPECT_EQ(!w->Ribbon->isHidden(), c.shown) << c.setting << " " << c.level;
        EXPECT_FALSE(w->rTabDesign->isVisible());
        EXPECT_FALSE(w->rTabGridTasarim->isVisible());
        EXPECT_FALSE(w->rTabTreeDesign->isVisible());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Raporlama Aracı"));
        EXPECT_EQ(w->lstDefaultType->items().size(), 6);
        EXPECT_EQ(w->Context0->caption(), QString::fromUtf8("Tasarım Yardımcısı"));
    }
}

TEST_P(ReportMainWindow, OneLibraryViewAndCtrlAltSOpensTheCentralCopy)
{
    setDesignLevel("4", 5);
    insertRow(*setup(), {.title = "Yerel Rapor"});
    insertRow(*central, {.title = "Merkez Rapor"});
    // The first call fixes the connection, the group and the database of the single library
    // window.
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(db(), 4, "G1", nullptr, "KESRASETUP");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DBList, db());
    // A second call with other arguments returns the same window and changes neither its
    // connection, group nor database.
    EXPECT_EQ(TFReportingToolMain::ShowReports(setup(), 3, "G2", setup(), "STD_REPORTS"), w);
    EXPECT_EQ(w->DB, db());
    EXPECT_EQ(w->FUserG, "G1");
    EXPECT_EQ(w->DatabaseName(), "KESRASETUP");
    EXPECT_FALSE(w->PC->tabBar()->isVisible());
    EXPECT_EQ(w->rTabGridTasarim->context(), w->Context0);
    EXPECT_EQ(w->rTabTreeDesign->context(), w->Context1);
    EXPECT_EQ(w->frmTree1->NodeValue(w->frmTree1->TTree->topLevelItem(0), "TITLE"),
              "Yerel Rapor");
    if (const QString path = screenPath("library"); !path.isEmpty())
        w->grab().save(path);

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Ctrl+Alt+S hides the local window and makes ReportingToolWindow return a new window in
    // server mode on the central copy.
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    TFReportingToolMain *server = ReportingToolWindow();
    ASSERT_TRUE(server);
    EXPECT_NE(server, w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(server->windowTitle(), QString::fromUtf8("Raporlama Aracı (Server Mod)"));
    EXPECT_EQ(server->DatabaseName(), "STD_REPORTS");
    EXPECT_EQ(server->frmTree1->NodeValue(server->frmTree1->TTree->topLevelItem(0), "TITLE"),
              "Merkez Rapor");
    nv::forms::FreeForm(w);
}

// The library view shown while a modal window is open takes clicks and keys beside it.
TEST_P(ReportMainWindow, TheLibraryViewShownFromAModalWindowTakesClicksAndKeys)
{
    // The library window is opened from inside a running modal dialog. It must take a mouse click
    // and a key while the dialog stays open.
    setDesignLevel("4", 5);
    insertRow(*setup(), {.title = "Birinci"});
    insertRow(*setup(), {.title = "Ikinci"});
    bool worked = false;
    TFReportingToolMain *w = nullptr;
    nvtest::runInModalWindow([&](QDialog *dialog) {
        w = TFReportingToolMain::ShowReports(db(), 4, "G1", nullptr, "KESRASETUP");
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        auto *tree = w->frmTree1->TTree;
        ASSERT_GE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *first = tree->topLevelItem(0);
        // The click lands at the centre of the first row, in the coordinates of the tree's
        // viewport.
        nvtest::clickWidget(tree->viewport(), tree->visualItemRect(first).center());
        EXPECT_EQ(tree->currentItem(), first) << "the library view took the click";
        // The key goes to the library window's own window handle, not to the modal dialog.
        nvtest::pressKey(w->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(tree->currentItem(), tree->itemBelow(first)) << "the library view took the key";
        EXPECT_TRUE(dialog->isVisible());
        worked = true;
        // Closing the dialog ends runInModalWindow; worked proves its body ran to the end.
        dialog->done(nv::forms::mrCancel);
    });
    EXPECT_TRUE(worked);
    // The library window is still the one ReportingToolWindow reports after the dialog closes.
    ASSERT_TRUE(w && ReportingToolWindow() == w);
    EXPECT_TRUE(w->isVisible()) << "the library view stays open";
    nv::forms::FreeForm(w);
}

TEST_P(ReportMainWindow, AFailingTreeIsToldAndTheTablesAreMade)
{
    // With both report tables gone, loading the tree fails. allowPrompts lets any information
    // prompt through whatever its text.
    setup()->execute("DROP TABLE RT_USERRIGHTS");
    setup()->execute("DROP TABLE RT_REPORTS");
    allowPrompts(Kind::Information);
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(db(), 4, "G1", nullptr, "KESRASETUP");
    ASSERT_TRUE(w);
    // The window is still shown despite the failure; it tells the user, shows an empty tree and
    // makes RT_REPORTS again, empty.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(shownPrompts().empty());
    EXPECT_EQ(w->frmTree1->TTree->topLevelItemCount(), 0);
    EXPECT_EQ(firstColumn(*setup(), "SELECT COUNT(*) FROM RT_REPORTS"), QStringList{"0"});
}

// The menu opens the focused report in a modal design window on page 1, with the tree tab hidden
// and the design tab active. The caption set there becomes the node's title once it closes.
TEST_P(ReportMainWindow, RaporDuzenleOpensTheDesignViewAndRenamesTheNode)
{
    setDesignLevel("4", 5);
    const QString guid = insertRow(*setup(), {.title = "Eski Ad"});
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(db(), 4, "G1", nullptr, "KESRASETUP");
    ASSERT_TRUE(w);
    // The node is found by GUID and made current, because the menu acts on the focused report.
    w->frmTree1->TTree->setCurrentItem(w->frmTree1->NodeOfGuid(guid));
    expectModal("FReportingToolMain", [](QDialog *d) {
        auto *design = static_cast<TFReportingToolMain *>(d);
        EXPECT_FALSE(design->rTabTreeMain->isVisible());
        EXPECT_EQ(design->Ribbon->activeTab(), design->rTabDesign);
        EXPECT_EQ(design->PC->currentIndex(), 1);
        // Choosing type 5 and then reading the data back keeps index 5.
        design->lstDefaultTypeClick(5);
        design->lstDefaultTypeGetData();
        EXPECT_EQ(design->lstDefaultType->itemIndex(), 5);
        design->frmDesign1->Designer()->setReportCaption("Yeni Ad");
        EXPECT_FALSE(design->Ribbon->isHidden());
        // Sending to the server needs no change to save.
        design->frmDesign1->Designer()->SetDesigned(false);
        design->frmDesign1->UpdateActions();
        EXPECT_FALSE(design->frmDesign1->ASaveReport->isEnabled());
        int sendButtons = 0;
        for (auto *b : design->Ribbon->findChildren<QToolButton *>())
            if (b->defaultAction() == design->frmDesign1->ASaveToServer) {
                ++sendButtons;
                EXPECT_TRUE(b->isEnabled());
            }
        EXPECT_EQ(sendButtons, 1);
        if (const QString path = screenPath("design"); !path.isEmpty())
            design->grab().save(path);
        design->done(nv::forms::mrCancel);
    });
    w->mnuRaporDuzenle->trigger();
    EXPECT_EQ(w->frmTree1->NodeValue(w->frmTree1->FocusedNode(), "TITLE"), "Yeni Ad");
}

// "Yetkilendirme" opens the rights of the focused report: its groups added there, one of them
// unticked, the report is hidden from that group; with no report focused nothing is added.
TEST_P(ReportMainWindow, YetkilendirmeGivesTheFocusedReportsRightsToGroups)
{
    // Installed before the menu is used, so that it can open the rights window.
    nv::forms::InstallFormOpener();
    addUser("G1", "Resepsiyon", true);
    addUser("G2", "Muhasebe", true);
    // Another row is added first, so the target is not the first node and must be focused
    // explicitly.
    insertRow(*setup(), {.title = "Önce"});
    const QString guid = insertRow(*setup(), {.title = "Gizlenecek"});
    const int report = reportIdOf(*setup(), guid);
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(db(), 4, "G1", nullptr, "KESRASETUP");
    ASSERT_TRUE(w);
    // Returns the first rights window among the top-level widgets, or null if there is none.
    const auto rightsWindow = [] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TFReportUserRights *>(t))
                return r;
        return static_cast<TFReportUserRights *>(nullptr);
    };
    w->frmTree1->TTree->setCurrentItem(w->frmTree1->NodeOfGuid(guid));
    w->mnuYetkilendirme->trigger();
    TFReportUserRights *r = rightsWindow();
    ASSERT_TRUE(r);
    // simplified folds stray whitespace so only the filter's words are compared.
    EXPECT_EQ(r->tDBG->eFilter.simplified(), "REPORTID=" + QString::number(report));
    EXPECT_EQ(ReportUserRightsReportId(), report);
    r->KullaniciGruplariniEkle1->trigger();
    // G2's row is found and its rights set to 0, which hides the report from G2 alone.
    ASSERT_TRUE(r->tDBG->locate("USERCODE", "G2"));
    r->tDBG->edit();
    r->tDBG->fieldByName("RIGHTS")->setValue(0);
    r->tDBG->post();
    EXPECT_TRUE(ReportHiddenFromGroup(*db(), "KESRASETUP", guid, "G2"));
    EXPECT_FALSE(ReportHiddenFromGroup(*db(), "KESRASETUP", guid, "G1"));
    nv::forms::FreeForm(r);

    // No report focused: the list of all rows, and the refusal.
    nv::reporting::ResetReportUserRights();
    w->frmTree1->TTree->setCurrentItem(nullptr);
    w->mnuYetkilendirme->trigger();
    r = rightsWindow();
    ASSERT_TRUE(r);
    // With no report focused the window opens unfiltered, and adding groups gives the error
    // prompt.
    EXPECT_EQ(r->tDBG->eFilter.trimmed(), "");
    expectPrompt(Kind::Error, "Yetkileri eklenecek rapor seçilmedi.");
    r->KullaniciGruplariniEkle1->trigger();
    nv::forms::FreeForm(r);
}

// Three ways in, the button, the menu and Return in the tree, each open one filter window. One
// expectation per run cancels it, so runs reaches 3.
TEST_P(ReportMainWindow, RaporlaRunsTheFocusedReport)
{
    const QString guid = insertRow(*setup(), {.title = "Koşan"});
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(db(), 4, "G1", nullptr, "KESRASETUP");
    ASSERT_TRUE(w);
    w->frmTree1->TTree->setCurrentItem(w->frmTree1->NodeOfGuid(guid));
    int runs = 0;
    for (int i = 0; i < 3; ++i)
        expectModal("FReportingToolFilter", [&runs](QDialog *d) {
            ++runs;
            static_cast<nv::forms::TFormML *>(d)->done(nv::forms::mrCancel);
        });
    w->cxButton1->click();
    w->mnuRaporla->trigger();
    // The key needs an active window with the tree focused.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->frmTree1->TTree->setFocus();
    QTest::keyClick(w->frmTree1->TTree, Qt::Key_Return);
    EXPECT_EQ(runs, 3);
}

TEST_P(ReportMainWindow, TheLegacyWindowReachesTheInstalledHooks)
{
    auto &tool = nv::output::outputState().reportTool;
    // Each of the four hooks of the legacy report window is set.
    ASSERT_TRUE(tool.FindReportByRprName && tool.ShowReport && tool.CreateNewReportFromRprFile &&
                tool.DesignReport);
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFReportingToolMain"));
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFReportUserRights"));
    TNorReportDesigner d;
    d.setCnn(db());
    d.setCnnList(db());
    // The hooked DesignReport opens the design window, which is cancelled at once.
    expectModal("FReportingToolMain", nv::forms::mrCancel);
    tool.DesignReport(&d, "KESRASETUP");
}

// "Yeni Rapor Formatı" of the legacy report window converts its file and opens the designer
// when no central server is configured, and when the central copy has no report tables yet.
TEST_P(ReportMainWindow, ANewReportStyleNeedsNoCentralServer)
{
    // Registers the output windows so that TFFilitre can be created.
    nv::output::RegisterOutputWindows();
    nv::forms::InstallFormOpener();
    // The column type comes from the backend's dialect, so the same DDL runs on both backends.
    db()->execute("CREATE TABLE MUSTERI (ADI " + db()->dialect().columnType(nv::db::FieldKind::WideString, 30) + ")");
    // A legacy definition: the SQL on its first line, then the layout, with CRLF line ends.
    home.writeFile("RPR/SATIS.RPR", "SELECT ADI FROM MUSTERI\r\nAdi\r\n----------\r\n[ADI     ]\r\n");
    // Two setups, each with a new filter window: a Deployment.ini with no server, and a central
    // copy whose report tables are dropped.
    const struct {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"no central server", [&] { home.writeFile("Deployment.ini", "[Security]\n"); }},
        {"an empty central copy",
         [&] {
             makeCentral();
             // Rights are dropped before reports, in the same order as in the failing-tree case.
             for (const char *t : {"RT_USERRIGHTS", "RT_REPORTS"})
                 central->execute(QStringLiteral("DROP TABLE ") + t);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        std::unique_ptr<nv::output::TFFilitre, FreeForm> w(
            static_cast<nv::output::TFFilitre *>(nv::forms::CreateForm("TFFilitre")));
        ASSERT_TRUE(w);
        // RaporAdi names the file under RPR that the button converts.
        w->RaporAdi = "SATIS.RPR";
        w->show();
        QString sql;
        expectModal("FReportingToolMain", [&sql](QDialog *d) {
            auto *design = static_cast<TFReportingToolMain *>(d);
            sql = design->frmDesign1->Designer()->ReportSqlText();
            design->done(nv::forms::mrCancel);
        });
        w->btnNewReportStyleClick();
        // The designer holds the file's first line as its SQL.
        EXPECT_EQ(sql.trimmed(), "SELECT ADI FROM MUSTERI");
    }
}

// "Raporu Göster" of a converted definition not saved yet says so once, not that the report
// has no SQL while its SQL is shown; once saved it runs.
TEST_P(ReportMainWindow, ANewDefinitionShownBeforeItIsSavedSaysOnlyThatItIsNotThere)
{
    nv::output::RegisterOutputWindows();
    nv::forms::InstallFormOpener();
    db()->execute("CREATE TABLE MUSTERI (ADI " + db()->dialect().columnType(nv::db::FieldKind::WideString, 30) + ")");
    home.writeFile("RPR/SATIS.RPR", "SELECT ADI FROM MUSTERI\r\nAdi\r\n----------\r\n[ADI     ]\r\n");
    // No central server, so the converted definition exists only in the designer until it is
    // saved.
    home.writeFile("Deployment.ini", "[Security]\n");
    std::unique_ptr<nv::output::TFFilitre, FreeForm> w(
        static_cast<nv::output::TFFilitre *>(nv::forms::CreateForm("TFFilitre")));
    ASSERT_TRUE(w);
    w->RaporAdi = "SATIS.RPR";
    w->show();
    expectModal("FReportingToolMain", [](QDialog *d) {
        auto *design = static_cast<TFReportingToolMain *>(d)->frmDesign1;
        // The SQL is already in the designer, yet the report is not saved.
        EXPECT_FALSE(design->Designer()->GetSql().isEmpty());
        // Before saving, only the "not there" prompt is expected, not the one about missing SQL.
        expectPrompt(Kind::Information, "Rapor yüklemedi. (Rapor Yok)");
        design->AShowReport->trigger();
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());

        design->UpdateActions();
        // A freshly converted definition counts as changed, so saving is enabled.
        ASSERT_TRUE(design->ASaveReport->isEnabled());
        design->ASaveReport->trigger();
        FilterSeen seen;
        expectFilterWindow(seen, nv::forms::mrCancel);
        design->AShowReport->trigger();
        // Once saved, showing the report opens the filter window exactly once.
        EXPECT_EQ(seen.runs, 1);
        static_cast<nv::forms::TFormML *>(d)->done(nv::forms::mrCancel);
    });
    w->btnNewReportStyleClick();
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportMainWindow,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendParamName());

} // namespace
} // namespace nvtest

#pragma GCC diagnostic pop
