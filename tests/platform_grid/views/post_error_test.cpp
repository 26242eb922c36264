// The post-error event of a dataset: every way a row is posted reaches it, and it can end the
// post silently, the row still edited, or try it again.
#include "grid_fixture.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"

#include <QTest>

using namespace nv::db;
using namespace nv::grid;
using gridtest::cell;

namespace
{

class PostErrorTest : public gridtest::ShownViewTest
{
protected:
    void tablesReady() override
    {
        conn.execute("CREATE UNIQUE INDEX KISI_TEL ON KISI (TEL)");
        conn.execute("UPDATE KISI SET TEL = '555' WHERE AD = 'veli'");
        ShownViewTest::tablesReady();
        kisi.fieldByName("ADET")->required = true;
    }
    // Puts row 0 into a state whose post fails: a required field left empty or a key taken.
    void breakRow(bool required)
    {
        kisi.first();
        kisi.edit();
        if (required)
            kisi.fieldByName("ADET")->clear();
        else
            kisi.fieldByName("TEL")->setValue("555");
    }
    enum class Path { Post, Scroll, Grid };
    // Posts the way the path does; the exception it ended with, if any.
    void postBy(Path path)
    {
        switch (path) {
        case Path::Post:
            kisi.post();
            break;
        case Path::Scroll:
            kisi.next();
            break;
        case Path::Grid:
            QTest::keyClick(view, Qt::Key_Down);
            break;
        }
    }
};

TEST_P(PostErrorTest, EveryPostReachesTheHandlerWhichCanEndItSilently)
{
    std::vector<std::pair<QString, ErrorKind>> heard;
    kisi.onPostError = [&](DataSet &ds, const nv::Error &e, DataAction &action) {
        EXPECT_EQ(&ds, &kisi);
        EXPECT_EQ(action, DataAction::Fail);
        const auto *db = dynamic_cast<const DbError *>(&e);
        heard.emplace_back(e.message(), db ? db->kind() : ErrorKind::Other);
        action = DataAction::Abort;
    };
    for (Path path : {Path::Post, Path::Scroll, Path::Grid}) {
        for (bool required : {true, false}) {
            SCOPED_TRACE(int(path) * 10 + required);
            heard.clear();
            breakRow(required);
            if (path == Path::Grid)
                c->setFocusedRow(0);
            // The grid's guard meets the silent end: no error box (none is scripted).
            if (path == Path::Grid)
                postBy(path);
            else
                EXPECT_THROW(postBy(path), nv::Abort);
            ASSERT_EQ(heard.size(), 1u);
            if (required)
                EXPECT_EQ(heard[0].first, "Field 'ADET' must have a value");
            else
                EXPECT_EQ(heard[0].second, ErrorKind::UniqueKey) << heard[0].first.toStdString();
            EXPECT_EQ(kisi.state(), DataSetState::Edit);
            EXPECT_EQ(kisi.recNo(), 0);
            EXPECT_EQ(c->focusedRow(), 0);
            EXPECT_EQ(kisi.fieldByName("TEL")->asString(), required ? "" : "555");
            kisi.cancel();
        }
    }
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE AD = 'ali'").toInt(), 3);
}

TEST_P(PostErrorTest, WithoutAHandlerOrWithFailTheErrorIsRaised)
{
    for (bool handled : {false, true}) {
        int calls = 0;
        kisi.onPostError = nullptr;
        if (handled)
            kisi.onPostError = [&](DataSet &, const nv::Error &, DataAction &) { ++calls; };
        breakRow(false);
        try {
            kisi.next();
            ADD_FAILURE() << "posted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::UniqueKey);
        }
        EXPECT_EQ(calls, handled ? 1 : 0);
        EXPECT_EQ(kisi.state(), DataSetState::Edit);
        EXPECT_EQ(kisi.recNo(), 0);
        kisi.cancel();
    }
    // A new row whose post fails stays new.
    kisi.append();
    kisi.fieldByName("AD")->setValue("yeni");
    EXPECT_THROW(kisi.post(), nv::Error);
    EXPECT_EQ(kisi.state(), DataSetState::Insert);
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "yeni");
}

TEST_P(PostErrorTest, AHandlerThatMendsTheRowTriesTheWriteAgain)
{
    int calls = 0;
    kisi.onPostError = [&](DataSet &ds, const nv::Error &, DataAction &action) {
        ++calls;
        ds.fieldByName("TEL")->setValue("556");
        action = DataAction::Retry;
    };
    breakRow(false);
    kisi.post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    EXPECT_EQ(scalar("SELECT TEL FROM KISI WHERE AD = 'ali'").toString(), "556");
}

INSTANTIATE_TEST_SUITE_P(Backends, PostErrorTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
