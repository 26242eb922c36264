// Printing prepared pages to queues of the private CUPS daemon: the listener gets the PDF that
// Qt's print system makes, read back with poppler's tools.
#include "cups_server.h"
#include "nvtest.h"
#include "platform/print/printer_list.h"
#include "platform/report/band_report.h"
#include "platform/report/report_print.h"
#include "two_page_report.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

class ReportPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_CUPS();
        // Without pdfinfo no job could be read back, so the test is skipped instead of failing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        server = nvtest::CupsServer::instance();
        // jobPages reads only the first job on the server, so jobs left by an earlier test must be
        // gone before this one prints.
        server->clearJobs();
    }
    // The pages of the one job the listener got, and its text.
    int jobPages(QString *text = nullptr)
    {
        // Waits up to 60 seconds for one job. -1 tells the caller nothing arrived, a value no real
        // page count can take.
        if (!server->waitForJobs(1, 60000))
            return -1;
        // The first job is this test's own, since SetUp cleared the list and each test sends at
        // most one job before reading.
        const QByteArray job = server->jobs().first();
        EXPECT_TRUE(job.startsWith("%PDF"));
        // pdfinfo and pdftotext read a path, so the job's bytes go to job.pdf in the fixture's
        // temporary folder.
        const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(job);
        f.close();
        if (text)
            *text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // pdfinfo prints a line such as "Pages:          2"; the captured digits give 2, and
        // output without that line gives -1.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {pdf}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    nvtest::CupsServer *server = nullptr;
    // Holds job.pdf; QTemporaryDir removes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir;
    TwoPageReport r;
};

// "Print to File" writes the chosen PDF file, also where CUPS lists no printer.
TEST(ReportPrintToFile, ThePromptsPdfFileGetsThePagesOfTheRange)
{
    // The exported file is read back with poppler's tools, so the test is skipped when they are
    // missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    TwoPageReport r;
    nv::prompt::PrinterChoice choice;
    // With the output file set and no printer name, printWithPrompt writes the PDF itself. No CUPS
    // queue is involved, so this test has no fixture.
    choice.outputFile = dir.filePath(QStringLiteral("rapor.pdf"));
    // Range 2 to 2 of the two-page report: the file must hold exactly one page, the one with
    // "Muhasebe", the department of rows 51 to 60.
    choice.fromPage = 2;
    choice.toPage = 2;
    nvtest::expectPrinter(choice);
    ASSERT_TRUE(printWithPrompt(r.prepared(), {}));
    const QString info = runTool(QStringLiteral("pdfinfo"), {choice.outputFile});
    // The \b after 1 keeps counts such as 12 or 10 from passing as one page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    const QString text = runTool(QStringLiteral("pdftotext"), {choice.outputFile, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Muhasebe"))) << text.toStdString();
}

TEST_F(ReportPrint, NamedPrinterGetsBothPagesWithoutADialog)
{
    PrintJob job;
    // The first queue of the private CUPS server; printPrepared sends the job there without asking
    // anything.
    job.printerName = nvtest::CupsServer::queues().first();
    job.documentName = QStringLiteral("Misafir Listesi");
    printPrepared(r.prepared(), job);
    QString text;
    EXPECT_EQ(jobPages(&text), 2);
    // "Kişi 60" is the last of the 60 rows, so finding it shows the second page is in the job too.
    EXPECT_TRUE(text.contains(QStringLiteral("Kişi 60")));
    // The first row's name holds tags; finding them as plain text shows the name was printed
    // literally, not read as markup.
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Şükrü</b>")));
}

TEST_F(ReportPrint, ThePrinterPromptChoosesPrinterAndRange)
{
    nv::prompt::PrinterChoice choice;
    // The last queue, so the prompt's choice and not a default printer decides where the job goes.
    choice.printerName = nvtest::CupsServer::queues().last();
    choice.fromPage = 2;
    choice.toPage = 2;
    nvtest::expectPrinter(choice);
    ASSERT_TRUE(printWithPrompt(r.prepared(), {}));
    QString text;
    EXPECT_EQ(jobPages(&text), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Muhasebe")));
    // This title-and-department pair and "Sayfa 1" belong to page 1, which the range 2 to 2 leaves
    // out.
    EXPECT_FALSE(text.contains(QStringLiteral("Misafir Listesi\nÖn Büro")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sayfa 1")));

    // A cancelled prompt prints nothing.
    server->clearJobs();
    nvtest::expectPrinter(choice, nv::prompt::Answer::Cancel);
    EXPECT_FALSE(printWithPrompt(r.prepared(), {}));
    // Waiting 500 ms for a job that must not come keeps the test short.
    EXPECT_FALSE(server->waitForJobs(1, 500));
}

TEST_F(ReportPrint, AnUnknownPrinterIsAnErrorNamingItAndNoJob)
{
    // BandReport reports an unknown printer through print's false result and errorText, while
    // printPrepared below throws nv::Error.
    nv::report::BandReport host;
    buildTwoPageReport(host.report());
    auto rows = guests();
    // rows stays owned here and must outlive host's print calls, since only the raw pointer is
    // bound.
    host.bindSource(QStringLiteral("frDB"), rows.get());
    EXPECT_FALSE(host.print(QStringLiteral("Kat2-Yazici")));
    EXPECT_EQ(host.errorText(), QString::fromUtf8("\"Kat2-Yazici\" yazıcısı yüklü değil"));
    PrintJob range;
    range.printerName = nvtest::CupsServer::queues().first();
    // Pages 3 to 4 lie beyond the two prepared pages, so printPrepared throws instead of printing
    // part of the range.
    range.fromPage = 3;
    range.toPage = 4;
    EXPECT_THROW(printPrepared(r.prepared(), range), nv::Error);
    // One second without a job shows that neither refusal reached the server.
    EXPECT_FALSE(server->waitForJobs(1, 1000));
    // The facade's named printer, as the report choice's fixed printer prints.
    EXPECT_TRUE(host.print(nvtest::CupsServer::queues().first())) << host.errorText().toStdString();
    // jobPages reads the first job, and this print is the only one that reached the server.
    EXPECT_EQ(jobPages(), 2);
}

// The printer a print names: the system's spelling, the default for a blank name, and the
// reasons in the program's words when there is none.
TEST(InstalledPrinter, NamesTheListedPrinterOrSaysWhyNot)
{
    // The second name holds a slash, so a listed name is matched as it stands, not split as a
    // path.
    const QStringList known{QStringLiteral("Kat1"), QStringLiteral("Resepsiyon/2")};
    // Each case gives the name asked for, the system default and the listed printers, then either
    // the listed spelling expected or the error text. For example, "kat1" matches "Kat1" without
    // case, " Resepsiyon/2 " is trimmed, and a blank name falls back to the default, "KAT1" giving
    // "Kat1". A blank name with an empty default, or an unlisted name or default, throws with the
    // texts shown.
    const struct {
        const char *name, *defaultName;
        QStringList known;
        const char *result, *error;
    } cases[] = {
        {"kat1", "", known, "Kat1", nullptr},
        {" Resepsiyon/2 ", "Kat1", known, "Resepsiyon/2", nullptr},
        {"", "KAT1", known, "Kat1", nullptr},
        {"", "", {}, nullptr, "Yüklü bir yazıcı yok"},
        {"  ", "", known, nullptr, "Yüklü bir yazıcı yok"},
        {"Kat2", "Kat1", known, nullptr, "\"Kat2\" yazıcısı yüklü değil"},
        {"", "Eski", known, nullptr, "\"Eski\" yazıcısı yüklü değil"},
    };
    for (const auto &c : cases) {
        // Names the failing case in the output, since the loop shares one test.
        SCOPED_TRACE(c.name);
        try {
            const QString got = nv::print::installedPrinter(
                QString::fromUtf8(c.name), QString::fromUtf8(c.defaultName), c.known);
            // A returned printer is a failure when the case expects an error.
            EXPECT_FALSE(c.error) << got.toStdString();
            if (c.result)
                EXPECT_EQ(got, QString::fromUtf8(c.result));
        } catch (const nv::Error &e) {
            // An exception where none is expected fails the case, and ASSERT ends the whole test
            // there.
            ASSERT_TRUE(c.error) << e.what();
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
        }
    }
}

} // namespace
