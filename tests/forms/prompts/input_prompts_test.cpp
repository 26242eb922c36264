// The text prompts: TFBilgiSor (AskText and the required text request of the seam), the text
// with a check box, the counter code and the keypad, run through modal scripts.
#include "modal_script.h"
#include "nvtest.h"

#include "forms/base/form_registry.h"
#include "forms/prompts/input_prompts.h"
#include "forms/prompts/keypad.h"
#include "forms/prompts/prompt_windows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace nv::forms;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// Looks up a child of the dialog by object name and type, with QPushButton as the default type. A
// missing child records a non-fatal failure that names it and returns null, so callers must check
// the result before using it.
template <class T = QPushButton>
T *child(QDialog *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    // The name is streamed into the failure so the message says which object was missing.
    EXPECT_TRUE(c) << name;
    return c;
}

// Presses the named button with a real left mouse click through QTest, so the button's clicked
// signal and the dialog's reaction to it run. A missing button adds only the failure from child.
void click(QDialog *w, const char *button)
{
    if (QPushButton *b = child(w, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

// --- TFBilgiSor -------------------------------------------------------------------------------

TEST(AskText, AnEmptyEditIsRefusedAndTheDialogStaysThenTheTextIsGiven)
{
    // These values are captured inside the modal script, which runs while the dialog is open, and
    // are checked only after AskText has returned.
    bool stayedOpen = false;
    QString title;
    bool editHadFocus = false;
    // Registered before the run: the first confirm with an empty edit must raise exactly this
    // error prompt.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Lütfen Veritabanı Adını Giriniz."));
    nvtest::expectModal("FBILGISOR", [&](QDialog *w) {
        auto *form = static_cast<TFBilgiSor *>(w);
        title = form->GBBaslik->title();
        editHadFocus = form->focusWidget() == form->EBilgi;
        // The first confirm with nothing typed; the dialog must stay visible afterwards.
        click(w, "btnOnayla");
        stayedOpen = w->isVisible();
        // Typing and then confirming is the only way out of this script, so AskText returns the
        // typed text.
        QTest::keyClicks(form->EBilgi, "Otel 2024");
        click(w, "btnOnayla");
    });
    EXPECT_EQ(AskText(QString::fromUtf8("Veritabanı Adını Giriniz")), "Otel 2024");
    // AskText puts its argument into the group box title, replacing the title set at design time
    // (checked in the registration test).
    EXPECT_EQ(title, QString::fromUtf8("Veritabanı Adını Giriniz"));
    EXPECT_TRUE(editHadFocus);
    EXPECT_TRUE(stayedOpen);
}

// Text that was typed and then cancelled is discarded, and AskText returns an empty string.
TEST(AskText, CancelGivesAnEmptyText)
{
    nvtest::expectModal("FBILGISOR", [](QDialog *w) {
        QTest::keyClicks(child<QLineEdit>(w, "EBilgi"), "Yarim");
        click(w, "btnVazgec");
    });
    EXPECT_EQ(AskText("Ad"), "");
}

TEST(AskText, TheWindowHasItsCaptionsAndIsRegistered)
{
    // The form is built by its class name through the form registry; the qobject_cast then proves
    // the registered class is TFBilgiSor.
    const std::unique_ptr<TFormML> w = ConstructForm("TFBilgiSor");
    auto *form = qobject_cast<TFBilgiSor *>(w.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Bilgi Sor");
    EXPECT_EQ(form->GBBaslik->title(), QString::fromUtf8("Adını Giriniz"));
    EXPECT_EQ(form->btnVazgec->text(), QString::fromUtf8("&Vazgeç"));
    EXPECT_EQ(form->btnOnayla->text(), "&Onayla");
    // As the default button, Onayla is triggered by Enter.
    EXPECT_TRUE(form->btnOnayla->isDefault());
}

// Builds a TextInput request with required set. PromptWindowsAnswer handles only this kind itself;
// other requests are passed to the next handler.
nv::prompt::Request requiredText(const QString &text)
{
    nv::prompt::Request r;
    r.kind = Kind::TextInput;
    r.text = text;
    r.required = true;
    return r;
}

TEST(PromptWindows, ARequiredTextIsAskedInTheTextDialog)
{
    // This next handler fails the test if it is called, which proves that the text dialog answered
    // the request.
    const auto unused = [](const nv::prompt::Request &) {
        ADD_FAILURE() << "the next handler was asked";
        return Answer::Cancel;
    };
    QString entered;
    // The trailing space is kept on purpose: the group title must match the request text exactly.
    nv::prompt::Request r = requiredText(QString::fromUtf8("Şirket Adını Giriniz "));
    // answerText tells PromptWindowsAnswer where to write what was entered.
    r.answerText = &entered;
    QString groupTitle;
    nvtest::expectModal("FBILGISOR", [&](QDialog *w) {
        groupTitle = child<QGroupBox>(w, "GBBaslik")->title();
        QTest::keyClicks(child<QLineEdit>(w, "EBilgi"), "Kuzey Otel");
        click(w, "btnOnayla");
    });
    EXPECT_EQ(PromptWindowsAnswer(r, unused), Answer::Ok);
    EXPECT_EQ(entered, "Kuzey Otel");
    EXPECT_EQ(groupTitle, QString::fromUtf8("Şirket Adını Giriniz "));

    // mrCancel as the script ends the dialog with a cancel result without typing anything. entered
    // is cleared first so the check shows that nothing was written.
    nvtest::expectModal("FBILGISOR", mrCancel);
    entered.clear();
    EXPECT_EQ(PromptWindowsAnswer(r, unused), Answer::Cancel);
    EXPECT_EQ(entered, "");
}

// An unrequired text request and a question both go to the next handler, and neither opens a
// dialog.
TEST(PromptWindows, OtherRequestsGoToTheNextHandler)
{
    int passed = 0;
    const auto next = [&](const nv::prompt::Request &) {
        ++passed;
        return Answer::Yes;
    };
    nv::prompt::Request text = requiredText("Ad");
    text.required = false;
    nv::prompt::Request question;
    question.kind = Kind::Question;
    EXPECT_EQ(PromptWindowsAnswer(text, next), Answer::Yes);
    EXPECT_EQ(PromptWindowsAnswer(question, next), Answer::Yes);
    EXPECT_EQ(passed, 2);
    // No modal runs were recorded, so no window was opened for either request.
    EXPECT_TRUE(nvtest::modalRuns().isEmpty());
}

// --- AskTextWithCheckbox ----------------------------------------------------------------------

int units(int value, int base, int per)
{
    // Converts dialog units to pixels by rounding value × base / per. For example, with an average
    // character width of 7, the 180-unit width becomes 180 × 7 / 4 = 315 pixels, and with a line
    // height of 16, 8 vertical units become 16 pixels.
    return int(std::lround(double(value) * base / per));
}

// Holds what the script reads from the open dialog, so that the assertions can run after the modal
// call has returned.
struct Geometry
{
    QSize client;
    QRect label, edit, box, ok, cancel;
    bool onTop = false;
    int maxLength = 0;
    QString selected;
    QFont font;
};

// Reads each control by the object names Prompt, Edit, CheckBox, Tamam and Iptal, together with
// the window flags, the edit's limit and selection, and the dialog font.
Geometry geometryOf(QDialog *w)
{
    Geometry g;
    g.client = w->size();
    g.label = child<QLabel>(w, "Prompt")->geometry();
    g.edit = child<QLineEdit>(w, "Edit")->geometry();
    g.box = child<QCheckBox>(w, "CheckBox")->geometry();
    g.ok = child(w, "Tamam")->geometry();
    g.cancel = child(w, "Iptal")->geometry();
    g.onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    g.maxLength = child<QLineEdit>(w, "Edit")->maxLength();
    g.selected = child<QLineEdit>(w, "Edit")->selectedText();
    g.font = w->font();
    return g;
}

TEST(AskTextWithCheckbox, SizedInDialogUnitsOfTheFont)
{
    const QString prompt = QString::fromUtf8(
        "Raporun bu satırında geçen kelimenin yerine yazılacak olan yeni kelimeyi giriniz; "
        "bütün rapor boyunca aynı kelimeler isteğe göre değiştirilir.");
    Geometry g;
    nvtest::expectModal("AskTextWithCheckbox", [&](QDialog *w) {
        g = geometryOf(w);
        // Ending with done(mrCancel) presses no button, so AskTextWithCheckbox returns false.
        w->done(mrCancel);
    });
    QString text = "Toplam";
    bool checked = false;
    EXPECT_FALSE(AskTextWithCheckbox("Kelime", prompt, text, checked));

    const QFontMetrics fm(g.font);
    // The horizontal base is the advance of the 52 Latin letters divided by 52 with integer
    // division, which gives the average character width. The vertical base is the font height.
    // Four horizontal units and eight vertical units make one base.
    const int x = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    const int y = fm.height();
    EXPECT_EQ(g.client.width(), units(180, x, 4));
    EXPECT_EQ(g.label.topLeft(), QPoint(units(8, x, 4), units(8, y, 8)));
    EXPECT_LE(g.label.width(), units(164, x, 4));
    EXPECT_GT(g.label.height(), fm.height()) << "a long prompt wraps";
    // The +1 is needed because QRect::bottom() is top + height − 1. The gap between the label and
    // the edit is a fixed 5 pixels, not dialog units.
    EXPECT_EQ(g.edit.top(), g.label.bottom() + 1 + 5);
    EXPECT_EQ(g.edit.width(), units(164, x, 4));
    EXPECT_EQ(g.box.top(), g.edit.bottom() + 1 + 5);
    EXPECT_EQ(g.box.width(), units(164, x, 4));
    const QSize button(units(50, x, 4), units(14, y, 8));
    // OK starts at 38 units and Cancel at 92 units. With 50-unit buttons, this leaves a 4-unit gap
    // between them. The buttons sit 15 pixels below the check box, and the client area ends 13
    // pixels below them.
    EXPECT_EQ(g.ok, QRect(QPoint(units(38, x, 4), g.box.bottom() + 1 + 15), button));
    EXPECT_EQ(g.cancel, QRect(QPoint(units(92, x, 4), g.ok.top()), button));
    EXPECT_EQ(g.client.height(), g.ok.bottom() + 1 + 13);
    EXPECT_TRUE(g.onTop);
    EXPECT_EQ(g.maxLength, 255);
    // The given text starts selected, so the first keystroke replaces it.
    EXPECT_EQ(g.selected, "Toplam");
}

TEST(AskTextWithCheckbox, OkWritesTextAndCheckCancelLeavesThem)
{
    nvtest::expectModal("AskTextWithCheckbox", [](QDialog *w) {
        EXPECT_EQ(child(w, "Tamam")->text(), "Tamam");
        EXPECT_EQ(child(w, "Iptal")->text(), QString::fromUtf8("İptal"));
        EXPECT_EQ(child<QCheckBox>(w, "CheckBox")->text(),
                  QString::fromUtf8("Tüm aynı kelimeleri değiştir."));
        // Because "Toplam" is selected, typing replaces it, and the result is "Genel Toplam"
        // rather than the two texts joined.
        QTest::keyClicks(child<QLineEdit>(w, "Edit"), "Genel Toplam");
        child<QCheckBox>(w, "CheckBox")->setChecked(true);
        click(w, "Tamam");
    });
    QString text = "Toplam";
    bool checked = false;
    EXPECT_TRUE(AskTextWithCheckbox("Kelime", "Yeni kelime", text, checked));
    EXPECT_EQ(text, "Genel Toplam");
    EXPECT_TRUE(checked);

    // Cancel leaves both out-parameters unchanged, even though the edit and the check box were
    // changed in the dialog.
    nvtest::expectModal("AskTextWithCheckbox", [](QDialog *w) {
        QTest::keyClicks(child<QLineEdit>(w, "Edit"), "Ara");
        child<QCheckBox>(w, "CheckBox")->setChecked(false);
        click(w, "Iptal");
    });
    EXPECT_FALSE(AskTextWithCheckbox("Kelime", "Yeni kelime", text, checked));
    EXPECT_EQ(text, "Genel Toplam");
    EXPECT_TRUE(checked);
}

// --- AskCounterCode ---------------------------------------------------------------------------

class CounterCode : public ::testing::Test
{
protected:
    void setSum(const QByteArray &sum)
    {
        // Writes the counter-code sum into the temporary home's Deployment.ini under [Security].
        // Each call overwrites the file.
        home.writeFile("Deployment.ini", "[Security]\nCounter Code Sum=" + sum + "\n");
    }
    // Answers the challenge with what `answer` makes of the number shown.
    bool ask(const std::function<std::optional<QString>(qint64 shown)> &answer)
    {
        // The handler is installed only for the length of ask. It counts the challenges, checks
        // the request, and reads the shown number from the title after the prefix "Guvenlik
        // Kodu:".
        nv::prompt::ScopedHandler h([&](const nv::prompt::Request &r) {
            ++asked;
            EXPECT_EQ(r.kind, Kind::TextInput);
            EXPECT_EQ(r.text, QString::fromUtf8("Lütfen Karşı Kodu Giriniz"));
            EXPECT_TRUE(r.title.startsWith("Guvenlik Kodu:")) << r.title.toStdString();
            bool ok = false;
            shown = r.title.mid(QStringLiteral("Guvenlik Kodu:").size()).toLongLong(&ok);
            EXPECT_TRUE(ok) << r.title.toStdString();
            const std::optional<QString> a = answer(shown);
            // A cancelled answer returns Cancel without touching answerText.
            if (!a)
                return Answer::Cancel;
            *r.answerText = *a;
            return Answer::Ok;
        });
        return AskCounterCode();
    }
    nvtest::TempHome home;
    int asked = 0;
    qint64 shown = -1;
};

TEST_F(CounterCode, WithoutTheSettingEveryChallengeIsRefusedAndTheErrorBoxSaysWhy)
{
    for (const QByteArray sum : {"<none>", "", "beş", "0"}) {
        SCOPED_TRACE(sum.toStdString());
        if (sum != "<none>")
            setSum(sum);
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Karşı kod tanımlı değil"));
        EXPECT_FALSE(AskCounterCode());
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
    // Every prompt shown was an error, so no text challenge was raised for any of these settings.
    for (const nvtest::ShownPrompt &p : nvtest::shownPrompts())
        EXPECT_EQ(p.kind, Kind::Error) << "no challenge";
}

TEST_F(CounterCode, OnlyTheAnswerThatMakesTheSumIsTaken)
{
    setSum("54321");
    struct Case
    {
        const char *name;
        std::function<std::optional<QString>(qint64)> answer;
        bool taken;
    };
    // Only sum − shown is accepted. For example, a shown value of 1234 needs the answer 53087, and
    // 53088 is refused. Text that is not a number, an empty text and a cancel are all refused too.
    const Case cases[] = {
        {"right", [](qint64 s) { return QString::number(54321 - s); }, true},
        {"one too many", [](qint64 s) { return QString::number(54322 - s); }, false},
        {"not a number", [](qint64) { return QString("abc"); }, false},
        {"empty", [](qint64) { return QString(""); }, false},
        {"cancelled", [](qint64) { return std::optional<QString>(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        EXPECT_EQ(ask(c.answer), c.taken);
        // Each call raises exactly one challenge, so a wrong answer is not asked again.
        EXPECT_EQ(asked, 1);
        EXPECT_GE(shown, 0);
        // The shown number always lies in the range [0, sum).
        EXPECT_LT(shown, 54321);
    }
}

// --- the keypad -------------------------------------------------------------------------------

TEST(Keypad, TheDisplayIsReadWithTheDecimalComma)
{
    struct Case
    {
        QStringList keys; // the last one ends the keypad
        double value;
    };
    // Each case presses buttons by their captions. A second comma gives 0, leaving with Çık gives
    // 0 whatever was typed, CE drops the digits entered before it, a leading zero before the comma
    // is kept, and an empty display reads as 0.
    const Case cases[] = {
        {{"1", ",", "5", "Devam"}, 1.5},
        {{"1", ",", ",", "5", "Devam"}, 0},
        {{"1", ",", "5", "Çık"}, 0},
        {{"4", "2", "CE", "7", "Devam"}, 7},
        {{"0", ",", "2", "5", "Devam"}, 0.25},
        {{"9", "0", "8", "Devam"}, 908},
        {{"Devam"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        QString shownAtStart = "?";
        nvtest::expectModal("FRAKAMGIR", [&](QDialog *w) {
            auto *pad = static_cast<TFRakamGir *>(w);
            shownAtStart = pad->edtTutar->text();
            for (const QString &key : c.keys) {
                QPushButton *b = nullptr;
                // Buttons are matched by their caption; if several share a caption, the last one
                // found is pressed.
                for (QPushButton *candidate : w->findChildren<QPushButton *>())
                    if (candidate->text() == key)
                        b = candidate;
                ASSERT_TRUE(b) << key.toStdString();
                QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        // GirilenRakamiGetir opens the keypad, and the script above presses the keys while the
        // keypad is modal.
        EXPECT_DOUBLE_EQ(GirilenRakamiGetir("Tutar"), c.value);
        // The display starts empty for every run, so no value carries over from the previous case.
        EXPECT_EQ(shownAtStart, "");
    }
}

TEST(Keypad, TheWindowHasNoBorderIcons)
{
    const std::unique_ptr<TFormML> w = ConstructForm("TFRakamGir");
    ASSERT_TRUE(qobject_cast<TFRakamGir *>(w.get()));
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Sayı Girişi"));
    // Neither a close button nor a system menu is offered, so the keypad can only be ended through
    // its own keys.
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(static_cast<TFRakamGir *>(w.get())->edtTutar->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

} // namespace
