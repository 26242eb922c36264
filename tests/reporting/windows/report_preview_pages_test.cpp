// The report preview's other pages: the band engine's preview (stored and generated layouts,
// zoom, pages, progress and cancel, exports), the spreadsheet page (refilter, save), the output
// types that close the window, and "Filtrele".
#include "report_preview_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "platform/report/band_report.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/status_bar.h"
#include "reporting/windows/filter_window.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTimer>

using namespace nvtest;
using nv::report::ReportPreview;

namespace
{

class ReportPreviewPagesTest : public ReportPreviewTest
{
protected:
    // Every text of the pages shown.
    static QStringList preparedTexts(TFReportingToolPreview *w)
    {
        QStringList out;
        for (const auto &page : w->frxPreview1->prepared().pages)
            for (const auto &item : page.items())
                out << item.text;
        return out;
    }

    // The texts of the generated layout's text objects, in their order.
    static QStringList layoutTexts()
    {
        QStringList out;
        for (const nv::report::TextObject *t : nv::reporting::fReportToolDM()->frx.report().textObjects())
            out << t->text;
        return out;
    }
};

// The same, with the data module on the company database and its setup database, so that the
// language dictionary is there.
class ReportPreviewLanguageTest : public ReportPreviewPagesTest
{
protected:
    void SetUp() override
    {
        ReportPreviewPagesTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        writeDatabaseIni(home->path(), GetParam(), QStringLiteral("DB\\HOTEL.DB"),
                         pg ? pg->name() : QString(), QStringLiteral("firma"));
        nv::core::resetValues();
        nv::core::ResetCaches();
        nv::lang::resetDictionary();
        nv::core::CreateDataModule();
        ASSERT_TRUE(nv::core::FSDM && nv::core::FSDM->DBSetup);
        ASSERT_TRUE(nv::core::SetupDBOlustur());
        setLanguage("TR");
    }

    void TearDown() override
    {
        // The windows read their rows on the test's own connections, not the module's.
        nv::lang::resetDictionary();
        nv::core::DestroyDataModule();
        nv::core::ResetCaches();
        nv::core::resetValues();
        ReportPreviewPagesTest::TearDown();
    }

    static void setLanguage(const QString &code)
    {
        nv::core::gv().LanguageCode = code;
        nv::core::gv().TranslationOn = code != QLatin1String("TR");
    }

    static void addWord(const QString &tr, const QString &en)
    {
        nv::core::FSDM->DBSetup->execute(
            "INSERT INTO LANGDICT (APPNAME, TYPE, TR, EN) VALUES ('', 0, :T, :E)",
            {{"T", tr}, {"E", en}});
    }
};

} // namespace

// Type 3 builds the laser layout and type 4 the dot-matrix one, so FFRReportType is 0 for 3 and 1
// for 4. Each pass uses a fresh stored definition and its own window.
TEST_P(ReportPreviewPagesTest, GeneratedLayoutsForLaserAndDotMatrix)
{
    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        auto org = stored();
        TNorReportDesigner *d = org.get();
        TFReportingToolPreview *w = run(d, true, type);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->PC->currentIndex(), TFReportingToolPreview::PageFastReport);
        // A page count above zero alone can hold while the job still runs, so the wait also needs
        // FBusy cleared. The limit is 20 s because the layout is built and prepared first.
        ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
        EXPECT_EQ(nv::reporting::fReportToolDM()->FFRReportType, type == 3 ? 0 : 1);
        EXPECT_TRUE(w->action(type == 3 ? "actDinamikLazer" : "actDinamikNokta")->isChecked());
        const QStringList texts = preparedTexts(w);
        // FalseX1 is a data value, so finding it shows that rows reached the pages. On failure
        // every text is printed, joined by bars.
        EXPECT_TRUE(texts.contains("FalseX1")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.join('|').contains(QString::fromUtf8("Satış Listesi")));
        // Panel 0 reads "Hazır - current / count", and the current page after preparation is 1.
        EXPECT_EQ(w->SBar->panelText(0), QString::asprintf("Hazır - 1 / %d", w->frxPreview1->pageCount()));
        // No stored layout: "Özel Tasarım" cannot run.
        EXPECT_FALSE(w->action("actOzelTasarim")->isEnabled());
    }
}

TEST_P(ReportPreviewPagesTest, StoredLayoutZoomAndPages)
{
    // A layout made by the laser type, stored with the definition.
    auto first = stored();
    TNorReportDesigner *d = first.get();
    TFReportingToolPreview *gen = run(d, true, 3);
    ASSERT_TRUE(gen);
    ASSERT_TRUE(waitFor([gen] { return gen->frxPreview1->pageCount() > 0; }, 20000));
    const QByteArray layout = nv::report::reportToXml(nv::reporting::fReportToolDM()->frx.report());
    auto org = stored();
    org->FastReportDesign() = layout;
    d = org.get();
    TFReportingToolPreview *w = run(d, true, 2);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->action("actOzelTasarim")->isChecked());
    ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
    EXPECT_TRUE(w->action("actOzelTasarim")->isEnabled());
    EXPECT_TRUE(preparedTexts(w).contains("FalseX1"));

    // The page-width entry switches the zoom mode. A number entry such as "130 %" becomes the
    // factor 1.3.
    w->ZoomComboChanged(QString::fromUtf8("Sayfa Genişliği"));
    EXPECT_EQ(w->frxPreview1->zoomMode(), ReportPreview::ZoomMode::PageWidth);
    w->ZoomComboChanged("130 %");
    EXPECT_NEAR(w->frxPreview1->zoom(), 1.3, 1e-9);
    // The combo's text is written back through the event loop, without the blank: "130%".
    QCoreApplication::processEvents();
    EXPECT_EQ(w->cmbZoom->text(), "130%");
    // Each step of actBuyut and actKucult moves the zoom by 25 points, so 130 becomes 155 and then
    // 130 again.
    w->action("actBuyut")->trigger();
    EXPECT_EQ(w->cmbZoom->text(), "155%");
    w->action("actKucult")->trigger();
    EXPECT_EQ(w->cmbZoom->text(), "130%");

    // After the last page the page combo and the status both show the count, such as "Hazır - 3 /
    // 3" for three pages.
    w->action("actSonSayfa")->trigger();
    const int count = w->frxPreview1->pageCount();
    EXPECT_EQ(w->cmbPage->text(), QString::number(count));
    EXPECT_EQ(w->SBar->panelText(0), QString::asprintf("Hazır - %d / %d", count, count));

    // Ten bytes are no layout.
    w->Designer->FastReportDesign() = QByteArray(10, 'x');
    // Building the laser layout again checks the stored design once more. The ten bytes cannot be
    // read, so "Özel Tasarım" ends disabled once the job is over.
    w->action("actDinamikLazer")->trigger();
    ASSERT_TRUE(waitFor([w] { return !w->FBusy; }));
    EXPECT_FALSE(w->action("actOzelTasarim")->isEnabled());
}

TEST_P(ReportPreviewPagesTest, StopDuringPreparationAndTheStatusTexts)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    QStringList texts;
    bool stopped = false;
    // The handler runs on every progress signal of the job and checks, each time, the busy state,
    // panel 1 and the stop action. It has w as its context, so it goes with the window.
    QObject::connect(w->frxPreview1, &ReportPreview::workProgress, w, [&] {
        texts << w->SBar->panelText(0);
        EXPECT_TRUE(w->FBusy);
        EXPECT_TRUE(w->SBar->isPanelVisible(1));
        EXPECT_TRUE(w->action("actDurdur")->isEnabled());
        // Only the first progress tries to close and then stops the job. Later signals only record
        // the status text.
        if (!stopped) {
            stopped = true;
            // Closing is refused while the job runs.
            EXPECT_FALSE(w->close());
            w->action("actDurdur")->trigger();
        }
    });
    // The window opens on the grid page, and switching to the Rapor tab starts the preparation.
    // The wait returns once FBusy is cleared by the stop.
    w->Ribbon->setActiveTab(w->rTabRapor);
    ASSERT_TRUE(waitFor([w] { return !w->FBusy; }));
    EXPECT_TRUE(stopped);
    ASSERT_FALSE(texts.isEmpty());
    // The first text the job shows is "Hazırlanıyor...". After the stop the status goes back to
    // the "Hazır - " form, the progress panel hides and "Durdur" is disabled.
    EXPECT_EQ(texts.first(), QString::fromUtf8("Hazırlanıyor..."));
    EXPECT_TRUE(w->SBar->panelText(0).startsWith(QString::fromUtf8("Hazır - ")));
    EXPECT_FALSE(w->SBar->isPanelVisible(1));
    EXPECT_FALSE(w->action("actDurdur")->isEnabled());
}

TEST_P(ReportPreviewPagesTest, PreviewPdfAndMail)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d, true, 3);
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
    const QString pdf = home->file("fr.pdf");
    // The save dialog whose title contains "PDF" is answered with this path, and Pdf() writes the
    // prepared pages there.
    expectInput(nv::prompt::Kind::SaveFile, "PDF", pdf);
    w->Pdf();
    EXPECT_TRUE(pdfText(pdf).contains("FalseX1"));

    // The launches are read from startedPrograms(). The mail is right when an xdg-email launch got
    // a .pdf among its arguments.
    w->MailGonder();
    bool handed = false;
    for (const auto &p : startedPrograms())
        if (p.program.contains("xdg-email") && p.arguments.join(' ').contains(".pdf"))
            handed = true;
    EXPECT_TRUE(handed);
}

TEST_P(ReportPreviewPagesTest, SpreadsheetFollowsFiltreleAndSaves)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    // Switching to the Excel tab fills the spreadsheet page from the rows the window already has.
    w->Ribbon->setActiveTab(w->rTabExcel);
    EXPECT_EQ(w->PC->currentIndex(), TFReportingToolPreview::PageSheet);
    auto *model = static_cast<QStandardItemModel *>(w->dxSpreadSheet1->model());
    // The rows and the footer.
    EXPECT_EQ(model->rowCount(), 5);
    const QString sheet = w->SheetFileName();
    EXPECT_TRUE(QFileInfo::exists(sheet));
    // The sheet's file exists, and it does not sit directly in the system temp folder under its
    // own name.
    EXPECT_FALSE(sheet.startsWith(QDir::tempPath() + "/" + QFileInfo(sheet).fileName()));

    // The filter window is scripted: its extra condition KODU > 2 is typed in and OK is clicked.
    // This leaves KODU 3 and 4 plus the footer, which makes 3 rows.
    expectModal("FReportingToolFilter", [](QDialog *dlg) {
        auto *f = static_cast<nv::reporting::TFReportingToolFilter *>(dlg);
        f->frmFilter1->txtEkKosul->setText("KODU > 2");
        f->btnTamam->click();
    });
    w->action("actFrFiltrele")->trigger();
    waitFetched(w);
    EXPECT_EQ(model->rowCount(), 3);

    // Saving as x.xls writes x.xlsx. The extension is replaced, not added to.
    expectInput(nv::prompt::Kind::SaveFile, "Kaydet", home->file("x.xls"));
    w->SaveSheet();
    EXPECT_TRUE(QFileInfo::exists(home->file("x.xlsx")));
    // An existing file is replaced only when the user says so.
    expectInput(nv::prompt::Kind::SaveFile, "Kaydet", home->file("x.xls"));
    // The second save to the same name asks a question naming x.xlsx. Answering No keeps the file
    // that is there.
    expectPrompt(nv::prompt::Kind::Question, "x.xlsx", nv::prompt::Answer::No);
    w->SaveSheet();
    // A name with an extension other than .xls is kept as it is.
    expectInput(nv::prompt::Kind::SaveFile, "Kaydet", home->file("x.bin"));
    w->SaveSheet();
    EXPECT_TRUE(QFileInfo::exists(home->file("x.bin")));
}

TEST_P(ReportPreviewPagesTest, PreviewTypeAndWorkbookTypeClose)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    // Type 1 shows the grid print preview as a modal dialog, and this test cancels it. ShowReport
    // then returns nullptr because the window closed itself.
    expectModal("GridPrintPreview", nv::forms::mrCancel);
    EXPECT_EQ(TFReportingToolPreview::ShowReport(d, nullptr, true, 1), nullptr);
    // Flushing the deferred deletes removes the closed window before the top-level widgets are
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(modalRuns(), QStringList{"GridPrintPreview"});

    // Type 5 only saves a workbook: t5.xls is asked for and t5.xlsx is written.
    expectInput(nv::prompt::Kind::SaveFile, "Excel", home->file("t5.xls"));
    EXPECT_EQ(TFReportingToolPreview::ShowReport(d, nullptr, true, 5), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFileInfo::exists(home->file("t5.xlsx")));
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFReportingToolPreview *>(top));
}

TEST_P(ReportPreviewPagesTest, DesignRunsTheDesignerThenTheReportAgainOnACopy)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    QPointer<TFReportingToolPreview> w = run(d);
    ASSERT_TRUE(w);
    QStringList designed;
    // The hook stands in for the designer. It records the caption and the database name, then
    // renames the copy it is given, so the reopened window must carry the new title.
    nv::reporting::reportingHooks().DesignReport = [&](TNorReportDesigner *dsg, const QString &db) {
        designed << dsg->ReportCaption() + "|" + db;
        dsg->setReportCaption("Yeni Başlık");
    };
    w->action("actTasarla")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The designer is called with the definition's caption and the setup database name.
    EXPECT_EQ(designed, QStringList{QString::fromUtf8("Satış Listesi|KESRASETUP")});
    // The first window closed itself after the designer, so the QPointer is null once the deferred
    // deletes are done.
    EXPECT_FALSE(w);
    TFReportingToolPreview *again = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && !p->isBeingDestroyed())
            again = p;
    ASSERT_TRUE(again);
    // The new window is added to the fixture's list so that teardown closes it too.
    windows.push_back(again);
    EXPECT_EQ(again->windowTitle(), QString::fromUtf8("Yeni Başlık"));
}

TEST_P(ReportPreviewLanguageTest, GeneratedLayoutsTranslateStaticTextsOnly)
{
    // The title, a column caption, and a data value that must stay as it is.
    addWord(QString::fromUtf8("SATIS LISTESI"), "Sales List");
    addWord("ADI", "Name");
    addWord("ABC", "Alphabet");
    // The English expected for the two static texts. Every other static text must stay as it is in
    // Turkish.
    const QMap<QString, QString> english{{QString::fromUtf8("Satış Listesi"), "Sales List"},
                                         {"ADI", "Name"}};
    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        // The language is set and the dictionary reloaded before each run, because the layout is
        // built from them. The lambda returns both the layout's texts and the prepared pages'
        // texts.
        const auto generate = [&](const QString &language) {
            setLanguage(language);
            nv::lang::SozlukYukle();
            auto org = stored();
            TNorReportDesigner *d = org.get();
            TFReportingToolPreview *w = run(d, true, type);
            EXPECT_TRUE(w && waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
            return std::pair{layoutTexts(), w ? preparedTexts(w) : QStringList()};
        };
        const auto [turkish, turkishPages] = generate("TR");
        // Entries for the field texts too: they must not be used.
        if (type == 3)
            for (const QString &text : turkish)
                if (text.contains(u'['))
                    addWord(nv::lang::NormalizeKey(text), "Field " + text);
        const auto [translated, pages] = generate("EN");
        // Both runs give the same number of text objects in the same order, so the texts are
        // compared index by index.
        ASSERT_EQ(translated.size(), turkish.size());
        ASSERT_TRUE(turkish.contains(QString::fromUtf8("Satış Listesi"))) << turkish.join('|').toStdString();
        ASSERT_TRUE(turkish.contains("ADI"));
        int fields = 0;
        for (qsizetype i = 0; i < turkish.size(); ++i) {
            SCOPED_TRACE(turkish[i].toStdString());
            if (turkish[i].contains(u'[')) {
                // A field text is the same expression in every language.
                ++fields;
                EXPECT_EQ(translated[i], turkish[i]);
            } else {
                // english.value falls back to the Turkish text. This way "ADI" must become "Name",
                // and a text without an entry must stay unchanged.
                EXPECT_EQ(translated[i], english.value(turkish[i], turkish[i]));
            }
        }
        EXPECT_GT(fields, 0);
        const QString shown = pages.join('|');
        EXPECT_TRUE(shown.contains("Sales List")) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QString::fromUtf8("Satış Listesi")));
        EXPECT_TRUE(pages.contains("Name"));
        EXPECT_TRUE(pages.contains("abc"));
        EXPECT_TRUE(pages.contains("FalseX1"));
        EXPECT_FALSE(shown.contains("Alphabet"));
        // In the Turkish run the caption is shown untranslated.
        EXPECT_TRUE(turkishPages.contains("ADI"));
    }
}

// Release() of the window while page 2 prepares a long report, from the job's own progress and
// from a timer that fires in the events the job lets through: the job stops, Release returns,
// the window goes once the job is over, and nothing of the job reaches it afterwards.
TEST_P(ReportPreviewPagesTest, ReleaseDuringPreparationStopsTheJobBeforeTheFree)
{
    // Adding rows 5 to 600 in one transaction makes the preparation long enough for several
    // progress signals.
    cnn->beginTrans();
    for (int k = 5; k <= 600; ++k)
        cnn->execute("INSERT INTO SATIS (KODU, ADI) VALUES (:K, :A)",
                     {{"K", k}, {"A", QStringLiteral("Satır %1").arg(k)}});
    cnn->commitTrans();
    enum class From { Progress, Timer };
    for (From from : {From::Progress, From::Timer}) {
        SCOPED_TRACE(int(from));
        auto org = stored();
        TNorReportDesigner *d = org.get();
        QPointer<TFReportingToolPreview> w = run(d);
        ASSERT_TRUE(w);
        // The probe is the context of both connections. It is destroyed at the end of each pass,
        // so no handler outlives the locals it captures.
        QObject probe;
        int progress = 0, afterRelease = 0, stops = 0;
        bool releasing = false, released = false;
        QString status;
        // releasing is set before Release(), so any progress signal that comes during or after it
        // counts as afterRelease. The status is read only if the window still exists.
        const auto release = [&] {
            releasing = true;
            EXPECT_TRUE(w && w->FBusy);
            w->Release();
            released = true;
            if (w)
                status = w->SBar->panelText(0);
        };
        QObject::connect(w->frxPreview1, &ReportPreview::workProgress, &probe, [&] {
            ++progress;
            if (releasing) {
                ++afterRelease;
                return;
            }
            // The release happens on the third progress signal, once the job is well under way.
            if (progress != 3)
                return;
            if (from == From::Progress) {
                release();
            } else {
                // The job lets events through once 50 ms went by.
                QTimer::singleShot(0, &probe, release);
                QThread::msleep(80);
            }
        });
        QObject::connect(w->frxPreview1, &ReportPreview::workStopped, &probe, [&] {
            if (releasing)
                ++stops;
        });
        // A QPointer to the status bar shows whether it went with the window.
        QPointer<nv::ui::StatusBar> bar = w->SBar;
        // The preparation runs inside this call, so Release has already happened when it returns.
        w->Ribbon->setActiveTab(w->rTabRapor);
        EXPECT_TRUE(released);
        EXPECT_EQ(afterRelease, 0);
        EXPECT_LE(stops, 1);
        // The status texts stopped with the free.
        if (bar) {
            EXPECT_EQ(bar->panelText(0), status);
        }
        // Events and deferred deletes are pumped for 300 ms so that the window's deletion, posted
        // once the job ends, can take place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDeadlineTimer settle(300);
        while (!settle.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(w);
        EXPECT_FALSE(bar);
        EXPECT_EQ(afterRelease, 0);
        EXPECT_GT(progress, 0);
        // The caller's definition is whole.
        EXPECT_EQ(org->ReportCaption(), QString::fromUtf8("Satış Listesi"));
    }
}

// Under a real display (xvfb-run, NV_SCREENS=folder) each page is kept as a picture.
TEST_P(ReportPreviewPagesTest, EachTabShowsItsPage)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d, true, 3);
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
    const QString screens = qEnvironmentVariable("NV_SCREENS");
    // The three tabs are paired with the names used for the pictures.
    const std::pair<nv::ui::RibbonTab *, const char *> tabs[] = {
        {w->rTabListe, "grid"}, {w->rTabRapor, "fast-report"}, {w->rTabExcel, "sheet"}};
    for (const auto &[tab, name] : tabs) {
        ASSERT_TRUE(w->Ribbon->setActiveTab(tab));
        // The page shown has the same index as its tab on the ribbon.
        EXPECT_EQ(w->PC->currentIndex(), w->Ribbon->tabs().indexOf(tab));
        // Status panel 3 is visible only on the grid tab.
        EXPECT_EQ(w->SBar->isPanelVisible(3), tab == w->rTabListe);
        QCoreApplication::processEvents();
        // Pictures are saved only on the SQLite run, so one set is kept for each test run.
        if (!screens.isEmpty() && !postgres())
            w->grab().save(screens + "/rprev-" + name + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportPreviewPagesTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, ReportPreviewLanguageTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendParamName());
