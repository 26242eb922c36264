// The XML, text and clipboard forms of a real grouped, summed and filtered view, read back with
// Python's XML and csv readers; and the filter box over a real view in its three modes.
#include "sales_view_fixture.h"

#include "platform/db/dataset_model.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/grid_filter_box.h"
#include "platform/grid/export/grid_text_export.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using gridtest::pythonJson;
using namespace nv::grid;

namespace
{

// Each child of the root as [tag, level, own text, [[child tag, text] ...]].
QJsonArray xmlRows(const QString &path)
{
    // Returns [root tag, root name, rows]; a row's own text is kept only when it has no children,
    // so groups and records can be told apart.
    return pythonJson("import json, sys, xml.etree.ElementTree as ET\n"
                      "root = ET.parse(sys.argv[1]).getroot()\n"
                      "out = [[e.tag, e.get('level'),\n"
                      "        (e.text or '').strip() if len(e) == 0 else '',\n"
                      "        [[c.tag, c.text or ''] for c in e]] for e in root]\n"
                      "print(json.dumps([root.tag, root.get('name'), out]))\n",
                      path)
        .toArray();
}

// The lines of a tab-separated text as a spreadsheet reads them.
QJsonArray tabRows(const QString &path)
{
    // newline='' lets the csv reader keep a newline inside a quoted cell as part of the cell.
    return pythonJson("import csv, json, sys\n"
                      "with open(sys.argv[1], encoding='utf-8', newline='') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, delimiter='\\t'))))\n",
                      path)
        .toArray();
}

QStringList strings(const QJsonArray &a)
{
    QStringList out;
    for (const QJsonValue &v : a)
        out << v.toString();
    return out;
}

class GridTextExportTest : public gridtest::SalesViewTest
{
protected:
    void SetUp() override
    {
        SalesViewTest::SetUp();
        // No rows are changed when the base SetUp skipped the test.
        if (IsSkipped())
            return;
        // A non-ASCII name and a name with a double quote test escaping in XML and quoting in the
        // tab text.
        conn.execute(QString::fromUtf8("UPDATE SATIS SET AD = 'Şükrü' WHERE AD = 'ali'"));
        conn.execute("UPDATE SATIS SET AD = '5\" vida' WHERE AD = 'can'");
        sales.close();
        // Reopening makes the view read the changed names.
        sales.open();
        exportShape();
    }
};

TEST_P(GridTextExportTest, XmlHoldsRowsGroupsAndSumsWithDataAsText)
{
    const QString path = home.path() + "/satis.xml";
    exportXml(*c, path);
    const QJsonArray doc = xmlRows(path);
    // The three items are the root tag, its name attribute and the list of rows.
    ASSERT_EQ(doc.size(), 3);
    EXPECT_EQ(doc[0].toString(), "Grid");
    EXPECT_EQ(doc[1].toString(), "DBG");
    const QJsonArray rows = doc[2].toArray();
    QStringList tags;
    for (const QJsonValue &r : rows)
        tags << r.toArray()[0].toString();
    // Two groups, each with two records and a group footer, then one footer for the whole view.
    EXPECT_EQ(tags, QStringList({"Group", "Record", "Record", "GroupFooter", "Group", "Record",
                                 "Record", "GroupFooter", "Footer"}));
    const auto row = [&](int i) { return rows[i].toArray(); };
    // The level attribute of the first group is 0, the top level.
    EXPECT_EQ(row(0)[1].toString(), "0");
    EXPECT_TRUE(row(0)[2].toString().startsWith("SEHIR : Ankara"));
    const QJsonArray first = row(1)[3].toArray();
    // One child per exported column: AD, TARIH, TUTAR and ADET.
    ASSERT_EQ(first.size(), 4);
    // Named by the field names (PostgreSQL gives them in lower case).
    EXPECT_EQ(first[0].toArray()[0].toString().toUpper(), "AD");
    EXPECT_EQ(first[0].toArray()[1].toString(), QString::fromUtf8("Şükrü"));
    EXPECT_EQ(first[2].toArray()[0].toString().toUpper(), "TUTAR");
    EXPECT_EQ(first[3].toArray()[0].toString().toUpper(), "ADET");
    // Row 5 is the first record of the second group; its "<b>" must come back as text and not as
    // an element.
    EXPECT_EQ(row(5)[3].toArray()[0].toArray()[1].toString(), "<b>");
    EXPECT_EQ(row(6)[3].toArray()[0].toArray()[1].toString(), "5\" vida");
    // Row 8 is the footer; its third child holds the TUTAR sum.
    EXPECT_EQ(row(8)[3].toArray()[2].toArray()[1].toString(), "1.259,75");
    // No temporary file is left next to the written XML.
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

TEST_P(GridTextExportTest, XmlOfChosenRowsKeepsTheirGroupsOnly)
{
    ExportOptions only;
    // Only the record whose AD is "<b>" is chosen.
    only.rowIds = QList<qint64>{idOf("<b>")};
    const QString path = home.path() + "/one.xml";
    exportXml(*c, path, only);
    const QJsonArray rows = xmlRows(path)[2].toArray();
    // The footer is written even when only one record is chosen.
    ASSERT_EQ(rows.size(), 4); // group, record, group footer, footer
    EXPECT_TRUE(rows[0].toArray()[2].toString().startsWith(QString::fromUtf8("SEHIR : İzmir")));
    EXPECT_EQ(rows[1].toArray()[3].toArray()[0].toArray()[1].toString(), "<b>");
}

TEST_P(GridTextExportTest, TextHasCaptionsGroupLinesRowsAndSums)
{
    const QString path = home.path() + "/satis.txt";
    exportText(*c, path);
    const QJsonArray rows = tabRows(path);
    // One caption line and nine lines for the view: 2 groups, 4 records, 2 group footers and 1
    // footer.
    ASSERT_EQ(rows.size(), 1 + 9);
    EXPECT_EQ(strings(rows[0].toArray()), QStringList({"AD", "TARIH", "TUTAR", "ADET"}));
    // A group line is a single cell holding the group's text.
    EXPECT_EQ(rows[1].toArray().size(), 1);
    EXPECT_TRUE(rows[1].toArray()[0].toString().startsWith("SEHIR : Ankara"));
    EXPECT_EQ(strings(rows[2].toArray()).first(), QString::fromUtf8("Şükrü"));
    EXPECT_EQ(rows[2].toArray().size(), 4);
    EXPECT_EQ(strings(rows[7].toArray()).first(), "5\" vida");
    // The footer line has the sum only in the TUTAR column and empty cells elsewhere.
    EXPECT_EQ(strings(rows[9].toArray()), QStringList({"", "", "1.259,75", ""}));
}

TEST_P(GridTextExportTest, ClipboardHoldsTheChosenRecordsAsCells)
{
    struct Case {
        const char *name;
        QStringList rows; // empty: all
        QStringList firstCells;
    };
    // The clipboard holds records only, without group or sum lines; the chosen rows come out in
    // the view's order, not the order they were asked for.
    const Case cases[] = {
        {"all", {}, {QString::fromUtf8("Şükrü"), "=1+1", "<b>", "5\" vida"}},
        {"two", {"<b>", "=1+1"}, {"=1+1", "<b>"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ExportOptions options;
        if (!k.rows.isEmpty()) {
            QList<qint64> ids;
            for (const QString &r : k.rows)
                ids << idOf(r);
            options.rowIds = ids;
        }
        copyToClipboard(*c, options);
        const QString path = home.path() + "/clip.txt";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The clipboard text is written to a file so the same csv reader can parse it.
        f.write(QApplication::clipboard()->text().toUtf8());
        f.close();
        const QJsonArray rows = tabRows(path);
        // One caption line plus one line for each expected record.
        ASSERT_EQ(rows.size(), 1 + k.firstCells.size());
        EXPECT_EQ(strings(rows[0].toArray()), QStringList({"AD", "TARIH", "TUTAR", "ADET"}));
        QStringList first;
        for (int i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].toArray().size(), 4);
            first << rows[i].toArray()[0].toString();
        }
        EXPECT_EQ(first, k.firstCells);
    }
}

TEST(GridTabCell, QuotesWhatASpreadsheetQuotes)
{
    // A cell is quoted when it holds a tab, a newline, a carriage return or a double quote, and
    // each double quote inside is doubled.
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a\tb", "\"a\tb\""},
        {"iki\nsatır", "\"iki\nsatır\""},
        {"5\" vida", "\"5\"\" vida\""},
        {"r\rn", "\"r\rn\""},
    };
    for (const auto &[text, cell] : cases)
        EXPECT_EQ(tabCell(text), cell) << text.toStdString();
}

TEST(GridXmlName, FieldNamesBecomeElementNames)
{
    // Spaces and characters not allowed in names become '_', a name starting with a digit or with
    // "xml" gets a leading '_', an empty name becomes "_", and non-ASCII letters are kept.
    const std::pair<QString, QString> cases[] = {
        {"AD", "AD"},     {"TOPLAM TUTAR", "TOPLAM_TUTAR"}, {"1.KOD", "_1.KOD"},
        {"", "_"},        {"a<b", "a_b"},                   {"xmlKod", "_xmlKod"},
        {"ŞEHİR", "ŞEHİR"},
    };
    for (const auto &[field, name] : cases)
        EXPECT_EQ(xmlElementName(field), name) << field.toStdString();
}

TEST_P(GridTextExportTest, FilterBoxShowsSwitchesAndClearsTheFilter)
{
    // Starts with no filter so that "all" is the full row count.
    c->filter()->clear();
    GridFilterBox box(c, &window);
    window.layout()->addWidget(&box);
    window.show();
    const int all = c->rowCount();

    struct Mode {
        GridFilterBox::Mode mode;
        bool shownEmpty, shownFiltered;
    };
    // Never hides the box, NonEmpty shows it only while there are conditions, Always shows it even
    // with none.
    const Mode modes[] = {{GridFilterBox::Mode::Never, false, false},
                          {GridFilterBox::Mode::NonEmpty, false, true},
                          {GridFilterBox::Mode::Always, true, true}};
    for (const Mode &m : modes) {
        SCOPED_TRACE(int(m.mode));
        // Each mode is checked first with no conditions, then with one.
        c->filter()->clear();
        box.setMode(m.mode);
        EXPECT_EQ(!box.isHidden(), m.shownEmpty);
        FilterCriteria f;
        f.root().addCondition("SEHIR", FilterOperator::Equal, QString("Ankara"));
        c->filter()->setCriteria(f);
        EXPECT_EQ(!box.isHidden(), m.shownFiltered);
    }
    // After the loop the Ankara condition is still set and the mode is Always.
    EXPECT_TRUE(box.text().contains("Ankara"));
    const int ankara = c->rowCount();
    EXPECT_LT(ankara, all);

    // The check switches the filter off and on; its conditions stay.
    ASSERT_TRUE(box.activeCheck()->isChecked());
    QTest::mouseClick(box.activeCheck(), Qt::LeftButton);
    EXPECT_FALSE(c->filter()->criteria().isActive());
    // Switching the filter off keeps its conditions, so switching on again gives the same rows
    // back.
    EXPECT_FALSE(c->filter()->criteria().isEmpty());
    EXPECT_EQ(c->rowCount(), all);
    QTest::mouseClick(box.activeCheck(), Qt::LeftButton);
    EXPECT_TRUE(c->filter()->criteria().isActive());
    EXPECT_EQ(c->rowCount(), ankara);

    // Clear removes the conditions; the box goes when it shows only while filtered.
    box.setMode(GridFilterBox::Mode::NonEmpty);
    // Under NonEmpty, emptying the filter must also hide the box.
    QTest::mouseClick(box.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(c->filter()->criteria().isEmpty());
    EXPECT_EQ(c->rowCount(), all);
    EXPECT_TRUE(box.isHidden());
    EXPECT_TRUE(box.text().isEmpty());
}

TEST(GridFilterBoxPlace, SitsUnderTheRowsOfItsGridControl)
{
    GridControl control;
    // of() makes the box for a control once; a second call returns the same box.
    GridFilterBox *box = GridFilterBox::of(&control);
    EXPECT_EQ(GridFilterBox::of(&control), box);
    auto *layout = control.layout();
    // The box sits in the control's layout right after the view.
    EXPECT_EQ(layout->indexOf(box), layout->indexOf(control.view()) + 1);
}

// Each test of this fixture runs once for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, GridTextExportTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
