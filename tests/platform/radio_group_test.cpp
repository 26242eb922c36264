// Radio groups: items in columns, filled column by column.
#include "platform/ui/radio_group.h"

#include <QGridLayout>
#include <QRadioButton>
#include <gtest/gtest.h>

using nv::ui::RadioGroup;

namespace
{

// Row and column of each item.
QList<QPair<int, int>> places(RadioGroup &g)
{
    // The cast assumes the group lays its buttons out in a grid; each button's cell is read back
    // from it in item order.
    auto *grid = static_cast<QGridLayout *>(g.layout());
    QList<QPair<int, int>> out;
    for (int i = 0; i < g.count(); ++i) {
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(g.button(i)), &row, &column, &rs, &cs);
        out << qMakePair(row, column);
    }
    return out;
}

} // namespace

TEST(RadioGroup, ItemsFillTheColumnsOneAfterTheOther)
{
    RadioGroup g("rb", "Seçim", {"a", "b", "c"});
    EXPECT_EQ(g.columns(), 1);
    EXPECT_EQ(places(g), (QList<QPair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    g.setItemIndex(2);
    g.setColumns(3);
    // Seven items in three columns take ceil(7/3) = 3 rows, so item 3 starts the second column at
    // (0, 1) and item 6 the third at (0, 2).
    g.setItems({"a", "b", "c", "d", "e", "f", "g"});
    EXPECT_EQ(places(g),
              (QList<QPair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}));
    EXPECT_EQ(g.itemIndex(), 2);
    g.setItems({"a", "b"});
    // Two items in three columns need ceil(2/3) = 1 row, so each item gets its own column.
    EXPECT_EQ(places(g), (QList<QPair<int, int>>{{0, 0}, {0, 1}}));
    g.setColumns(0); // at least one
    EXPECT_EQ(g.columns(), 1);
}
