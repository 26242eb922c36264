// A grid layout saved with its definition into RT_REPORTS and loaded back on each back end.
#include "report_designer_fixture.h"

#include "platform/db/dataset.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "reporting/routines/report_sql.h"

#include <QWidget>

using namespace nvtest;
using namespace nv::reporting;

// Gives the stored-layout tests their own suite name on the designer fixture, for the
// instantiation below.
class ReportStoredLayoutTest : public ReportDesignerTest
{
};

TEST_P(ReportStoredLayoutTest, LayoutSavedWithTheDefinitionLoadsIntoAView)
{
    cnn->execute("CREATE TABLE CARI (KODU integer, ADI varchar(30))");
    cnn->execute("INSERT INTO CARI VALUES (1, 'Cem')");
    QWidget window;
    // Each call opens a new query on the report twin and builds a new view over it. Both are
    // parented to the local window.
    auto view = [&] {
        auto *q = new nv::db::DataSet(&window);
        q->setConnection(cnn->reportTwin());
        q->setCommandText("SELECT KODU, ADI FROM CARI");
        q->open();
        return CreateDBTableView(&window, q);
    };

    std::unique_ptr<TNorReportDesigner> d = newReport();
    d->SetReportSql("SELECT KODU, ADI FROM CARI");
    nv::grid::TableView *designed = view();
    RefreshGridColumns(designed);
    nv::grid::GridController *c = designed->controller();
    // After the move, column(0) and column(1) are read again, so the caption and width go to
    // whichever columns now hold those positions. The reloaded view is checked at the same
    // positions.
    c->column(1)->setIndex(0);
    c->column(0)->setCaption(QString::fromUtf8("Adı\r\nSoyadı"));
    c->column(1)->setWidth(55);
    d->FDefaultValues.setValue(c->column(0)->fieldName(), QString::fromUtf8("Ali\nVeli"));
    SaveGridDesign(designed, *d);
    // Taken before SaveReport, so the stored row can be compared byte for byte with what
    // LoadReport brings back.
    const QByteArray written = d->GridDesign();
    d->SaveReport();

    // The row holds the text as it is, readable as INI.
    const QStringList stored = local("GRIDDESIGN");
    // Line breaks in a caption are stored as <CR><LF> tokens, not as raw characters, which keeps
    // each key on one line.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().contains("Caption=Adı<CR><LF>Soyadı"))
        << stored.first().toStdString();

    std::unique_ptr<TNorReportDesigner> back = designer();
    // A fresh designer loads the row by the text form of the saved report's id.
    ASSERT_TRUE(back->LoadReport(GuidText(d->ReportId()), false));
    EXPECT_EQ(back->GridDesign(), written);
    nv::grid::TableView *shown = view();
    LoadGridDesign(shown, *back);
    nv::grid::GridController *s = shown->controller();
    ASSERT_EQ(s->columnCount(), 2);
    EXPECT_EQ(s->column(0)->fieldName(), c->column(0)->fieldName());
    EXPECT_EQ(s->column(0)->caption(), QString::fromUtf8("Adı\r\nSoyadı"));
    EXPECT_EQ(s->column(1)->width(), 55);
    EXPECT_EQ(back->FDefaultValues.value(s->column(0)->fieldName()),
              QString::fromUtf8("Ali\nVeli"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportStoredLayoutTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
