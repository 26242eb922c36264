// Zebra rows on a table view: the colours of odd, even and selected rows, whatever text colour
// the model gives.
#include "forms/ado/grid_zebra.h"
#include "qt_print.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>

using nv::forms::DrawGridZebraRow;

namespace {

// A grid's row-style step as a plain table view runs it for each cell.
class ZebraDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Builds the option the view would paint this cell with: the viewport's palette and the view
    // as widget first, then the selected state read from the view's own selection model, and only
    // then initStyleOption, so the zebra step already sees whether the cell is selected.
    QStyleOptionViewItem cellOption(const QTableView &view, const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.widget = &view;
        if (view.selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        initStyleOption(&option, index);
        return option;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class first fills text and colours from the model; the zebra step runs after
        // it, so it can override what the model set.
        QStyledItemDelegate::initStyleOption(option, index);
        // The grid's row numbers start at 1: model row 0 becomes row 1 (odd, window colour) and
        // model row 1 becomes row 2 (even, grey).
        DrawGridZebraRow(*option, index.row() + 1);
    }
};

TEST(GridZebraTest, OddRowsInTheWindowColourEvenOnesGreySelectedOnesAsTheGridDrawsThem)
{
    QStandardItemModel model(4, 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QString("%1.%2").arg(r).arg(c)));
    // Two cells get their own text colour: the cases expect the red one on row 1 to show the
    // view's text colour all the same, while the blue one sits on the selected row.
    model.item(1, 1)->setForeground(Qt::red);
    model.item(2, 0)->setForeground(Qt::blue);
    QTableView view;
    QPalette palette = view.palette();
    // This Base colour is the one the odd rows are expected to keep; Text is the colour every
    // unselected cell is expected to use.
    palette.setColor(QPalette::Base, QColor(250, 250, 240));
    palette.setColor(QPalette::Text, QColor(20, 20, 60));
    view.setPalette(palette);
    auto *delegate = new ZebraDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    // Selecting by Rows marks all of model row 2; the cases check only its first cell.
    view.selectionModel()->select(model.index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);

    const struct
    {
        int row, column;
        QColor background; // invalid: the grid's own drawing
        QColor text;
    } cases[] = {
        {0, 0, QColor(250, 250, 240), QColor(20, 20, 60)},
        {0, 1, QColor(250, 250, 240), QColor(20, 20, 60)},
        {1, 0, QColor(230, 230, 230), QColor(20, 20, 60)},
        {1, 1, QColor(230, 230, 230), QColor(20, 20, 60)},
        {2, 0, QColor(), Qt::blue},
        {3, 0, QColor(230, 230, 230), QColor(20, 20, 60)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        const QStyleOptionViewItem o = delegate->cellOption(view, model.index(c.row, c.column));
        // A valid expected colour means a solid brush of that colour; a selected row expects no
        // brush at all.
        if (c.background.isValid()) {
            EXPECT_EQ(o.backgroundBrush.style(), Qt::SolidPattern);
            EXPECT_EQ(o.backgroundBrush.color(), c.background);
        } else {
            EXPECT_EQ(o.backgroundBrush.style(), Qt::NoBrush);
        }
        EXPECT_EQ(o.palette.color(QPalette::Text), c.text);
    }
    // The grid paints with it.
    view.resize(300, 200);
    // grab() paints the view through the delegate, so this runs the zebra step during real
    // painting, not only through cellOption.
    EXPECT_FALSE(view.grab().isNull());
}

} // namespace
