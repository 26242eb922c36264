// The property grid offscreen: each editor kind driven by keys and clicks, the value-changed
// signal and posting the open editor's value, the ellipsis, rows by caption, categories.
#include "platform/ui/property_grid.h"
#include "qt_print.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace nv::ui;

namespace
{

// Item numbers out of list order: Ortalı is second but numbered 2. The ImageCombo case thus shows
// that the value is the item's number and the shown text its name.
QList<ImageComboItem> alignments()
{
    return {{QString::fromUtf8("SolaDayalı"), 0},
            {QString::fromUtf8("Ortalı"), 2},
            {QString::fromUtf8("SağaDayalı"), 1}};
}

// The grid designer's column rows.
struct ColumnRows {
    // One row per editor kind under a single category: read-only, text, fixed list, image combo,
    // editable combo and button edit.
    ColumnRows()
    {
        grid.resize(320, 400);
        grid.setRowHeaderWidth(82);
        column = grid.addCategory(QString::fromUtf8("Sütun"));
        field =
            grid.addRow(QString::fromUtf8("Alan Adı"), "TUTAR", PropertyEditor::ReadOnly, column);
        title = grid.addRow(QString::fromUtf8("Başlık"), "Tutar", PropertyEditor::Text, column);
        visible =
            grid.addRow(QString::fromUtf8("Görünürlük"), "Evet", PropertyEditor::FixedList, column);
        visible->setItems({"Evet", QString::fromUtf8("Hayır")});
        align = grid.addRow("Hizalama", QVariant(0), PropertyEditor::ImageCombo, column);
        align->setImageItems(alignments());
        format = grid.addRow(QString::fromUtf8("GörüntüBiçimi"), "#,##0.00", PropertyEditor::Combo,
                             column);
        format->setItems({"#,##0.00", "###0"});
        query = grid.addRow("Sorgu", "", PropertyEditor::ButtonEdit, column);
    }

    // Keys go to the focused widget, so the grid must be the active window before editors are
    // driven.
    void showActive()
    {
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }

    PropertyGrid grid;
    PropertyCategory *column;
    PropertyRow *field, *title, *visible, *align, *format, *query;
};

} // namespace

TEST(PropertyGridTest, EachEditorKindSignalsItsChangesAndCommitsItsValue)
{
    ColumnRows r;
    r.showActive();
    // The grid designer's handler: post the editor's value, then read the row.
    QStringList seen;
    // Posts the open editor's value on each change and then reads the row, so seen holds the row's
    // value after every keystroke.
    QObject::connect(&r.grid, &PropertyGrid::valueChanged, [&](PropertyRow *row) {
        EXPECT_TRUE(r.grid.postEditValue());
        seen << row->caption() + "=" + row->value().toString();
    });
    // Editors that are not themselves a QLineEdit are searched for a child one.
    auto lineEditOf = [](QWidget *editor) {
        auto *e = qobject_cast<QLineEdit *>(editor);
        return e ? e : editor->findChild<QLineEdit *>();
    };
    // Selecting all first makes typing replace the old value; each key click is a separate change.
    auto typeInto = [&](const QString &text) {
        return [&, text](QWidget *editor) {
            QLineEdit *e = lineEditOf(editor);
            e->selectAll();
            QTest::keyClicks(e, text);
        };
    };
    // Down moves a list editor to its next item, such as Evet to Hayır, SolaDayalı (0) to Ortalı
    // (2), or #,##0.00 to ###0.
    auto down = [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Down); };
    struct Case {
        PropertyRow *row;
        std::function<void(QWidget *)> input;
        QStringList signals_;
        QVariant value;
        QString shown;
    };
    // One expected signal per keystroke, so "0,0" gives three; the format row is edited twice,
    // first by list and then by typing.
    const Case cases[] = {
        {r.title,
         typeInto("Tu"),
         {QString::fromUtf8("Başlık=T"), QString::fromUtf8("Başlık=Tu")},
         "Tu",
         "Tu"},
        {r.visible,
         down,
         {QString::fromUtf8("Görünürlük=Hayır")},
         QString::fromUtf8("Hayır"),
         QString::fromUtf8("Hayır")},
        {r.align, down, {"Hizalama=2"}, 2, QString::fromUtf8("Ortalı")},
        {r.format, down, {QString::fromUtf8("GörüntüBiçimi=###0")}, "###0", "###0"},
        {r.format,
         typeInto("0,0"),
         {QString::fromUtf8("GörüntüBiçimi=0"), QString::fromUtf8("GörüntüBiçimi=0,"),
          QString::fromUtf8("GörüntüBiçimi=0,0")},
         "0,0",
         "0,0"},
        {r.query,
         typeInto("CARI"),
         {"Sorgu=C", "Sorgu=CA", "Sorgu=CAR", "Sorgu=CARI"},
         "CARI",
         "CARI"},
    };
    for (const Case &c : cases) {
        seen.clear();
        r.grid.editRow(c.row);
        QWidget *editor = r.grid.editorWidget();
        ASSERT_NE(editor, nullptr) << c.row->caption().toStdString();
        EXPECT_EQ(r.grid.editingRow(), c.row);
        c.input(editor);
        EXPECT_EQ(seen, c.signals_) << c.row->caption().toStdString();
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view ends the edit after the key
        EXPECT_EQ(r.grid.editingRow(), nullptr)
            << c.row->caption().toStdString() << ": closed by Return";
        EXPECT_EQ(c.row->value(), c.value) << c.row->caption().toStdString();
        EXPECT_EQ(c.row->displayText(), c.shown) << c.row->caption().toStdString();
        // Committing by Return adds no valueChanged beyond the per-key ones.
        EXPECT_EQ(seen.size(), c.signals_.size()) << "committing is not another change";
    }

    // Without a handler that posts, the row takes the value when the edit ends.
    QObject::disconnect(&r.grid, &PropertyGrid::valueChanged, nullptr, nullptr);
    // The title still holds Tu from the first case; unposted text stays in the editor until
    // Return.
    r.grid.editRow(r.title);
    typeInto("Adet")(r.grid.editorWidget());
    EXPECT_EQ(r.title->value(), "Tu") << "not posted yet";
    QTest::keyClick(r.grid.editorWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(r.title->value(), "Adet");

    // A read-only row opens no editor.
    r.grid.editRow(r.field);
    EXPECT_EQ(r.grid.editorWidget(), nullptr);
    // Nothing is open to post, so postEditValue returns false.
    EXPECT_FALSE(r.grid.postEditValue());
    EXPECT_EQ(r.field->displayText(), "TUTAR");
}

TEST(PropertyGridTest, TheEllipsisButtonSignalsItsRow)
{
    ColumnRows r;
    r.showActive();
    QSignalSpy ellipsis(&r.grid, &PropertyGrid::ellipsisClicked);
    r.grid.editRow(r.query);
    ASSERT_NE(r.grid.editorWidget(), nullptr);
    auto *button = r.grid.editorWidget()->findChild<QToolButton *>("EllipsisButton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(ellipsis.size(), 1);
    EXPECT_EQ(ellipsis[0][0].value<PropertyRow *>(), r.query);
    EXPECT_EQ(r.grid.editingRow(), r.query) << "the editor stays open";
}

TEST(PropertyGridTest, RowsAreFoundByCaptionAndCategoriesFoldAway)
{
    ColumnRows r;
    r.showActive();
    EXPECT_EQ(r.grid.rowHeaderWidth(), 82);
    // A second category with its own image-combo row, whose value 1 is shown as its item's name.
    PropertyCategory *sums = r.grid.addCategory("TUTAR Dip Toplam", false);
    PropertyRow *kind =
        r.grid.addRow("DipHesaplama", QVariant(1), PropertyEditor::ImageCombo, sums);
    kind->setImageItems({{"Yok", 0}, {"Toplam", 1}});
    // insertRow places the new row directly after format in format's own category.
    PropertyRow *after = r.grid.insertRow(r.format, "Tür", "ckTarih", PropertyEditor::FixedList);

    struct Find {
        const char *caption;
        PropertyRow *row;
    };
    // Only row captions are searched: Yok is an item text and Sütun a category caption, so both
    // give nullptr.
    for (const Find &f : {Find{"Hizalama", r.align}, Find{"DipHesaplama", kind}, Find{"Tür", after},
                          Find{"Yok", nullptr}, Find{"Sütun", nullptr}})
        EXPECT_EQ(r.grid.rowByCaption(QString::fromUtf8(f.caption)), f.row) << f.caption;
    EXPECT_EQ(r.column->indexOfChild(after), r.column->indexOfChild(r.format) + 1);
    EXPECT_EQ(kind->category(), sums);
    EXPECT_EQ(kind->displayText(), "Toplam");
    EXPECT_EQ(r.grid.categoryByCaption("TUTAR Dip Toplam"), sums);

    struct Fold {
        PropertyCategory *category;
        bool expanded;
        PropertyRow *row;
    };
    const Fold folds[] = {{sums, false, kind},
                          {sums, true, kind},
                          {r.column, false, r.title},
                          {r.column, true, r.title}};
    for (const Fold &f : folds) {
        f.category->setExpanded(f.expanded);
        EXPECT_EQ(f.category->isExpanded(), f.expanded);
        // A row in a folded category has an invalid visual rect, and expanding the category gives
        // it a valid one again.
        EXPECT_EQ(r.grid.visualItemRect(f.row).isValid(), f.expanded)
            << f.row->caption().toStdString();
    }

    r.grid.editRow(r.title);
    ASSERT_NE(r.grid.editorWidget(), nullptr);
    // Clearing while an editor is open must also close that editor, leaving nothing to post.
    r.grid.clearRows();
    EXPECT_EQ(r.grid.rows().size(), 0);
    EXPECT_EQ(r.grid.editingRow(), nullptr);
    EXPECT_FALSE(r.grid.postEditValue());
}
