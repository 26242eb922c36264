/*
 * Creates, for each back-end parameter, a temporary database with the tables ULKE and KISI and
 * three KISI rows, then hands over to tablesReady. It also provides free helpers that drive views
 * as a user would: reading cell texts, clicking header titles and cells, and typing into cell
 * editors. The datasets open only when a subclass calls openUlke and openKisi, and ulke must come
 * first because openKisi's lookup field reads from it. EditorWindow keeps a column layout of
 * widgets plus a spare line edit to move the focus away. It must be shown and active before any
 * test that depends on focus.
 */
#include "grid_fixture.h"

#include "platform/db/dataset_model.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

using namespace nv::db;

namespace gridtest
{

void GridDbTest::SetUp()
{
    // A back end that is not available ends SetUp here, before any table exists.
    NV_REQUIRE_BACKEND(GetParam());
    db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
    conn.setConnectionString(db->connectionString());
    conn.open();
    // Column types come from the connection's dialect, so the same CREATE TABLE text works on
    // every back end.
    const Dialect &d = conn.dialect();
    conn.execute("CREATE TABLE ULKE (KODU INTEGER PRIMARY KEY, ADI " +
                 d.columnType(FieldKind::WideString, 30) + ")");
    conn.execute("CREATE TABLE KISI (ID " + d.autoIncrementKey() + ", AD " +
                 d.columnType(FieldKind::WideString, 30) + ", ULKE " +
                 d.columnType(FieldKind::Integer) + ", ADET " + d.columnType(FieldKind::Integer) +
                 ", TUTAR " + d.columnType(FieldKind::BCD) + ", TARIH " +
                 d.columnType(FieldKind::DateTime) + ", AKTIF " + d.columnType(FieldKind::Boolean) +
                 ", TEL " + d.columnType(FieldKind::WideString, 10) + ", NOTLAR " +
                 d.columnType(FieldKind::WideMemo) + ")");
    // fromUtf8 keeps the non-ASCII letters of the country names intact in the SQL text.
    conn.execute(QString::fromUtf8("INSERT INTO ULKE VALUES (1, 'Türkiye'), (2, 'İran')"));
    const QString insert = "INSERT INTO KISI (AD, ULKE, ADET, TUTAR, TARIH, AKTIF) "
                           "VALUES (:AD, :ULKE, :ADET, :TUTAR, :TARIH, :AKTIF)";
    conn.execute(insert, {{"AD", "ali"},
                          {"ULKE", 1},
                          {"ADET", 3},
                          {"TUTAR", 1234.5},
                          {"TARIH", QDateTime(QDate(2024, 3, 20), QTime(10, 5))},
                          {"AKTIF", true}});
    conn.execute(insert, {{"AD", "veli"},
                          {"ULKE", 2},
                          {"ADET", 4},
                          {"TUTAR", 0.25},
                          {"TARIH", QDateTime(QDate(2023, 12, 31), QTime(0, 0))},
                          {"AKTIF", false}});
    // The third row points at country 9, which ULKE does not have, so its lookup resolves to
    // nothing; all its other inserted fields are null.
    conn.execute(insert, {{"AD", "ayse"},
                          {"ULKE", 9},
                          {"ADET", QVariant()},
                          {"TUTAR", QVariant()},
                          {"TARIH", QVariant()},
                          {"AKTIF", QVariant()}});
    ulke.setObjectName("tUlke");
    kisi.setObjectName("tKisi");
    tablesReady();
}

void GridDbTest::openUlke()
{
    ulke.setConnection(&conn);
    ulke.setCommandText("SELECT * FROM ULKE ORDER BY KODU");
    ulke.open();
}

void GridDbTest::openKisi(const std::function<void(FieldDef &)> &adjust)
{
    // Each table column gets a definition by name alone, and `adjust` sees every definition, the
    // lookup included, just before it is added.
    std::vector<FieldDef> defs;
    for (const char *name :
         {"ID", "AD", "ULKE", "ADET", "TUTAR", "TARIH", "AKTIF", "TEL", "NOTLAR"})
        defs.push_back({name});
    // ULKEADI is not a table column. For each KISI row it finds the ULKE row whose KODU equals the
    // row's ULKE and shows that row's ADI: ULKE 1 gives the first country, ULKE 9 gives nothing.
    FieldDef ulkeAdi{"ULKEADI", FieldKind::Unknown, 0};
    ulkeAdi.lookup = true;
    ulkeAdi.properties.keyFields = "ULKE";
    ulkeAdi.properties.lookupDataSet = &ulke;
    ulkeAdi.properties.lookupKeyFields = "KODU";
    ulkeAdi.properties.lookupResultField = "ADI";
    defs.push_back(ulkeAdi);
    for (FieldDef &d : defs) {
        if (adjust)
            adjust(d);
        kisi.addFieldDef(d);
    }
    // The connection and update table are set after the field definitions and before open, so the
    // edits a test posts go back to KISI.
    kisi.setConnection(&conn);
    kisi.setCommandText("SELECT * FROM KISI ORDER BY ID");
    kisi.setUpdateTable("KISI");
    kisi.open();
}

QVariant GridDbTest::scalar(const QString &sql, const Params &p)
{
    // Queries through a separate connection to the same database, so the value comes from the
    // table and not from the fixture's datasets.
    Connection other;
    other.setConnectionString(db->connectionString());
    QSqlQuery q = other.runQuery(sql, p, true);
    // Only the first column of the first result row is returned; an empty result gives an invalid
    // QVariant.
    return q.next() ? q.value(0) : QVariant();
}

void GridDbTest::addKisi(const QStringList &names)
{
    // These rows go straight into the table through the fixture connection, not through a dataset.
    for (const QString &n : names)
        conn.execute("INSERT INTO KISI (AD, ULKE, ADET) VALUES (:AD, 1, 1)", {{"AD", n}});
}

void ShownViewTest::tablesReady()
{
    openUlke();
    openKisi();
    source.setDataSet(&kisi);
    // The window's layout reparents the view, so the window owns it.
    view = window.add(new nv::grid::TableView);
    c = view->controller();
    c->setDataSource(&source);
    // design runs after the data source is set, so the columns it adds can bind to fields, and
    // before the window is shown.
    design(c);
    ASSERT_TRUE(window.show());
    view->setFocus();
}

QModelIndex cell(const nv::grid::GridController *view, int row, const QString &field)
{
    const nv::grid::GridColumn *c = view->columnByFieldName(field);
    // A field with no column gives an invalid index. Otherwise the row counts in the proxy's order
    // and the column is the column's header section.
    return c ? view->proxy()->index(row, view->sectionOf(c)) : QModelIndex();
}

QStringList shownTexts(const nv::grid::GridController *view, const QString &field)
{
    QStringList out;
    // Reads rows 0 to rowCount()-1 in shown order; a field without a column gives an empty string
    // for every row, because cell returns an invalid index.
    for (int r = 0; r < view->rowCount(); ++r)
        out << cell(view, r, field).data().toString();
    return out;
}

void clickTitle(QHeaderView *header, int section, Qt::KeyboardModifiers modifiers)
{
    // Aims at the middle of the section in viewport coordinates, which follow horizontal
    // scrolling, and at half the header's height.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

bool typeInCell(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    view->setFocus();
    // The index becomes current before edit is called; a view that opens no editor, or one that is
    // not a line edit, makes the helper return false without typing anything.
    view->setCurrentIndex(index);
    view->edit(index);
    QWidget *editor = view->indexWidget(index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return false;
    line->selectAll();
    // An empty text presses Delete over the full selection, so the cell's old text is erased.
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    else
        QTest::keyClicks(line, text);
    // Return commits the editor, and processEvents lets the queued model updates land before the
    // caller reads the data.
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

void clickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    // Scrolls first, because a cell outside the viewport has a visualRect the click would miss.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

EditorWindow::EditorWindow() : m_window(std::make_unique<QWidget>())
{
    // The layout is created with the window as its parent, so it is installed on the window and
    // owned by it.
    new QVBoxLayout(m_window.get());
    m_spare = new QLineEdit(m_window.get());
    m_spare->setObjectName("spare");
    m_window->layout()->addWidget(m_spare);
    m_window->resize(400, 300);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::place(QWidget *w)
{
    m_window->layout()->addWidget(w);
    // Qt does not show a widget added to a parent that is already visible, so a window already on
    // screen shows the widget here.
    if (m_window->isVisible())
        w->show();
}

bool EditorWindow::show()
{
    m_window->show();
    m_window->activateWindow();
    // Returns false when the window does not become active within QTest's default wait.
    return QTest::qWaitForWindowActive(m_window.get());
}

void EditorWindow::leave()
{
    // TabFocusReason is the reason a user tabbing away produces, so focus-out handling in the view
    // sees that same reason.
    m_spare->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

} // namespace gridtest
