/*
 * Builds a shown grid over the KISI dataset with its filter row visible, and drives the filter
 * editor with keystrokes. The grid is either a table view inside a grid control with its navigator
 * shown, or a plain data grid. tablesReady opens ULKE before KISI so the ULKEADI lookup has its
 * dataset, then binds the source. makeView finds the view's controller, records every criteria
 * that beforeChange reports into told, then shows and focuses the view. typeInFilter goes through
 * row and c, so makeView must have run first.
 */
#include "filter_fixture.h"

#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace gridtest
{

void FilterViewTest::tablesReady()
{
    // moreRows runs before either dataset opens, so rows a subclass inserts are already in the
    // result KISI opens with.
    moreRows();
    // ULKE must be open first because KISI's ULKEADI lookup field reads its values from it.
    openUlke();
    openKisi();
    source.setDataSet(&kisi);
}

void FilterViewTest::makeView(ViewKind kind)
{
    if (kind == ViewKind::Table) {
        control = window.add(new nv::grid::GridControl);
        control->navigator()->show();
        view = control->view();
    } else {
        view = window.add(new nv::grid::DBGrid);
    }
    // Both view kinds have controller(), but on unrelated types, so the cast decides which one to
    // call; any view that is not a TableView is taken as a DBGrid.
    c = qobject_cast<nv::grid::TableView *>(view)
            ? static_cast<nv::grid::TableView *>(view)->controller()
            : static_cast<nv::grid::DBGrid *>(view)->controller();
    c->setDataSource(&source);
    row = c->filterRow();
    row->setVisible(true);
    // Cleared on each call so that, after a second makeView, the test counts from the new view
    // onward.
    told.clear();
    QObject::connect(
        c->filter(), &nv::grid::GridFilter::beforeChange, c,
        [this](const nv::grid::FilterCriteria &criteria, nv::db::DataSet *ds, const QString &text) {
            // Every change must name KISI as its dataset and carry the same text that its own
            // criteria renders.
            EXPECT_EQ(ds, &kisi);
            EXPECT_EQ(text, criteria.filterText());
            told << criteria;
        });
    ASSERT_TRUE(window.show());
    view->setFocus();
}

nv::grid::GridColumn *FilterViewTest::column(const QString &field) const
{
    return c->columnByFieldName(field);
}

QStringList FilterViewTest::shownNames() const
{
    return shownTexts(c, "AD");
}

void FilterViewTest::typeInFilter(const QString &field, const QString &text, bool enter)
{
    row->focus();
    row->setFocusedColumn(column(field));
    row->showEditor();
    // The editor is looked up only after showEditor; a null here means the column has no line-edit
    // editor, and the assertion ends the helper.
    auto *edit = qobject_cast<QLineEdit *>(row->editor(column(field)));
    ASSERT_NE(edit, nullptr) << field.toStdString();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    // An empty text is entered as Delete over the full selection, which leaves the editor empty
    // rather than typing nothing.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        for (const QChar ch : text) {
            // QTest types ASCII only.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
    // Runs the work the keystrokes queued before the caller checks the view or told.
    QCoreApplication::processEvents();
}

} // namespace gridtest
