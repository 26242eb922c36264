// The layout file of the second standard window on both back ends: the first and the second
// opening, columns in the file's order with their titles and widths, the filter bar's edits,
// and the file name of a generic window.
#include "ado/std_ado_windows.h"

#include "core/data/ddset.h"
#include "forms/ado/std_ado_window.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/ini/ini_file.h"

#include <QFrame>
#include <QLineEdit>

using namespace nv::forms;

namespace adotest {
namespace {

// ParseLayoutColumn splits a value at commas. Exactly two pieces give the title and the width,
// with spaces allowed before the width. An empty width falls back to width 30. So does a single
// piece, which also leaves the title empty. More than two pieces keep only the first as the title
// and also use width 30.
TEST(StdAdoLayoutTexts, ColumnEntriesGiveTitleAndWidth)
{
    struct Case
    {
        const char *value;
        const char *title;
        int width;
    };
    const Case cases[] = {
        {"Adı,120", "Adı", 120}, {"A,B,C,40", "A", 30}, {"Adı", "", 30},
        {"Adı,", "Adı", 30},     {",50", "", 50},       {"Kod, 45", "Kod", 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const LayoutColumn lc = ParseLayoutColumn(QString::fromUtf8(c.value));
        EXPECT_EQ(lc.title, QString::fromUtf8(c.title));
        EXPECT_EQ(lc.width, c.width);
    }
}

// CleanLayoutName drops path separators, leading parent-directory dots and characters such as ':'
// and '*', so a caption can only name one file. The inner '/../' of the second case leaves a
// single dot between the words.
TEST(StdAdoLayoutTexts, CaptionsBecomeOneCleanFileName)
{
    EXPECT_EQ(CleanLayoutName(QStringLiteral("../../etc/passwd")), QStringLiteral("etcpasswd"));
    EXPECT_EQ(CleanLayoutName(QStringLiteral("Rapor/../Liste")), QStringLiteral("Rapor.Liste"));
    EXPECT_EQ(CleanLayoutName(QStringLiteral("Müşteri: Liste*")), QStringLiteral("Müşteri Liste"));
    EXPECT_EQ(CleanLayoutName(QStringLiteral("a\\b")), QStringLiteral("ab"));
}

// WindowsColor reads red from the lowest byte and blue from the third; for example, 0x00FFFF80 has
// 0x80 in the lowest byte, so red is 0x80 and green and blue are 255.
TEST(StdAdoLayoutTexts, WindowsColoursSwapTheirBytes)
{
    EXPECT_EQ(WindowsColor(0x00BBFFFF), QColor(255, 255, 0xBB));
    EXPECT_EQ(WindowsColor(0x0080FFFF), QColor(255, 255, 0x80));
    EXPECT_EQ(WindowsColor(0x00FFFF80), QColor(0x80, 255, 255));
    EXPECT_EQ(WindowsColor(0x00C8FDFC), QColor(0xFC, 0xFD, 0xC8));
    EXPECT_EQ(WindowsColor(0x008080FF), QColor(255, 0x80, 0x80));
}

using StdAdoLayout = StdAdoTest;

QList<QLineEdit *> filterEdits(TFMusteri *w)
{
    // Only direct children of the filter panel count, so edits nested deeper are not taken for
    // filter edits.
    return w->PFilter->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList columnFields(nv::grid::DBGrid *g)
{
    QStringList out;
    for (nv::grid::GridColumn *c : g->controller()->columns())
        out << c->fieldName().toUpper();
    return out;
}

TEST_P(StdAdoLayout, FirstOpeningWritesColumnsOnlyAndTheSecondTheRest)
{
    // On the first opening, the layout file gets only the Alanlar section, one key for each of the
    // five grid columns, and no filter edits are made.
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    const QString path = w->LayoutFilePath();
    {
        nv::ini::IniFile ini(path);
        EXPECT_TRUE(ini.sectionExists(QStringLiteral("Alanlar")));
        EXPECT_EQ(ini.keys(QStringLiteral("Alanlar")).size(), 5);
        EXPECT_FALSE(ini.sectionExists(QStringLiteral("Genel")));
        EXPECT_FALSE(ini.sectionExists(QStringLiteral("Başlık")));
        EXPECT_FALSE(ini.sectionExists(QStringLiteral("Detay Alanlar")));
    }
    EXPECT_TRUE(filterEdits(w).isEmpty());
    EXPECT_EQ(w->DBG->controller()->columns().size(), 5);
    EXPECT_EQ(w->tDBG->recordCount(), 3);
    w->close();

    // On the second opening, the window reads the file and adds the remaining sections, one filter
    // edit per column and the filter settings; the three rows stay loaded in both openings.
    w = open();
    ASSERT_TRUE(w);
    nv::ini::IniFile ini(path);
    for (const char *section : {"Genel", "Başlık", "Detay Alanlar", "Record Form Detay Alanlar",
                                "Record Form Detay Parametreleri", "Ilk Formdaki Tab Ayarlari"})
        EXPECT_TRUE(ini.sectionExists(QString::fromUtf8(section))) << section;
    EXPECT_EQ(ini.readString(QStringLiteral("Genel"), QStringLiteral("Tarih Filitresi Aktif")),
              QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Başlık"), QStringLiteral("Liste Başlığı")),
              QStringLiteral("Müşteri Kartı"));
    EXPECT_EQ(ini.readString(QStringLiteral("Record Form Detay Parametreleri"),
                             QStringLiteral("Edit Buton Kolonu")).toUpper(),
              QStringLiteral("NID"));
    EXPECT_EQ(w->OtomatikAcilanKolon, QStringLiteral("MUSID"));
    EXPECT_EQ(filterEdits(w).size(), 5);
    EXPECT_EQ(w->tDBG->recordCount(), 3);
    const QLineEdit *adi = w->filterEdit(QStringLiteral("ADI"));
    ASSERT_TRUE(adi);
    // The tooltip is the fixed hint followed by the edit's own object name.
    EXPECT_EQ(adi->toolTip(),
              QStringLiteral("Aramak istediğiniz bilgiyi yazarak Enter a basınız. ") + adi->objectName());
    EXPECT_EQ(adi->geometry().top(), 5);
    EXPECT_EQ(adi->height(), 22);
}

TEST_P(StdAdoLayout, ColumnsFollowTheFileAfterAHandEdit)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    const QString path = w->LayoutFilePath();
    w->close();
    {
        // The keys are written in an order unlike the table's. The grid follows the file's order,
        // and 'A,B,C,40' gives title A with width 30, as in the parsing cases.
        nv::ini::IniFile ini(path);
        ini.eraseSection(QStringLiteral("Alanlar"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("SOYADI"),
                        QStringLiteral("Soyadı,80"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ADI"),
                        QStringLiteral("A,B,C,40"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ID"), QStringLiteral("No,50"));
        ASSERT_TRUE(ini.flush());
    }
    w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(columnFields(w->DBG), (QStringList{"SOYADI", "ADI", "ID"}));
    const auto cols = w->DBG->controller()->columns();
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0]->caption(), QStringLiteral("Soyadı"));
    EXPECT_EQ(cols[0]->width(), 80);
    EXPECT_EQ(cols[1]->caption(), QStringLiteral("A"));
    EXPECT_EQ(cols[1]->width(), 30);
    // The ID column's title is right-aligned and the surname column's title is not.
    EXPECT_TRUE(cols[2]->titleAlignment() & Qt::AlignRight);
    EXPECT_FALSE(cols[0]->titleAlignment() & Qt::AlignRight);
    // The filter edits sit under their columns: 13, then previous left + width + 1.
    struct Place
    {
        const char *name;
        int left;
        int width;
    };
    // Traced: SOYADI starts at 13 with width 80 + 1 = 81. ADI starts at 13 + 81 = 94 with width 30
    // + 1 = 31. ID starts at 94 + 31 = 125 with width 50 + 1 = 51.
    for (const Place &p : {Place{"SOYADI", 13, 81}, Place{"ADI", 94, 31}, Place{"ID", 125, 51}}) {
        const QLineEdit *e = w->filterEdit(QString::fromLatin1(p.name));
        ASSERT_TRUE(e) << p.name;
        EXPECT_EQ(e->x(), p.left) << p.name;
        EXPECT_EQ(e->width(), p.width) << p.name;
    }
    EXPECT_EQ(w->tDBG->recordCount(), 3);
}

TEST_P(StdAdoLayout, AGenericWindowUsesItsCleanedCaption)
{
    TFMusteri w;
    // For the window named FGeneric, the layout name comes from the cleaned caption. Both names
    // are cut to 8 characters: 'Rapor.Liste' gives 'Rapor.Li' and 'FMusteriListesi' gives
    // 'FMusteri'.
    w.setObjectName(QStringLiteral("FGeneric"));
    w.setWindowTitle(QStringLiteral("Rapor/../Liste"));
    EXPECT_EQ(w.LayoutFileName(), QStringLiteral("Rapor.Li"));
    EXPECT_TRUE(w.LayoutFilePath().endsWith(QStringLiteral("/Tnm/Rapor.Li.Tnm")));
    // Reading the fields of the generic window writes the Alanlar section into the file under the
    // name taken from the caption.
    w.AlanlariOku();
    EXPECT_TRUE(nv::ini::IniFile(w.LayoutFilePath()).sectionExists(QStringLiteral("Alanlar")));
    w.setObjectName(QStringLiteral("FMusteriListesi"));
    EXPECT_EQ(w.LayoutFileName(), QStringLiteral("FMusteri"));
}

// Each test of the suite runs once per back end in nvtest::AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, StdAdoLayout, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
