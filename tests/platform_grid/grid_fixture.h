#pragma once
// Real tables for the grid stand-in's tests, on both back ends: a master KISI whose ULKE points
// at the lookup table ULKE, and a window to put editors in.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"

#include <QModelIndex>
#include <QWidget>
#include <memory>

class QAbstractItemView;
class QHeaderView;

namespace nv::grid
{
class GridController;
class TableView;
} // namespace nv::grid

namespace gridtest
{

class GridDbTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override;
    // Runs at the end of SetUp once the tables are there (not when the test was skipped).
    virtual void tablesReady() {}

    // ULKE (KODU, ADI) ordered by KODU: 1 Türkiye, 2 İran.
    void openUlke();
    // KISI ordered by ID: ali (ULKE 1), veli (ULKE 2), ayse (ULKE 9: no country), with the
    // lookup field ULKEADI on ULKE. `adjust` sets properties of each field before opening.
    void openKisi(const std::function<void(nv::db::FieldDef &)> &adjust = {});
    QVariant scalar(const QString &sql, const nv::db::Params &p = {});
    // More KISI rows by name (ULKE 1, ADET 1).
    void addKisi(const QStringList &names);

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
    nv::db::DataSet ulke;
    nv::db::DataSet kisi;
};

// A shown, active window holding editors, and a spare edit to move the focus to.
class EditorWindow
{
public:
    EditorWindow();
    ~EditorWindow();
    QWidget *window() const { return m_window.get(); }
    // Adds a widget to the window's column.
    template <class W> W *add(W *w)
    {
        place(w);
        return w;
    }
    // Shows the window and waits until it is active (focus events need it).
    bool show();
    // Moves the focus to the spare edit, as a user tabbing away does.
    void leave();
    QWidget *spare() const { return m_spare; }

private:
    void place(QWidget *w);
    std::unique_ptr<QWidget> m_window;
    QWidget *m_spare;
};

// KISI in a table view of a shown window, the view focused.
class ShownViewTest : public GridDbTest
{
protected:
    void tablesReady() override;
    // Columns the test designs before the window shows (none: the fields').
    virtual void design(nv::grid::GridController *) {}

    nv::grid::DataSource source;
    EditorWindow window;
    nv::grid::TableView *view = nullptr;
    nv::grid::GridController *c = nullptr;
};

// The view's cell of a row (in the order shown) and a field.
QModelIndex cell(const nv::grid::GridController *view, int row, const QString &field);
// The texts a column shows, top to bottom.
QStringList shownTexts(const nv::grid::GridController *view, const QString &field);
// Clicks the title of a header section with the modifiers held.
void clickTitle(QHeaderView *header, int section, Qt::KeyboardModifiers modifiers = {});
// Opens the cell's editor, puts the text into it as the user types it and ends it with Enter;
// false when no editor opened.
bool typeInCell(QAbstractItemView *view, const QModelIndex &index, const QString &text);
// Clicks the middle of a cell.
void clickCell(QAbstractItemView *view, const QModelIndex &index,
               Qt::KeyboardModifiers modifiers = {});

} // namespace gridtest
