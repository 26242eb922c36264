// The text report window, the printer choice window and the printer settings window, through
// modal scripts and scripted prompts.
#include "cups_server.h"
#include "modal_script.h"
#include "nvtest.h"
#include "window_input.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/virtual_keys.h"
#include "output/print/dos_printer_window.h"
#include "output/values/output_state.h"
#include "output/values/output_values.h"
#include "output/output_windows.h"
#include "output/print/printer_codes.h"
#include "output/text/printer_setup_window.h"
#include "output/print/text_cells.h"
#include "output/text/text_report_window.h"
#include "platform/print/prn_combo_box.h"
#include "platform/print/tran_prn.h"
#include "platform/ui/radio_group.h"

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace nv::output;
using nv::core::gv;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// Name of the settings section that every printer and screen-output setting below is read from and
// written to.
const QString Pc = QStringLiteral("Printer");

// Runs once per backend through ModuleTest. SetUp saves three global values and TearDown writes
// them back, so a test that changes the output type, the screen lock or the rights check leaves
// nothing behind.
class ReportWindow : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // When the base fixture skips or fails, nothing more is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Output state and values are cleared and the output windows registered before each test,
        // so scripted modals can be opened by their names.
        resetOutputState();
        resetOutputValues();
        RegisterOutputWindows();
        savedType = gv().ListOutputType;
        savedLocked = gv().ScreenOutputLocked;
        savedRights = gv().RightsCheckOn;
        // Nobody is signed in: the rights of the settings window are not what these tests hold.
        gv().RightsCheckOn = false;
    }
    void TearDown() override
    {
        // Frees a window the test left open. Tests that free it themselves set the pointer to
        // nullptr so it is not freed twice.
        if (window)
            nv::forms::FreeForm(window);
        gv().ListOutputType = savedType;
        gv().ScreenOutputLocked = savedLocked;
        gv().RightsCheckOn = savedRights;
        resetOutputState();
        nvtest::ModuleTest::TearDown();
    }
    // The show step is where the window writes its defaults: the ESS and EFB fields and the screen
    // font setting. Tests that read those values must open the window first.
    TFCikti *open(const QStringList &lines)
    {
        window = nv::forms::MakeForm<TFCikti>();
        window->SetReportLines(lines);
        window->show();
        return window;
    }
    // FormKeyDown takes the key by reference, so a local copy is passed. This calls the handler
    // directly, without Qt key events, unlike the pressKey used further down.
    void key(int vk, nv::forms::TShiftState shift = {})
    {
        int k = vk;
        window->FormKeyDown(k, shift);
    }

    TFCikti *window = nullptr;
    int savedType = 0;
    bool savedLocked = false;
    bool savedRights = false;
};

TEST_P(ReportWindow, IsBuiltAsDesigned)
{
    open({"RAPOR"});
    EXPECT_EQ(window->windowTitle(), "Rapor Çiktisi");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(window->keyPreview());
    EXPECT_EQ(window->M->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(window->M->toolTip(), "Sag tus menüsü ile fontu degistirebilirsiniz.");
    EXPECT_EQ(window->Fontudegistir1->text(), "Fontu Degistir");
    // Only actions with text are gathered, so the comparison is of the captioned buttons in order.
    // F6 has no caption of its own.
    QStringList captions;
    for (QAction *a : window->ToolBar1->actions())
        if (!a->text().isEmpty())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{"F1 : Kaydet", "F2 : Büyüt", "F3 : Aç", "F4 : Grafik",
                                     "F5 : Text", "F7 EMail...", "F8 : Ayarlar", "F9 : Kapat"}));
    EXPECT_EQ(window->btnGrafik->toolTip(), "Windows Çiktisi");
    EXPECT_EQ(window->btnText->toolTip(), "Dos Çiktisi");
    EXPECT_EQ(window->GroupBox1->title(), "Windowsta Yazdirirken");
    // The show step: the window's own defaults.
    EXPECT_EQ(window->ESS->text(), "75");
    EXPECT_EQ(window->EFB->text(), "9");
    EXPECT_EQ(nv::core::ReadPcConfig(Pc, "Ekran Çıktı Font Adı", "x"), "Courier");
    // With a single report line, the mail text is that line alone.
    EXPECT_EQ(window->MailText(), "RAPOR");
}

// Each pass frees the window and clears the pointer before the next pass opens a new one, so the
// read-only state comes from the setting at the time the window opens.
TEST_P(ReportWindow, ReadOnlyBySetting)
{
    for (bool locked : {true, false}) {
        gv().ScreenOutputLocked = locked;
        open({"a"});
        EXPECT_EQ(window->M->isReadOnly(), locked);
        nv::forms::FreeForm(window);
        window = nullptr;
    }
}

// VK_F1 + n is the key F(n+1). Alt with F4 or F6 shows nothing. Plain F6 shows the Excel notice,
// F7 starts xdg-open with "mailto:", and F9 hides the window.
TEST_P(ReportWindow, KeysAsTable)
{
    open({"RAPOR", "satir"});
    // Alt alone: ignored (Alt+F4, Alt+F6 do nothing).
    key(nv::forms::VK_F1 + 3, nv::forms::ssAlt);
    key(nv::forms::VK_F1 + 5, nv::forms::ssAlt);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    nvtest::expectPrompt(Kind::Information,
                         "Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz");
    key(nv::forms::VK_F1 + 5);
    key(nv::forms::VK_F1 + 6);
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    EXPECT_EQ(nvtest::startedPrograms()[0].program, "xdg-open");
    EXPECT_EQ(nvtest::startedPrograms()[0].arguments, QStringList{"mailto:"});
    key(nv::forms::VK_F1 + 8);
    EXPECT_FALSE(window->isVisible());
}

// One press of an F-key runs its command once, its release coming while the command's dialog
// is up, as a person's does.
TEST_P(ReportWindow, OnePressOfAnFKeyRunsItsCommandOnce)
{
    // A case either opens a modal window, named by modal and answered with mrCancel, or asks a box
    // of the given kind. boxText is the text expected in that box.
    struct Case
    {
        Qt::Key key;
        const char *modal;      // the modal window it opens, or
        Kind kind;              // the box it asks
        const char *boxText;
    };
    // F7 and F9 are left out: one starts a program and the other closes the window, so neither
    // asks anything.
    const std::vector<Case> cases = {
        {Qt::Key_F1, nullptr, Kind::SaveFile, ""},
        {Qt::Key_F2, nullptr, Kind::Font, ""},
        {Qt::Key_F3, nullptr, Kind::OpenFile, ""},
        {Qt::Key_F4, nullptr, Kind::Printer, ""},
        {Qt::Key_F5, "FDOSCIKTI", Kind::Information, nullptr},
        {Qt::Key_F6, nullptr, Kind::Information, "Excel Seciniz"},
        {Qt::Key_F8, "FPRNSETUP", Kind::Information, nullptr},
    };
    open({"RAPOR", "satir"});
    // pressKey sends real key events through Qt, so the window must be active and the editor
    // focused for the press to reach FormKeyDown.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->M->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        // The counts are taken before each press, so the differences measure that press alone. A
        // modal case adds one modal run and no prompt, and every other case adds one prompt and no
        // modal run. A command run a second time by the release would show a difference of 2.
        const size_t prompts = nvtest::shownPrompts().size();
        const qsizetype runs = nvtest::modalRuns().size();
        // The script set up matches how each command asks. Printer and font dialogs have their own
        // expectations, and the save and open boxes are inputs that are cancelled.
        if (c.modal)
            nvtest::expectModal(c.modal, nv::forms::mrCancel);
        else if (c.kind == Kind::Printer)
            nvtest::expectPrinter({}, Answer::Cancel);
        else if (c.kind == Kind::Font)
            nvtest::expectFont({}, Answer::Cancel);
        else if (c.kind == Kind::SaveFile || c.kind == Kind::OpenFile)
            nvtest::expectInput(c.kind, c.boxText, QString(), Answer::Cancel);
        else
            nvtest::expectPrompt(c.kind, c.boxText);
        nvtest::pressKey(window->windowHandle(), c.key);
        EXPECT_EQ(nvtest::modalRuns().size() - runs, c.modal ? 1 : 0);
        EXPECT_EQ(nvtest::shownPrompts().size() - prompts, c.modal ? 0u : 1u);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        nvtest::verifyScriptsDone();
    }
}

// First the answer is a .txt path and then No at the question, and no file appears. Next a name
// without an extension is answered Yes, and the file is written as rapor.TXT. It holds a UTF-8
// mark and CRLF after each line.
TEST_P(ReportWindow, SaveAskedAndAnsweredNoWritesNothing)
{
    open({"RAPOR", "satir"});
    const QString file = home->file("Text/rapor.txt");
    nvtest::expectInput(Kind::SaveFile, "", file);
    nvtest::expectPrompt(Kind::Question, file + " Kaydedilsin mi ?", Answer::No);
    key(nv::forms::VK_F1);
    EXPECT_FALSE(QFile::exists(file));
    nvtest::expectInput(Kind::SaveFile, "", home->file("Text/rapor"));
    nvtest::expectPrompt(Kind::Question, "Kaydedilsin mi ?", Answer::Yes);
    key(nv::forms::VK_F1);
    QFile saved(home->file("Text/rapor.TXT"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "\xEF\xBB\xBFRAPOR\r\nsatir\r\n");
    // front() is the save box of the first press, which offered the text filter.
    EXPECT_EQ(nvtest::shownPrompts().front().filter, "Text (*.txt)");
}

// The font dialog must offer fixed-pitch fonts only. The choice writes both the font name and size
// settings, and the editor takes the new size at once.
TEST_P(ReportWindow, FontWritesBothScreenSettings)
{
    open({"a"});
    nv::prompt::FontChoice choice;
    choice.family = "Liberation Mono";
    choice.pointSize = 12;
    nvtest::expectFont(choice);
    key(nv::forms::VK_F1 + 1);
    EXPECT_TRUE(nvtest::shownPrompts().back().fixedPitchOnly);
    EXPECT_EQ(nv::core::ReadPcConfig(Pc, "Ekran Çıktı Font Adı", "x"), "Liberation Mono");
    EXPECT_EQ(nv::core::ReadPcConfig(Pc, "Ekran Çıktı Font Büyüklüğü", "x"), "12");
    EXPECT_EQ(window->M->font().pointSize(), 12);
}

// DecodePrinterCodes turns a code group into its character followed by one blank for each
// character of the group. "<200>" has five characters, so it becomes QChar(200) and five blanks.
TEST_P(ReportWindow, MailButtonHandsTheReportOn)
{
    bool failed = false;
    const QString line = DecodePrinterCodes("<200>RAPOR", failed);
    open({line, "satir"});
    window->btnEMail->trigger();
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    const auto &run = nvtest::startedPrograms()[0];
    EXPECT_TRUE(run.program.endsWith("xdg-email"));
    // The body argument comes right after --body, with the report lines joined by LF.
    const int body = run.arguments.indexOf("--body");
    ASSERT_GE(body, 0);
    // The printer code reaches the mail as the character of its code.
    EXPECT_EQ(run.arguments[body + 1], QString(QChar(200)) + QString(5, u' ') + "RAPOR\nsatir");
}

// Double-clicking the toolbar shows an estimate based on the DOS line count setting. With 3 lines
// and 55 per page it shows 0 pages. A count of 2 shows "?", and text that is not a number shows
// the integer conversion error.
TEST_P(ReportWindow, PageEstimate)
{
    struct Case
    {
        const char *count;
        Kind kind;
        const char *text;
    };
    const Case cases[] = {
        {"55", Kind::Information, "Satir Sayisi:3  Yaklaşık Sayfa Sayısı:0"},
        {"2", Kind::Information, "Yaklaşık Sayfa Sayısı:?"},
        {"abc", Kind::Error, "'abc' is not a valid integer value"},
    };
    open({"a", "b", "c"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        nv::core::WritePcConfig(Pc, "DOS Çıktı Satır Sayısı", c.count);
        nvtest::expectPrompt(c.kind, QString::fromUtf8(c.text));
        // The point (2,2) is on the toolbar itself, not on one of its buttons.
        QTest::mouseDClick(window->ToolBar1, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
}

// F5 opens the printer choice twice. The first time it is cancelled with BitBtn2, and no
// Temp/Dokum0.Txt is left. The second time Ya&zdir prints to the first queue, which the combo box
// shows.
TEST_P(ReportWindow, DosPrintOnlyOnPrint)
{
    NV_REQUIRE_CUPS();
    auto *server = nvtest::CupsServer::instance();
    server->clearJobs();
    bool failed = false;
    // "<027015>" is the two decimal codes 27 and 15, so it becomes the bytes 0x1b 0x0f followed by
    // eight blanks for the eight characters of the group. "<200>" becomes 0xc8 and five blanks.
    open({DecodePrinterCodes("<027015><200>RAPOR", failed), "satir"});
    nvtest::expectModal("FDOSCIKTI", [](QDialog *w) {
        QTest::mouseClick(static_cast<TFDosCikti *>(w)->BitBtn2, Qt::LeftButton);
    });
    key(nv::forms::VK_F1 + 4);
    EXPECT_FALSE(QFile::exists(home->file("Temp/Dokum0.Txt")));
    QString shown;
    nvtest::expectModal("FDOSCIKTI", [&](QDialog *w) {
        auto *d = static_cast<TFDosCikti *>(w);
        EXPECT_EQ(d->windowTitle(), "Yazici Seçimi");
        EXPECT_EQ(d->Label1->text(), "Lütfen &Yaziciyi Seçiniz :");
        EXPECT_EQ(d->BitBtn1->text(), "Ya&zdir");
        EXPECT_EQ(d->BitBtn2->text(), "&Vazgeç");
        shown = d->PCB->currentText();
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    key(nv::forms::VK_F1 + 4);
    EXPECT_EQ(shown, nvtest::CupsServer::queues().first());
    ASSERT_TRUE(server->waitForJobs(1));
    // The codes reach the printer as their bytes.
    const QByteArray job = server->jobs().first();
    // Each code group leaves blanks where it stood.
    EXPECT_TRUE(job.startsWith(QByteArray("\x1b\x0f") + QByteArray(8, ' ') + "\xc8"
                               + QByteArray(5, ' ') + "RAPOR\x0f\r\n"))
        << job.left(40).toHex().constData();
}

// The printer choice window is built on its own here, with no report window. Its TranPrn1 starts
// with DefaultMessage off. A double-click on the form at (3,3) starts one program, and the note
// file Lng/FDosCikt.Lng is its last argument.
TEST_P(ReportWindow, PrinterChoiceDoubleClickOpensItsNoteFile)
{
    std::unique_ptr<TFDosCikti> w(nv::forms::MakeForm<TFDosCikti>());
    EXPECT_FALSE(w->TranPrn1->DefaultMessage());
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    EXPECT_TRUE(nvtest::startedPrograms()[0].arguments.last().endsWith("Lng/FDosCikt.Lng"));
}

// F8 opens the settings window. It shows the stored 60 lines, the size 9 that the preview stored
// when shown, and the default DOS codes. After posting, the emptied line count keeps its stored
// 60, the emptied narrow code is stored empty, and the third output-type button makes
// ListOutputType 2.
TEST_P(ReportWindow, SettingsKeepEmptyFieldsAndChangeTheTypeForThisRun)
{
    open({"a"});
    nv::core::WritePcConfig(Pc, "Windows Çıktısında Satır Sayısı", "60");
    gv().ListOutputType = 0;
    nvtest::expectModal("FPRNSETUP", [](QDialog *w) {
        auto *s = static_cast<TFPrnSetup *>(w);
        EXPECT_EQ(s->windowTitle(), "Ekran ve Yazici Ayarlari");
        EXPECT_EQ(s->WinSatS->currentText(), "60");
        // The preview read the size first and stored its own default.
        EXPECT_EQ(s->WinFontSize->currentText(), "9");
        EXPECT_EQ(s->DosKoyu->text(), "027014");
        EXPECT_EQ(s->DosDar->text(), "027015");
        EXPECT_EQ(s->RGCikti->itemIndex(), 0);
        s->WinSatS->setCurrentText("");
        s->EkranFontSize->setCurrentText("14");
        s->DosDar->setText("");
        s->RGCikti->button(2)->click();
        s->BtnPost->click();
    });
    key(nv::forms::VK_F1 + 7);
    EXPECT_EQ(nv::core::ReadPcConfig(Pc, "Windows Çıktısında Satır Sayısı", "x"), "60");
    EXPECT_EQ(nv::core::ReadPcConfig(Pc, "Ekran Çıktı Font Büyüklüğü", "x"), "14");
    EXPECT_EQ(nv::core::ReadPcConfig(Pc, "DOS Çıktı Dar Yazı Modu", "x"), "");
    EXPECT_EQ(gv().ListOutputType, 2);
    // The preview took the new screen size.
    EXPECT_EQ(window->M->font().pointSize(), 14);
    // ESS shows the Windows line count, still 60.
    EXPECT_EQ(window->ESS->text(), "60");
}

TEST_P(ReportWindow, MetricTwinsStandForTheWindowsFonts)
{
    // Asking Qt for Courier New or Arial must resolve to a Liberation family on the machine
    // running the tests.
    for (const char *family : {"Courier New", "Arial"}) {
        SCOPED_TRACE(family);
        QFont f(QString::fromUtf8(family), 10);
        EXPECT_TRUE(QFontInfo(f).family().startsWith("Liberation")) << QFontInfo(f).family().toStdString();
    }
}

// A picture of the window with a report, when NV_SCREENSHOT names the file (run under Xvfb).
TEST_P(ReportWindow, Screenshot)
{
    const QString target = qEnvironmentVariable("NV_SCREENSHOT");
    // A picture is taken only when NV_SCREENSHOT is set, and only for the SQLite backend, so one
    // file is written per run.
    if (target.isEmpty() || GetParam() != nvtest::Backend::SQLite)
        GTEST_SKIP() << "no screenshot asked for";
    QStringList lines{"                    OTEL MİSAFİR LİSTESİ", "",
                      "ODA  AD SOYAD               GİRİŞ       ÇIKIŞ          TUTAR",
                      "---- -------------------- ---------- ---------- ------------"};
    const char *names[] = {"AHMET YILMAZ", "AYŞE DEMİR", "MEHMET ÖZTÜRK", "ZEYNEP ÇELİK",
                           "MUSTAFA ŞAHİN", "ELİF KAYA", "HASAN KOÇ", "FATMA ARSLAN"};
    // Each of the 24 rows has the room number 101 + i in four places and the name padded to 20 on
    // the right. The check-out day runs from 08 to 12, and the amount 1250 + 75i ends in ",00",
    // right-aligned in 12 places. For i = 3 that is room 104, ZEYNEP ÇELİK, day 11 and 1475,00.
    for (int i = 0; i < 24; ++i)
        lines << QStringLiteral("%1 %2 06.05.2024 %3.05.2024 %4")
                     .arg(101 + i, 4)
                     .arg(QString::fromUtf8(names[i % 8]), -20)
                     .arg(8 + i % 5, 2, 10, QLatin1Char('0'))
                     .arg(QStringLiteral("%1,00").arg(1250 + 75 * i), 12);
    lines << "==== ==================== ========== ========== ============"
          << QStringLiteral("                                   TOPLAM :      %1").arg("50.700,00");
    open(lines);
    window->resize(1100, 700);
    // The wait lets the resize and painting finish before the grab.
    QTest::qWait(300);
    EXPECT_TRUE(window->grab().save(target));
}

// Every test of the fixture runs once for each backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, ReportWindow, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
