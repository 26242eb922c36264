// Columns made from the fields, what their cells show, the cell editors, captions for
// translation, and the colour routine and named styles.
#include "grid_fixture.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/colors.h"
#include "platform/ui/data_aware.h"
#include "qt_print.h"

#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>

using namespace nv::db;
using namespace nv::grid;
using gridtest::cell;

namespace
{

class GridColumnsTest : public gridtest::GridDbTest
{
protected:
    // The fixture hook runs before the columns exist. The field definitions are changed while KISI
    // opens, so the columns made from the fields pick up the label, formats, display values and
    // hidden flags.
    void tablesReady() override
    {
        openUlke();
        openKisi([](FieldDef &d) {
            if (d.name == "AD")
                d.properties.displayLabel = QString::fromUtf8("Adı");
            if (d.name == "TUTAR")
                d.properties.displayFormat = "#,##0.00";
            if (d.name == "TARIH")
                d.properties.displayFormat = "dd.mm.yyyy";
            // The display values give the texts for true and false, so a checked row shows "Evet".
            if (d.name == "AKTIF")
                d.properties.displayValues = QString::fromUtf8("Evet;Hayır");
            // Hidden fields get no column, which is why TEL and NOTLAR are missing from the
            // expected names.
            if (d.name == "TEL" || d.name == "NOTLAR")
                d.properties.visible = false;
        });
        source.setDataSet(&kisi);
    }

    DataSource source;
};

TEST_P(GridColumnsTest, ColumnsFromTheVisibleFieldsShowLabelsFormatsChecksLookupsAndAlignment)
{
    TableView view;
    GridController *c = view.controller();
    c->setDataSource(&source);
    QStringList names;
    // Default columns follow the field order with hidden fields left out; the lookup field ULKEADI
    // comes last.
    for (const GridColumn *col : c->columns())
        names << col->fieldName();
    EXPECT_EQ(names,
              QStringList({"ID", "AD", "ULKE", "ADET", "TUTAR", "TARIH", "AKTIF", "ULKEADI"}));
    EXPECT_TRUE(c->hasDefaultColumns());
    EXPECT_EQ(c->columnByFieldName("AD")->caption(), QString::fromUtf8("Adı"));
    // The model's header is read at the field's own index and shows the display label.
    EXPECT_EQ(c->model()->headerData(kisi.fieldByName("AD")->index(), Qt::Horizontal),
              QString::fromUtf8("Adı"));
    // Hidden fields have no column and their sections are hidden.
    EXPECT_EQ(c->columnByFieldName("TEL"), nullptr);
    EXPECT_TRUE(view.header()->isSectionHidden(kisi.fieldByName("TEL")->index()));

    // "#,##0.00" prints a dot between thousands and a comma before decimals: 1234.5 becomes
    // "1.234,50".
    EXPECT_EQ(cell(c, 0, "TUTAR").data().toString(), "1.234,50");
    EXPECT_EQ(cell(c, 0, "TARIH").data().toString(), "20.03.2024");
    EXPECT_EQ(cell(c, 0, "AKTIF").data().toString(), "Evet");
    // A Boolean cell gives its value both as display text and as a check state.
    EXPECT_EQ(cell(c, 0, "AKTIF").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(c, 1, "AKTIF").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(gridtest::shownTexts(c, "ULKEADI"),
              QStringList({QString::fromUtf8("Türkiye"), QString::fromUtf8("İran"), ""}));
    // The numeric ADET is right-aligned and the text AD left-aligned, each also vertically
    // centred.
    EXPECT_EQ(cell(c, 0, "ADET").data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(cell(c, 0, "AD").data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));

    // The table view edits a Boolean field with a check box, the plain grid as text.
    EXPECT_EQ(c->columnByFieldName("AKTIF")->effectiveEditorKind(), EditorKind::CheckBox);
    EXPECT_EQ(c->columnByFieldName("ULKEADI")->effectiveEditorKind(), EditorKind::LookupCombo);
    // A DBGrid over the same source edits the Boolean column as text, unlike the table view.
    DBGrid grid;
    grid.controller()->setDataSource(&source);
    EXPECT_EQ(grid.controller()->columnByFieldName("AKTIF")->effectiveEditorKind(),
              EditorKind::Text);
    EXPECT_EQ(nv::ui::dataAwareKind(&grid), "DBGrid");
    EXPECT_EQ(nv::ui::dataAwareKind(&view), "TableView");

    // Designed columns replace the ones made from the fields and survive a reopen.
    c->addColumn("AD")->setWidth(90);
    c->addColumn("ADET");
    EXPECT_FALSE(c->hasDefaultColumns());
    kisi.refresh();
    ASSERT_EQ(c->columnCount(), 2);
    EXPECT_EQ(c->column(0)->width(), 90);
    EXPECT_EQ(view.header()->sectionSize(kisi.fieldByName("AD")->index()), 90);
    EXPECT_TRUE(view.header()->isSectionHidden(kisi.fieldByName("ID")->index()));
}

TEST_P(GridColumnsTest, CellEditorsFollowTheColumnsAndWriteOnlyWhatChanged)
{
    gridtest::EditorWindow w;
    auto *view = w.add(new TableView);
    GridController *c = view->controller();
    c->setDataSource(&source);
    c->columnByFieldName("TARIH")->setDisplayFormat("HH:MM");
    GridColumn *ad = c->columnByFieldName("AD");
    // The column's edit mask becomes the cell line editor's input mask, checked once the editor
    // opens.
    ad->setEditMask(">LL;0;_");
    ad->setButtonVisible(true);
    int buttonClicks = 0;
    // The button's signal passes the column it belongs to.
    QObject::connect(ad, &GridColumn::buttonClicked, [&](GridColumn *col) {
        EXPECT_EQ(col, ad);
        ++buttonClicks;
    });
    // The window must really be shown for the clicks on editor widgets below to arrive.
    ASSERT_TRUE(w.show());

    // An editor opened and closed without a change writes nothing.
    const QModelIndex adCell = cell(c, 0, "AD");
    view->setCurrentIndex(adCell);
    view->edit(adCell);
    auto *line = qobject_cast<QLineEdit *>(view->indexWidget(adCell));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->inputMask().isEmpty());
    QToolButton *button = line->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);
    // Closing an editor that changed nothing leaves the dataset browsing, not editing.
    c->closeEditor();
    EXPECT_EQ(kisi.state(), DataSetState::Browse);

    // The mask upper-cases; the time editor keeps the date of the value.
    ASSERT_TRUE(gridtest::typeInCell(view, adCell, "xy"));
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "XY");
    const QModelIndex tarih = cell(c, 0, "TARIH");
    view->setCurrentIndex(tarih);
    view->edit(tarih);
    auto *time = qobject_cast<QTimeEdit *>(view->indexWidget(tarih));
    ASSERT_NE(time, nullptr);
    // The time editor sets only the time; the date 20 March stays in the field's value.
    time->setTime(QTime(14, 30));
    c->handInEditor();
    EXPECT_EQ(kisi.fieldByName("TARIH")->asDateTime(),
              QDateTime(QDate(2024, 3, 20), QTime(14, 30)));
    c->closeEditor();
    kisi.post();
    // Read back from the table to prove the post reached the database.
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "XY");

    // The lookup combo has no header row and writes the key of the chosen row.
    const QModelIndex ulkeAdi = cell(c, 2, "ULKEADI");
    view->setCurrentIndex(ulkeAdi);
    // Making a cell current moves the dataset to that row.
    EXPECT_EQ(kisi.recNo(), 2);
    view->edit(ulkeAdi);
    auto *combo = qobject_cast<LookupCombo *>(view->indexWidget(ulkeAdi));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->headerVisible());
    // The edit value is the lookup key. ULKE gets 2, and the lookup field ULKEADI then shows the
    // matching name İran.
    combo->setEditValue(2);
    c->handInEditor();
    EXPECT_EQ(kisi.fieldByName("ULKE")->asInteger(), 2);
    EXPECT_EQ(kisi.fieldByName("ULKEADI")->asString(), QString::fromUtf8("İran"));
    c->closeEditor();
    kisi.post();
    EXPECT_EQ(scalar("SELECT ULKE FROM KISI WHERE AD = 'ayse'").toInt(), 2);

    // A click on a check box toggles the Boolean field.
    const QModelIndex aktif = cell(c, 1, "AKTIF");
    // One click on the unchecked box of row 1 checks it and puts the dataset into edit state.
    gridtest::clickCell(view, aktif);
    EXPECT_EQ(kisi.recNo(), 1);
    EXPECT_EQ(aktif.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
}

TEST_P(GridColumnsTest, ACaptionKeepsItsSourceWhenTranslated)
{
    TableView view;
    view.controller()->setDataSource(&source);
    GridColumn *ad = view.controller()->columnByFieldName("AD");
    // A column has one text slot, its caption. Setting the slot changes the shown caption, while
    // sourceCaption keeps the label it came from.
    QList<nv::ui::TextSlot> captionSlots = ad->textSlots();
    ASSERT_EQ(captionSlots.size(), 1);
    EXPECT_EQ(captionSlots[0].texts, QStringList{QString::fromUtf8("Adı")});
    captionSlots[0].set({"Name"});
    EXPECT_EQ(ad->caption(), "Name");
    EXPECT_EQ(ad->sourceCaption(), QString::fromUtf8("Adı"));
    // A direct setCaption then replaces the translated caption.
    ad->setCaption(QString::fromUtf8("Müşteri"));
    EXPECT_EQ(ad->caption(), QString::fromUtf8("Müşteri"));

    view.controller()->setEmptyText("<Listelenecek Kayit Yok>");
    view.controller()->setNewItemRowText(
        QString::fromUtf8("Yeni bir kayıt eklemek için buraya basınız"));
    // The controller has two text slots; the first one carries the empty text.
    const QList<nv::ui::TextSlot> viewSlots = view.controller()->textSlots();
    ASSERT_EQ(viewSlots.size(), 2);
    viewSlots[0].set({"<No records>"});
    EXPECT_EQ(view.controller()->emptyText(), "<No records>");
}

INSTANTIATE_TEST_SUITE_P(Backends, GridColumnsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

TEST(GridStyleTest, WindowsColoursAndNamedStylesOverOneAnother)
{
    // Each case pairs a colour value with the QColor that windowsColor must give for it.
    struct Case {
        quint32 value;
        QColor color;
    } cases[] = {
        {0x0080FFFF, QColor(255, 255, 0x80)},    {0x00FFFF80, QColor(0x80, 255, 255)},
        {0x00BBFFFF, QColor(255, 255, 0xBB)},    {0x00C8FDFC, QColor(0xFC, 0xFD, 0xC8)},
        {nv::ui::cl::Maroon, QColor(128, 0, 0)}, {0x00E6E6FF, QColor(255, 230, 230)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(nv::ui::windowsColor(k.value), k.color) << std::hex << k.value;
    // GrayText follows the application palette's disabled text colour rather than a fixed value.
    EXPECT_EQ(nv::ui::windowsColor(nv::ui::cl::GrayText),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));

    StyleRepository repo;
    GridStyle *filter = repo.addStyle("cxStyleFilter");
    // Style names match regardless of case: adding an existing name returns the style already
    // there, and an unknown name gives null.
    EXPECT_EQ(repo.addStyle("CXSTYLEFILTER"), filter);
    EXPECT_EQ(repo.style("cxStyleFilter"), filter);
    EXPECT_EQ(repo.style("none"), nullptr);
    filter->setColor(nv::ui::windowsColor(0x0080FFFF));
    QFont bold;
    bold.setBold(true);
    filter->setFont(bold);
    StyleValues own;
    own.textColor = Qt::blue;
    // Values set in own take precedence and the rest come from the style, so the text colour comes
    // from own and the colour from the style.
    const StyleValues both = own.over(filter->values());
    EXPECT_EQ(both.color, QColor(255, 255, 0x80));
    EXPECT_EQ(both.textColor, QColor(Qt::blue));
    QFont base("DejaVu Sans", 9);
    // fontOver takes the bold weight from the style but keeps the base font's family.
    EXPECT_TRUE(both.fontOver(base).bold());
    EXPECT_EQ(both.fontOver(base).family(), "DejaVu Sans");
}

} // namespace
