// Scanning over SANE's `test` backend, each test with a configuration of its own: the sources,
// the scan and its name, cancelling, the crop, the image kinds, and saving into the folder of
// the documents dialog that is open.
#include "documents/documents_fixture.h"
#include "window_input.h"

#include "forms/documents/document_list.h"
#include "forms/documents/scan_window.h"
#include "platform/scan/crop.h"
#include "platform/scan/scanner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <sane/sane.h>

namespace nv::forms::doctest {
namespace {

using prompt::Answer;
using prompt::Kind;

// --- the crop ---------------------------------------------------------------------------------

TEST(ScanAutoCrop, TrimsExactlyTheWhiteBorder)
{
    // Each case draws an optional off-white grid with black lines and one optional grey pixel on a
    // white 60 by 40 image, then names the rectangle the crop must keep.
    struct Case
    {
        const char *name;
        QRect grid;        // where the grid is drawn (empty: none)
        QPoint edgePixel;  // a grey pixel on the border (-1: none)
        QRect expected;
    };
    const QRect all(0, 0, 60, 40);
    // The grid spans x 7 to 36 and y 5 to 24. A pixel at (0,12) pulls the left edge to 0, giving
    // width 37 and the same rows. A pixel at (59,39) stretches the rectangle to 53 by 35 from
    // (7,5). An all-white image and a fully covered one both keep the whole image.
    const Case cases[] = {
        {"border around a grid", QRect(7, 5, 30, 20), QPoint(-1, -1), QRect(7, 5, 30, 20)},
        {"a pixel on the left edge", QRect(7, 5, 30, 20), QPoint(0, 12), QRect(0, 5, 37, 20)},
        {"a pixel in a corner", QRect(7, 5, 30, 20), QPoint(59, 39), QRect(7, 5, 53, 35)},
        {"solid white", QRect(), QPoint(-1, -1), all},
        {"nothing to trim", all, QPoint(-1, -1), all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(all.size(), QImage::Format_RGB888);
        image.fill(Qt::white);
        if (!c.grid.isEmpty()) {
            QPainter p(&image);
            p.fillRect(c.grid, QColor(254, 255, 255)); // off-white counts: tolerance 0
            p.setPen(Qt::black);
            // Lines fall at x 7, 13, 19, 25 and 31. The right edge at 36 is found only through the
            // off-white fill.
            for (int x = c.grid.left(); x <= c.grid.right(); x += 6)
                p.drawLine(x, c.grid.top(), x, c.grid.bottom());
        }
        if (c.edgePixel.x() >= 0)
            image.setPixelColor(c.edgePixel, QColor(200, 200, 200));
        // The default autoCrop must give the same result as autoCropRect with white and tolerance
        // 0, checked both by size and by the copied pixels.
        const QImage cropped = scan::autoCrop(image);
        EXPECT_EQ(scan::autoCropRect(image, Qt::white, 0), c.expected);
        EXPECT_EQ(cropped.size(), c.expected.size());
        EXPECT_EQ(cropped, image.copy(c.expected));
    }
}

// --- frames to images ----------------------------------------------------------------------------

// A frame with as many lines as its data holds whole, or `lines`.
scan::Frame frame(int format, int depth, int ppl, int bpl, QByteArray data,
                  std::optional<int> lines = std::nullopt)
{
    scan::Frame f;
    f.format = format;
    f.depth = depth;
    f.pixelsPerLine = ppl;
    f.bytesPerLine = bpl;
    f.data = std::move(data);
    // With no explicit count, the lines are the whole lines the data holds: 5 bytes at 3 a line
    // give 1 line, and the partial one is dropped. Cases with a line length of 0 or less pass
    // lines explicitly.
    f.lines = lines ? *lines : int(f.data.size() / bpl);
    return f;
}

TEST(ScanFrames, EveryKindBecomesItsImage)
{
    // 16-bit samples are laid out in native byte order. The 8-bit view keeps the high byte, so
    // 0xfedc reads as 0xfe.
    const quint16 deep[] = {0x1234, 0xfedc};
    const QByteArray deepBytes(reinterpret_cast<const char *>(deep), sizeof deep);
    const quint16 deepRgb[] = {0xffff, 0x8000, 0x0000};
    struct Case
    {
        const char *name;
        QList<scan::Frame> frames;
        QImage::Format format;
        QSize size;
        QPoint at;
        QRgb rgb; // 8-bit view of the pixel at `at`
    };
    const Case cases[] = {
        {"grey 1 bit: 1 is black",
         {frame(SANE_FRAME_GRAY, 1, 10, 2, QByteArray("\x80\x00\x40\x00", 4))},
         QImage::Format_Grayscale8, QSize(10, 2), QPoint(0, 0), qRgb(0, 0, 0)},
        {"grey 1 bit: 0 is white",
         {frame(SANE_FRAME_GRAY, 1, 10, 2, QByteArray("\x80\x00\x40\x00", 4))},
         QImage::Format_Grayscale8, QSize(10, 2), QPoint(1, 0), qRgb(255, 255, 255)},
        {"grey 8 bits", {frame(SANE_FRAME_GRAY, 8, 3, 3, QByteArray("\x00\x80\xff", 3))},
         QImage::Format_Grayscale8, QSize(3, 1), QPoint(1, 0), qRgb(128, 128, 128)},
        {"grey 16 bits", {frame(SANE_FRAME_GRAY, 16, 2, 4, deepBytes)},
         QImage::Format_Grayscale16, QSize(2, 1), QPoint(1, 0), qRgb(0xfe, 0xfe, 0xfe)},
        {"grey 16 bits, the second line at an odd offset",
         {frame(SANE_FRAME_GRAY, 16, 1, 3, QByteArray(1, '\0') + deepBytes + QByteArray(3, '\0'))},
         QImage::Format_Grayscale16, QSize(1, 2), QPoint(0, 1), qRgb(0xfe, 0xfe, 0xfe)},
        {"height not known: the whole lines of the data",
         {frame(SANE_FRAME_GRAY, 8, 3, 3, QByteArray("\x00\x80\xff\x10\x10", 5), -1)},
         QImage::Format_Grayscale8, QSize(3, 1), QPoint(1, 0), qRgb(128, 128, 128)},
        {"colour 8 bits", {frame(SANE_FRAME_RGB, 8, 2, 6, QByteArray("\x10\x20\x30\x40\x50\x60", 6))},
         QImage::Format_RGB888, QSize(2, 1), QPoint(1, 0), qRgb(0x40, 0x50, 0x60)},
        {"colour 16 bits",
         {frame(SANE_FRAME_RGB, 16, 1, 6,
                QByteArray(reinterpret_cast<const char *>(deepRgb), sizeof deepRgb))},
         QImage::Format_RGBX64, QSize(1, 1), QPoint(0, 0), qRgb(0xff, 0x80, 0x00)},
        {"colour 1 bit", {frame(SANE_FRAME_RGB, 1, 2, 1, QByteArray("\xa0", 1))},
         QImage::Format_RGB888, QSize(2, 1), QPoint(0, 0), qRgb(255, 0, 255)},
        {"three frames",
         {frame(SANE_FRAME_RED, 8, 1, 1, QByteArray("\x11", 1)),
          frame(SANE_FRAME_GREEN, 8, 1, 1, QByteArray("\x22", 1)),
          frame(SANE_FRAME_BLUE, 8, 1, 1, QByteArray("\x33", 1))},
         QImage::Format_RGB888, QSize(1, 1), QPoint(0, 0), qRgb(0x11, 0x22, 0x33)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = scan::imageFromFrames(c.frames);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.size(), c.size);
        // Only the RGB bits are compared, so the alpha of each format does not matter.
        EXPECT_EQ(image.pixelColor(c.at).rgb() & 0xffffff, c.rgb & 0xffffff);
    }
}

// Each frame whose line, data or size does not hold what it says is refused with the reason,
// before a byte of it is read.
TEST(ScanFrames, EachBadGeometryIsRefusedWithItsReason)
{
    const QByteArray bytes64(64, '\x55');
    // Red and green are valid 16 by 16 frames of 4 lines each (64 bytes / 16), and only the blue
    // frame varies between cases.
    const auto threePass = [&](scan::Frame blue) {
        return QList<scan::Frame>{frame(SANE_FRAME_RED, 8, 16, 16, bytes64),
                                  frame(SANE_FRAME_GREEN, 8, 16, 16, bytes64), std::move(blue)};
    };
    struct Case
    {
        const char *name;
        QList<scan::Frame> frames;
        const char *reason;
    };
    // Each line length is checked against its need. Grey 1 bit needs 2 bytes for 16 pixels, grey
    // 16 bits needs 32, colour 8 bits 48, colour 16 bits at 8 pixels 48, and colour 1 bit at 3
    // pixels needs 9 bits, which is 2 bytes. Ten lines of 1000 bytes need 10000 but only 64 came.
    // MaxLines + 1 shows up as 200001.
    const Case cases[] = {
        {"no frame", {}, "gelmedi"},
        {"grey 1 bit, a byte for 16 pixels", {frame(SANE_FRAME_GRAY, 1, 16, 1, bytes64)},
         "1 baytlık satır 16 noktaya yetmiyor"},
        {"grey 8 bits, a byte for 16 pixels", {frame(SANE_FRAME_GRAY, 8, 16, 1, bytes64)},
         "1 baytlık satır 16 noktaya yetmiyor"},
        {"grey 16 bits, 16 bytes for 16 pixels", {frame(SANE_FRAME_GRAY, 16, 16, 16, bytes64)},
         "16 baytlık satır 16 noktaya yetmiyor"},
        {"colour 8 bits, a byte a pixel", {frame(SANE_FRAME_RGB, 8, 16, 16, bytes64)},
         "16 baytlık satır 16 noktaya yetmiyor"},
        {"colour 16 bits, three bytes a pixel", {frame(SANE_FRAME_RGB, 16, 8, 24, bytes64 + bytes64)},
         "24 baytlık satır 8 noktaya yetmiyor"},
        {"colour 1 bit, a byte for 3 pixels", {frame(SANE_FRAME_RGB, 1, 3, 1, bytes64)},
         "1 baytlık satır 3 noktaya yetmiyor"},
        {"no room for the line", {frame(SANE_FRAME_GRAY, 8, 16, -1, bytes64, 4)}, "yetmiyor"},
        {"more lines than the data", {frame(SANE_FRAME_GRAY, 8, 1000, 1000, bytes64, 10)},
         "10 satır için 10000 bayt gerekirken 64 bayt geldi"},
        {"ten million pixels", {frame(SANE_FRAME_GRAY, 8, 10000000, 10000000, bytes64, 1)},
         "satırı 10000000 nokta"},
        {"no pixels", {frame(SANE_FRAME_GRAY, 8, 0, 1, bytes64)}, "satırı 0 nokta"},
        {"no lines", {frame(SANE_FRAME_GRAY, 8, 16, 16, bytes64, 0)}, "0 satır"},
        {"too many lines", {frame(SANE_FRAME_GRAY, 1, 8, 1, bytes64, scan::MaxLines + 1)},
         "200001 satır"},
        {"4 bits a sample", {frame(SANE_FRAME_GRAY, 4, 16, 8, bytes64)}, "4 bitlik"},
        {"three frames, blue short", threePass(frame(SANE_FRAME_BLUE, 8, 16, 16, bytes64, 3)),
         "4 satır yerine 3 satır geldi"},
        {"three frames, blue's line short", threePass(frame(SANE_FRAME_BLUE, 8, 16, 8, bytes64)),
         "8 baytlık satır 16 noktaya yetmiyor"},
        {"three frames, blue wider", threePass(frame(SANE_FRAME_BLUE, 8, 32, 32, bytes64 + bytes64)),
         "renk kareleri"},
        {"three frames, blue missing",
         {frame(SANE_FRAME_RED, 8, 16, 16, bytes64), frame(SANE_FRAME_GREEN, 8, 16, 16, bytes64)},
         "renk kareleri"},
        {"red with an RGB frame",
         {frame(SANE_FRAME_RED, 8, 16, 16, bytes64), frame(SANE_FRAME_RGB, 8, 16, 48, bytes64)},
         "renk kareleri"},
        {"RGB with a red frame",
         {frame(SANE_FRAME_RGB, 8, 1, 3, bytes64), frame(SANE_FRAME_RED, 8, 1, 1, bytes64)},
         "renk kareleri"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString refused;
        // A refused frame list gives a null image and fills the reason.
        EXPECT_TRUE(scan::imageFromFrames(c.frames, &refused).isNull());
        // An empty list gets its own message, starting "Tarayıcıdan". Every other refusal starts
        // with the fixed unreadable-image prefix.
        EXPECT_TRUE(refused.startsWith(QString::fromUtf8(
            c.frames.isEmpty() ? "Tarayıcıdan" : "Tarayıcının gönderdiği görüntü okunamadı: ")))
            << refused.toStdString();
        EXPECT_TRUE(refused.contains(QString::fromUtf8(c.reason))) << refused.toStdString();
    }
}

// --- the window over the test backend --------------------------------------------------------------

class ScanWindow : public DocumentsTest
{
protected:
    // Clicking Tara opens or reuses the scanning window, then waits for its listing. The result is
    // null if no such window is registered as open.
    TFStdBelgeTara *openScanner(TFStdBelge *documents)
    {
        documents->BBTara->click();
        auto *w = dynamic_cast<TFStdBelgeTara *>(FindForm(QStringLiteral("FStdBelgeTara")));
        if (w)
            waitForSources(w);
        return w;
    }
    // The sources are listed off the GUI thread.
    static void waitForSources(TFStdBelgeTara *w)
    {
        EXPECT_TRUE(nvtest::waitFor([w] { return !w->listingSources(); }, 30000));
    }
    // A click on Label7 lists the sources again. A sane.write takes effect only after such a
    // listing.
    static void reload(TFStdBelgeTara *w)
    {
        QTest::mouseClick(w->Label7, Qt::LeftButton);
        waitForSources(w);
    }
    // The result is queued for the ScanOptions modal before the click. mrOk lets the scan run, and
    // mrCancel stops it in the options window.
    static void scanWithOptions(TFStdBelgeTara *w, int result = mrOk)
    {
        nvtest::expectModal(QStringLiteral("ScanOptions"), result);
        w->btntara->click();
    }
    static QStringList sources(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }

    // Built with each fixture, so every test starts from the default test.conf (Solid white,
    // Color, Default) and a dll.conf naming only the test backend.
    SaneTestConfig sane;
};

TEST_P(ScanWindow, SourcesScanAndTheCountedName)
{
    setKeys({QStringLiteral("1")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    TFStdBelgeTara *w = openScanner(d);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Belge Tara"));
    // number_of_devices 2 in test.conf gives exactly test:0 and test:1, and the first one is
    // selected.
    EXPECT_EQ(sources(w->CB_TARAYICISec), (QStringList{"test:0", "test:1"}));
    EXPECT_EQ(w->CB_TARAYICISec->currentIndex(), 0);
    // One instance.
    EXPECT_EQ(openScanner(d), w);

    // With no selection, both scan and settings are refused with the same error, and no name is
    // drawn.
    w->CB_TARAYICISec->setCurrentIndex(-1);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce Tarayıcı veya KamerayıSeçiniz"));
    w->btntara->click();
    EXPECT_EQ(w->EFormAdi->text(), QString());
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce Tarayıcı veya KamerayıSeçiniz"));
    w->BtnAyar->click();
    reload(w);
    EXPECT_EQ(w->CB_TARAYICISec->currentIndex(), 0);

    scanWithOptions(w);
    EXPECT_EQ(w->Hedef->image().size(), QSize(314, 393));
    // The first scan that completes draws the counter's next value into the name, Form100001 here.
    EXPECT_EQ(w->EFormAdi->text(), QStringLiteral("Form100001"));

    // Cancel in the options window, or a read the source cancels: the name stays and no
    // counter value is drawn.
    scanWithOptions(w, mrCancel);
    EXPECT_EQ(w->EFormAdi->text(), QStringLiteral("Form100001"));
    // With the cancelled read status the source ends the read as cancelled. The reload is needed
    // because the configuration is read when the sources are listed.
    sane.write(QStringLiteral("Solid white"), QStringLiteral("Color"),
               QStringLiteral("SANE_STATUS_CANCELLED"));
    reload(w);
    scanWithOptions(w);
    EXPECT_EQ(w->EFormAdi->text(), QStringLiteral("Form100001"));
    sane.write(QStringLiteral("Solid white"), QStringLiteral("Color"), QStringLiteral("Default"));
    reload(w);
    scanWithOptions(w);
    // The cancelled attempts used up no counter value, so the next completed scan gets 100002.
    EXPECT_EQ(w->EFormAdi->text(), QStringLiteral("Form100002"));

    QPointer<QWidget> alive(w);
    w->btnKapat->click();
    EXPECT_TRUE(nvtest::waitFor([&] { return alive.isNull(); }));
}

// The window is there at once and says it is looking while the backends are probed; with no
// source it says so, and a click on "Tarayıcı" looks again.
TEST_P(ScanWindow, TheWindowSaysItIsLookingAndThatNoSourceWasFound)
{
    setKeys({QStringLiteral("1")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    // An empty dll.conf leaves SANE no backend, so the listing finds nothing.
    sane.setBackends({});
    d->BBTara->click();
    auto *w = dynamic_cast<TFStdBelgeTara *>(FindForm(QStringLiteral("FStdBelgeTara")));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // These are checked before waiting: the window is already visible while the listing still
    // runs.
    EXPECT_TRUE(w->listingSources());
    EXPECT_EQ(w->CB_TARAYICISec->placeholderText(), QString::fromUtf8("Tarayıcılar aranıyor…"));
    EXPECT_EQ(w->cursor().shape(), Qt::BusyCursor);
    waitForSources(w);
    EXPECT_EQ(w->CB_TARAYICISec->count(), 0);
    EXPECT_EQ(w->CB_TARAYICISec->placeholderText(),
              QString::fromUtf8("Tarayıcı veya kamera bulunamadı"));
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Önce Tarayıcı veya KamerayıSeçiniz"));
    w->btntara->click();

    // Asked twice while looking: the list is the one of the second look.
    sane.setBackends({QStringLiteral("test")});
    // Two clicks before the first listing ends; the list must come from the later one, which sees
    // the test backend again.
    QTest::mouseClick(w->Label7, Qt::LeftButton);
    QTest::mouseClick(w->Label7, Qt::LeftButton);
    waitForSources(w);
    EXPECT_EQ(sources(w->CB_TARAYICISec), (QStringList{"test:0", "test:1"}));
    EXPECT_EQ(w->CB_TARAYICISec->currentIndex(), 0);
}

TEST_P(ScanWindow, TheOptionsWindowSetsModeAndDepth)
{
    setKeys({QStringLiteral("1")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    TFStdBelgeTara *w = openScanner(d);
    ASSERT_TRUE(w);
    struct Case
    {
        const char *mode;
        int depth;
        QImage::Format format;
    };
    // Gray at 1 bit is widened to Grayscale8, while 16 bits keep 16-bit formats. The image size is
    // the same in every mode.
    const Case cases[] = {{"Gray", 1, QImage::Format_Grayscale8},
                          {"Gray", 16, QImage::Format_Grayscale16},
                          {"Color", 16, QImage::Format_RGBX64},
                          {"Color", 8, QImage::Format_RGB888}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.depth));
        // The modal handler picks mode and depth by their item text and presses OK itself, so no
        // result code is queued.
        nvtest::expectModal(QStringLiteral("ScanOptions"), [&c](QDialog *o) {
            auto *mode = o->findChild<QComboBox *>(QStringLiteral("mode"));
            auto *depth = o->findChild<QComboBox *>(QStringLiteral("depth"));
            ASSERT_TRUE(mode && depth);
            mode->setCurrentIndex(mode->findText(QString::fromLatin1(c.mode)));
            depth->setCurrentIndex(depth->findText(QString::number(c.depth)));
            o->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        w->btntara->click();
        EXPECT_EQ(w->Hedef->image().format(), c.format);
        EXPECT_EQ(w->Hedef->image().size(), QSize(314, 393));
    }
}

TEST_P(ScanWindow, SaveGoesToTheFolderOfTheDialogOpenLast)
{
    sane.write(QStringLiteral("Color pattern"), QStringLiteral("Color"), QStringLiteral("Default"));
    setKeys({QStringLiteral("1"), QStringLiteral("2")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    // Record 1's table and key go into the LOG row the save writes.
    d->TableName = QStringLiteral("BELGELI");
    d->RecordID = QStringLiteral("1");
    const QString first = d->HedefDizin;
    TFStdBelgeTara *w = openScanner(d);
    ASSERT_TRUE(w);
    scanWithOptions(w);
    ASSERT_FALSE(w->Hedef->image().isNull());
    EXPECT_EQ(w->EFormAdi->text(), QStringLiteral("Form100001"));

    struct Refused
    {
        const char *name;
        const char *message;
    };
    // An empty name is refused, and so is any name with "/" or "..", so a save cannot leave the
    // dialog's folder.
    const Refused refused[] = {{"", "Önce Form Adını Giriniz !"},
                               {"../disari", "Dosya adı bir klasör içeremez"},
                               {"alt/ad", "Dosya adı bir klasör içeremez"},
                               {"..", "Dosya adı bir klasör içeremez"}};
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        w->EFormAdi->setText(QString::fromUtf8(r.name));
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8(r.message));
        w->btnkaydet->click();
    }
    w->EFormAdi->setText(QStringLiteral("Form100001"));
    // Answering No writes no file and no row.
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Kaydetmek İstiyor musunuz ?"),
                         Answer::No);
    w->btnkaydet->click();
    EXPECT_TRUE(QDir(first).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(auditRows().empty());

    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Kaydetmek İstiyor musunuz ?"),
                         Answer::Yes);
    w->btnkaydet->click();
    // The file is named after the form name with ".jpg". The reader checks the content really is
    // JPEG and the image size is kept.
    const QString saved = first + QStringLiteral("Form100001.jpg");
    QImageReader reader(saved);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), w->Hedef->image().size());
    EXPECT_EQ(auditRows(), (std::vector<AuditRow>{{QStringLiteral("BELGELI"), QStringLiteral("1"),
                                                   QStringLiteral("EKLE"),
                                                   QStringLiteral("BELGE -> ") + saved}}));
    // Only when NV_SCREENS names a folder are both windows captured into it.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
        d->SLV->waitLoaded();
        nvtest::waitFor([d] { return !d->SLV->files().isEmpty(); });
        d->grab().save(screens + QStringLiteral("/scan-documents.png"));
        w->grab().save(screens + QStringLiteral("/scan-window.png"));
    }

    // The dialog opened for record 2: the next save goes there.
    auto *listWindow = dynamic_cast<TFStdDev *>(list.data());
    ASSERT_TRUE(listWindow);
    // After the list moves to record 2, the action reuses the same dialog, now pointing at record
    // 2's folder. The open scanning window follows that change.
    ASSERT_TRUE(listWindow->tDBG->locate(QStringLiteral("KOD"), QStringLiteral("2")));
    ASSERT_EQ(openDocuments(), d);
    d->RecordID = QStringLiteral("2");
    ASSERT_NE(d->HedefDizin, first);
    EXPECT_TRUE(d->HedefDizin.endsWith(QStringLiteral("/2/")));
    w->EFormAdi->setText(QStringLiteral("Ikinci"));
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Kaydetmek"), Answer::Yes);
    w->btnkaydet->click();
    EXPECT_TRUE(QFile::exists(d->HedefDizin + QStringLiteral("Ikinci.jpg")));
    EXPECT_FALSE(QFile::exists(first + QStringLiteral("Ikinci.jpg")));
    EXPECT_EQ(auditRows().size(), 2u);
    // The second row carries key 2, taken from the dialog's RecordID at save time.
    EXPECT_EQ(auditRows().back().key, QStringLiteral("2"));

    // With the dialog closed the save is refused and writes nothing.
    QPointer<QWidget> alive(d);
    d->BtnVazgec->click();
    ASSERT_TRUE(nvtest::waitFor([&] { return alive.isNull(); }));
    w->EFormAdi->setText(QStringLiteral("Ucuncu"));
    // Once the dialog is gone the save is refused, and the row count stays 2.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("İlgili Dökümanlar penceresi kapalı"));
    w->btnkaydet->click();
    EXPECT_EQ(auditRows().size(), 2u);
}

// The list window runs modally; the documents dialog its "&Belgeler" shows, and the scanning
// window of the dialog's "Tara", take clicks and keys beside it, and outlive it.
TEST_P(ScanWindow, BesideTheModalListTheDocumentsAndScanningWindowsTakeClicksAndKeys)
{
    setKeys({QStringLiteral("3")});
    bool worked = false;
    // OpenForm with true below blocks until the modal list window is done, so every check on the
    // windows beside it runs inside this handler.
    nvtest::expectModal(QStringLiteral("FBELGELISTE"), [&](QDialog *listWindow) {
        auto *l = dynamic_cast<TFStdDev *>(listWindow);
        ASSERT_TRUE(l);
        l->StdActList->setIdleUpdates(false);
        l->action(QStringLiteral("ABelgeler"))->Execute();
        auto *d = dynamic_cast<TFStdBelge *>(FindForm(QStringLiteral("FStdBelge")));
        ASSERT_TRUE(d);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        // A click, then a key (Space on the focused button).
        nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Dosyayı Seçiniz"), QString(),
                            Answer::Cancel);
        // allExpectedPromptsShown confirms the queued Cancel was used, meaning the click really
        // reached BBEkle.
        nvtest::clickWidget(d->BBEkle);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown()) << "the dialog took the click";
        nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Dosyayı Seçiniz"), QString(),
                            Answer::Cancel);
        // Space goes to the dialog's window while BBEkle has the focus from the click, and it must
        // open the file dialog again.
        nvtest::pressKey(d->windowHandle(), Qt::Key_Space);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown()) << "the dialog took the key";

        nvtest::clickWidget(d->BBTara);
        auto *t = dynamic_cast<TFStdBelgeTara *>(FindForm(QStringLiteral("FStdBelgeTara")));
        ASSERT_TRUE(t) << "Tara took the click";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
        t->EFormAdi->clear();
        nvtest::clickWidget(t->EFormAdi);
        nvtest::typeText(t->windowHandle(), QStringLiteral("fatura"));
        EXPECT_EQ(t->EFormAdi->text(), QStringLiteral("fatura")) << "the scanning window took keys";
        EXPECT_TRUE(listWindow->isVisible()) << "the list window still runs";
        worked = true;
        // done ends the modal run, and OpenForm below returns.
        listWindow->done(mrCancel);
    });
    QPointer<QWidget> opened;
    OpenForm(kListClass, &opened, 0, QString(), true);
    EXPECT_TRUE(worked);
    QWidget *d = FindForm(QStringLiteral("FStdBelge"));
    QWidget *t = FindForm(QStringLiteral("FStdBelgeTara"));
    // After the list window ends, both windows are still registered, still visible, and still take
    // clicks.
    ASSERT_TRUE(d && t) << "the windows outlive the list window";
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(t->isVisible());
    nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Dosyayı Seçiniz"), QString(),
                        Answer::Cancel);
    nvtest::clickWidget(static_cast<TFStdBelge *>(d)->BBEkle);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

INSTANTIATE_TEST_SUITE_P(Backends, ScanWindow, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace nv::forms::doctest
