// Every key and button of the second standard window that adds, copies, edits or deletes rows,
// walked with all rights and then with each of those rights missing in turn, on both back ends:
// with the right each one acts, without it none does.
#include "opening/rights_rows.h"
#include "ado/std_ado_windows.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"

#include <QPushButton>
#include <QTest>
#include <functional>

using nv::core::FSDM;
using nv::core::gv;
using nv::db::DataSetState;

namespace adotest {
namespace {

// The USERD columns of the rights the walk takes away.
enum Right { Ekle = 2, Yenile = 3, Sil = 4, Cogalt = 6 };

struct Step
{
    const char *name;
    Right right;
    std::function<void(TFMusteri *)> run;
};

void focus(TFMusteri *w, QWidget *widget)
{
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    widget->setFocus();
}

// Enter from the first column past the last one of a grid.
void enterPastTheLastColumn(TFMusteri *w, nv::grid::DBGrid *grid)
{
    focus(w, grid);
    nv::grid::GridController *gc = grid->controller();
    gc->focusFirstVisibleColumn();
    for (int i = 0; i < int(gc->visibleColumns().size()); ++i)
        QTest::keyClick(grid, Qt::Key_Return);
}

const Step Steps[] = {
    {"NewRec", Ekle, [](TFMusteri *w) { w->NewRec->click(); w->NewRecClick(); }},
    {"save and new", Ekle,
     [](TFMusteri *w) {
         w->EditRecClick();
         w->BitBtn10Click();
     }},
    {"Ctrl+Insert on the record page", Ekle,
     [](TFMusteri *w) {
         w->EditRecClick();
         focus(w, w->EADI);
         QTest::keyClick(w->EADI, Qt::Key_Insert, Qt::ControlModifier);
     }},
    {"Enter past the list's last column", Ekle,
     [](TFMusteri *w) { enterPastTheLastColumn(w, w->DBG); }},
    {"Insert in the list", Ekle,
     [](TFMusteri *w) {
         focus(w, w->DBG);
         QTest::keyClick(w->DBG, Qt::Key_Insert);
     }},
    {"Enter past the record grid's last column", Ekle,
     [](TFMusteri *w) {
         w->EditRecClick();
         enterPastTheLastColumn(w, w->RDBD);
     }},
    {"detail Ekle", Ekle,
     [](TFMusteri *w) {
         w->BtnDetayClick();
         w->BtnAddClick();
     }},
    {"Enter past the detail's last column", Ekle,
     [](TFMusteri *w) {
         w->BtnDetayClick();
         enterPastTheLastColumn(w, w->DBD);
     }},
    {"CloneRec", Cogalt, [](TFMusteri *w) { w->CloneRec->click(); w->CloneRecClick(); }},
    {"detail copy", Cogalt,
     [](TFMusteri *w) {
         w->BtnDetayClick();
         w->BitBtn6Click();
     }},
    {"EditRec", Yenile, [](TFMusteri *w) { w->EditRec->click(); w->EditRecClick(); }},
    {"double click on the list", Yenile,
     [](TFMusteri *w) { Q_EMIT w->DBG->controller()->doubleClicked(); }},
    {"detail Yenile", Yenile,
     [](TFMusteri *w) {
         w->BtnDetayClick();
         w->BitBtn3Click();
     }},
    // Customer 3 has no rows that refer to it.
    {"DeleteRec", Sil,
     [](TFMusteri *w) {
         ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 3));
         w->DeleteRec->click();
         w->DeleteRecClick();
     }},
    {"detail Sil", Sil,
     [](TFMusteri *w) {
         w->BtnDetayClick();
         w->BitBtn4Click();
     }},
    {"record grid row delete", Sil,
     [](TFMusteri *w) {
         w->EditRecClick();
         w->BitBtn22Click();
     }},
};

class StdAdoRightsWalk : public StdAdoTest
{
protected:
    // Rows of the three tables together.
    int rows() const
    {
        return int(column(QStringLiteral("SELECT ID FROM MUSTERI")).size()
                   + column(QStringLiteral("SELECT HID FROM MUSHAREKET")).size()
                   + column(QStringLiteral("SELECT NID FROM MUSNOT")).size());
    }

    // Whether the step did what its right allows: a new row begun, a row in edit, rows gone.
    static bool acted(TFMusteri *w, Right right, int rowsBefore, int rowsAfter)
    {
        const auto any = [w](DataSetState s) {
            for (nv::db::DataSet *ds : {static_cast<nv::db::DataSet *>(w->tDBG),
                                        static_cast<nv::db::DataSet *>(w->tHar),
                                        static_cast<nv::db::DataSet *>(w->tNot)})
                if (ds->isActive() && ds->state() == s)
                    return true;
            return false;
        };
        switch (right) {
        case Ekle:
        case Cogalt:
            return any(DataSetState::Insert);
        case Yenile:
            return any(DataSetState::Edit);
        case Sil:
            return rowsAfter < rowsBefore;
        }
        return false;
    }

    // Runs the step on a fresh window over fresh rows with the given rights; true when it acted.
    bool walk(const Step &step, const QList<int> &rights)
    {
        nv::forms::FreeOpenedWindows();
        FSDM->DB->execute(QStringLiteral("DELETE FROM USERD"));
        rightsrows::grantRights(QStringLiteral("GRUP"), QStringLiteral("Müşteri Kartı"), rights);
        nv::core::ResetCaches();
        FSDM->DB->execute(QStringLiteral("DELETE FROM MUSNOT"));
        FSDM->DB->execute(QStringLiteral("DELETE FROM MUSHAREKET"));
        FSDM->DB->execute(QStringLiteral("DELETE FROM MUSTERI"));
        fillTables(*FSDM->DB);
        TFMusteri *w = open();
        EXPECT_TRUE(w);
        if (!w)
            return false;
        EXPECT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
        const int before = rows();
        // A step may be refused with an error box's text; that is no act.
        try {
            step.run(w);
        } catch (const std::exception &) {
        }
        const bool did = acted(w, step.right, before, rows());
        for (nv::db::DataSet *ds : {static_cast<nv::db::DataSet *>(w->tNot),
                                    static_cast<nv::db::DataSet *>(w->tHar),
                                    static_cast<nv::db::DataSet *>(w->tDBG)})
            if (ds->isActive() && ds->state() != DataSetState::Browse)
                ds->cancel();
        return did;
    }
};

TEST_P(StdAdoRightsWalk, EachRightMissingInTurnStopsEveryKeyAndButtonOfIt)
{
    gv().RightsCheckOn = true;
    FSDM->UserG = QStringLiteral("GRUP");
    nvtest::allowPrompts(nv::prompt::Kind::YesNoCancel, nv::prompt::Answer::Yes);
    nvtest::allowPrompts(nv::prompt::Kind::Question, nv::prompt::Answer::Yes);
    rightsrows::walkEachRightMissing(
        Steps, [this](const Step &step, const QList<int> &rights) { return walk(step, rights); });
    nv::forms::FreeOpenedWindows();
}

INSTANTIATE_TEST_SUITE_P(Backends, StdAdoRightsWalk, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
