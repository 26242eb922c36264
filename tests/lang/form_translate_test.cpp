// FormuCevir over real widgets: a test window translated when it is shown, as the base form
// does, on both back ends.
#include "core/data/fsdm.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "lang_fixture.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/text_holder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace nv::lang;
using langtest::LangTest;
using nv::ui::TextSlot;
using nv::ui::TextSlotKind;

namespace
{

// A grid column's texts as the grid offers them: a caption, an item list put back item by
// item, and an editor's buttons.
class ColumnTexts : public QObject, public nv::ui::TextHolder
{
public:
    using QObject::QObject;
    QString caption = QStringLiteral("Sütun");
    QStringList items = {QStringLiteral("Bir"), QString::fromUtf8("İki"), QString::fromUtf8("Üç")};
    QStringList buttons = {QStringLiteral("..."), QStringLiteral("Temizle")};

    QList<TextSlot> textSlots() override
    {
        return {{TextSlotKind::Caption,
                 "caption",
                 {caption},
                 [this](const QStringList &t) { caption = t.value(0); }},
                {TextSlotKind::ItemsByItem, "items", items,
                 [this](const QStringList &t) { items = t; }},
                {TextSlotKind::EditorButtons, "buttons", buttons,
                 [this](const QStringList &t) { buttons = t; }}};
    }
};

QStringList itemTexts(const QComboBox *c, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemData(i, role).toString();
    return out;
}

// The test window: translated on every show, as the base form's show step does.
class TestWindow : public QWidget
{
public:
    TestWindow()
    {
        setObjectName("FTest");
        setWindowTitle("Test Penceresi");
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QMenuBar(this);
        layout->setMenuBar(bar);
        fileMenu = bar->addMenu("&Dosya");
        exit = new QAction(QString::fromUtf8("Çı&kış"), this);
        fileMenu->addAction(exit);
        hidden = new QAction("Gizli Eylem", this);
        addAction(hidden); // for its shortcut only: on no bar
        label = new QLabel(QString::fromUtf8("&Adı"), this);
        save = new QPushButton("&Kaydet", this);
        save->setToolTip("Kaydeder");
        active = new QCheckBox("Aktif", this);
        group = new QGroupBox("Bilgiler", this);
        option = new QRadioButton(QString::fromUtf8("Seçenek"), group);
        (new QVBoxLayout(group))->addWidget(option);
        tabs = new QTabWidget(this);
        tabs->addTab(new QWidget, "Genel");
        tabs->addTab(new QWidget, "Detay");
        const QStringList items = {"Bir", QString::fromUtf8("İki"), QString::fromUtf8("Üç")};
        plain = new QComboBox(this);
        plain->addItems(items);
        bound = new QComboBox(this);
        bound->addItems(items);
        bound->setCurrentIndex(2);
        nv::ui::markDataAware(bound, "DBComboBox");
        holder = new ColumnTexts(this);
        for (QWidget *w :
             std::initializer_list<QWidget *>{label, save, active, group, tabs, plain, bound})
            layout->addWidget(w);
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            FormuCevir(this);
            ++shows;
        }
        return QWidget::event(e);
    }

    QMenu *fileMenu;
    QAction *exit, *hidden;
    QLabel *label;
    QPushButton *save;
    QCheckBox *active;
    QGroupBox *group;
    QRadioButton *option;
    QTabWidget *tabs;
    QComboBox *plain, *bound;
    ColumnTexts *holder;
    int shows = 0;
};

class WindowTest : public LangTest
{
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char *rows[][2] = {{"ADI", "Name"},      {"KAYDET", "Save"},
                                 {"AKTIF", "Active"},  {"BILGILER", "Details"},
                                 {"GENEL", "General"}, {"DOSYA", "&File"},
                                 {"CIKIS", "E&xit"},   {"BIR,IKI,UC", "One,Two"},
                                 {"SUTUN", "Column"},  {"0:...,1:TEMIZLE", "0:...,1:Clear"}};
        for (const auto &r : rows)
            addRow("", 0, r[0], r[1]);
        dictionaryKeys = wordKeys();
    }

    // Shows the window and counts the statements the show ran.
    int showCounting(TestWindow &w)
    {
        const int before = statements + connects;
        w.show();
        return statements + connects - before;
    }

    QStringList dictionaryKeys;
};

} // namespace

TEST_P(WindowTest, AWindowShownTwiceIsTranslatedAndLearnsOnlyItsTurkishTexts)
{
    SozlukYukle();
    countStatements();
    TestWindow w;
    EXPECT_EQ(showCounting(w), 0) << statementTexts.join("; ").toStdString();
    afterEvent();
    // Code sets new texts after the first show: they are the sources from now on.
    w.label->setText("Bilgiler");
    w.active->setText("Yeni Durum");
    w.hide();
    EXPECT_EQ(showCounting(w), 0) << statementTexts.join("; ").toStdString();
    afterEvent();
    ASSERT_EQ(w.shows, 2);

    EXPECT_EQ(w.label->text(), "Details");
    EXPECT_EQ(w.save->text(), "Save");
    EXPECT_EQ(w.save->toolTip(), "") << "hints are off";
    EXPECT_EQ(w.active->text(), "Yeni Durum");
    EXPECT_EQ(w.group->title(), "Details");
    EXPECT_EQ(w.option->text(), QString::fromUtf8("Seçenek"));
    EXPECT_EQ(w.tabs->tabText(0), "General");
    EXPECT_EQ(w.tabs->tabText(1), "Detay");
    EXPECT_EQ(w.fileMenu->title(), "&File");
    EXPECT_EQ(w.exit->text(), "E&xit");
    EXPECT_EQ(w.hidden->text(), "Gizli Eylem");
    EXPECT_EQ(w.windowTitle(), "Test Penceresi") << "only a simple dialog's title";
    // Two parts for three items: the plain list follows the translation, the bound one and the
    // holder's item-by-item list change their first two items only.
    EXPECT_EQ(itemTexts(w.plain), QStringList({"One", "Two"}));
    EXPECT_EQ(itemTexts(w.bound), QStringList({"One", "Two", QString::fromUtf8("Üç")}));
    EXPECT_EQ(itemTexts(w.bound, Qt::UserRole),
              QStringList({"Bir", QString::fromUtf8("İki"), QString::fromUtf8("Üç")}));
    EXPECT_EQ(w.bound->currentIndex(), 2);
    EXPECT_EQ(w.holder->items, QStringList({"One", "Two", QString::fromUtf8("Üç")}));
    EXPECT_EQ(w.holder->caption, "Column");
    EXPECT_EQ(w.holder->buttons, QStringList({"...", "Clear"}));

    // Learned: the Turkish texts without an entry, once each; nothing translated, nothing of
    // the action on no bar.
    QStringList expected = dictionaryKeys;
    expected << "DETAY"
             << "SECENEK"
             << "YENI DURUM";
    expected.sort();
    EXPECT_EQ(wordKeys(), expected);
}

TEST_P(WindowTest, ARadioGroupIsTranslatedAndLearnedAsOneJoinedKey)
{
    addRow("", 0, "ACIK,KAPALI,BEKLIYOR", "Open,Closed");
    SozlukYukle();
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *known = new nv::ui::RadioGroup(
        "RGDurum", "Bilgiler",
        {QString::fromUtf8("Açık"), QStringLiteral("Kapalı"), QStringLiteral("Bekliyor")}, &w);
    known->setItemIndex(1);
    auto *unknown =
        new nv::ui::RadioGroup("RGYeni", "Genel", {QStringLiteral("Sol"), QString::fromUtf8("Sağ")}, &w);
    layout->addWidget(known);
    layout->addWidget(unknown);
    FormuCevir(&w);
    afterEvent();
    // Replaced whole: the number of items follows the translation.
    EXPECT_EQ(known->items(), QStringList({"Open", "Closed"}));
    EXPECT_EQ(known->count(), 2);
    EXPECT_EQ(known->itemIndex(), 1);
    EXPECT_EQ(known->title(), "Details");
    EXPECT_EQ(unknown->items(), QStringList({"Sol", QString::fromUtf8("Sağ")}));
    // The untranslated group is learned as its joined list, no item as a word of its own.
    QStringList expected = dictionaryKeys;
    expected << "ACIK,KAPALI,BEKLIYOR"
             << "SOL,SAG";
    expected.sort();
    EXPECT_EQ(wordKeys(), expected);
}

TEST_P(WindowTest, WithTheSetupConnectionBrokenTheWindowShowsInTurkishAndOneConnectIsTried)
{
    breakSetupConnection();
    countStatements();
    // At the sign-in: the load fails, the dictionary goes offline.
    EXPECT_ANY_THROW(SozlukYukle());
    EXPECT_EQ(connects, 1);
    {
        TestWindow w;
        EXPECT_EQ(showCounting(w), 0);
        afterEvent();
        EXPECT_EQ(w.save->text(), "&Kaydet");
        EXPECT_EQ(itemTexts(w.plain).size(), 3);
        EXPECT_EQ(Cevir("Kaydet", true), "Kaydet");
    }
    EXPECT_EQ(connects, 1);

    // Before any load: the window's words are learned in memory, the first write fails and the
    // others are not tried.
    resetDictionary();
    countStatements();
    TestWindow w;
    EXPECT_EQ(showCounting(w), 0);
    EXPECT_EQ(w.save->text(), "&Kaydet");
    afterEvent();
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(TranslationActive());
    w.hide();
    w.label->setText("Yeni");
    EXPECT_EQ(showCounting(w), 0);
    afterEvent();
    EXPECT_EQ(w.label->text(), "Yeni");
    EXPECT_EQ(Tr("Bilgiler"), "Bilgiler");
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(errorLogCount(QString::fromUtf8("Sözlük bu çalışmada kapatıldı")), 2)
        << "once for each time it went offline";
}

TEST_P(WindowTest, CollectOnlyAddsEachCaptionOnceAndChangesNothing)
{
    setup().execute("DELETE FROM LANGDICT");
    TestWindow w;
    FormuCevir(&w, WalkMode::CollectOnly);
    FormuCevir(&w, WalkMode::CollectOnly);
    afterEvent();
    QStringList expected = {"ADI",     "KAYDET", "AKTIF", "BILGILER",
                            "SECENEK", "GENEL",  "DETAY", "BIR,IKI,UC",
                            "DOSYA",   "CIKIS",  "SUTUN", "0:...,1:TEMIZLE"};
    expected.sort();
    EXPECT_EQ(wordKeys(), expected);
    EXPECT_EQ(column("SELECT COALESCE(EN, 'null') FROM LANGDICT WHERE EN <> '' OR EN IS NULL"),
              QStringList());
    EXPECT_EQ(w.save->text(), "&Kaydet");
    EXPECT_EQ(w.save->toolTip(), "Kaydeder");
    EXPECT_EQ(itemTexts(w.bound, Qt::UserRole), QStringList({"", "", ""}));
    EXPECT_EQ(w.holder->items.first(), "Bir");
}

TEST_P(WindowTest, WindowKindsFramesAndOtherWindows)
{
    addRow("", 0, "KAYIT SIL", "Delete Record");
    addRow("", 0, "YENILE", "Refresh");
    addRow("", 0, "ALT PENCERE", "Child Window");
    SozlukYukle();
    QObject elsewhere; // the standard list's shared actions live outside the window
    auto *refresh = new QAction("Yenile", &elsewhere);

    for (const WindowKind kind :
         {WindowKind::Other, WindowKind::ListWindow, WindowKind::SimpleDialog}) {
        QDialog w;
        w.setWindowTitle("Kayıt Sil");
        setWindowKind(&w, kind);
        auto *bar = new QToolBar(&w);
        bar->addAction(refresh);
        auto *child = new QDialog(&w); // a window of its own
        auto *childLabel = new QLabel("Alt Pencere", child);
        auto *frame = new QWidget(&w, Qt::Window); // a frame shown apart, still part of w
        markFrame(frame);
        auto *frameLabel = new QLabel("Alt Pencere", frame);
        FormuCevir(&w);
        EXPECT_EQ(w.windowTitle(),
                  kind == WindowKind::SimpleDialog ? "Delete Record" : "Kayıt Sil");
        EXPECT_EQ(refresh->text(), kind == WindowKind::ListWindow ? "Refresh" : "Yenile");
        EXPECT_EQ(childLabel->text(), "Alt Pencere");
        EXPECT_EQ(frameLabel->text(), "Child Window");
        refresh->setText("Yenile");
    }
    afterEvent();
    EXPECT_EQ(wordKeys().size(), dictionaryKeys.size() + 3) << "nothing learned";
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
