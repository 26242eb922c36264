// Raw printing through a private CUPS daemon whose queues send to a loopback listener.
#include "cups_jobs.h"
#include "cups_server.h"
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/settings.h"
#include "output/print/dos_print.h"
#include "output/print/dos_printer_window.h"
#include "output/values/output_state.h"
#include "output/output_windows.h"
#include "platform/print/printer_list.h"
#include "platform/print/prn_combo_box.h"
#include "platform/print/tran_prn.h"

#include <QFile>
#include <QRandomGenerator>
#include <QWidget>
#include <cups/cups.h>

using namespace nv::output;
using nv::print::TTranPrn;
using nvtest::CupsServer;

namespace {

// Covers all 256 byte values, so any byte the print path changed or dropped would break the
// equality check.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

class RawPrinting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_CUPS();
        server = CupsServer::instance();
        // Jobs from earlier tests are cleared, so `waitForJobs` and `jobs()` count only this
        // test's jobs.
        server->clearJobs();
        // Output state is reset on entry and on exit, so a window or setting from one test cannot
        // reach the next.
        resetOutputState();
    }
    void TearDown() override { resetOutputState(); }

    // Writes the bytes to Temp/job.bin under the temporary home and returns that path; each call
    // overwrites the last file.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = home.file("Temp/job.bin");
        home.writeFile("Temp/job.bin", bytes);
        return path;
    }

    CupsServer *server = nullptr;
    nvtest::TempHome home;
};

TEST_F(RawPrinting, TheListenerGetsTheFileByteForByte)
{
    const QByteArray bytes = randomBytes(300 * 1024);
    TTranPrn p;
    p.setFileName(writeFile(bytes));
    p.setPrinterName(CupsServer::queues().first());
    p.setDocumentName(QStringLiteral("Günlük Döküm"));
    qint64 perByte = 0;
    int before = 0, after = 0;
    // OnAfterReadByte fires once per byte read, so its count must equal the file size.
    QObject::connect(&p, &TTranPrn::OnAfterReadByte, [&] { ++perByte; });
    QObject::connect(&p, &TTranPrn::OnBeforePrint, [&] { ++before; });
    QObject::connect(&p, &TTranPrn::OnAfterPrint, [&] { ++after; });
    ASSERT_TRUE(p.Print()) << p.lastError().toStdString();
    ASSERT_TRUE(server->waitForJobs(1));
    EXPECT_EQ(server->jobs().first(), bytes);
    EXPECT_EQ(perByte, bytes.size());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // The job's title is the document name, with its Turkish letters.
    EXPECT_EQ(outtest::lastJobTitle(CupsServer::queues().first()), "Günlük Döküm");
}

TEST_F(RawPrinting, AnEmptyDocumentNameGivesThePath)
{
    TTranPrn p;
    p.setFileName(writeFile("abc\r\n"));
    p.setPrinterName(CupsServer::queues().last());
    ASSERT_TRUE(p.Print());
    ASSERT_TRUE(server->waitForJobs(1));
    // With no document name set, the job title is the file path.
    EXPECT_EQ(outtest::lastJobTitle(CupsServer::queues().last()), p.FileName());
}

TEST_F(RawPrinting, ErrorsGoToTheirEventOrTheBox)
{
    struct Case
    {
        const char *name;
        const char *printer; // null: the first queue
        bool fileThere;
        const char *text;
    };
    const Case cases[] = {
        {"unknown printer", "Yok_Boyle_Yazici", true, "Error:OpenPrinter!"},
        {"empty printer name", "", true, "Error:OpenPrinter!"},
        {"missing file", nullptr, false, "Error:OpenFile!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTranPrn p;
        // DefaultMessage starts on, which is why the first `Print` shows a box.
        EXPECT_TRUE(p.DefaultMessage());
        p.setPrinterName(c.printer ? QString::fromUtf8(c.printer) : CupsServer::queues().first());
        p.setFileName(c.fileThere ? writeFile("x") : home.file("Temp/none.bin"));
        // With DefaultMessage and no handler: a plain box.
        nvtest::expectPrompt(nv::prompt::Kind::Information, QString::fromUtf8(c.text));
        EXPECT_FALSE(p.Print());
        EXPECT_EQ(p.errorText(), QString::fromUtf8(c.text));
        EXPECT_FALSE(p.lastError().isEmpty());
        // A handler takes the text instead of the box.
        QString handled;
        // Both error signals are connected, so whichever error the case raises reaches `handled`.
        QObject::connect(&p, &TTranPrn::OnOpenPrinterError,
                         [&](TTranPrn *, const QString &t) { handled = t; });
        QObject::connect(&p, &TTranPrn::OnOpenFileError,
                         [&](TTranPrn *, const QString &t) { handled = t; });
        EXPECT_FALSE(p.Print());
        EXPECT_EQ(handled, QString::fromUtf8(c.text));
        // Silent without a handler when DefaultMessage is off.
        TTranPrn silent;
        silent.setDefaultMessage(false);
        silent.setPrinterName(p.PrinterName());
        silent.setFileName(p.FileName());
        // No prompt is expected for this object, so it must fail without a box or a handler.
        EXPECT_FALSE(silent.Print());
    }
}

TEST_F(RawPrinting, TheListBoxHoldsTheQueuesWithTheDefaultSelected)
{
    QWidget parent;
    nv::print::TPrnComboBox box(&parent);
    // The box stays empty until `Loaded` is called.
    EXPECT_EQ(box.count(), 0); // nothing read while being loaded
    box.Loaded();
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    for (const QString &q : CupsServer::queues())
        EXPECT_TRUE(items.contains(q)) << q.toStdString();
    // Only the CUPS queues are listed; "Rendering Subsystem" is not one of them.
    EXPECT_FALSE(items.contains("Rendering Subsystem"));
    // The first queue is the server's default printer and starts selected.
    EXPECT_EQ(box.currentText(), CupsServer::queues().first());
    EXPECT_EQ(nv::print::TCustomPrnComboBox::GetDefaultPrinter(), CupsServer::queues().first());
    // Another key lists nothing.
    box.setKey(nv::print::TRegistryComboBoxKey::KEY_CURRENT_USER);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    // Without a parent nothing is read.
    nv::print::TPrnComboBox orphan;
    orphan.Loaded();
    EXPECT_EQ(orphan.count(), 0);
}

// DOS printing with the data module: settings by key, the window's printer.
class DosPrinting : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // The base setup may skip the test or fail; the CUPS setup runs only when it did neither.
        if (IsSkipped() || HasFatalFailure())
            return;
        NV_REQUIRE_CUPS();
        server = CupsServer::instance();
        server->clearJobs();
        resetOutputState();
        // Registers the output windows, so `MakeForm<TFDosCikti>` can make the printer window.
        RegisterOutputWindows();
    }
    void TearDown() override
    {
        // The window is freed before the output state is reset, because `outputState().FDosCikti`
        // still points to it.
        if (window)
            nv::forms::FreeForm(window);
        resetOutputState();
        nvtest::ModuleTest::TearDown();
    }
    // The printer choice window showing `printer`.
    void choose(const QString &printer)
    {
        window = nv::forms::MakeForm<TFDosCikti>();
        // The print functions then use the printer chosen in this window.
        outputState().FDosCikti = window;
        const int i = window->PCB->findText(printer);
        if (i >= 0)
            window->PCB->setCurrentIndex(i);
        else {
            // A name missing from the list is added and selected, so a printer that does not exist
            // can be chosen.
            window->PCB->addItem(printer);
            window->PCB->setCurrentIndex(window->PCB->count() - 1);
        }
    }

    CupsServer *server = nullptr;
    TFDosCikti *window = nullptr;
};

TEST_P(DosPrinting, ThePrintFileReachesThePrinter)
{
    choose(CupsServer::queues().first());
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("Satır %1 ÇŞĞ").arg(i);
    ASSERT_TRUE(PrintDosFile(lines, "BASLIK", "------"));
    ASSERT_TRUE(server->waitForJobs(1));
    // Dokum0.Txt is the first free name in a fresh temporary home.
    QFile f(home->file("Temp/Dokum0.Txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_EQ(server->jobs().first(), file);
    EXPECT_EQ(file.count('\x0c'), 3); // after lines 54 and 108, and the final line
    EXPECT_TRUE(file.contains(QByteArray("\x80\x9E\xA6")));
    // The first line holds its OEM bytes, then character 15 for condensed print, then CR LF.
    EXPECT_TRUE(file.startsWith("Sat\x8Dr 0 \x80\x9E\xA6\x0F\r\n"));
    // The settings were read by key and default.
    const QString pcs = QStringLiteral("Printer");
    // Reading with default "x" returns the stored value, so printing stored each setting it read
    // with its default.
    EXPECT_EQ(nv::core::ReadPcConfig(pcs, "DOS Çıktı Satır Sayısı", "x"), "55");
    EXPECT_EQ(nv::core::ReadPcConfig(pcs, "DOS Çıktısında Dar Yazı Komutu Gönder", "x"), "1");
    EXPECT_EQ(nv::core::ReadPcConfig(pcs, "Sayfa Sonu Komutu Gonder", "x"), "1");
}

TEST_P(DosPrinting, PageLengthThatIsNoNumberGivesNoBreaks)
{
    nv::core::WritePcConfig("Printer", "DOS Çıktı Satır Sayısı", "abc");
    nv::core::WritePcConfig("Printer", "DOS Çıktısında Dar Yazı Komutu Gönder", "0");
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("s%1").arg(i);
    const QString file = MakeDosPrintFile(lines, "T", "-");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A page length that is not a number turns breaks off, leaving only the final form feed; the
    // "0" setting leaves out character 15.
    EXPECT_EQ(bytes.count('\x0c'), 1);
    EXPECT_FALSE(bytes.contains('\x0f'));
    EXPECT_EQ(QFileInfo(file).fileName(), "Dokum0.Txt");
}

TEST_P(DosPrinting, AFailedPrintIsShownAndReported)
{
    choose(QStringLiteral("Yok_Boyle_Yazici"));
    QStringList lines{"a", "b"};
    nvtest::expectPrompt(nv::prompt::Kind::Warning, QStringLiteral("Error:OpenPrinter!"));
    EXPECT_FALSE(PrintDosFile(lines, {}, {}));
    ASSERT_FALSE(nvtest::shownPrompts().empty());
    // The box names CUPS's reason under the component's text.
    EXPECT_GT(nvtest::shownPrompts().back().text.split('\n').size(), 1);
}

TEST_P(DosPrinting, ABillPrintsPartByPart)
{
    choose(CupsServer::queues().first());
    QStringList lines;
    for (int i = 0; i < 130; ++i)
        lines << QStringLiteral("kalem %1").arg(i);
    // Five breaks split the bill into six jobs, and each job after the first is preceded by one
    // prompt to insert the next bill.
    for (int i = 0; i < 5; ++i)
        nvtest::expectPrompt(nv::prompt::Kind::Information,
                             QStringLiteral("2. Adisyonu Taktiktan Sonra TAMAM a basiniz..."));
    ASSERT_TRUE(PrintAdisyon(lines, "BASLIK", "------"));
    ASSERT_TRUE(server->waitForJobs(6));
    const QList<QByteArray> parts = server->jobs();
    ASSERT_EQ(parts.size(), 6);
    const QByteArray command("\x1b" "c0\x04");
    for (int k = 0; k < parts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(parts[k].endsWith('\x0c'));
        EXPECT_EQ(parts[k].count('\x0c'), 1);
        if (k == 0) {
            // Only the first part starts directly with the first item; the others start with the
            // page command and titles.
            EXPECT_TRUE(parts[k].startsWith("kalem 0\x0f\r\n"));
            continue;
        }
        // The page command ends the line of the form feed; 11 empty lines follow it.
        EXPECT_TRUE(parts[k].startsWith(command + "\r\n" + QByteArray("\r\n").repeated(11)
                                        + "BASLIK\r\n"));
    }
    // The first-page item count and the two-page switch were stored with their defaults 40 and 1.
    EXPECT_EQ(nv::core::ReadConfig("Adisyon Basimi", "1.Sayfada Adisyon kalemleri sayisi", "x"),
              "40");
    EXPECT_EQ(nv::core::ReadConfig("Adisyon", "Uzun Adisyonlari 2 sayfada bas", "x"), "1");
}

TEST_P(DosPrinting, ABillPrintsWholeWhenAskedTo)
{
    choose(CupsServer::queues().first());
    nv::core::WriteConfig("Adisyon", "Uzun Adisyonlari 2 sayfada bas", "0");
    QStringList lines;
    for (int i = 0; i < 130; ++i)
        lines << QStringLiteral("kalem %1").arg(i);
    ASSERT_TRUE(PrintAdisyon(lines, "BASLIK", "------"));
    ASSERT_TRUE(server->waitForJobs(1));
    // With the switch off, the whole bill goes as one job: five break form feeds plus the final
    // one.
    EXPECT_EQ(server->jobs().first().count('\x0c'), 6);
}

// Every DosPrinting test runs once per backend in `nvtest::AllBackends`.
INSTANTIATE_TEST_SUITE_P(Backends, DosPrinting, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
