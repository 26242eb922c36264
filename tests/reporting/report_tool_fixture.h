/*
 * Builds a parameterized fixture that, for each back end, creates an empty SATIS table and places
 * a TableView named DBG in a 900 by 500 window, then offers helpers that fill rows, open a query
 * bound to the grid, lay out columns and build a report layout from the grid. Column types come
 * from the connection's dialect, so the same CREATE statement runs on every back end. build hands
 * the controller c and the member print settings to buildGridLayout, which writes into the member
 * layout. The band and text readers then walk the first page of that layout, so they need a build
 * that produced at least one page.
 */
#pragma once
// A real table of sales in a grid view of a window, on both back ends, and the layouts the
// reporting tool builds from the view: SATIS (ID, SEHIR, BOLGE, AD, TARIH, TUTAR, ADET).
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_print_settings.h"
#include "platform/grid/views/table_view.h"
#include "platform/report/report_model.h"
#include "reporting/definitions/report_tool_layout.h"

#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace nvtest {

class ReportToolTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.open();
        const nv::db::Dialect &d = conn.dialect();
        using nv::db::FieldKind;
        // TUTAR takes the dialect's BCD type and the text columns take a 30-character wide string
        // type; each back end spells these types its own way.
        conn.execute("CREATE TABLE SATIS (ID " + d.columnType(FieldKind::Integer) + ", SEHIR " +
                     d.columnType(FieldKind::WideString, 30) + ", BOLGE " +
                     d.columnType(FieldKind::WideString, 30) + ", AD " +
                     d.columnType(FieldKind::WideString, 30) + ", TARIH " +
                     d.columnType(FieldKind::DateTime) + ", TUTAR " +
                     d.columnType(FieldKind::BCD) + ", ADET " +
                     d.columnType(FieldKind::Integer) + ")");
        window.resize(900, 500);
        // The layout installs itself on the window, which owns it; window.layout() below returns
        // this object.
        new QVBoxLayout(&window);
        // The view has no parent yet; addWidget reparents it into the window, which then owns and
        // destroys it.
        view = new nv::grid::TableView;
        view->setObjectName("DBG");
        window.layout()->addWidget(view);
        // c is the view's own controller, borrowed, so it is valid only while the view lives.
        c = view->controller();
        settings.orientation = QPageLayout::Portrait;
        // These settings are read only through the pointer that input() passes to buildGridLayout,
        // so they must be set before build.
        settings.marginLeft = settings.marginRight = 10000;
    }

    // Rows: `count` sales over five cities in two regions, amounts 1.25 apart.
    void fill(int count)
    {
        // The map keys at the call below bind these named placeholders without their colons.
        const QString insert = "INSERT INTO SATIS (ID, SEHIR, BOLGE, AD, TARIH, TUTAR, ADET) "
                               "VALUES (:I, :S, :B, :A, :T, :U, :N)";
        // The literals are UTF-8, which is why each city goes through QString::fromUtf8.
        const char *cities[] = {"Ankara", "Bursa", "İzmir", "Konya", "Sivas"};
        // All the inserts run in one transaction, which is committed once after the loop.
        conn.beginTrans();
        // i runs from 0: for i = 0 the row is ID 1, Ankara, Batı, day 1, TUTAR 1.25, ADET 0.
        // Ankara and Bursa (i % 5 < 2) fall in Batı and the other three cities in Doğu. The day
        // wraps after 28 rows, and ADET cycles through 0 to 6.
        for (int i = 0; i < count; ++i)
            conn.execute(insert, {{"I", i + 1},
                                  {"S", QString::fromUtf8(cities[i % 5])},
                                  {"B", i % 5 < 2 ? "Batı" : "Doğu"},
                                  {"A", QString("Satış %1").arg(i + 1)},
                                  {"T", QDateTime(QDate(2024, 3, 1 + i % 28), QTime(10, 0))},
                                  {"U", 1.25 * (i + 1)},
                                  {"N", i % 7}});
        conn.commitTrans();
    }

    // The query opens first, then becomes the data source's dataset, and only then is the source
    // attached to the controller.
    void open(const QString &sql = "SELECT * FROM SATIS ORDER BY SEHIR, BOLGE, ID")
    {
        sales.setConnection(&conn);
        sales.setCommandText(sql);
        sales.open();
        source.setDataSet(&sales);
        c->setDataSource(&source);
    }

    // Columns on the fields with these grid widths, in this order.
    void columns(const std::vector<std::pair<QString, int>> &shown)
    {
        // The existing columns are cleared first, so a second call replaces the columns instead of
        // adding to them.
        c->clearColumns();
        for (const auto &[field, width] : shown) {
            nv::grid::GridColumn *col = c->addColumn(field);
            col->setWidth(width);
            col->setCaption(field); // the same on both back ends
            col->setObjectName("DBG" + field);
        }
    }

    // The returned input points at the member settings, so those settings must outlive the build
    // that uses them.
    nv::reporting::GridLayoutInput input(int type = nv::reporting::frLaser)
    {
        nv::reporting::GridLayoutInput in;
        in.view = c;
        in.settings = &settings;
        in.title = "Satış Listesi";
        in.type = type;
        in.pixelsPerInch = 96;
        return in;
    }

    void build(int type = nv::reporting::frLaser)
    {
        nv::reporting::buildGridLayout(layout, input(type));
    }

    // --- reading the layout ---
    nv::report::Page *page() const { return layout.pages().at(0).get(); }
    // Looks only at the first page, and keeps the bands of the given kind in the page's own order.
    std::vector<nv::report::Band *> bands(nv::report::BandKind kind) const
    {
        std::vector<nv::report::Band *> out;
        for (const auto &b : page()->bands())
            if (b->kind == kind)
                out.push_back(b.get());
        return out;
    }
    nv::report::Band *band(nv::report::BandKind kind) const
    {
        const auto all = bands(kind);
        // More than one band, or none, is a nonfatal failure. With more than one the first is
        // still returned; with none the result is nullptr.
        EXPECT_EQ(all.size(), 1u) << nv::report::bandKindName(kind).toStdString();
        return all.empty() ? nullptr : all.front();
    }
    std::vector<nv::report::TextObject *> texts(const nv::report::Band *b) const
    {
        std::vector<nv::report::TextObject *> out;
        // The static_cast relies on the kind check just before it.
        for (const auto &o : b->objects())
            if (o->kind() == nv::report::ObjectKind::Text)
                out.push_back(static_cast<nv::report::TextObject *>(o.get()));
        return out;
    }
    // Returns the first text object whose text matches exactly. With no match it records a
    // nonfatal failure and returns nullptr.
    nv::report::TextObject *textOf(const nv::report::Band *b, const QString &text) const
    {
        for (nv::report::TextObject *t : texts(b))
            if (t->text == text)
                return t;
        ADD_FAILURE() << "no text " << text.toStdString() << " in " << b->name.toStdString();
        return nullptr;
    }
    // Collects the texts band by band in page order, and within a band in its object order.
    std::vector<nv::report::TextObject *> allTexts() const
    {
        std::vector<nv::report::TextObject *> out;
        for (const auto &b : page()->bands())
            for (nv::report::TextObject *t : texts(b.get()))
                out.push_back(t);
        return out;
    }

    // Destruction runs in reverse declaration order, so layout, window (with its view), source,
    // sales, conn and db are all destroyed before the temporary home.
    TempHome home;
    std::unique_ptr<TestDatabase> db;
    nv::db::Connection conn;
    nv::db::DataSet sales;
    nv::grid::DataSource source;
    QWidget window;
    nv::grid::TableView *view = nullptr;
    nv::grid::GridController *c = nullptr;
    nv::grid::PrintSettings settings;
    nv::report::Report layout;
};

} // namespace nvtest
