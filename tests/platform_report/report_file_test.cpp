/*
 * Tests layout files: saving and loading a layout round trip, and files that are foreign,
 * malformed, too large, too full or nested too deeply are refused. fillLayout sets each object
 * kind with properties away from their defaults. expectSameLayout compares two layouts field by
 * field and in order. errorOf turns a thrown nv::Error into its message so tests can search it.
 * Refusal tests check that the error names the file path and that a refused load leaves the target
 * report unchanged. Files go in a QTemporaryDir, which deletes them afterwards.
 */
#include "platform/error.h"
#include "platform/outside_file.h"
#include "platform/report/report_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nv::report;

namespace {

// A layout with every object kind and every property away from its default.
void fillLayout(Report &r)
{
    r.dataSourceNames = {QStringLiteral("frDB"), QStringLiteral("frDB2")};
    r.script = QStringLiteral("procedure OnAfterPrint(s: string);\nbegin\nend;");
    // Quotes, an ampersand and an apostrophe must survive the file's escaping.
    r.setVariable(QStringLiteral("SQLD"), QStringLiteral("SELECT * FROM T WHERE A = 'x' & \"y\""));
    r.setVariable(QStringLiteral("MFIELD"), QStringLiteral("KOD"));
    Page *p = r.addPage(QStringLiteral("Page1"));
    // Fractional millimetres show that sizes keep their decimals through the file.
    p->setPaper(PaperKind::Custom, 100.5, 200.25);
    p->orientation = Orientation::Landscape;
    p->leftMarginMm = 5;
    p->topMarginMm = 6;
    p->rightMarginMm = 7;
    p->bottomMarginMm = 8;
    p->dotMatrix = true;
    Page *p2 = r.addPage(QStringLiteral("Page2"));
    // Letter is set without explicit sizes, so the sizes setPaper derives must round trip too.
    p2->setPaper(PaperKind::Letter);

    Band *g = p->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"));
    g->condition = QStringLiteral("frDB.\"DEPT\"");
    g->reprintOnNewPage = true;
    g->stretch = true;
    g->top = 33.5;
    g->height = 30.25;
    Band *m = p->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    m->dataSource = QStringLiteral("frDB");
    m->visible = false;
    Band *d = p->addBand(BandKind::DetailData, QStringLiteral("DetailData1"));
    d->dataSource = QStringLiteral("frDB2");
    d->link = QStringLiteral("MasterData1");

    // The text holds a line break and the characters < & >, which must come back unchanged.
    TextObject *t = m->addText(QStringLiteral("Memo1"), QRectF(1.5, 2.25, 179.5, 20.125),
                               QStringLiteral("Satır 1\nSatır 2 <&> [frDB.\"ADI\"]"));
    t->visible = false;
    t->font = {QStringLiteral("Courier New"), 8.5, Bold | Italic, QColor(Qt::darkRed)};
    t->fill = QColor(128, 0, 0);
    t->hAlign = HAlign::Right;
    t->vAlign = VAlign::Center;
    t->wordWrap = false;
    t->autoGrow = true;
    t->frame = {true, false, true, true, 1.5, QColor(Qt::blue)};
    t->displayFormat = {DisplayFormat::Number, QStringLiteral("%2.2n"), u'.', u' '};
    t->highlight = {QStringLiteral("<Line> mod 2 = 0"), false,
                    {QStringLiteral("Arial"), 9, Underline | StrikeOut, QColor(Qt::white)},
                    QColor(200, 200, 200)};
    t->dotMatrix = true;

    auto pic = std::make_unique<PictureObject>();
    pic->name = QStringLiteral("Picture1");
    pic->geometry = QRectF(0, 0, 64, 32);
    pic->fileName = QStringLiteral("LOGO/LOGO.JPG");
    // The explicit length of 11 keeps the embedded NUL and the bytes after it, which the const
    // char* constructor alone would cut off.
    pic->data = QByteArray("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
    pic->keepAspectRatio = false;
    pic->center = false;
    d->add(std::move(pic));

    auto line = std::make_unique<LineObject>();
    line->name = QStringLiteral("Line1");
    line->geometry = QRectF(0, 19, 718, 0);
    // A non-opaque alpha of 40 checks that the colour's alpha channel is stored as well.
    line->color = QColor(10, 20, 30, 40);
    line->width = 2.5;
    d->add(std::move(line));
}

void expectSameLayout(const Report &a, const Report &b)
{
    EXPECT_EQ(a.dataSourceNames, b.dataSourceNames);
    EXPECT_EQ(a.script, b.script);
    // ASSERT on counts stops the test before indexing past the shorter list.
    ASSERT_EQ(a.variables().size(), b.variables().size());
    for (size_t i = 0; i < a.variables().size(); ++i) {
        EXPECT_EQ(a.variables()[i].name, b.variables()[i].name);
        EXPECT_EQ(a.variables()[i].value, b.variables()[i].value);
    }
    ASSERT_EQ(a.pages().size(), b.pages().size());
    for (size_t i = 0; i < a.pages().size(); ++i) {
        const Page &p = *a.pages()[i], &q = *b.pages()[i];
        EXPECT_EQ(p.name, q.name);
        EXPECT_EQ(p.paper, q.paper);
        EXPECT_DOUBLE_EQ(p.paperWidthMm, q.paperWidthMm);
        EXPECT_DOUBLE_EQ(p.paperHeightMm, q.paperHeightMm);
        EXPECT_EQ(p.orientation, q.orientation);
        EXPECT_EQ(QList<double>({p.leftMarginMm, p.topMarginMm, p.rightMarginMm, p.bottomMarginMm}),
                  QList<double>({q.leftMarginMm, q.topMarginMm, q.rightMarginMm, q.bottomMarginMm}));
        EXPECT_EQ(p.dotMatrix, q.dotMatrix);
        ASSERT_EQ(p.bands().size(), q.bands().size());
        for (size_t j = 0; j < p.bands().size(); ++j) {
            const Band &x = *p.bands()[j], &y = *q.bands()[j];
            EXPECT_EQ(x.kind, y.kind);
            EXPECT_EQ(x.name, y.name);
            EXPECT_DOUBLE_EQ(x.top, y.top);
            EXPECT_DOUBLE_EQ(x.height, y.height);
            EXPECT_EQ(x.stretch, y.stretch);
            EXPECT_EQ(x.visible, y.visible);
            EXPECT_EQ(x.dataSource, y.dataSource);
            EXPECT_EQ(x.link, y.link);
            EXPECT_EQ(x.condition, y.condition);
            EXPECT_EQ(x.reprintOnNewPage, y.reprintOnNewPage);
            ASSERT_EQ(x.objects().size(), y.objects().size());
            for (size_t k = 0; k < x.objects().size(); ++k) {
                const ReportObject &o = *x.objects()[k], &v = *y.objects()[k];
                // ASSERT because the static_casts below rely on both objects having the same kind.
                // The final branch treats any other kind as a LineObject, which covers what
                // fillLayout creates.
                ASSERT_EQ(o.kind(), v.kind());
                EXPECT_EQ(o.name, v.name);
                EXPECT_EQ(o.geometry, v.geometry);
                EXPECT_EQ(o.visible, v.visible);
                if (o.kind() == ObjectKind::Text) {
                    const auto &s = static_cast<const TextObject &>(o);
                    const auto &u = static_cast<const TextObject &>(v);
                    EXPECT_EQ(s.text, u.text);
                    EXPECT_EQ(s.font, u.font);
                    EXPECT_EQ(s.fill, u.fill);
                    EXPECT_EQ(s.hAlign, u.hAlign);
                    EXPECT_EQ(s.vAlign, u.vAlign);
                    EXPECT_EQ(s.wordWrap, u.wordWrap);
                    EXPECT_EQ(s.autoGrow, u.autoGrow);
                    EXPECT_EQ(s.frame, u.frame);
                    EXPECT_EQ(s.displayFormat, u.displayFormat);
                    EXPECT_EQ(s.highlight, u.highlight);
                    EXPECT_EQ(s.dotMatrix, u.dotMatrix);
                } else if (o.kind() == ObjectKind::Picture) {
                    const auto &s = static_cast<const PictureObject &>(o);
                    const auto &u = static_cast<const PictureObject &>(v);
                    EXPECT_EQ(s.fileName, u.fileName);
                    EXPECT_EQ(s.data, u.data);
                    EXPECT_EQ(s.keepAspectRatio, u.keepAspectRatio);
                    EXPECT_EQ(s.center, u.center);
                } else {
                    const auto &s = static_cast<const LineObject &>(o);
                    const auto &u = static_cast<const LineObject &>(v);
                    EXPECT_EQ(s.color, u.color);
                    EXPECT_DOUBLE_EQ(s.width, u.width);
                }
            }
        }
    }
}

// Returns the message of a thrown nv::Error, or an empty string if fn did not throw. Other
// exceptions pass through. An empty result makes the callers' contains checks fail.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const nv::Error &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(ReportFile, EveryObjectKindAndPropertyRoundTrips)
{
    QTemporaryDir dir;
    Report original;
    fillLayout(original);
    // The layout names hosts use, in either case.
    for (const char *name : {"Liste.FR3", "liste2.fr3"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        saveReport(original, path);
        Report read;
        loadReport(read, path);
        expectSameLayout(original, read);
        // The model's back pointers follow the read layout.
        EXPECT_EQ(read.findObject(QStringLiteral("memo1"))->band()->page()->report(), &read);
    }
}

TEST(ReportFile, ForeignFilesAreRefusedWithTheirNames)
{
    QTemporaryDir dir;
    struct Case {
        const char *file;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"Kit.FR3", "<?xml version=\"1.0\"?><TfrxReport Version=\"4.0\"><Page/></TfrxReport>",
         "its root element is \"TfrxReport\""},
        {"Dtd.FR3",
         "<?xml version=\"1.0\"?><!DOCTYPE NvBandReport [<!ENTITY a \"aaaaaaaaaa\">]>"
         "<NvBandReport version=\"1\"><Script>&a;</Script></NvBandReport>",
         "document type declaration"},
        {"Broken.FR3", "<NvBandReport version=\"1\"><Page>", "is no readable layout"},
        {"Garbage.FR3", "not xml at all", "is no readable layout"},
        {"Empty.FR3", "", "is no readable layout"},
        {"Future.FR3", "<NvBandReport version=\"9\"/>", "layout version \"9\""},
        {"BadBand.FR3", "<NvBandReport version=\"1\"><Page><Band kind=\"Cross\"/></Page></NvBandReport>",
         "unknown kind \"Cross\""},
        {"Huge.FR3",
         "<NvBandReport version=\"1\"><Page><Band kind=\"MasterData\" height=\"1e300\"/></Page>"
         "</NvBandReport>",
         "number out of range in \"height\""},
    };
    // Each case writes raw bytes to a file whose name appears in the error, then loads the file
    // into a report that already has a page.
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        Report r;
        // This page must still be there after the failed load, which proves a refused file leaves
        // the report as it was.
        r.addPage(QStringLiteral("Kept"));
        const QString error = errorOf([&] { loadReport(r, path); });
        EXPECT_TRUE(error.contains(path)) << c.file << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << c.file << ": "
                                                                 << error.toStdString();
        // A refused file changes nothing.
        ASSERT_EQ(r.pages().size(), 1u);
        EXPECT_EQ(r.pages().front()->name, QStringLiteral("Kept"));
    }
}

TEST(ReportFile, SizeObjectCountAndNestingAreBounded)
{
    QTemporaryDir dir;
    // Over 50 MB: refused before reading.
    const QString big = dir.filePath(QStringLiteral("Big.FR3"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes the file one byte over the limit without writing any content, so the size
        // check must come before parsing.
        ASSERT_TRUE(f.resize(nv::MaxLayoutFileBytes + 1));
    }
    Report r;
    EXPECT_TRUE(errorOf([&] { loadReport(r, big); }).contains(QStringLiteral("larger than 50 MB")));

    QByteArray many = "<NvBandReport version=\"1\"><Page><Band kind=\"MasterData\">";
    // Five Line elements over MaxFileObjects push the count past the limit.
    for (int i = 0; i < MaxFileObjects + 5; ++i)
        many += "<Line/>";
    many += "</Band></Page></NvBandReport>";
    EXPECT_TRUE(errorOf([&] { reportFromXml(r, many, QStringLiteral("Many.FR3")); })
                    .contains(QStringLiteral("Many.FR3 holds more than 10000 objects")));

    QByteArray deep = "<NvBandReport version=\"1\">";
    // Forty nested unknown elements go past the 32-level limit, even though unknown elements are
    // otherwise skipped.
    for (int i = 0; i < 40; ++i)
        deep += "<x>";
    for (int i = 0; i < 40; ++i)
        deep += "</x>";
    deep += "</NvBandReport>";
    EXPECT_TRUE(errorOf([&] { reportFromXml(r, deep, QStringLiteral("Deep.FR3")); })
                    .contains(QStringLiteral("Deep.FR3 nests deeper than 32 levels")));
    // r started empty, and the three refused reads above added no pages.
    EXPECT_TRUE(r.pages().empty());

    // Unknown elements of a later writer are passed over.
    reportFromXml(r,
                  "<NvBandReport version=\"1\"><Extra><y/></Extra><Page name=\"P\"><Band "
                  "kind=\"ReportTitle\" name=\"T\"><Shape/><Text name=\"M\"><Value>a</Value>"
                  "</Text></Band></Page></NvBandReport>",
                  QStringLiteral("Later.FR3"));
    // ASSERT first so the next line never dereferences null.
    ASSERT_NE(r.findText(QStringLiteral("M")), nullptr);
    EXPECT_EQ(r.findText(QStringLiteral("M"))->text, QStringLiteral("a"));
}

TEST(ReportFile, AFileThatCannotBeWrittenOrReadNamesItsPath)
{
    Report r;
    r.addPage();
    // The missing parent folder makes both saving and loading fail, and each error must contain
    // the path.
    const QString missing = QStringLiteral("/nonexistent-folder/x/Rapor.FR3");
    EXPECT_TRUE(errorOf([&] { saveReport(r, missing); }).contains(missing));
    EXPECT_TRUE(errorOf([&] { loadReport(r, missing); }).contains(missing));
}
