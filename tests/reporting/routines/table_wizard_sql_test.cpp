// The SELECT the table wizard hands back, the rows it gives on each back end, and the modal run.
#include "table_wizard_fixture.h"

#include "reporting/routines/table_wizard_choice.h"

#include <QPushButton>
#include <QScreen>

using namespace nvtest;
using nv::reporting::BuildTableWizardSql;

namespace {

// An empty subclass gives these parameterized tests a suite of their own over the shared fixture.
class TableWizardSqlTest : public TableWizardTest
{
};

// A table, the fields ticked in order, the sort boxes filled (number, field), the rows.
struct Pick
{
    QString table;
    QStringList fields;
    // Each pair is a sort box number from 1 to 6 and the field chosen in it.
    QList<QPair<int, QString>> sorts;
    QStringList rows;
};

} // namespace

// OK replaces the caller's text. Sort box 2 is left empty and skipped, so ORDER BY lists only ADI
// and SOY AD. The name with a blank is quoted, and the two Ali rows are ordered by surname, Demir
// before Kaya.
TEST_P(TableWizardSqlTest, OkHandsBackTheExactTextWhichGivesTheRowsInOrder)
{
    QString sql = QStringLiteral("eski");
    const int result = runShowWizard(sql, [this](TFReportingTableWizard &w) {
        chooseTable(w, "MUSTERI");
        toggle(w, "ADI");
        toggle(w, "SOY AD");
        setSort(w, 1, "ADI");
        setSort(w, 3, "SOY AD");
        QTest::mouseClick(w.cxButton2, Qt::LeftButton);
    });
    EXPECT_EQ(result, TFReportingTableWizard::mrOk);
    const QString expected =
        postgres() ? QString::fromUtf8("SELECT \r     adi,\"SOY AD\"  \rFROM musteri\r"
                                       "ORDER BY adi,\"SOY AD\"")
                   : QString::fromUtf8("SELECT \r     ADI,\"SOY AD\"  \rFROM MUSTERI\r"
                                       "ORDER BY ADI,\"SOY AD\"");
    EXPECT_EQ(sql, expected);
    EXPECT_EQ(rows(sql), (QStringList{"Ali|Demir", "Ali|Kaya", "Cem|Yılmaz", "Zeki|Acar"}));
}

TEST_P(TableWizardSqlTest, TextsOverReservedAndQuotedNamesRun)
{
    // The picks cover a reserved table name, a reserved field name, a view whose name has a blank
    // and non-ASCII letters, and a field with a double quote in its name.
    const Pick picks[] = {
        {"PERSONEL", {"ADI"}, {}, {"Deniz", "Ece"}},
        {"USER", {"KODU", "ADI"}, {{1, "KODU"}}, {"1|Ayşe", "2|Veli", "3|Can"}},
        {"MUSTERI", {"ORDER", "ADI"}, {{2, "ORDER"}}, {"1|Ali", "2|Ali", "3|Cem", "4|Zeki"}},
        {"Satış Özeti",
         {"SOY AD", "ADI"},
         {{6, "SOY AD"}},
         {"Acar|Zeki", "Demir|Ali", "Kaya|Ali", "Yılmaz|Cem"}},
        {"PERSONEL", {"KOD\"NO", "ADI"}, {{1, "KOD\"NO"}}, {"P-1|Ece", "P-2|Deniz"}},
    };
    auto w = openWizard();
    for (const Pick &p : picks) {
        chooseTable(*w, p.table);
        // One wizard serves every pick, so all six sort boxes are set back to their first entry
        // before this pick's sorts are chosen.
        for (int i = 1; i <= 6; ++i)
            setSort(*w, i, QString());
        for (const QString &f : p.fields)
            toggle(*w, f);
        for (const auto &[number, field] : p.sorts)
            setSort(*w, number, field);
        const QString sql = w->BuildSql();
        EXPECT_EQ(sql.contains(QLatin1String("ORDER BY")), !p.sorts.isEmpty());
        QStringList got;
        EXPECT_NO_THROW(got = rows(sql)) << sql.toStdString();
        if (p.sorts.isEmpty())
            got.sort();
        EXPECT_EQ(got, p.rows) << sql.toStdString();
    }
}

TEST_P(TableWizardSqlTest, CancelEscAndCloseLeaveTheCallersText)
{
    enum How { CancelButton, Escape, TitleBarClose };
    for (How how : {CancelButton, Escape, TitleBarClose}) {
        QString sql = QStringLiteral("eski");
        const int result = runShowWizard(sql, [&](TFReportingTableWizard &w) {
            chooseTable(w, "MUSTERI");
            toggle(w, "ADI");
            // An ASSERT here only leaves the script; runShowWizard then reports the open window
            // and cancels it.
            ASSERT_TRUE(w.cxButton2->isEnabled());
            switch (how) {
            case CancelButton:
                QTest::mouseClick(w.cxButton3, Qt::LeftButton);
                break;
            case Escape:
                QTest::keyClick(&w, Qt::Key_Escape);
                break;
            case TitleBarClose:
                w.close();
                break;
            }
        });
        EXPECT_EQ(result, TFReportingTableWizard::mrCancel) << how;
        EXPECT_EQ(sql, QStringLiteral("eski")) << how;
    }
}

// Neither a table alone nor a sort alone enables OK. Clicking the disabled OK or pressing Return
// in the field list keeps the window open, and unticking the only field disables OK again.
TEST_P(TableWizardSqlTest, OkIsDisabledUntilATableAndAFieldAreChosen)
{
    QString sql;
    runShowWizard(sql, [this](TFReportingTableWizard &w) {
        EXPECT_FALSE(w.cxButton2->isEnabled());
        chooseTable(w, "PERSONEL");
        EXPECT_FALSE(w.cxButton2->isEnabled());
        setSort(w, 1, "ADI");
        EXPECT_FALSE(w.cxButton2->isEnabled());
        QTest::mouseClick(w.cxButton2, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        QTest::keyClick(w.lstFields, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        toggle(w, "ADI");
        EXPECT_TRUE(w.cxButton2->isEnabled());
        toggle(w, "ADI");
        EXPECT_FALSE(w.cxButton2->isEnabled());
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(sql.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, TableWizardSqlTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());

// The text is SELECT, a blank and a carriage return, five blanks, the fields joined by commas, two
// blanks, then a carriage return and FROM with the table. When a sort is filled, it ends with a
// carriage return and ORDER BY over the non-empty sorts; with no field, the five and two blanks
// give the seven in the first case.
TEST(TableWizardText, BuildsTheLinesWithCarriageReturnsAndQuotedNames)
{
    using nv::db::Backend;
    using nv::db::Dialect;
    struct Case
    {
        Backend backend;
        QString table;
        QStringList fields;
        QStringList sorts;
        QString text;
    };
    // Reserved words, names with blanks or non-ASCII letters, and on PostgreSQL names not all
    // lower case are double-quoted, with an inner quote doubled, so B"C becomes "B""C". The name
    // adi stays bare.
    const Case cases[] = {
        // No field: only the blanks between the lines.
        {Backend::SQLite, "T", {}, QStringList(6, QString()), "SELECT \r       \rFROM T"},
        {Backend::SQLite,
         "Satış Özeti",
         {"A", "ORDER"},
         {"", "ORDER", "", "", "B\"C", ""},
         "SELECT \r     A,\"ORDER\"  \rFROM \"Satış Özeti\"\rORDER BY \"ORDER\",\"B\"\"C\""},
        {Backend::PostgreSQL,
         "Musteri",
         {"adi", "Soyadi"},
         {"", "", "", "", "", "adi"},
         "SELECT \r     adi,\"Soyadi\"  \rFROM \"Musteri\"\rORDER BY adi"},
        {Backend::PostgreSQL, "user", {"kodu"}, {}, "SELECT \r     kodu  \rFROM \"user\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildTableWizardSql(Dialect::of(c.backend), c.table, c.fields, c.sorts),
                  c.text);
}

// With no main window the fixed-size dialog is centred on the screen's free area. Once a shown
// widget named FMain exists, it is centred on that widget instead, each within two pixels.
TEST(TableWizardWindow, FixedDialogCentredOnTheMainWindowOrTheScreen)
{
    TFReportingTableWizard w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Tablo/View Seç"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE((w.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    w.hide();

    QWidget main;
    main.setObjectName(QStringLiteral("FMain"));
    main.setGeometry(40, 60, 1000, 720);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_LE((w.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
}
