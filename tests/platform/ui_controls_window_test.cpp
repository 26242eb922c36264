// The reporting tool's controls together in one window: ribbon, tree list, property grid, SQL
// memo and a status bar with tool panels. Under a real display (xvfb-run, NV_SCREENS=folder)
// the window is kept as a picture.
#include "platform/ui/property_grid.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/sql_memo.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tree_list.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nv::ui;

namespace
{

// Turns the UTF-8 literals of the Turkish captions into QStrings.
QString u8s(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Lays out a ribbon on top, a splitter with the tree on the left and the memo above the property
// grid on the right, and a status bar below, then checks that each control shows.
TEST(UiControlsWindow, TheFourControlsShareAWindow)
{
    QWidget window;
    window.setWindowTitle(u8s("Raporlama Aracı"));
    window.resize(1240, 720);
    // The style's standard icons stand in for the tool's images, so no image files are needed.
    QStyle *style = window.style();
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *ribbon = new Ribbon(&window);
    layout->addWidget(ribbon);
    ribbon->setApplicationAction(new QAction("Tasarla", &window));
    RibbonTab *design = ribbon->addTab("rTabDesign", u8s("Tasarım"));
    // The Grid Tasarım tab is tied to this context, which is then made visible.
    RibbonContext *helper = ribbon->addContext("Context0", u8s("Tasarım Yardımcısı"));
    ribbon->addTab("rTabGridTasarim", u8s("Grid Tasarım"))->setContext(helper);
    helper->setVisible(true);
    RibbonGroup *g = design->addGroup("grpTasarim", u8s("Tasarım"));
    auto *save = new QAction(style->standardIcon(QStyle::SP_DialogSaveButton), "Kaydet", &window);
    auto *saveMenu = new QMenu(&window);
    saveMenu->addAction(u8s("Sunucuya Gönder"));
    // A drop-down button pairs the save action with a menu holding the send item.
    g->addDropDownButton(saveMenu, save);
    g->addLargeButton(
        new QAction(style->standardIcon(QStyle::SP_MediaPlay), u8s("Çalıştır"), &window));
    g->addSmallButton(
        new QAction(style->standardIcon(QStyle::SP_FileDialogNewFolder), u8s("Çoğalt"), &window));
    RibbonGroup *help = design->addGroup("grpYardimci", u8s("Yardımcı"));
    help->addSmallButton(new QAction(u8s("Sql Sihirbazı"), &window));
    help->addSmallButton(new QAction(u8s("En Uygun Genişlik"), &window));
    RibbonGroup *output = design->addGroup("grpRaporlama", "  Raporlama  ");
    RibbonList *list = output->addList("lstOutput", u8s("Varsayılan Rapor Çıktısı"));
    list->setItems({"Liste", u8s("Liste Önizleme"), u8s("Özel"), "Excel"});
    RibbonCombo *zoom = output->addCombo("cbZoom", u8s("Yakınlık"));
    zoom->setItems({"50%", "100%", u8s("Sayfa Genişliği")});
    zoom->setText("100%");
    RibbonEdit *caption = output->addEdit("txtColumnCaption", u8s("Sütun Başlığı"));
    caption->setText("Tutar");

    auto *split = new QSplitter(&window);
    layout->addWidget(split, 1);
    auto *tree = new TreeList(split);
    tree->setColumnNames({"TTreeTITLE", "TTreeREPORTTYPE", "TTreeGUID"}, "TTreeTITLE");
    tree->setImages(
        {style->standardIcon(QStyle::SP_DirIcon), style->standardIcon(QStyle::SP_FileIcon)});
    // Each row gives key, parent key, sibling order, title and type values, and image index.
    // Folders use image 0 and reports image 1, and no row gives a TTreeGUID value.
    tree->build({{"1", "", 0, {"Muhasebe", "0"}, 0},
                 {"2", "1", 0, {"Kasa Raporu", "1"}, 1},
                 {"3", "1", 1, {"Banka Hareketleri", "1"}, 1},
                 {"4", "", 1, {"Resepsiyon", "0"}, 0},
                 {"5", "4", 0, {"Oda Raporu", "1"}, 1},
                 {"6", "4", 1, {"Gelir Listesi", "1"}, 1}});
    tree->expandAll();
    // Matches of "ra" are highlighted, and the hook makes the folders (image 0) bold.
    tree->setSearchText("ra");
    tree->setPaintHook([tree](QTreeWidgetItem *node, bool, TreePaint &p) {
        p.bold = tree->imageIndex(node) == 0;
    });
    // In pre-order the first node matching "%kasa%" is Kasa Raporu, so it takes the focus.
    tree->focusNode(tree->findNode("%kasa%", nullptr));

    auto *right = new QSplitter(Qt::Vertical, split);
    auto *memo = new SqlMemo(right);
    memo->setText("SELECT KODU, ADI, TUTAR /* kasa */\nFROM KASA\n"
                  "WHERE TARIH >= '2026-01-01' -- bu yıl\nORDER BY KODU");
    auto *grid = new PropertyGrid(right);
    grid->setRowHeaderWidth(150);
    PropertyCategory *column = grid->addCategory(u8s("Sütun"));
    grid->addRow(u8s("Alan Adı"), "TUTAR", PropertyEditor::ReadOnly, column);
    grid->addRow(u8s("Başlık"), "Tutar", PropertyEditor::Text, column);
    grid->addRow(u8s("Görünürlük"), "Evet", PropertyEditor::FixedList, column)
        ->setItems({"Evet", u8s("Hayır")});
    PropertyRow *align = grid->addRow("Hizalama", QVariant(1), PropertyEditor::ImageCombo, column);
    align->setImageItems({{u8s("SolaDayalı"), 0}, {u8s("Ortalı"), 2}, {u8s("SağaDayalı"), 1}});
    grid->addRow(u8s("GörüntüBiçimi"), "#,##0.00", PropertyEditor::Combo, column);
    grid->addRow("Sorgu", "", PropertyEditor::ButtonEdit, column);
    // The tree gets 300 pixels and the right-hand splitter 700.
    split->setSizes({300, 700});

    auto *bar = new StatusBar(&window);
    layout->addWidget(bar);
    // The status bar repeats the preview's panels: a text panel, a progress tool panel, a text
    // panel and a grid tool panel.
    bar->addPanel(300);
    auto *progress = new QProgressBar;
    progress->setValue(40);
    bar->addToolPanel({progress, new QPushButton("Durdur")});
    bar->addPanel();
    bar->addToolPanel({new QPushButton("Grid Mod"), new QPushButton(u8s("En Uygun Genişlik"))});
    bar->setPanelText(0, u8s("Hazır - 1 / 3"));
    bar->setPanelText(2, "Kasa Raporu");

    window.show();
    // The window must be exposed before visibleRegion means anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each control must be visible with a non-empty visible region, so none is squeezed to nothing
    // or fully covered.
    for (QWidget *w : std::initializer_list<QWidget *>{ribbon, tree, grid, memo, bar})
        EXPECT_TRUE(w->isVisible() && !w->visibleRegion().isEmpty())
            << w->metaObject()->className();
    // With NV_SCREENS set to a folder, the window is saved there as ui-controls.png; otherwise no
    // picture is taken.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
        window.grab().save(screens + "/ui-controls.png");
}
