#pragma once
// The layout-report host over table R on either back end: layouts written into the FR3 folder,
// the preview and designer through the program's modal seam, and what a preview showed.
#include "report_fixture.h"

#include "platform/report/report_model.h"

#include <QStandardPaths>
#include <QStringList>
#include <functional>

namespace nv::report {
class ReportPreviewWindow;
}

namespace outtest
{

class FastReportTest : public ReportTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a layout of the FR3 folder: a title band with Unvan1, Kosullar and Baslik, a
    // master band on frDB with one text per field, and what `extra` adds.
    void writeLayout(const QString &name, const QStringList &masterFields,
                     const std::function<void(nv::report::Report &)> &extra = {});
    // The next preview's page texts (all pages) go to `texts`; the window then closes. Under a
    // real display (NV_SCREENS=folder) the window is kept as the picture `screen`.
    void expectPreview(QStringList *texts, const QString &screen = {});
    void expectDesigner();
    // R's rows 1 to 3 (ID, AD, TUTAR, GRUP), and a dataset over them ordered by ID.
    nv::db::DataSet *threeRows();
    // The design password stored, so that it is asked.
    void storeDesignPassword(const QString &password);

    std::function<int(QDialog *)> previousRunner;
};

// Runs `program` with the arguments; its standard output.
QString runProgram(const QString &program, const QStringList &arguments);

// The text pdftotext reads from a PDF's bytes (written beside the test as `file`).
QString pdfText(const nvtest::TempHome &home, const QByteArray &pdf, const QString &file = "job.pdf");

} // namespace outtest

// Skips the test when pdftotext is not installed.
#define FR_REQUIRE_PDFTOTEXT()                                                                 \
    do {                                                                                       \
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())                             \
            GTEST_SKIP() << "poppler-utils not installed";                                     \
    } while (0)

namespace outtest
{

} // namespace outtest
