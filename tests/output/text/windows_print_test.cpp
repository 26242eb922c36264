// The Windows print of the text report window to a queue of the private CUPS daemon: the
// listener gets the PDF that Qt's print system makes, read back with poppler's tools.
#include "cups_jobs.h"
#include "cups_server.h"
#include "nvtest.h"

#include "core/data/settings.h"
#include "forms/base/virtual_keys.h"
#include "output/values/output_state.h"
#include "output/output_windows.h"
#include "output/text/text_report_window.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cups/cups.h>

using namespace nv::output;

namespace {

// Waits up to 60 seconds and returns standard output as UTF-8. Standard error and the exit status
// are not looked at, and a program that fails to start yields empty text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class WindowsPrint : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NV_REQUIRE_CUPS();
        // pdftotext is looked up on PATH, and the test is skipped when it is not found.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        server = nvtest::CupsServer::instance();
        server->clearJobs();
        resetOutputState();
        RegisterOutputWindows();
    }
    void TearDown() override
    {
        if (window)
            nv::forms::FreeForm(window);
        resetOutputState();
        nvtest::ModuleTest::TearDown();
    }
    // Prints the report with F4 to the first queue; the PDF the listener got, saved.
    QString print()
    {
        QStringList lines{"OTEL RAPORU", "AD         TUTAR", "---------- -----"};
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("Misafir%1  %2").arg(i).arg(i * 10);
        window = nv::forms::MakeForm<TFCikti>();
        window->SetReportLines(lines);
        window->show();
        nv::prompt::PrinterChoice choice;
        choice.printerName = nvtest::CupsServer::queues().first();
        nvtest::expectPrinter(choice);
        int key = nv::forms::VK_F1 + 3;
        window->FormKeyDown(key, {});
        if (!server->waitForJobs(1, 60000))
            return {};
        const QString pdf = home->file("job.pdf");
        // The job bytes are written to job.pdf in the home folder so the poppler tools can read
        // them from a file.
        home->writeFile("job.pdf", server->jobs().first());
        return pdf;
    }

    nvtest::CupsServer *server = nullptr;
    TFCikti *window = nullptr;
};

TEST_P(WindowsPrint, LinesFooterAndBoldTitlesReachThePrinter)
{
    const QString pdf = print();
    ASSERT_FALSE(pdf.isEmpty());
    // The listener must receive a PDF, which starts with the %PDF magic.
    EXPECT_TRUE(server->jobs().first().startsWith("%PDF"));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("OTEL RAPORU"));
    // pdftotext gives runs of blanks as one.
    EXPECT_TRUE(text.contains(QRegularExpression("Misafir29\\s+290"))) << text.toStdString();
    // The page footer shows that the report's own page layout was printed, not the editor
    // contents.
    EXPECT_TRUE(text.contains(" Sayfa : 1"));
    const QString fonts = run("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("LiberationMono-Bold")) << fonts.toStdString();
    // The regular face may be listed as LiberationMono followed by anything but a hyphen, or as
    // LiberationMono-Regular.
    EXPECT_TRUE(fonts.contains(QRegularExpression("LiberationMono[^-]|LiberationMono-Regular")))
        << fonts.toStdString();
    // The job title at the queue is the window's caption.
    EXPECT_EQ(outtest::lastJobTitle(nvtest::CupsServer::queues().first()), "Rapor Çiktisi");
}

TEST_P(WindowsPrint, TheEditorPrintsItselfWhenAsked)
{
    // With this setting at 1, the editor prints its own contents. The lines still reach the PDF,
    // but there is no "Sayfa :" footer and the job carries another title.
    nv::core::WritePcConfig("Printer", "Rich Editten Direk Yazdır", "1");
    const QString pdf = print();
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(QRegularExpression("Misafir29\\s+290")));
    EXPECT_FALSE(text.contains("Sayfa :"));
    EXPECT_EQ(outtest::lastJobTitle(nvtest::CupsServer::queues().first()), "Ekrandan Yazıcıya");
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowsPrint, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
