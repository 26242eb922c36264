/*
 * Exercises the Report model through its name-based calls: finding, changing, hiding and creating
 * objects, editing bands and group conditions, paper size and orientation, and report variables.
 * Names are matched without regard to case throughout. Each test builds its pages and bands with
 * the fixture's addBand, so band texts come out named after the band with a "_T" suffix and a
 * number. The calls return false or nullptr when the name is unknown or names the wrong kind of
 * object.
 */
#include "report_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using namespace reporttest;

TEST(ReportModel, HostsFindAndChangeObjectsByName)
{
    Report r;
    Page *p1 = r.addPage(QStringLiteral("Page1"));
    Page *p2 = r.addPage(QStringLiteral("Page2"));
    Band *title = addBand(p1, BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 40,
                          {QStringLiteral("Başlık")});
    // The title's only text is renamed to Memo1, which later forces createText to pick Memo2 and
    // Memo3 as free names.
    title->objects()[0]->name = QStringLiteral("Memo1");
    Band *second = addBand(p2, BandKind::ReportTitle, QStringLiteral("ReportTitle2"), 40);
    second->addText(QStringLiteral("Unvan2"), QRectF(0, 0, 100, 20));
    auto pic = std::make_unique<PictureObject>();
    pic->name = QStringLiteral("Picture1");
    title->add(std::move(pic));

    // All pages, or the first only; names without case.
    EXPECT_NE(r.findObject(QStringLiteral("UNVAN2")), nullptr);
    // With the second argument true only the first page is searched, and Unvan2 sits on Page2.
    EXPECT_EQ(r.findObject(QStringLiteral("Unvan2"), true), nullptr);
    // findText finds only text objects, so a picture of that name gives nullptr even though
    // findObject finds it.
    EXPECT_EQ(r.findText(QStringLiteral("Picture1")), nullptr);

    EXPECT_TRUE(r.setText(QStringLiteral("memo1"), QStringLiteral("Yeni")));
    EXPECT_EQ(r.findText(QStringLiteral("Memo1"))->text, QStringLiteral("Yeni"));
    // setText fails both for a name that is not a text and for a name that does not exist.
    EXPECT_FALSE(r.setText(QStringLiteral("Picture1"), QStringLiteral("x")));
    EXPECT_FALSE(r.setText(QStringLiteral("Yok"), QStringLiteral("x")));

    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("LOGO.JPG"));
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(logo, "JPG"));
    EXPECT_TRUE(r.loadPicture(QStringLiteral("picture1"), logo));
    // The cast is sound only because the object found under Picture1 was made as a PictureObject
    // above.
    const auto *loaded = static_cast<PictureObject *>(r.findObject(QStringLiteral("Picture1")));
    // loadPicture keeps the file's bytes in data, so decoding them gives back the 8 by 4 image
    // that was saved.
    EXPECT_EQ(QImage::fromData(loaded->data).size(), QSize(8, 4));
    EXPECT_FALSE(r.loadPicture(QStringLiteral("Picture1"), dir.filePath(QStringLiteral("yok.jpg"))));
    // Loading a picture into a text object fails, as does loading from a file that does not exist.
    EXPECT_FALSE(r.loadPicture(QStringLiteral("Memo1"), logo));

    EXPECT_TRUE(r.hideObject(QStringLiteral("Unvan2")));
    // hideObject keeps the object findable and only clears its visible flag.
    EXPECT_FALSE(r.findObject(QStringLiteral("Unvan2"))->visible);

    // Made texts take the name asked for, or a free one.
    TextObject *t = r.createText(QStringLiteral("ReportTitle2"), QRectF(0, 0, 400, 32),
                                 QStringLiteral("Norvani"), QStringLiteral("Unvan1"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, QStringLiteral("Unvan1"));
    EXPECT_EQ(t->band(), second);
    TextObject *u = r.createText(QStringLiteral("ReportTitle2"), QRectF(), {}, QStringLiteral("unvan1"));
    TextObject *v = r.createText(QStringLiteral("ReportTitle1"), QRectF(), {});
    // "unvan1" clashes with Unvan1 when case is ignored, so a free name is chosen instead; Memo1
    // is taken, so it is Memo2, and the next unnamed text gets Memo3.
    EXPECT_EQ(u->name, QStringLiteral("Memo2"));
    EXPECT_EQ(v->name, QStringLiteral("Memo3"));
    // A band name that matches nothing yields no text rather than a text on some other band.
    EXPECT_EQ(r.createText(QStringLiteral("Yok"), QRectF(), {}), nullptr);
}

TEST(ReportModel, BandsPagesAndVariables)
{
    Report r;
    Page *p = r.addPage();
    addBand(p, BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20);
    addBand(p, BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 20);
    addBand(p, BandKind::MasterData, QStringLiteral("MasterData1"), 20);

    // The band name is matched without case, and the condition is stored as given.
    EXPECT_TRUE(r.setGroupCondition(QStringLiteral("groupheader1"), QStringLiteral("frDB.\"DEPT\"")));
    EXPECT_EQ(r.findBand(QStringLiteral("GroupHeader1"))->condition, QStringLiteral("frDB.\"DEPT\""));
    // Only group headers take a condition, so a master data band refuses it.
    EXPECT_FALSE(r.setGroupCondition(QStringLiteral("MasterData1"), QStringLiteral("x")));
    EXPECT_TRUE(r.removeBand(QStringLiteral("GroupFooter1")));
    EXPECT_EQ(r.findBand(QStringLiteral("GroupFooter1")), nullptr);
    // Removing a band a second time fails because the first call took it out.
    EXPECT_FALSE(r.removeBand(QStringLiteral("GroupFooter1")));

    // Portrait A4 content is 190 mm and landscape 277 mm, each the paper width less 20 mm, scaled
    // to pixels by PixelsPerMm.
    EXPECT_DOUBLE_EQ(p->contentSize().width(), 190 * PixelsPerMm);
    r.setOrientation(Orientation::Landscape);
    EXPECT_EQ(p->paperSizeMm(), QSizeF(297, 210));
    EXPECT_DOUBLE_EQ(p->contentSize().width(), 277 * PixelsPerMm);
    // setPaper to A5 keeps the landscape orientation, so the size reads 210 by 148.
    p->setPaper(PaperKind::A5);
    EXPECT_EQ(p->paperSizeMm(), QSizeF(210, 148));

    EXPECT_FALSE(r.hasVariable(QStringLiteral("SQLD")));
    r.setVariable(QStringLiteral("SQLD"), QStringLiteral("SELECT 1"));
    r.setVariable(QStringLiteral("MFIELD"), QStringLiteral("KOD"));
    // "sqld" overwrites SQLD rather than adding a third entry, which is why the count is 2 and
    // SQLD reads "SELECT 2".
    r.setVariable(QStringLiteral("sqld"), QStringLiteral("SELECT 2"));
    EXPECT_TRUE(r.hasVariable(QStringLiteral("Sqld")));
    EXPECT_EQ(r.variable(QStringLiteral("SQLD")), QStringLiteral("SELECT 2"));
    EXPECT_EQ(r.variables().size(), 2u);
    EXPECT_TRUE(r.removeVariable(QStringLiteral("MFIELD")));

    r.script = QStringLiteral("begin end.");
    // clear empties the pages, the variables and the script alike.
    r.clear();
    EXPECT_TRUE(r.pages().empty());
    EXPECT_TRUE(r.variables().empty());
    EXPECT_TRUE(r.script.isEmpty());
}
