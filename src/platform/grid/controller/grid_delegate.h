#pragma once
// The delegate of both grid views: draws each cell with the view's and the column's styles and
// the row-style hook (a centred check box for check-box columns, grid lines in the table
// view), and gives each column its editor: text with the edit mask (with an ellipsis button
// when the column has one), date, time, or a lookup combo without its header row. An editor
// writes its cell only when its value changed.
#include <QStyledItemDelegate>

namespace nv::grid
{

class GridColumn;
class GridController;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridController *controller);

    void setDrawGridLines(bool on) { m_gridLines = on; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Writes through writeEditor; a text the field refuses is shown through the handler guard
    // and goes back into the cell's editor (GridController::editorRefused).
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Writes what the editor of the view's cell holds when it differs from the cell; throws
    // what the field refuses.
    void writeEditor(QWidget *editor, const QModelIndex &index) const;
    // The option a cell is drawn with (its text, font and alignment).
    void textOf(QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        initStyleOption(&option, index);
    }
    // The text alone (the list's text, the display or currency format), without the styles
    // and the hooks the option gets: what the exports walk.
    QString cellText(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    GridColumn *columnOf(const QModelIndex &index) const;
    QModelIndex sourceOf(const QModelIndex &index) const;
    QVariant editorValueOf(const GridColumn *column, const QModelIndex &source) const;
    QString listText(const GridColumn *column, const QVariant &key) const;

    GridController *m_controller;
    bool m_gridLines = false;
};

} // namespace nv::grid
