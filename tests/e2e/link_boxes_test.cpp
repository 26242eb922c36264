// Whose boxes the link keeps: those of its own work go to its log and repeat by its rules; a box
// of a window the user opened while the link runs is asked of the user.
#include "link_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

using e2e::Guest;
using e2e::LinkFixture;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::Backend;

namespace {

class LinkBoxesTest : public e2e::LinkTest
{
};

} // namespace

// Each kind of box raised by a window opened while the link runs reaches the user, who answers
// it; nothing of it goes to the link's log.
TEST_P(LinkBoxesTest, BoxesOfAWindowTheUserOpenedAreAskedOfTheUser)
{
    f->start({}, 30);
    ASSERT_TRUE(f->waitConnected());

    struct Case
    {
        Kind kind;
        const char *text;
        Answer answer;
        const char *typed; // inputs: the user's answer
    };
    const std::vector<Case> cases = {
        {Kind::Information, "Raporun Sql i yok!", Answer::Ok, nullptr},
        {Kind::Warning, "Dikkat kutusu", Answer::Ok, nullptr},
        {Kind::Error, "Yetkiniz Yok", Answer::Ok, nullptr},
        {Kind::Question, "Silinsin mi?", Answer::Yes, nullptr},
        {Kind::TextInput, "Yeni adı", Answer::Ok, "kopya"},
        {Kind::Password, "Erişim kodu", Answer::Ok, "gizli"},
        {Kind::SaveFile, "Excel'e Gönder", Answer::Ok, "/tmp/rapor.xlsx"},
        {Kind::OpenFile, "Dosya seç", Answer::Ok, "/tmp/a.txt"},
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kullanıcının penceresi"));
    auto *button = new QPushButton(QStringLiteral("Sor"), &window);
    button->setGeometry(10, 10, 120, 30);
    std::vector<std::pair<Answer, QString>> got;
    QObject::connect(button, &QPushButton::clicked, &window, [&] {
        for (const Case &c : cases) {
            nv::prompt::Request r;
            r.kind = c.kind;
            r.text = QString::fromUtf8(c.text);
            QString typed;
            r.answerText = &typed;
            const Answer a = nv::prompt::show(r);
            got.emplace_back(a, typed);
        }
    });
    window.resize(200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case &c : cases) {
        if (c.typed)
            nvtest::expectInput(c.kind, QString::fromUtf8(c.text), QString::fromUtf8(c.typed),
                                c.answer);
        else
            nvtest::expectPrompt(c.kind, QString::fromUtf8(c.text), c.answer);
    }
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(got[i].first, cases[i].answer);
        if (cases[i].typed)
            EXPECT_EQ(got[i].second, QString::fromUtf8(cases[i].typed));
        EXPECT_FALSE(f->logHas(QString::fromUtf8(cases[i].text)));
    }
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());

    // The link goes on meanwhile, and a box of its poll is logged, not asked.
    const size_t asked = nvtest::shownPrompts().size();
    f->addRoom("171", "171");
    f->addGuest({1701, "171", "I", 1, 1, "Kutu", "Yok"});
    f->sql({"DROP TABLE REZKISI"});
    ASSERT_TRUE(f->eventually([&] { return f->logHas("Operation aborted"); }));
    EXPECT_EQ(nvtest::shownPrompts().size(), asked);
}

// The database stopped under a running link whose exchange answers: the searches raise their
// failure as boxes and go on; the failure is written once, not at every poll.
TEST_P(LinkBoxesTest, ABoxOfThePollRepeatsAsTheLinksOtherLines)
{
    f->addRoom("181", "181");
    f->start();
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    f->addGuest({1801, "181", "I", 1, 1, "Once", "Gelen"});
    f->tick();
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1801) == "181"; }));

    f->takeDatabaseDown();
    f->tick();
    f->window->flushRepeatedLines();
    EXPECT_GE(f->logCount(QStringLiteral("Query Calismadi")), 1) << "the searches' box is logged";
    const int afterOne = f->window->logLines().size();
    for (int i = 0; i < 19; ++i) {
        f->clock = f->clock.addSecs(5);
        f->tick();
    }
    f->window->flushRepeatedLines();
    EXPECT_EQ(f->window->logLines().size(), afterOne) << "written once, not at every poll";
    EXPECT_TRUE(f->waitConnected(100)) << "the exchange stays connected";
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    if (HasFailure())
        dump(*f);
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkBoxesTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
