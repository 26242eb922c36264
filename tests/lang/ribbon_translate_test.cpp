// A window with a ribbon and a status bar's tool panel shown in another language: every caption
// goes through the dictionary's walker, hints are off; shown in Turkish nothing changes.
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "lang_fixture.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/status_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

using namespace nv::lang;
using langtest::LangTest;
using namespace nv::ui;

namespace
{

// Short form of QString::fromUtf8, used for the many literals with Turkish letters.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// The reporting tool's ribbon in small, translated on every show as the base form does.
class RibbonTestWindow : public QWidget
{
public:
    // Builds three tabs, one of them in a context, plus groups holding buttons, drop-downs, radio
    // and check groups, an edit, combos and a list. A status bar with a tool panel is added at the
    // end. Every caption except "Kapat" has a row in the fixture.
    RibbonTestWindow()
    {
        setObjectName("FRibbonTest");
        auto *layout = new QVBoxLayout(this);
        ribbon = new Ribbon(this);
        layout->addWidget(ribbon);
        design = new QAction("Tasarla", this);
        ribbon->setApplicationAction(design);

        main = ribbon->addTab("rTabTreeMain", u8("Tasarım"));
        report = main->addGroup("grpRapor", "Rapor");
        run = new QAction("Raporla", this);
        report->addLargeButton(run);
        save = new QAction("Kaydet", this);
        // The menu has no title. Its one item is reached only through the drop-down that is built
        // for "Kaydet".
        auto *saveMenu = new QMenu(this);
        toServer = saveMenu->addAction(u8("Sunucuya Gönder"));
        report->addDropDownButton(saveMenu, save);
        layoutMenu = new QMenu(u8("Tasarım Menüsü"), this);
        openLayout = layoutMenu->addAction(u8("Tasarımı Aç"));
        // A drop-down built from the menu alone, so the menu's own title is the caption that gets
        // translated.
        report->addDropDownButton(layoutMenu);
        options = main->addGroup("grpSecenekler", u8("Seçenekler"));
        view1 = new QAction(u8("Görünüm 1"), this);
        view2 = new QAction(u8("Görünüm 2"), this);
        options->addRadioGroup({view1, view2});
        gridMode = new QAction("Grid Mod", this);
        options->addCheckGroup({gridMode});
        close = main->addGroup("grpKapat", "Kapat"); // no entry in the dictionary

        helper = ribbon->addContext("Context0", u8("Tasarım Yardımcısı"));
        grid = ribbon->addTab("rTabGridTasarim", u8("Grid Tasarım"));
        grid->setContext(helper);
        columns = grid->addGroup("grpListe", u8("Liste Tasarımı"));
        caption = columns->addEdit("txtColumnCaption", u8("Sütun Başlığı"));

        fast = ribbon->addTab("rTabRapor", "Fast-Report");
        page = fast->addGroup("grpSayfa", "Sayfa");
        // This combo has a hint but no caption. The hint is cleared in a translated window and
        // kept in Turkish.
        pageCombo = page->addCombo("cbPage");
        pageCombo->setHint(u8("Görüntülenen Sayfa"));
        pageCombo->setEditable(true);
        zoom = page->addCombo("cbZoom", u8("Yakınlık"));
        // The two items are learned and translated as one comma-joined key, "SAYFA GENISLIGI,TAM
        // SAYFA".
        zoom->setItems({u8("Sayfa Genişliği"), "Tam Sayfa"});
        // The padded caption normalizes to "RAPORLAMA", and its translation replaces the padding
        // too.
        reporting = fast->addGroup("grpRaporlama", "  Raporlama  ");
        output = reporting->addList("lstOutput", u8("Varsayılan Rapor Çıktısı"));
        output->setItems({"Liste", "Excel"});
        // The selected index must survive the items being replaced.
        output->setItemIndex(1);

        bar = new StatusBar(this);
        layout->addWidget(bar);
        stop = new QPushButton("Durdur");
        bar->addPanel(200);
        // The button reaches the walker through the tool panel, which is how "Durdur" gets
        // translated.
        bar->addToolPanel({stop});
    }

    bool event(QEvent *e) override
    {
        // The window is translated on every show. A second show must not look up the English texts
        // as if they were Turkish.
        if (e->type() == QEvent::Show)
            FormuCevir(this);
        return QWidget::event(e);
    }

    QStringList headerTexts() const
    {
        QStringList out;
        for (int i = 0; i < ribbon->tabBar()->count(); ++i)
            out << ribbon->tabBar()->tabText(i);
        return out;
    }

    Ribbon *ribbon;
    RibbonTab *main, *grid, *fast;
    RibbonContext *helper;
    RibbonGroup *report, *options, *close, *columns, *page, *reporting;
    QAction *design, *run, *save, *toServer, *openLayout, *view1, *view2, *gridMode;
    QMenu *layoutMenu;
    RibbonEdit *caption;
    RibbonCombo *pageCombo, *zoom;
    RibbonList *output;
    StatusBar *bar;
    QPushButton *stop;
};

// Every text of the window that the walker reaches, in one list.
QStringList shownTexts(const RibbonTestWindow &w)
{
    // The order here must match the English list and kTurkishTexts entry by entry. The list's
    // items appear twice, once as items and once as its menu's actions.
    QStringList out = w.headerTexts();
    out << w.main->caption() << w.grid->caption() << w.fast->caption() << w.helper->caption();
    for (const RibbonGroup *g : {w.report, w.options, w.close, w.columns, w.page, w.reporting})
        out << g->caption();
    for (const QAction *a :
         {w.design, w.run, w.save, w.toServer, w.openLayout, w.view1, w.view2, w.gridMode})
        out << a->text();
    out << w.layoutMenu->title() << w.caption->label()->text() << w.zoom->label()->text();
    out << w.zoom->items() << w.output->text() << w.output->items();
    for (const QAction *a : w.output->listMenu()->actions())
        out << a->text();
    out << w.stop->text();
    return out;
}

class RibbonTranslateTest : public LangTest
{
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        // If the base setup skipped or failed, no rows are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        const char *rows[][2] = {
            {"TASARLA", "Design"},
            {"TASARIM", "Layout"},
            {"RAPOR", "Report"},
            {"RAPORLA", "Run"},
            {"KAYDET", "Save"},
            {"SUNUCUYA GONDER", "Send to Server"},
            {"TASARIM MENUSU", "Layout Menu"},
            {"TASARIMI AC", "Open Layout"},
            {"SECENEKLER", "Options"},
            {"GORUNUM 1", "View 1"},
            {"GORUNUM 2", "View 2"},
            {"GRID MOD", "Grid Mode"},
            {"TASARIM YARDIMCISI", "Design Helper"},
            {"GRID TASARIM", "Grid Layout"},
            {"LISTE TASARIMI", "List Layout"},
            {"SUTUN BASLIGI", "Column Caption"},
            {"FAST-REPORT", "Fast Report"},
            {"SAYFA", "Page"},
            {"YAKINLIK", "Zoom"},
            {"SAYFA GENISLIGI,TAM SAYFA", "Page Width,Whole Page"},
            {"RAPORLAMA", "Reporting"},
            {"VARSAYILAN RAPOR CIKTISI", "Default Output"},
            {"LISTE,EXCEL", "List,Spreadsheet"},
            {"DURDUR", "Stop"},
            {"GORUNTULENEN SAYFA", "Shown Page"},
        };
        for (const auto &r : rows)
            addRow("", 0, r[0], r[1]);
        // A snapshot of the keys, against which the tests measure what got learned.
        dictionaryKeys = wordKeys();
    }

    QStringList dictionaryKeys;
};

// The window's texts before any translation, in shownTexts order. The padding of "  Raporlama  "
// is kept.
const QStringList kTurkishTexts = {u8("Tasarım"),
                                   u8("Grid Tasarım"),
                                   "Fast-Report", // header
                                   u8("Tasarım"),
                                   u8("Grid Tasarım"),
                                   "Fast-Report",
                                   u8("Tasarım Yardımcısı"), // holders
                                   "Rapor",
                                   u8("Seçenekler"),
                                   "Kapat",
                                   u8("Liste Tasarımı"),
                                   "Sayfa",
                                   "  Raporlama  ",
                                   "Tasarla",
                                   "Raporla",
                                   "Kaydet",
                                   u8("Sunucuya Gönder"),
                                   u8("Tasarımı Aç"),
                                   u8("Görünüm 1"),
                                   u8("Görünüm 2"),
                                   "Grid Mod",
                                   u8("Tasarım Menüsü"),
                                   u8("Sütun Başlığı"),
                                   u8("Yakınlık"),
                                   u8("Sayfa Genişliği"),
                                   "Tam Sayfa",
                                   u8("Varsayılan Rapor Çıktısı"),
                                   "Liste",
                                   "Excel",
                                   "Liste",
                                   "Excel",
                                   "Durdur"};

} // namespace

TEST_P(RibbonTranslateTest, ShownInEnglishEveryCaptionIsTranslatedAndHintsAreOff)
{
    SozlukYukle();
    countStatements();
    const QStringList english = {
        "Layout",         "Grid Layout", "Fast Report",                  // header
        "Layout",         "Grid Layout", "Fast Report", "Design Helper", // holders
        "Report",         "Options",     "Kapat",       "List Layout",   "Page",
        "Reporting",      "Design",      "Run",         "Save",          "Send to Server",
        "Open Layout",    "View 1",      "View 2",      "Grid Mode",     "Layout Menu",
        "Column Caption", "Zoom",        "Page Width",  "Whole Page",    "Default Output",
        "List",           "Spreadsheet", "List",        "Spreadsheet",   "Stop"};
    RibbonTestWindow w;
    w.show();
    // The show runs no statement: every translation comes from the loaded cache, and learning
    // waits for afterEvent.
    EXPECT_EQ(statements + connects, 0) << statementTexts.join("; ").toStdString();
    afterEvent();
    EXPECT_EQ(shownTexts(w), english);
    EXPECT_EQ(w.pageCombo->hint(), "") << "hints are off in a translated window";
    EXPECT_EQ(w.output->itemIndex(), 1);

    // Shown again: the sources are remembered, no translation is taken for a Turkish word.
    w.hide();
    // Making the context visible before the second show must not change any caption. The
    // remembered sources are used, not the English now on screen.
    w.helper->setVisible(true);
    w.show();
    afterEvent();
    EXPECT_EQ(shownTexts(w), english);
    QStringList learned = dictionaryKeys;
    learned << "KAPAT";
    learned.sort();
    // Only "Kapat" lacked an entry, so KAPAT is the one key learned across both shows.
    EXPECT_EQ(wordKeys(), learned) << "only the one text without an entry";
}

TEST_P(RibbonTranslateTest, ShownInTurkishEveryCaptionAndHintStays)
{
    // Nothing is loaded in Turkish, yet no statement runs and no word is learned, not even KAPAT.
    setLanguage("TR");
    countStatements();
    RibbonTestWindow w;
    w.show();
    afterEvent();
    EXPECT_EQ(statements + connects, 0);
    EXPECT_EQ(shownTexts(w), kTurkishTexts);
    EXPECT_EQ(w.pageCombo->hint(), u8("Görüntülenen Sayfa"));
    EXPECT_EQ(wordKeys(), dictionaryKeys);
}

TEST_P(RibbonTranslateTest, HarvestingLearnsEachCaptionOnceAndTheListsAsJoinedTexts)
{
    // The table is emptied so that every key comes from the walk itself.
    setup().execute("DELETE FROM LANGDICT");
    RibbonTestWindow w;
    FormuCevir(&w, WalkMode::CollectOnly);
    // A second collecting walk over the same window adds no key twice.
    FormuCevir(&w, WalkMode::CollectOnly);
    afterEvent();
    QStringList expected = {"TASARLA",
                            "TASARIM",
                            "RAPOR",
                            "RAPORLA",
                            "KAYDET",
                            "SUNUCUYA GONDER",
                            "TASARIM MENUSU",
                            "TASARIMI AC",
                            "SECENEKLER",
                            "GORUNUM 1",
                            "GORUNUM 2",
                            "GRID MOD",
                            "KAPAT",
                            "TASARIM YARDIMCISI",
                            "GRID TASARIM",
                            "LISTE TASARIMI",
                            "SUTUN BASLIGI",
                            "FAST-REPORT",
                            "SAYFA",
                            "YAKINLIK",
                            "SAYFA GENISLIGI,TAM SAYFA",
                            "RAPORLAMA",
                            "VARSAYILAN RAPOR CIKTISI",
                            "LISTE,EXCEL",
                            "DURDUR"};
    // Sorted so that the order in which the walk learned the keys does not matter. The hint's text
    // is absent, because hints are not learned.
    expected.sort();
    QStringList keys = wordKeys();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(shownTexts(w), kTurkishTexts);
    // Collecting changes nothing on screen: the texts stay Turkish and the hint stays.
    EXPECT_EQ(w.pageCombo->hint(), u8("Görüntülenen Sayfa"));
}

// Runs every RibbonTranslateTest case once for each back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, RibbonTranslateTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
