/*
 * Builds the report that the preview, export and print tests share, together with its data, so
 * each of them reads the same two prepared pages. guests() makes 60 rows in two departments, and
 * buildTwoPageReport lays out the bands that read them from the source named frDB. TwoPageReport
 * then binds those rows under that name, sets the engine's clock to fixedNow and prepares,
 * checking that exactly two pages result. The tests read the printed or exported output back
 * through runTool, which fails the test when a tool does not finish cleanly.
 */
#pragma once
// The two-page report the preview, export and print tests share: a page header with a title
// and a picture, a group header per department (the outline), 60 rows of name and amount
// (the first name holds markup and Turkish letters) and a page footer.
#include "qt_print.h"
#include "report_fixture.h"

#include <QBuffer>
#include <QProcess>

namespace reporttest {

// Row 1's name: tags, an ampersand and Turkish letters let the tests check that text is printed
// literally, not read as markup.
inline const QString MarkupName = QStringLiteral("<b>Şükrü</b> & <script>x</script>");
// Row 3's name holds a semicolon and double quotes.
inline const QString QuotedName = QStringLiteral("Ali; \"Veli\"");

inline std::unique_ptr<MemoryDataSource> guests()
{
    auto s = std::make_unique<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {QStringLiteral("ADI"), nv::db::FieldKind::String},
        {QStringLiteral("DEPT"), nv::db::FieldKind::String},
        {QStringLiteral("TUTAR"), nv::db::FieldKind::Float}});
    // Rows 1 to 50 fall in "Ön Büro" and 51 to 60 in "Muhasebe", so the department changes exactly
    // once. Each amount equals its row number, 1.0 to 60.0.
    for (int i = 1; i <= 60; ++i) {
        const QString name = i == 1   ? MarkupName
                             : i == 3 ? QuotedName
                                      : QStringLiteral("Kişi %1").arg(i);
        s->appendRow({name, i <= 50 ? QStringLiteral("Ön Büro") : QStringLiteral("Muhasebe"),
                      double(i)});
    }
    return s;
}

// A 40 x 20 all-red image in PNG form, the bytes a picture object holds.
inline QByteArray redPng()
{
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    return png;
}

inline void buildTwoPageReport(Report &report)
{
    Page *page = report.addPage(QStringLiteral("Page1"));
    // Lists frDB as the report's source name, the same name the master band reads and the engine
    // binds.
    report.dataSourceNames = {QStringLiteral("frDB")};
    addBand(page, BandKind::PageHeader, QStringLiteral("PageHeader1"), 30,
            {QStringLiteral("Misafir Listesi")});
    auto pic = std::make_unique<PictureObject>();
    pic->name = QStringLiteral("../../PictureLogo");
    // 80 x 40 keeps the 40 x 20 image's 2:1 proportion.
    pic->geometry = QRectF(600, 0, 80, 40);
    pic->data = redPng();
    report.findBand(QStringLiteral("PageHeader1"))->add(std::move(pic));
    Band *g = addBand(page, BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20,
                      {QStringLiteral("[frDB.\"DEPT\"]")});
    // The group header is printed again each time DEPT changes between rows; with these rows it
    // appears twice.
    g->condition = QStringLiteral("frDB.\"DEPT\"");
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20,
            {QStringLiteral("[frDB.\"ADI\"]"), QStringLiteral("[frDB.\"TUTAR\"]")},
            QStringLiteral("frDB"));
    addBand(page, BandKind::PageFooter, QStringLiteral("PageFooter1"), 30,
            {QStringLiteral("Sayfa [Page#]")});
}

// The report with its rows and engine, prepared.
struct TwoPageReport {
    Report report;
    std::unique_ptr<MemoryDataSource> rows = guests();
    std::unique_ptr<ReportEngine> engine;
    TwoPageReport()
    {
        buildTwoPageReport(report);
        engine = std::make_unique<ReportEngine>(report);
        engine->bindSource(QStringLiteral("frDB"), rows.get());
        // Assigned before prepare(), so the preparation already sees it.
        engine->now = fixedNow;
        EXPECT_TRUE(engine->prepare()) << engine->errorText().toStdString();
        // 60 rows of 20 units plus two group headers overflow one page, and the fixture's tests
        // rely on exactly two.
        EXPECT_EQ(engine->prepared().pages.size(), 2u);
    }
    const PreparedReport &prepared() const { return engine->prepared(); }
};

// Runs a program; its standard output.
inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // exitCode is meaningful only after a normal exit, so a crashed tool is caught by the status
    // check first.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: "
                      << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace reporttest
