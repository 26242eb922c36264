// Ctrl+Shift click: the design handles and the caption's translation edited in place, on both
// back ends with a real dictionary.
#include "lang_fixture.h"
#include "nvtest.h"
#include "base/test_windows.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "platform/grid/editors/layout_control.h"

#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace nv::forms;
using nv::prompt::Answer;

namespace {

// Records what EtiketOku sees: its sender, and the design handles while it runs.
class TFEtiket : public testwin::TFTest
{
public:
    // It records before calling the base handler, so the handles' visibility and corners are taken
    // while the click is being handled. The first test expects them visible here and hidden
    // afterwards.
    void EtiketOku(QObject *sender) override
    {
        senders << sender;
        nodesVisible.clear();
        nodeCorners.clear();
        for (const QPointer<QWidget> &n : designNodes()) {
            nodesVisible << n->isVisible();
            nodeCorners << n->pos();
        }
        TFTest::EtiketOku(sender);
    }
    QList<QObject *> senders;
    QList<bool> nodesVisible;
    QList<QPoint> nodeCorners;
};

// closeAction Hide keeps freeing with the unique_ptr. The window is made active so that synthetic
// clicks land in it.
std::unique_ptr<TFEtiket> shownWindow()
{
    std::unique_ptr<TFEtiket> f(MakeForm<TFEtiket>());
    f->closeAction = CloseAction::Hide;
    f->show();
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
    return f;
}

void ctrlShiftClick(QWidget *w, QPoint at = QPoint(3, 3))
{
    // Both Ctrl and Shift are needed: the first test shows that a Ctrl-only click adds no sender.
    QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at);
}

TEST(DesignHandles, TurkishShowsTheHandlesDuringTheClickAndAsksNothing)
{
    testwin::FormsStateGuard state;
    nv::core::gv().LanguageCode = QStringLiteral("TR");
    auto form = shownWindow();
    QPushButton *b = form->btnTamam;
    ctrlShiftClick(b);
    ASSERT_EQ(form->senders, QList<QObject *>{b});
    EXPECT_EQ(form->nodesVisible, QList<bool>(8, true));
    const QRect r(b->mapTo(form.get(), QPoint(0, 0)), b->size());
    const int l = r.x(), t = r.y(), w = r.width(), h = r.height();
    // Each handle sits 2 pixels up and left of its anchor, starting at the top-left corner and
    // going clockwise. For a button at (10, 20) of size 80x30, the fourth (middle right) handle is
    // at (88, 33).
    EXPECT_EQ(form->nodeCorners, (QList<QPoint>{{l - 2, t - 2},
                                                 {l + w / 2 - 2, t - 2},
                                                 {l + w - 2, t - 2},
                                                 {l + w - 2, t + h / 2 - 2},
                                                 {l + w - 2, t + h - 2},
                                                 {l + w / 2 - 2, t + h - 2},
                                                 {l - 2, t + h - 2},
                                                 {l - 2, t + h / 2 - 2}}));
    EXPECT_EQ(form->currentNodeControl(), b);
    // After the handler returns, the handles are hidden again, while currentNodeControl still
    // names the button.
    for (const QPointer<QWidget> &n : form->designNodes())
        EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(form->designNodes()[0]->objectName(), "Node0");
    // The eighth handle is the middle-left one, so it takes a horizontal resize cursor.
    EXPECT_EQ(form->designNodes()[7]->cursor().shape(), Qt::SizeHorCursor);

    // A label has no window of its own: no handles; a click without Shift runs nothing.
    ctrlShiftClick(form->Label1);
    // The label's click still reached EtiketOku, but it recorded all eight handles hidden.
    EXPECT_EQ(form->nodesVisible, QList<bool>(8, false));
    QTest::mouseClick(form->Label1, Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    // Still two senders: the Ctrl-only click added none.
    EXPECT_EQ(form->senders.size(), 2);
    // LanguageCode was set on the shared values, so resetting them keeps it from reaching later
    // tests.
    nv::core::resetValues();
}

TEST(DesignHandles, LayoutControlGivesTheItemAndAHiddenTabbedGroupItsCurrentTab)
{
    testwin::FormsStateGuard state;
    nv::core::gv().LanguageCode = QStringLiteral("TR");
    std::unique_ptr<TFEtiket> form(new TFEtiket);
    auto *lc = new nv::grid::LayoutControl(form.get());
    lc->setObjectName(QStringLiteral("LC"));
    form->layout()->addWidget(lc);
    nv::grid::LayoutItem *item = lc->root()->addItem(QStringLiteral("Adı"), new QLineEdit);
    nv::grid::LayoutGroup *tabs = lc->root()->addGroup();
    tabs->setHiddenGroup(true);
    tabs->setDirection(nv::grid::LayoutGroup::Direction::Tabbed);
    tabs->addGroup(QStringLiteral("Genel"));
    nv::grid::LayoutGroup *other = tabs->addGroup(QStringLiteral("Diğer"));
    // Index 1 makes "Diğer" current. The click at tab 0's rectangle still yields "Diğer" as
    // sender, so the hidden tabbed group gives its current tab.
    tabs->setItemIndex(1);
    // The window is built with new, so its create step is run explicitly, and the layout control
    // is given design clicks by hand.
    form->runCreateStep();
    form->installDesignMouseDown(lc);
    form->closeAction = CloseAction::Hide;
    form->show();

    ctrlShiftClick(item->captionLabel());
    QTabBar *bar = tabs->tabs()->tabBar();
    ctrlShiftClick(bar, bar->tabRect(0).center());
    // A click on an item's caption label gives the item itself as sender, not the label.
    EXPECT_EQ(form->senders, (QList<QObject *>{item, other}));
    nv::core::resetValues();
}

class Etiket : public langtest::LangTest
{
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        // If the base fixture skipped or failed, no window is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        form = shownWindow();
        afterEvent(); // the words the show learned are written
    }
    void TearDown() override
    {
        // The window is freed before LangTest's own teardown runs.
        form.reset();
        LangTest::TearDown();
    }
    QStringList english(const QString &key)
    {
        // COALESCE turns a null EN into an empty string, so a key learned without a translation
        // reads as {""}, while a missing key gives an empty list.
        return column("SELECT COALESCE(EN, '') FROM LANGDICT WHERE TR = :T", {{"T", key}});
    }

    testwin::FormsStateGuard state;
    std::unique_ptr<TFEtiket> form;
};

TEST_P(Etiket, CancelEmptyOrUnchangedStoresNothing)
{
    struct Case
    {
        QString answer;
        Answer button;
    } cases[] = {{"Name", Answer::Cancel}, {"", Answer::Ok}, {"Adı", Answer::Ok}};
    for (const Case &c : cases) {
        nvtest::expectTextPrompt(QStringLiteral("Adı"), c.answer, c.button);
        ctrlShiftClick(form->Label1);
        EXPECT_EQ(form->Label1->text(), "Adı") << c.answer.toStdString();
        // The ADI row exists with an empty translation, learned when the window was shown; none of
        // the three answers fills it. The key is the caption "Adı" upper-cased.
        EXPECT_EQ(english("ADI"), QStringList{""}) << c.answer.toStdString();
    }
    ASSERT_EQ(nvtest::shownPrompts().size(), 3u);
    EXPECT_EQ(nvtest::shownPrompts()[0].title, "Yeni Etiket");
    EXPECT_EQ(nvtest::shownPrompts()[0].value, "Adı");
}

TEST_P(Etiket, StoredWordChangesTheCaptionAndTheNextShowKeepsItLearningNothing)
{
    nvtest::expectTextPrompt(QStringLiteral("Adı"), QStringLiteral("Name"));
    ctrlShiftClick(form->Label1);
    EXPECT_EQ(form->Label1->text(), "Name");
    EXPECT_EQ(english("ADI"), QStringList{"Name"});
    afterEvent();
    // The keys are taken before and after a hide and show: the stored translation is applied and
    // no new key is learned.
    const QStringList before = wordKeys();
    form->hide();
    form->show();
    afterEvent();
    EXPECT_EQ(form->Label1->text(), "Name");
    EXPECT_EQ(wordKeys(), before);

    // Edited again, the prompt shows the Turkish key of the translated caption.
    nvtest::expectTextPrompt(QStringLiteral("ADI"), QStringLiteral("First name"));
    // The expectation now matches the key ADI, while the prompt's value is the current English
    // caption.
    ctrlShiftClick(form->Label1);
    EXPECT_EQ(nvtest::shownPrompts().back().value, "Name");
    EXPECT_EQ(english("ADI"), QStringList{"First name"});
}

TEST_P(Etiket, SwitchedOffBySettingAsksNothing)
{
    // Writing "0" to this setting turns in-place editing off for the window already shown.
    nv::core::WriteConfig(QStringLiteral("Language"),
                          QStringLiteral("Etikete DblClick Ile Translation Gir"),
                          QStringLiteral("0"));
    ctrlShiftClick(form->Label1);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(Etiket, MessageWindowStoresASentenceUnderItsMessage)
{
    // A message window stores its translation with TYPE 1 under the upper-cased original message
    // held in OrgMsg.
    std::unique_ptr<testwin::TFMesajForm> box(MakeForm<testwin::TFMesajForm>());
    box->OrgMsg = QStringLiteral("Kayıt silinsin mi ?");
    auto *text = new QLabel(QStringLiteral("Kayıt silinsin mi ?"), box.get());
    box->installDesignMouseDown(text);
    box->show();
    nvtest::expectTextPrompt(QStringLiteral("Kayıt silinsin mi ?"),
                             QStringLiteral("Delete the record?"));
    ctrlShiftClick(text);
    EXPECT_EQ(text->text(), "Delete the record?");
    // Upper-casing turns both ı and i into I, so "Kayıt silinsin mi ?" is stored as "KAYIT
    // SILINSIN MI ?".
    EXPECT_EQ(column("SELECT EN FROM LANGDICT WHERE TYPE = 1 AND TR = :T",
                     {{"T", "KAYIT SILINSIN MI ?"}}),
              QStringList{"Delete the record?"});
    box->hide();
}

// Each Etiket test runs once for every back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Etiket, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
