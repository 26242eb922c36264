// The list window's printing over the real report chooser and layout-report host on both back
// ends: the template folder, the report sources, the printers of the private CUPS daemon, the
// views handed over, the preview of a template, the clean-up after a failing chooser; the
// report designer behind its password, and the list template through the output dispatcher.
#include "cups_server.h"
#include "fast_report_fixture.h"
#include "modal_script.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/list/report_host_link.h"
#include "forms/list/std_list_window.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fr_rapor_sec.h"
#include "output/output_windows.h"
#include "output/text/text_report_window.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/print/printer_list.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview_window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace nv::output;
using nv::core::FSDM;
using nv::core::gv;
using nv::forms::FindForm;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace
{

// The window's page caption. ReadFormValues sets it as CTSG, and the dispatcher test expects it in
// three places: on the form-caption menu, at the front of the print question and as the report
// title.
const QString kPageCaption = QString::fromUtf8("Oda Listesi");

// A list window over R, its component name longer than a template name takes.
class TFRListe : public nv::forms::TFStdDev
{
public:
    // The object name FRLISTEKART sets the template folder RPRTSR/FRLISTEKART/ that folderOf
    // builds. The text templates the tests expect are named FRLISTEK, the first eight letters of
    // it.
    explicit TFRListe(QWidget *parent = nullptr) : TFStdDev(parent)
    {
        setObjectName("FRLISTEKART");
        setWindowTitle("Rapor Listesi");
        // Rows are ordered by ID, so focus index 0, 1 and 2 are Ali, Berk and Cem. The preview
        // test relies on this order.
        tDBG->eTableName = "R";
        tDBG->eOrder = "ID";
    }
    // Runs when the form reads its values. It sets the caption the list report prints under and
    // turns the record page on, which the record-page test needs to reach page TSR.
    void ReadFormValues() override
    {
        CTSG = kPageCaption;
        KayitSayfasiAktif = true;
    }
};

// A chooser whose run fails.
class TFBozukSec : public TFRaporSec
{
public:
    explicit TFBozukSec(QWidget *parent = nullptr) : TFRaporSec(parent) {}
    // Throws from inside the chooser's run. The failing-chooser test can then check that the
    // window undoes its print set-up on the exception path too.
    int showChooser() override { throw nv::Error("Seçici bozuk"); }
};

// What the chooser was given, read while it runs.
struct Handed {
    QString folder;
    QStringList files;
    QString selected;
    QStringList printers;
    // Keyed by the host's source names. A name the host has not bound is stored as null, which is
    // what the tests compare against.
    QMap<QString, nv::db::DataSet *> sources;
    nv::grid::TableView *listView = nullptr;
    nv::grid::TableView *recordView = nullptr;
    // True when the list's after-scroll handler was empty while the chooser ran.
    bool scrollDetached = false;
    bool controlsOff = false;
};

class ListPrint : public outtest::FastReportTest
{
protected:
    void SetUp() override
    {
        FastReportTest::SetUp();
        // Stops when the base fixture skipped the backend or failed, so no rows are added to a
        // missing database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // libcups keeps the server of its first call.
        nvtest::CupsServer::instance();
        // Switches the rights check off so that the print and template actions run for the test
        // user.
        gv().RightsCheckOn = false;
        // Three rows of R. The third column holds the names Ali, Berk and Cem that the previews
        // and the list output are searched for.
        addRows({{1, "A", "Ali", 10}, {2, "A", "Berk", 20}, {3, "B", "Cem", 30}});
    }
    void TearDown() override
    {
        // `window` is a QPointer, so a form freed elsewhere is null here and is not freed twice.
        if (window)
            nv::forms::FreeForm(window);
        FastReportTest::TearDown();
    }
    TFRListe *open()
    {
        // Each call gives a fresh form that reads the table as it is now. The dispatcher test
        // depends on this after it empties R.
        if (window)
            nv::forms::FreeForm(window);
        window = nv::forms::MakeForm<TFRListe>();
        window->show();
        EXPECT_TRUE(window->tDBG->isActive());
        return window;
    }
    // Example: folderOf("Ozel") gives programFolder + "RPRTSR/FRLISTEKART/Ozel/", and an empty
    // argument gives the base folder. Both end in a slash, so a file name can be appended
    // directly.
    static QString folderOf(const QString &ozel = {})
    {
        QString f = nv::programFolder() + "RPRTSR/FRLISTEKART/";
        return ozel.isEmpty() ? f : f + ozel + "/";
    }
    // A layout showing the current row's AD in its title band.
    static void writeRowLayout(const QString &path)
    {
        // The folder is created first, because a test may have just removed the whole RPRTSR tree.
        QDir().mkpath(QFileInfo(path).path());
        nv::report::Report r;
        r.addPage()
            ->addBand(nv::report::BandKind::ReportTitle, "ReportTitle1")
            ->addText("Ad", {0, 0, 300, 18}, "[frDB.\"AD\"]");
        nv::report::saveReport(r, path);
    }
    // The chooser's next run: what it was handed goes to `handed`, then `work` (if any) runs
    // on it before it closes.
    void expectChooser(Handed *handed, std::function<void(TFRaporSec *)> work = {})
    {
        // Everything is read while the dialog is still open. The binding checks go through
        // FindReportHost, so they see the host the print action prepared for this run.
        nvtest::expectModal("FRaporSec", [this, handed, work](QDialog *d) {
            auto *c = static_cast<TFRaporSec *>(d);
            if (handed) {
                handed->folder = c->setup_altdizin;
                for (int i = 0; i < c->RFLB->count(); ++i)
                    handed->files << c->RFLB->item(i)->text();
                handed->selected = c->selectedFile();
                for (int i = 0; i < c->CBPrinter->count(); ++i)
                    handed->printers << c->CBPrinter->itemText(i);
                // With no host found, the sources map stays empty, and the later lookups of frDB…
                // return null.
                if (auto *host = nv::forms::FindReportHost())
                    for (const char *name : {"frDB", "frDB2", "frDB3", "frDB4", "frDB6"})
                        handed->sources[name] = host->boundDataSet(name);
                handed->listView = c->DBG;
                handed->recordView = c->RDBD;
                // An empty after-scroll handler means the window detached it for the duration of
                // the print.
                handed->scrollDetached = !window->tDBG->onAfterScroll;
                handed->controlsOff = window->tDBG->controlsDisabled();
            }
            if (work)
                work(c);
            // Cancels only a chooser that is still shown. The work callback may already have
            // closed it.
            if (c->isVisible())
                c->done(nv::forms::mrCancel);
        });
    }
    // The next preview's page texts, read from the live host.
    void expectPreview(QStringList *texts)
    {
        // Matches the preview by its component name. It reads the prepared pages from the host
        // form named FFastReport3 while it is still alive, then closes the preview with 1.
        nvtest::expectModal(
            QLatin1String(nv::report::ReportPreviewWindow::ComponentName), [texts](QDialog *p) {
                if (auto *host = qobject_cast<TFFastReport3 *>(FindForm("FFastReport3")))
                    for (const auto &page : host->fr.prepared().pages)
                        *texts << page.texts();
                p->done(1);
            });
    }
    // An after-scroll handler that counts.
    void countScrolls()
    {
        // Resets the counter and installs a counting handler. expectCleanedUp later checks that
        // this same handler is back on the list after a print.
        scrolls = 0;
        window->tDBG->onAfterScroll = [this](nv::db::DataSet &) { ++scrolls; };
    }
    void expectCleanedUp()
    {
        // Flushes deferred deletes so that forms freed with deleteLater no longer show up in
        // FindForm.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(FindForm("FRaporSec"));
        EXPECT_FALSE(FindForm("FFastReport3"));
        EXPECT_FALSE(window->tDBG->controlsDisabled());
        ASSERT_TRUE(window->tDBG->onAfterScroll);
        // Moving one row must fire the handler exactly once. This shows the handler was reattached
        // and not lost or doubled.
        const int before = scrolls;
        window->tDBG->next();
        EXPECT_EQ(scrolls, before + 1) << "the after-scroll handler is back";
    }

    QPointer<TFRListe> window;
    int scrolls = 0;
};

TEST_P(ListPrint, TheChooserGetsTheFolderPrintersSourcesAndViews)
{
    // This test reads the printer list from the private CUPS server, so it needs one.
    NV_REQUIRE_CUPS();
    struct Case {
        const char *ozel;
        bool balance, branch, record;
    };
    // Two cases. The first has no subfolder and no extra sources. The second uses subfolder Ozel
    // with a balance set, the branch table open and a record set, so every optional source is
    // bound.
    for (const Case &k : {Case{"", false, false, false}, Case{"Ozel", true, true, true}}) {
        SCOPED_TRACE(k.ozel);
        const QString folder = folderOf(k.ozel);
        // Removes the whole report tree, so the test also proves that printing creates the
        // template folder.
        QDir(nv::programFolder() + "RPRTSR").removeRecursively();
        // Whether tSube is open decides whether the host gets it as frDB6.
        if (k.branch)
            FSDM->tSube->open();
        else
            FSDM->tSube->close();
        TFRListe *w = open();
        w->FOzelYazdirDizin = k.ozel;
        nv::core::TDDSet *balance = nullptr;
        if (k.balance) {
            // A set named QBAKIYE and owned by the window. The host is expected to bind it as
            // frDB4.
            balance = new nv::core::TDDSet(w);
            balance->setObjectName("QBAKIYE");
        }
        nv::core::TDDSet *rec = nullptr;
        if (k.record) {
            rec = new nv::core::TDDSet(w);
            rec->eTableName = "R";
            rec->open();
            // The record set becomes frDB2, and the record view RDBD is handed to the chooser next
            // to the list grid.
            w->setTRec(rec);
            // Two layouts there already: the first is selected.
            writeRowLayout(folder + "B.FR3");
            // B is written before A, yet the chooser lists A first and selects it, so the list is
            // sorted and not in creation order.
            writeRowLayout(folder + "A.FR3");
        }
        // A host left from an earlier report is freed first.
        QPointer<TFFastReport3> earlier = TFFastReport3::PrepareForm(0);
        // A host prepared here before the print must be freed by the print, as
        // EXPECT_FALSE(earlier) checks below.
        countScrolls();
        Handed h;
        expectChooser(&h);
        w->action("AYazdir")->trigger();
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());

        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_EQ(w->RaporDizin, folder);
        // The chooser is given the folder relative to the program folder. It is resolved and given
        // a slash so it can be compared with folderOf.
        EXPECT_EQ(QDir(nv::programFolder()).absoluteFilePath(h.folder) + "/", folder);
        if (k.record) {
            EXPECT_EQ(h.files, QStringList({"A.FR3", "B.FR3"}));
            EXPECT_EQ(h.selected, "A.FR3");
        } else {
            EXPECT_TRUE(h.files.isEmpty());
        }
        // The chooser lists exactly the system printer names, and each queue of the test CUPS
        // server is among them.
        EXPECT_EQ(h.printers, nv::print::printerNames());
        for (const QString &queue : nvtest::CupsServer::queues())
            EXPECT_TRUE(h.printers.contains(queue)) << queue.toStdString();
        EXPECT_EQ(h.sources["frDB"], w->tDBG);
        EXPECT_EQ(h.sources["frDB2"], rec);
        // frDB3 is never bound by a list print.
        EXPECT_EQ(h.sources["frDB3"], nullptr);
        EXPECT_EQ(h.sources["frDB4"], balance);
        EXPECT_EQ(h.sources["frDB6"], k.branch ? FSDM->tSube : nullptr);
        EXPECT_EQ(h.listView, w->DBG);
        EXPECT_EQ(h.recordView, k.record ? w->RDBD : nullptr);
        EXPECT_TRUE(h.scrollDetached);
        EXPECT_TRUE(h.controlsOff);
        EXPECT_FALSE(earlier);
        expectCleanedUp();
    }
    // Leaves tSube closed for the tests that follow.
    FSDM->tSube->close();
}

TEST_P(ListPrint, ScreenPreviewsTheFocusedRowAndASecondPrintWorks)
{
    // The previews are checked through their text, which needs pdftotext.
    FR_REQUIRE_PDFTOTEXT();
    writeRowLayout(folderOf() + "Satir.FR3");
    TFRListe *w = open();
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        // With the selection cleared, only the focused row is printed. Row 1 shows Berk and row 2
        // shows Cem, and Ali (row 0) must not appear in either.
        w->DBG->controller()->clearSelection();
        w->DBG->controller()->setFocusedRow(row);
        QStringList texts;
        expectChooser(nullptr, [this, &texts](TFRaporSec *c) {
            expectPreview(&texts);
            c->BtnEkranClick();
        });
        w->AYazdirExecute();
        EXPECT_TRUE(texts.contains(row == 1 ? "Berk" : "Cem")) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains("Ali")) << texts.join('|').toStdString();
    }
    // From the filter row: the first data row is printed.
    nv::grid::GridController *c = w->DBG->controller();
    // With the focus in the filter row there is no focused data row. The print then selects and
    // prints the first row, Ali, which selectedCount 1 confirms.
    c->setFocusedRow(2);
    c->clearSelection();
    c->filterRow()->setVisible(true);
    c->filterRow()->focus();
    ASSERT_TRUE(c->filterRow()->isFocused());
    QStringList texts;
    expectChooser(nullptr, [this, &texts](TFRaporSec *chooser) {
        expectPreview(&texts);
        chooser->BtnEkranClick();
    });
    w->AYazdirExecute();
    EXPECT_EQ(c->selectedCount(), 1);
    EXPECT_TRUE(texts.contains("Ali")) << texts.join('|').toStdString();
}

TEST_P(ListPrint, AFailingChooserLeavesTheControlsOnAndTheScrollHandlerBack)
{
    // Registers the failing chooser under the real chooser's class name, so the window's print
    // creates it.
    nv::forms::RegisterFormClass<TFBozukSec>("TFRaporSec");
    TFRListe *w = open();
    countScrolls();
    // The chooser's error reaches the caller, and the clean-up is checked after it.
    EXPECT_THROW(w->AYazdirExecute(), nv::Error);
    expectCleanedUp();
    // The real chooser again: the same window prints.
    RegisterOutputWindows();
    // RegisterOutputWindows above has put the real chooser back. ADYazdir also goes through the
    // chooser and binds the list as frDB.
    Handed h;
    expectChooser(&h);
    w->ADYazdirExecute();
    EXPECT_EQ(h.sources["frDB"], w->tDBG);
    expectCleanedUp();
}

TEST_P(ListPrint, PrintingFromTheRecordPageSavesAndStays)
{
    TFRListe *w = open();
    // Focus on ID 1. AYenile opens its record page TSR, where an edit is made.
    w->DBG->controller()->setFocusedRow(0);
    w->AYenileExecute();
    ASSERT_EQ(w->PC->activePageName(), "TSR");
    // An unsaved change. Printing posts it, so the database shows Aliye afterwards while the
    // window stays on TSR.
    w->tDBG->findField("AD")->setAsString("Aliye");
    expectChooser(nullptr);
    w->action("AYazdir")->trigger();
    EXPECT_EQ(w->PC->activePageName(), "TSR");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT AD FROM R WHERE ID = 1"),
              QStringList{"Aliye"});
    // The print of a record: into edit, saved, printed.
    expectChooser(nullptr);
    // Prints the record: the window enters edit and posts, then runs the chooser. The set ends in
    // Browse, and the chooser has run twice in this test.
    w->KYazClick();
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Browse);
    EXPECT_EQ(nvtest::modalRuns().filter("FRaporSec", Qt::CaseInsensitive).size(), 2);
}

TEST_P(ListPrint, TheDesignerOpensAfterItsPasswordWithTheListStatement)
{
    // The designer password is stored as a hash under the Sistem settings. A wrong entry below
    // gives the no-rights notice and opens nothing.
    setSetting("Sistem", QString::fromUtf8("Rapor Tasarıma Giriş Şifresi"),
               nv::core::HashPassword("Tasarim1"));
    TFRListe *w = open();
    nvtest::expectInput(Kind::Password, "", "Yanlis1");
    nvtest::expectPrompt(Kind::Information,
                         QString::fromUtf8("Bu İşlemi Yapmak İçin Yetkiniz Yok"));
    w->action("ARaporlama")->trigger();
    EXPECT_TRUE(nvtest::modalRuns().isEmpty());
    EXPECT_FALSE(FindForm("FRaporTas"));

    // An open designer is used as it is: its editor keeps its own line.
    QWidget *designer = nv::forms::CreateForm("TFRaporTas");
    // The designer is created before the action. The action reuses this open form instead of
    // making a new one.
    ASSERT_TRUE(designer);
    ASSERT_EQ(FindForm("FRaporTas"), designer);
    // The editor's own text stays as the first line, and the action adds the list's SQL statement
    // as a second line.
    designer->findChild<QPlainTextEdit *>("MM")->setPlainText(QString::fromUtf8("-- eski satır"));
    nvtest::expectInput(Kind::Password, "", "Tasarim1");
    QStringList lines;
    nvtest::expectModal("FRaporTas", [&lines](QDialog *d) {
        lines = d->findChild<QPlainTextEdit *>("MM")->toPlainText().split('\n');
        d->done(1);
    });
    w->action("ARaporlama")->trigger();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("-- eski satır"));
    // The added line is the list set's command text, a SELECT over table r as the backend quotes
    // it.
    EXPECT_EQ(lines[1], w->tDBG->commandText());
    EXPECT_TRUE(lines[1].startsWith("SELECT", Qt::CaseInsensitive));
    EXPECT_TRUE(lines[1].contains("FROM \"r\"", Qt::CaseInsensitive)) << lines[1].toStdString();
    // The designer is freed once its modal run ends, which shows after the deferred deletes are
    // flushed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FindForm("FRaporTas"));
}

TEST_P(ListPrint, TheListTemplateReachesTheDispatcherUnderThePageCaption)
{
    // The FRLISTEK.Lst template, saved as a list of lines. Its last line carries the AD field.
    nv::core::SaveTextTemplate("FRLISTEK.Lst", {"LISTE", "AD", "--", "{[AD   ]}"});
    gv().ListOutputType = 0; // on screen
    TFRListe *w = open();
    ASSERT_EQ(w->mnuFormCaption->text(), kPageCaption);
    // Example: the question reads "Oda Listesi Yazdırılacaktır. Emin misiniz ? ", the caption
    // followed by the fixed text.
    const QString question = kPageCaption + QString::fromUtf8(" Yazdırılacaktır. Emin misiniz ? ");

    // Cancelled in the output-type window: nothing more.
    nvtest::expectModal("FLCTURU", nv::forms::mrCancel);
    // A cancel in the output-type window ends the print before the question is asked.
    w->ReportClick();
    // No at the question: nothing printed.
    nvtest::expectModal("FLCTURU", nv::forms::mrOk);
    nvtest::expectPrompt(Kind::YesNoCancel, question, Answer::No);
    w->ReportClick();
    EXPECT_FALSE(nvtest::modalRuns().contains("FCIKTI", Qt::CaseInsensitive));

    nvtest::expectModal("FLCTURU", nv::forms::mrOk);
    nvtest::expectPrompt(Kind::YesNoCancel, question, Answer::Yes);
    QString caption, title;
    QStringList shown;
    bool controlsOff = false;
    // Reads everything while the output window is open: its caption is the template file, and the
    // list controls are disabled only during the print.
    nvtest::expectModal("FCIKTI", [&](QDialog *d) {
        caption = d->windowTitle();
        shown = static_cast<TFCikti *>(d)->Lines();
        title = gv().ReportTitleText;
        controlsOff = w->tDBG->controlsDisabled();
        d->done(nv::forms::mrCancel);
    });
    w->ReportClick();
    EXPECT_EQ(caption, "FRLISTEK.Lst");
    EXPECT_EQ(title, kPageCaption);
    EXPECT_TRUE(controlsOff);
    EXPECT_FALSE(w->tDBG->controlsDisabled());
    // Each name appears on exactly one output line, so each row is printed once.
    for (const char *name : {"Ali", "Berk", "Cem"})
        EXPECT_TRUE(shown.filter(name).size() == 1) << shown.join('|').toStdString();

    // An empty list.
    FSDM->DB->execute("DELETE FROM R");
    // An empty list passes the output-type window, then gives the "no records" error and aborts.
    w = open();
    nvtest::expectModal("FLCTURU", nv::forms::mrOk);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Yazdırılacak Kayıt Yok ! "));
    EXPECT_THROW(w->ReportClick(), nv::Abort);
}

TEST_P(ListPrint, TemplateHandlersOpenTheTemplatesAfterTheSystemPassword)
{
    TFRListe *w = open();
    // The form hooks are saved so they can be restored at the end. The lambda below lets the test
    // decide the system-password result.
    const auto saved = nv::forms::formHooks();
    bool allowed = false;
    nv::forms::formHooks().checkSystemPassword = [&allowed] { return allowed; };
    struct Case {
        void (nv::forms::TFStdDev::*handler)();
        const char *file;
    };
    // Detail templates carry a D prefix. Report formats are .Lst and print formats are .Rpf, all
    // under Tsr.
    const Case cases[] = {
        {&TFRListe::RaporFormat1Click, "Tsr/FRLISTEK.Lst"},
        {&TFRListe::YazdrFormat1Click, "Tsr/FRLISTEK.Rpf"},
        {&TFRListe::DetayRaporFormu1Click, "Tsr/DFRLISTEK.Lst"},
        {&TFRListe::DetayYazdrFormu1Click, "Tsr/DFRLISTEK.Rpf"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        allowed = false;
        const size_t before = nvtest::startedPrograms().size();
        (w->*k.handler)();
        // With the password refused, no program is started.
        EXPECT_EQ(nvtest::startedPrograms().size(), before);
        allowed = true;
        (w->*k.handler)();
        ASSERT_EQ(nvtest::startedPrograms().size(), before + 1);
        const auto &started = nvtest::startedPrograms().back();
        // With the password accepted, exactly one program is started, and its first argument ends
        // with the template's path.
        EXPECT_TRUE(started.arguments.value(0).endsWith(k.file, Qt::CaseInsensitive))
            << started.arguments.join(' ').toStdString();
    }
    nv::forms::formHooks() = saved;
}

// Each test runs once per database backend in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ListPrint, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
