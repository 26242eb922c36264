// The layout store: three views round-trip through one file; what a restore skips; a file that
// cannot be read leaves the designed columns.
#include "grid_fixture.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/layouts/grid_layout_store.h"
#include "platform/grid/views/table_view.h"
#include "platform/ini/ini_file.h"
#include "qt_print.h"

#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>

using namespace nv::db;
using namespace nv::grid;

namespace
{

// One designed column: its field name and its width in pixels.
struct Designed {
    QString field;
    int width;
};

class GridLayoutStoreTest : public gridtest::GridDbTest
{
protected:
    // Only opens and binds the two datasets; each test builds its own views from them.
    void tablesReady() override
    {
        openUlke();
        openKisi();
        kisiSource.setDataSet(&kisi);
        ulkeSource.setDataSet(&ulke);
    }

    // A view as a window designs it: named, over a source, with its columns.
    std::unique_ptr<TableView> designed(const QString &name, DataSource &source,
                                        const QList<Designed> &columns)
    {
        // Columns are added in the list's order, so that order is the designed one that a restore
        // starts from and falls back to.
        auto view = std::make_unique<TableView>();
        view->setObjectName(name);
        view->controller()->setDataSource(&source);
        for (const Designed &d : columns)
            view->controller()->addColumn(d.field)->setWidth(d.width);
        return view;
    }

    std::unique_ptr<TableView> dbg()
    {
        return designed("DBG", kisiSource, {{"ID", 40}, {"AD", 100}, {"ADET", 50}, {"TUTAR", 70}});
    }
    std::unique_ptr<TableView> rdbd()
    {
        return designed("RDBD", kisiSource, {{"AD", 80}, {"TARIH", 90}});
    }
    std::unique_ptr<TableView> dbd()
    {
        return designed("DBD", ulkeSource, {{"KODU", 40}, {"ADI", 120}});
    }

    static QStringList order(const GridController *c)
    {
        // Writes each column as field:width:visible, with visible as 1 or 0, in the controller's
        // current column order.
        QStringList out;
        for (const GridColumn *col : c->columns())
            out << QStringLiteral("%1:%2:%3")
                       .arg(col->fieldName())
                       .arg(col->width())
                       .arg(col->visible());
        return out;
    }

    QString path() const { return home.file("Tnm/ali/FTEST2.tnm"); }

    DataSource kisiSource, ulkeSource;
};

TEST_P(GridLayoutStoreTest, ThreeViewsRoundTripOrderWidthVisibilityAndSorting)
{
    // The folder must exist before save can write the file into it.
    QDir().mkpath(home.file("Tnm/ali"));
    {
        // These views live only in this block, so the restore below works on fresh views built
        // from the same design.
        auto a = dbg(), b = rdbd(), d = dbd();
        GridController *c = a->controller();
        c->columnByFieldName("ADET")->setIndex(0);
        c->columnByFieldName("AD")->setWidth(140);
        c->columnByFieldName("TUTAR")->setVisible(false);
        // Two sort keys: AD descending first, then ADET ascending, which is why ADET gets
        // SortIndex 1 in the file.
        c->setSorting({{"AD", SortOrder::Desc}, {"ADET", SortOrder::Asc}});
        c->setColumnAutoWidth(true);
        b->controller()->columnByFieldName("TARIH")->setIndex(0);
        b->controller()->setSorting({{"TARIH", SortOrder::Asc}});
        d->controller()->columnByFieldName("KODU")->setVisible(false);
        ASSERT_TRUE(layout::save(path(), {a->controller(), b->controller(), d->controller()}));
    }
    const nv::ini::IniFile file(path());
    // The sections follow the order of the controllers passed to save.
    EXPECT_EQ(file.sections(), QStringList({"DBG", "RDBD", "DBD"}));
    EXPECT_EQ(file.readString("DBG", "LayoutVersion"), "1");
    EXPECT_EQ(file.readString("DBG", "ColumnAutoWidth"), "1");
    EXPECT_EQ(file.readString("DBG", "ADET.Index"), "0");
    EXPECT_EQ(file.readString("DBG", "AD.SortOrder"), "Desc");
    EXPECT_EQ(file.readString("DBG", "ADET.SortIndex"), "1");
    // Columns with no sorting or grouping are still written, with None and -1.
    EXPECT_EQ(file.readString("DBG", "ID.SortOrder"), "None");
    EXPECT_EQ(file.readString("DBG", "ID.GroupIndex"), "-1");

    auto a = dbg(), b = rdbd(), d = dbd();
    // The spy is created before restore, so it counts only the signals the restore emits.
    QSignalSpy sorted(a->controller(), &GridController::sortingChanged);
    ASSERT_TRUE(layout::restore(path(), {a->controller(), b->controller(), d->controller()}));
    // ADET moves to index 0 and the other columns keep their relative order; AD comes back at
    // width 140 and TUTAR comes back hidden.
    EXPECT_EQ(order(a->controller()),
              QStringList({"ADET:50:1", "ID:40:1", "AD:140:1", "TUTAR:70:0"}));
    EXPECT_TRUE(a->controller()->columnAutoWidth());
    // The restored sort items also carry each field's kind, taken from the dataset.
    EXPECT_EQ(a->controller()->sorting(),
              (QList<SortItem>{{"AD", SortOrder::Desc, FieldKind::WideString},
                               {"ADET", SortOrder::Asc, FieldKind::Integer}}));
    // Both sort keys arrive in one sortingChanged, not one per key.
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(a->controller()->columnByFieldName("ID")->groupIndex(), -1);
    EXPECT_EQ(order(b->controller()), QStringList({"TARIH:90:1", "AD:80:1"}));
    EXPECT_EQ(b->controller()->sorting().size(), 1);
    EXPECT_EQ(order(d->controller()), QStringList({"KODU:40:0", "ADI:120:1"}));
    // Hiding KODU also hides its header section, which is looked up by the field's index in ULKE.
    EXPECT_TRUE(d->header()->isSectionHidden(ulke.fieldByName("KODU")->index()));
}

TEST_P(GridLayoutStoreTest, KeysNamingNoColumnAndValuesThatAreNoNumbersAreSkipped)
{
    // Among the DBG lines are an unknown column, a width that is not a number, a negative width, a
    // sort order that is not a known value, an index that is not a number, and a line with no key.
    // The RDBD section has layout version 2.
    home.writeFile("Tnm/x.tnm", "[DBG]\r\nLayoutVersion=1\r\nYOK.Width=50\r\nAD.Width=abc\r\n"
                                "AD.Visible=0\r\nTUTAR.Index=0\r\nADET.SortOrder=Yukari\r\n"
                                "ADET.Index=x\r\nbozuk satir\r\nID.Width=-4\r\n"
                                "[RDBD]\r\nLayoutVersion=2\r\nAD.Visible=0\r\n");
    auto a = dbg(), b = rdbd();
    // restore still returns true when some keys are skipped; only what can be read is applied.
    ASSERT_TRUE(layout::restore(home.file("Tnm/x.tnm"), {a->controller(), b->controller()}));
    // The named column first, the others as designed after it.
    EXPECT_EQ(order(a->controller()),
              QStringList({"TUTAR:70:1", "ID:40:1", "AD:100:0", "ADET:50:1"}));
    // The sort order that cannot be read leaves the grid with no sorting at all.
    EXPECT_TRUE(a->controller()->sorting().isEmpty());
    EXPECT_EQ(order(b->controller()), QStringList({"AD:80:1", "TARIH:90:1"}))
        << "another layout version is not restored";
}

TEST_P(GridLayoutStoreTest, AFileThatCannotBeReadLeavesTheDesignedColumns)
{
    struct Case {
        const char *name;
        std::function<QString()> make;
    } cases[] = {
        {"missing", [&] { return home.file("Tnm/yok.tnm"); }},
        {"a folder",
         [&] {
             QDir().mkpath(home.file("Tnm/klasor.tnm"));
             return home.file("Tnm/klasor.tnm");
         }},
        {"not text",
         [&] {
             // Twelve bytes that are not text; the explicit length keeps the NUL bytes inside the
             // array.
             home.writeFile("Tnm/ikili.tnm", QByteArray("\x00\xff\xfe[DBG\x00=\x01\x02", 12));
             return home.file("Tnm/ikili.tnm");
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto a = dbg();
        // A missing file, a folder and a non-text file each make restore return false and change
        // nothing.
        EXPECT_FALSE(layout::restore(k.make(), {a->controller()}));
        EXPECT_EQ(order(a->controller()),
                  QStringList({"ID:40:1", "AD:100:1", "ADET:50:1", "TUTAR:70:1"}));
        // Column auto width stays at its designed value, off.
        EXPECT_FALSE(a->controller()->columnAutoWidth());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GridLayoutStoreTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
