// The message box: its answers and silent ends through the real window played by modal scripts,
// its captions, its size rules, and its translation on both back ends with a real dictionary.
#include "lang_fixture.h"
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/values.h"
#include "forms/prompts/message_box.h"
#include "platform/error.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace nv::forms;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

using BoxScript = std::function<void(TFConfirmMsgForm *)>;

// The next box runs `look` on the shown window, then is ended by `press`: a button's name,
// "Esc", or "close" (the title bar).
void expectBox(const QString &press, BoxScript look = {})
{
    // The script casts the window, processes pending posted events and activates the layout, so
    // that the geometry is final before look reads any sizes.
    nvtest::expectModal(QStringLiteral("FConfirmMsgForm"), [press, look](QDialog *w) {
        auto *box = qobject_cast<TFConfirmMsgForm *>(w);
        ASSERT_NE(box, nullptr);
        QCoreApplication::sendPostedEvents();
        box->layout()->activate();
        if (look)
            look(box);
        // "Esc" sends a real Escape key, "close" calls close() as the title bar would, and any
        // other text presses the button of that object name. A name that matches no button presses
        // nothing.
        if (press == QLatin1String("Esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == QLatin1String("close"))
            box->close();
        else if (auto *b = box->findChild<QPushButton *>(press))
            b->click();
    });
}

QRect screenArea()
{
    // The full geometry of the primary screen; the size rules below are measured against it.
    return QGuiApplication::primaryScreen()->geometry();
}

class MessageBox : public ::testing::Test
{
protected:
    void SetUp() override { nv::core::resetValues(); }
    void TearDown() override { nv::core::resetValues(); }
    // For each test, this handler routes every prompt to TFConfirmMsgForm::Run, so that the real
    // window opens and the modal script can play it.
    nv::prompt::ScopedHandler box{&TFConfirmMsgForm::Run};
};

TEST_F(MessageBox, QuestionsAnswerAndCancelEndsTheActionSilently)
{
    struct Case
    {
        const char *press;
        bool canCancel;
        bool yes;
        bool ends;
    } cases[] = {
        {"BtnPost", false, true, false}, {"btnNo", false, false, false},
        {"Esc", false, false, false},    {"close", false, false, false},
        {"BtnPost", true, true, false},  {"btnNo", true, false, false},
        {"btnCancel", true, false, true}, {"Esc", true, false, true},
        {"close", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.press) + (c.canCancel ? " with Cancel" : ""));
        // Each flag starts opposite to what is expected, so that a script that never ran fails the
        // checks.
        bool cancelShown = !c.canCancel;
        expectBox(c.press, [&](TFConfirmMsgForm *b) {
            cancelShown = b->btnCancel->isVisible();
            EXPECT_TRUE(b->btnNo->isVisible());
            EXPECT_TRUE(b->Image1->isVisible());
            EXPECT_FALSE(b->Image2->isVisible());
            EXPECT_TRUE(b->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(b->BtnPost->text(), QStringLiteral("&Evet"));
            EXPECT_TRUE(b->BtnPost->isDefault());
        });
        bool answer = !c.yes;
        bool after = false;
        bool ended = false;
        // When Abort is thrown, after stays false, which proves the code after Confirm did not
        // run.
        try {
            answer = TFConfirmMsgForm::Confirm(QStringLiteral("Kayıt silinsin mi?"), c.canCancel);
            after = true;
        } catch (const nv::Abort &) {
            ended = true;
        }
        EXPECT_EQ(cancelShown, c.canCancel);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(after, !c.ends) << "code after a silent end does not run";
        if (!c.ends) {
            EXPECT_EQ(answer, c.yes);
        }
    }
}

TEST_F(MessageBox, ShowErrorNeverReturns)
{
    // ShowError throws Abort whether OK or Esc ends it. The box shows the error picture and all
    // four coloured edges, with %s replaced by the argument.
    for (const char *press : {"BtnPost", "Esc"}) {
        SCOPED_TRACE(press);
        expectBox(press, [](TFConfirmMsgForm *b) {
            EXPECT_TRUE(b->Image3->isVisible());
            for (QFrame *edge : {b->pTop, b->pBottom, b->pLeft, b->pRight})
                EXPECT_TRUE(edge->isVisible()) << edge->objectName().toStdString();
            EXPECT_FALSE(b->btnNo->isVisible());
            EXPECT_EQ(b->BtnPost->text(), QStringLiteral("&Tamam"));
            EXPECT_EQ(b->lblmsg->text(), QStringLiteral("Oda 101 bulunamadı"));
        });
        bool after = false;
        EXPECT_THROW(
            {
                TFConfirmMsgForm::ShowError(QStringLiteral("Oda %s bulunamadı"), {"101"});
                after = true;
            },
            nv::Abort);
        EXPECT_FALSE(after);
    }
}

TEST_F(MessageBox, InformationAndWarningBoxesReturn)
{
    struct Case
    {
        std::function<void()> call;
        const char *picture;
    } cases[] = {
        {[] { TFConfirmMsgForm::ShowMsg(QStringLiteral("Kaydedildi")); }, "Image2"},
        {[] { TFConfirmMsgForm::ShowMsg(QStringLiteral("%d kayıt"), {3}); }, "Image2"},
        {[] { TFConfirmMsgForm::ShowWarning(QStringLiteral("Dikkat")); }, "Image4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        expectBox("Esc", [&](TFConfirmMsgForm *b) {
            // Exactly one of the four pictures is visible: the one named by the case.
            for (const char *image : {"Image1", "Image2", "Image3", "Image4"})
                EXPECT_EQ(b->findChild<QLabel *>(image)->isVisible(),
                          qstrcmp(image, c.picture) == 0)
                    << image;
            EXPECT_FALSE(b->btnNo->isVisible());
            EXPECT_FALSE(b->pTop->isVisible());
            EXPECT_EQ(b->windowTitle(), QStringLiteral("SANTRAL Message"));
        });
        EXPECT_NO_THROW(c.call());
    }
}

TEST_F(MessageBox, SilentEndsHoldForScriptedAnswersToo)
{
    // The scripted handler replaces the window handler for this test, so no window opens. The
    // silent ends still follow the same rules as with the window.
    nv::prompt::ScopedHandler scripted(nvtest::scriptedPrompts());
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Oda 7 dolu"));
    EXPECT_THROW(TFConfirmMsgForm::ShowError(QStringLiteral("Oda %d dolu"), {7}), nv::Abort);
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Çıkılsın mı"), Answer::Cancel);
    EXPECT_THROW(TFConfirmMsgForm::Confirm(QStringLiteral("Çıkılsın mı?"), true), nv::Abort);
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Çıkılsın mı"), Answer::Cancel);
    EXPECT_FALSE(TFConfirmMsgForm::Confirm(QStringLiteral("Çıkılsın mı?")));
    // The shown prompts keep the unformatted pattern and its arguments, plus whether Cancel was
    // offered.
    const auto &shown = nvtest::shownPrompts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].pattern, QStringLiteral("Oda %d dolu"));
    EXPECT_EQ(shown[0].args, QVariantList{7});
    EXPECT_TRUE(shown[1].canCancel);
    EXPECT_FALSE(shown[2].canCancel);
}

TEST_F(MessageBox, TheMessageIsPlainTextAndCanBeCopied)
{
    const QString text = QStringLiteral("<b>101</b> & 102");
    expectBox("BtnPost", [&](TFConfirmMsgForm *b) {
        // The label uses plain text, so markup shows literally. OrgMsg keeps the original text,
        // and BitBtn1 copies that text to the clipboard.
        EXPECT_EQ(b->lblmsg->textFormat(), Qt::PlainText);
        EXPECT_EQ(b->OrgMsg, text);
        b->BitBtn1->click();
    });
    TFConfirmMsgForm::ShowMsg(text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// --- size ------------------------------------------------------------------------------------

struct Fit
{
    QSize size;
    QRect label;
    int hRange = 0;
    int vRange = 0;
};

// Shows the message with ShowMsg, ended by BtnPost, and records the size, the label's geometry and
// the scroll ranges. A scroll maximum of 0 means there is nothing to scroll.
Fit fitOf(const QString &message)
{
    Fit fit;
    expectBox("BtnPost", [&](TFConfirmMsgForm *b) {
        fit.size = b->size();
        fit.label = b->lblmsg->geometry();
        fit.hRange = b->cxScrollBox2->horizontalScrollBar()->maximum();
        fit.vRange = b->cxScrollBox2->verticalScrollBar()->maximum();
    });
    TFConfirmMsgForm::ShowMsg(message);
    return fit;
}

// The rules with the fonts the window uses: the label's and the window's own.
QFont labelFont()
{
    // A box is built only to read its fonts; it is never shown.
    TFConfirmMsgForm probe;
    return probe.lblmsg->font();
}

QFont windowFont()
{
    TFConfirmMsgForm probe;
    return probe.font();
}

TEST_F(MessageBox, AShortMessageKeepsTheDesignedWidth)
{
    const QString text = QStringLiteral("Kaydedildi");
    const Fit fit = fitOf(text);
    // A short message keeps the designed width of 424. The height is one line plus 122 pixels, and
    // the label is exactly as wide as the text.
    EXPECT_EQ(fit.size.width(), 424);
    EXPECT_EQ(fit.size.height(), QFontMetrics(windowFont()).height() + 120 + 2);
    EXPECT_EQ(fit.label.top(), 17);
    EXPECT_EQ(fit.label.width(), QFontMetrics(labelFont()).size(0, text).width());
    EXPECT_EQ(fit.hRange, 0);
    EXPECT_EQ(fit.vRange, 0);
}

TEST_F(MessageBox, ALongLineWidensTheBoxUpToTheScreenLessHundred)
{
    const QFontMetrics fm(labelFont());
    const int screen = screenArea().width();
    // A line that fits the screen, and one far wider.
    QString fitting;
    // The loop stops at the first text whose box width (49 + text + 3 + 50) exceeds 550, so the
    // box widens beyond 424 but still fits on the screen.
    while (49 + fm.size(0, fitting).width() + 3 + 50 <= 450 + 100)
        fitting += QStringLiteral("kelime ");
    const QString wide = fitting.repeated(10);
    ASSERT_GT(49 + fm.size(0, wide).width() + 3 + 50, screen);

    const Fit f1 = fitOf(fitting);
    EXPECT_EQ(f1.size.width(), 49 + fm.size(0, fitting).width() + 3 + 50);
    EXPECT_EQ(f1.hRange, 0);
    const Fit f2 = fitOf(wide);
    // A line that is too wide is capped at the screen width less 100 pixels and scrolls
    // horizontally.
    EXPECT_EQ(f2.size.width(), screen - 100);
    EXPECT_GT(f2.hRange, 0) << "the line scrolls";
}

TEST_F(MessageBox, MoreLinesThanTheScreenHoldsScroll)
{
    const QFontMetrics fm(windowFont());
    // Twenty lines more than the screen can hold. The box height is capped at the screen height,
    // and the label, which keeps its full height, scrolls.
    const int lines = screenArea().height() / fm.height() + 20;
    QStringList list;
    for (int i = 1; i <= lines; ++i)
        list << QStringLiteral("Satır %1").arg(i);
    const Fit tall = fitOf(list.join(QStringLiteral("\r\n")));
    EXPECT_EQ(tall.size.height(), screenArea().height());
    EXPECT_GE(tall.label.height(), lines * fm.height());
    EXPECT_GT(tall.vRange, 0);

    // Three lines (a final line break adds none) fit: lines x text height + 122.
    const Fit three = fitOf(QStringLiteral("bir\niki\nüç\n"));
    EXPECT_EQ(three.size.height(), 3 * fm.height() + 120 + 2);
    EXPECT_EQ(three.vRange, 0);
}

TEST_F(MessageBox, AWidenedBoxScalesItsButtonsAndPicturesWithIt)
{
    const QFontMetrics label(labelFont());
    const QFontMetrics window(windowFont());
    QString line;
    // The loop stops at the first line over 560. The shorter second line adds height but no width.
    while (49 + label.size(0, line).width() + 3 + 50 <= 560)
        line += QStringLiteral("kelime ");
    const QString text = line + QStringLiteral("\nikinci satır");
    // The box as the sizing rules make it, from the fonts.
    const int width = 49 + label.size(0, text).width() + 3 + 50;
    const int height = 2 * window.height() + 120 + 2;
    ASSERT_LT(width, screenArea().width() - 100);
    QSize box, post, no, picture;
    int copyPanel = 0;
    bool buttonInBar = false;
    expectBox("BtnPost", [&](TFConfirmMsgForm *b) {
        box = b->size();
        post = b->BtnPost->size();
        no = b->btnNo->size();
        picture = b->Image1->size();
        copyPanel = b->Panel1->width();
        buttonInBar = b->Panel2->contentsRect().height() >= post.height();
    });
    TFConfirmMsgForm::Confirm(text);
    ASSERT_EQ(box, QSize(width, height));
    // The designed ratios: 424 x 120 over a 75 x 25 button, a 37 x 40 picture and a 41 wide
    // copy panel, each truncated.
    EXPECT_EQ(post, QSize(width / (424 / 75), height / (120 / 25)));
    EXPECT_EQ(no, post);
    EXPECT_EQ(picture, QSize(width / (424 / 37), height / (120 / 40)));
    EXPECT_EQ(copyPanel, width / (424 / 41));
    EXPECT_GT(post.width(), 75);
    EXPECT_TRUE(buttonInBar);
}

// --- translation -----------------------------------------------------------------------------

class MessageBoxLang : public langtest::LangTest
{
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The box handler is installed only once the dictionary fixture has started without being
        // skipped or failing.
        box = std::make_unique<nv::prompt::ScopedHandler>(&TFConfirmMsgForm::Run);
    }
    void TearDown() override
    {
        box.reset();
        LangTest::TearDown();
    }
    // The label of the next box shown for the call.
    QString shown(const std::function<void()> &call)
    {
        QString text;
        expectBox("BtnPost", [&](TFConfirmMsgForm *b) { text = b->lblmsg->text(); });
        call();
        return text;
    }
    std::unique_ptr<nv::prompt::ScopedHandler> box;
};

TEST_P(MessageBoxLang, WithoutARowTheUntranslatedTextShows)
{
    // Without a dictionary row, the source text is shown, formatted with its arguments.
    EXPECT_EQ(shown([] { TFConfirmMsgForm::ShowMsg(QStringLiteral("Kayıt bulunamadı")); }),
              QStringLiteral("Kayıt bulunamadı"));
    EXPECT_EQ(shown([] { TFConfirmMsgForm::ShowMsg(QStringLiteral("%s kaydı yok"), {"101"}); }),
              QStringLiteral("101 kaydı yok"));
}

TEST_P(MessageBoxLang, ARowTranslatesAndIsFormattedOnce)
{
    // Rows are keyed by the upper-case pattern, as these rows show.
    addRow(nullptr, 1, "KAYIT SILINDI", "Record deleted");
    addRow(nullptr, 1, "%S KAYDI SILINDI", "Record %s deleted");
    // A translation that takes other arguments than its source is not used.
    addRow(nullptr, 1, "%S ODASI %D GECE", "Room %d for %s nights");
    EXPECT_EQ(shown([] { TFConfirmMsgForm::ShowMsg(QStringLiteral("Kayıt silindi")); }),
              QStringLiteral("Record deleted"));
    EXPECT_EQ(shown([] { TFConfirmMsgForm::ShowMsg(QStringLiteral("%s kaydı silindi"), {"101"}); }),
              QStringLiteral("Record 101 deleted"));
    // Once: an argument that holds a specifier stays as it is.
    EXPECT_EQ(shown([] { TFConfirmMsgForm::ShowMsg(QStringLiteral("%s kaydı silindi"), {"%s"}); }),
              QStringLiteral("Record %s deleted"));
    EXPECT_EQ(shown([] {
                  TFConfirmMsgForm::ShowMsg(QStringLiteral("%s odası %d gece"), {"101", 3});
              }),
              QStringLiteral("101 odası 3 gece"));
}

TEST_P(MessageBoxLang, ButtonsAndCaptionInTheLanguage)
{
    QStringList seen;
    // The box is ended with btnNo, so Confirm with canCancel returns false rather than throwing.
    expectBox("btnNo", [&](TFConfirmMsgForm *b) {
        seen << b->BtnPost->text() << b->btnNo->text() << b->btnCancel->text()
             << b->windowTitle();
    });
    EXPECT_FALSE(TFConfirmMsgForm::Confirm(QStringLiteral("Emin misiniz?"), true));
    expectBox("BtnPost", [&](TFConfirmMsgForm *b) { seen << b->BtnPost->text(); });
    TFConfirmMsgForm::ShowWarning(QStringLiteral("Dikkat"));
    // Yes, No and OK are translated, while the Cancel caption and the window title appear
    // unchanged.
    EXPECT_EQ(seen, QStringList({"&Yes", "&No", QStringLiteral("&Vazgeç"), "SANTRAL Message",
                                 "&OK"}));
}

TEST_P(MessageBoxLang, AFailingLookupShowsTheUntranslatedText)
{
    addRow(nullptr, 1, "KAYIT SILINDI", "Record deleted");
    // With the dictionary connection broken, the failed lookup shows the source text.
    breakSetupConnection();
    EXPECT_EQ(shown([] { TFConfirmMsgForm::ShowMsg(QStringLiteral("Kayıt silindi")); }),
              QStringLiteral("Kayıt silindi"));
}

// Each back end runs every test in the suite and is named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, MessageBoxLang, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
