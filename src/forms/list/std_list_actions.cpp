// The list window's actions: the action table (caption, bars, key), the bars it fills, the
// rights on the actions and the main menu, the enabling rules, Show SQL and the rights editor.
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/bars.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_handlers.h"
#include "forms/base/rights_key.h"
#include "forms/opening/user_rights.h"
#include "platform/error.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/prompt.h"

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace nv::forms {

namespace {

// Where a row of the table goes: an action, or a bar item of another kind.
enum class ItemKind { Action, Static, SubMenu, BranchBox, DateBox, Button };

// One row of kItems, filled by position: {"Kapat", "Kapa&t", "S", "btnVazgec", nullptr, "Esc"}
// gives item "btnVazgec", no item caption and key "Esc". The kind decides what buildActions makes
// of the row.
struct ItemDef
{
    // The object name of what the row makes; action() looks actions up by it.
    const char *name;
    // For an action or button, its text; for a sub menu, its title; for a Static, the label text;
    // for the branch box, its placeholder.
    const char *caption;
    // Bars: S small standard, C caption, N navigator, D date, T tools menu, P tools pop-up,
    // L send pop-up; none: the action is on no bar.
    const char *bars = "";
    const char *item = nullptr;        // the bar item's name
    const char *itemCaption = nullptr; // the bar item's own caption
    // Parsed as a portable key sequence; null gives an empty sequence, so there is no shortcut.
    const char *key = nullptr;
    // Set as the tooltip only for the Action and Button kinds.
    const char *hint = nullptr;
    ItemKind kind = ItemKind::Action;
};

// Every item of the window, in bar order.
const ItemDef kItems[] = {
    {"AEkle", "&Ekle ", "S", "mnuSInsert", "&Ekle"},
    {"AYenile", "&Yenile", "S", "mnuSEdit"},
    {"AGor", "&Göster", "S", "mnuView"},
    {"ASil", "&Sil", "S", "mnuSDelete"},
    {"ASec", "Se&ç", "S", "mnuSSelectRecord"},
    {"ACogalt", "K&opyala", "S", "mnuSClone", "Ç&oğalt"},
    {"ADetay", "&Detaylar", "S", "mnuSDetail", "&Detay"},
    {"ABelgeler", "&Belgeler", "S", "BBDocs", "&Belge"},
    {"AYazdir", "Ya&zdır", "S", "mnuSPrint"},
    {"AListele", "&Gönder", "S", "mnuMenuItem3"},
    {"AKaydet", "&Kaydet", "S", "btnKaydet"},
    {"Kapat", "Kapa&t", "S", "btnVazgec", nullptr, "Esc"},
    {"mnuSTools", "Araçlar", "S", nullptr, nullptr, nullptr, nullptr, ItemKind::SubMenu},

    {"AShowSQL", "", "C", "mnuShowSQL", nullptr, nullptr, "SQL Göster"},
    {"AYetkiler2", "", "C", "mnuYetkiler2", nullptr, "Ctrl+Alt+Y", "Form Yetkileri"},
    {"AKayitGecmisi2", "", "C", "mnuKayitGecmisi2", nullptr, nullptr, "Kayit Geçmisi"},
    {"bbislem", "İş&lemler", "C", nullptr, nullptr, nullptr, nullptr, ItemKind::SubMenu},
    {"mnuFormCaption", "Form Name", "C", nullptr, nullptr, nullptr, nullptr, ItemKind::Static},
    {"BESubeler", "Şubeler", "C", nullptr, nullptr, nullptr, nullptr, ItemKind::BranchBox},

    {"AIlkKayit", "Ilk Kayit", "N", "mnuIlkKayit"},
    {"AOnceki", "Önceki", "N", "mnuOnceki"},
    {"ASonraki", "Sonraki", "N", "mnuSonraki"},
    {"ASonKayit", "Son Kayit", "N", "mnuSonKayit"},
    {"mnuRecInfo", "0/0", "N", nullptr, nullptr, nullptr, nullptr, ItemKind::Static},
    {"AGruplama", "Gruplama", "N", "BBGruplama"},
    {"AGrupAltBilgi", "Grup AltBilgi", "N", "BBGrupAltBilgi"},
    {"AAltBilgi", "Liste Alt Bilgi", "N", "BBAltBilgi"},
    {"AGFilitre", "Ek Filitre", "N", "BBGFilitre"},
    {"AHizliMod", "Hızlı Mod Aktif", "N", "BBHizliMod"},

    {"mnuDateSetter", "Tarih  Aralığı", "D", nullptr, nullptr, nullptr, nullptr,
     ItemKind::SubMenu},
    {"BBBuay", "Bu Ay", "D", nullptr, nullptr, nullptr, nullptr, ItemKind::Button},
    {"bbOncekGun", "Önceki Gün", "D", nullptr, nullptr, nullptr, "Önceki Gün", ItemKind::Button},
    {"SDTP1", "", "D", nullptr, nullptr, nullptr, nullptr, ItemKind::DateBox},
    {"SDTP2", "", "D", nullptr, nullptr, nullptr, nullptr, ItemKind::DateBox},
    {"AFilitre", "&Filitrele", "D", "dxbbFilter"},

    {"AKayitGecmisi", "Kayıt Geçmişi", "TP"},
    {"AYetkiler", "Form Yetki Tanımları", "TP"},
    {"btnFormCalismaParametreleri", "Form Çalışma Parametreleri", "T"},
    {"ARaporlama", "Rapor Tasarım", "TPL"},
    {"ATumunuSec", "Listedeki Tüm Kayıtları Seç", "TP", nullptr, nullptr, "Ctrl+A"},
    {"ATumBirak", "Tüm Seçimleri Kaldır", "TP"},
    {"ACopyClip", "Seçili Olanları Clipboarda Kopyala", "TP"},
    {"AExceldenOku", "Excelden Kopyala ve Yapıştır", "T"},
    {"BBDosyadanOku", "Dosyadan Oku", "T"},
    {"AFormTasAc", "Form Tasarımı", "TP"},
    {"btnFormBoyutlariniKaydet", "Form Boyutlarını Kaydet", "T"},
    {"AFormSil", "Form Tasarımını Sil", "TP"},
    {"AFormTasKaydet", "Kolon Tasarımını Kaydet", "TP"},
    {"AOtoKolonGenis", "Otomatik Kolon Genişliği Ver", "TP"},
    {"AEkranaSig", "Tüm Kolonları Ekrana Sığdır", "TP"},
    {"AKolonTasSifirla", "Kolon Tasarımını Sil", "TP"},
    {"AZorunlu", "Zorunlu Alanları Seç", "TP"},
    {"AOtoEdit", "Listeden Oto Edit", "TP"},
    {"DiliDeitir1", "Dili Değiştir", "TP", nullptr, nullptr, nullptr, nullptr, ItemKind::SubMenu},
    {"AMenuTasarim", "Menu Olustur", "T", "BBmenuOlustur"},
    {"AFormDizayn", "Form Tasarımı Aktif", "P", "mnuFormDizaynAktif1"},

    {"AExceleGonder", "Listeyi Excel e Gonder", "L"},
    {"AHTMLGonder", "Listeyi HTML Gönder", "L"},
    {"AXMLGonder", "Listeyi XML e Gönder", "L"},
    {"ATextGonder", "Listeyi Text Olarak Gönder", "L"},
    {"AElExcel", "Norvani Excele Gönder", "L"},

    {"ADgeri", "Geri"},
    {"ADYenile", "Yenile"},
    {"ADYazdir", "Yazdyr"},
    {"ADexcel", "Excel"},
    {"ARecSatirSil", "Satyr Sil"},
    {"AEnglish", "English", "", nullptr, nullptr, "Ctrl+Alt+E"},
    {"ATurkish", "Turkish", "", nullptr, nullptr, "Ctrl+Alt+T"},
    {"AGerman", "German", "", nullptr, nullptr, "Ctrl+Alt+G"},
    {"ARussian", "Russian", "", nullptr, nullptr, "Ctrl+Alt+R"},
    {"btnKaydetYeni", "Kaydet Yeni", "", nullptr, nullptr, "Ctrl+K"},
    {"btnFormKapat", "Form Kapat", "", nullptr, nullptr, "Ctrl+F4"},
    {"Araclar", "Araçlar"},
    {"Action1", "&Gör"},
    {"dxBarbtNConfig", "Konfigürasyon"},
    {"BBKodEkle", "Kod Ekle"},
    {"bbislemler", ""},
};

// The tool bar buttons whose shortcuts the settings may set, in this order.
const char *const kShortcutItems[] = {"mnuSInsert", "mnuSEdit",  "mnuSPrint",  "mnuSDelete",
                                      "mnuSSelectRecord", "mnuSClone", "mnuSDetail", "btnKaydet",
                                      "btnVazgec", "mnuMenuItem3"};

// The right digit of each action the rights enable.
const std::pair<const char *, const char *> kRightDigits[] = {
    {"AEkle", "2"}, {"AYenile", "3"}, {"ASil", "4"},    {"ASec", "5"},
    {"ACogalt", "6"}, {"AYazdir", "7"}, {"AListele", "8"}, {"ADetay", "9"},
};

// A null pointer becomes a null QString, so optional columns of the table pass straight through;
// the bytes are read as UTF-8, which the table's Turkish captions need.
QString str(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A dataset without an update table counts as read-only, and allows then refuses every kind for
// it.
bool isReadOnly(const core::TDDSet &ds)
{
    return ds.updateTableName().isEmpty();
}

// With an update table set but ukDelete missing from eAllowedUpdateKinds, ASil's first branch is
// false.
bool allows(const core::TDDSet &ds, core::TUpdateKind kind)
{
    return !isReadOnly(ds) && ds.eAllowedUpdateKinds.testFlag(kind);
}

bool browsing(const core::TDDSet &ds)
{
    return ds.state() == db::DataSetState::Browse;
}

// Editing or inserting: this turns AYenile off and AKaydet on.
bool changing(const core::TDDSet &ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

} // namespace

// buildActions places items on these bars and menus through its letter lookups, so they must exist
// before it runs.
void TFStdDev::buildBars()
{
    BM = new QObject(this);
    BM->setObjectName(QStringLiteral("BM"));
    BMBarCaption = MakeToolBar(this, QStringLiteral("BMBarCaption"), QStringLiteral("Form Baslik"));
    BMBarSmlStd = MakeToolBar(this, QStringLiteral("BMBarSmlStd"), QStringLiteral("Standart (Küçük)"));
    BMBarDBNav = MakeToolBar(this, QStringLiteral("BMBarDBNav"), QStringLiteral("Gezgin"));
    PStdT = MakeToolBar(this, QStringLiteral("PStdT"), QStringLiteral("Tarih"));
    PStdT->hide();
    // Items with a caption show it; the picture items (no caption) their icon.
    for (QToolBar *bar : {BMBarCaption, BMBarSmlStd, BMBarDBNav, PStdT})
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The pop-up menus get the rows lettered P and L; the tools menu (T) is made from the table
    // itself.
    pMnuAraclar = new QMenu(this);
    pMnuAraclar->setObjectName(QStringLiteral("pMnuAraclar"));
    PMnuListele = new QMenu(this);
    PMnuListele->setObjectName(QStringLiteral("PMnuListele"));
}

// Walks kItems once in table order, creating each row's item by its kind and then placing it on
// every bar or menu its letters name. Afterwards it sets icons, drop-down modes, the language and
// period menus and the check states, and binds the handlers.
void TFStdDev::buildActions()
{
    // Every TAction goes into this list, which action() searches.
    StdActList = new TActionList(this, QStringLiteral("StdActList"));
    auto barOf = [this](QChar letter) -> QToolBar * {
        switch (letter.unicode()) {
        case 'S': return BMBarSmlStd;
        case 'C': return BMBarCaption;
        case 'N': return BMBarDBNav;
        case 'D': return PStdT;
        default: return nullptr;
        }
    };
    // 'T' finds mnuSTools only once the "mnuSTools" row has set it; that row precedes every T row
    // in kItems.
    auto menuOf = [this](QChar letter) -> QMenu * {
        switch (letter.unicode()) {
        case 'T': return mnuSTools;
        case 'P': return pMnuAraclar;
        case 'L': return PMnuListele;
        default: return nullptr;
        }
    };
    // It starts null, so until the "mnuSTools" row is handled, menuOf yields no tools menu and a
    // 'T' letter places nothing.
    mnuSTools = nullptr;
    for (const ItemDef &d : kItems) {
        const QString name = str(d.name);
        const QString caption = str(d.caption);
        const QString bars = str(d.bars);
        // The QAction a button or menu entry shows; it stays null for Static, BranchBox and
        // DateBox rows, whose widgets are made per bar instead.
        QAction *placed = nullptr;
        switch (d.kind) {
        case ItemKind::Action: {
            TAction *a = StdActList->add(name, caption,
                                         QKeySequence(str(d.key), QKeySequence::PortableText));
            if (d.hint)
                a->setToolTip(str(d.hint));
            placed = a;
            break;
        }
        case ItemKind::SubMenu: {
            auto *menu = new QMenu(caption, this);
            menu->setObjectName(name);
            // The menu's action carries the same name, so its bar button can be found like any
            // other item.
            menu->menuAction()->setObjectName(name);
            if (name == QLatin1String("mnuSTools"))
                mnuSTools = menu;
            else if (name == QLatin1String("bbislem"))
                bbislem = menu;
            else if (name == QLatin1String("mnuDateSetter"))
                mnuDateSetter = menu;
            else if (name == QLatin1String("DiliDeitir1"))
                DiliDeitir1 = menu;
            // Placing the menu action puts the sub menu on a bar as a drop-down button.
            placed = menu->menuAction();
            break;
        }
        // A plain QAction outside StdActList, so action() cannot find it: action("BBBuay") throws.
        case ItemKind::Button: {
            auto *a = new QAction(caption, this);
            a->setObjectName(name);
            if (d.hint)
                a->setToolTip(str(d.hint));
            placed = a;
            break;
        }
        case ItemKind::Static:
        case ItemKind::BranchBox:
        case ItemKind::DateBox:
            break;
        }
        // The item is placed once per letter: "TPL" puts ARaporlama in the tools menu, the tools
        // pop-up and the send pop-up. A letter naming neither a bar nor a menu is ignored.
        for (const QChar letter : bars) {
            if (QToolBar *bar = barOf(letter)) {
                if (d.kind == ItemKind::Static) {
                    // Only two Static rows exist; the label lands in mnuFormCaption or mnuRecInfo
                    // by name, and mnuRecInfo starts with "0/0".
                    QLabel *label = AddBarStatic(bar, name, caption);
                    (name == QLatin1String("mnuFormCaption") ? mnuFormCaption : mnuRecInfo) = label;
                } else if (d.kind == ItemKind::BranchBox) {
                    // The only BranchBox row has a single letter, so BESubeler is made once.
                    BESubeler = new grid::ButtonEdit(bar);
                    BESubeler->setObjectName(name);
                    BESubeler->setPlaceholderText(caption);
                    BESubeler->addButton(QStringLiteral("..."));
                    BESubeler->setFixedWidth(160);
                    // A bar's widget shows and hides with its item.
                    QAction *item = bar->addWidget(BESubeler);
                    item->setObjectName(name + QStringLiteral("Item"));
                    // The box starts hidden; showing it means showing this action, named
                    // "BESubelerItem".
                    item->setVisible(false);
                } else if (d.kind == ItemKind::DateBox) {
                    auto *box = new grid::EmptyableDateEdit(bar);
                    box->setObjectName(name);
                    // The date box fills SDTP1 or SDTP2 by its row's name.
                    bar->addWidget(box);
                    (name == QLatin1String("SDTP1") ? SDTP1 : SDTP2) = box;
                } else if (placed) {
                    // The button is named after the item when there is one, else after the action:
                    // AEkle's button is "mnuSInsert", the name kShortcutItems and barItem look
                    // for.
                    QToolButton *b = AddBarButton(bar, placed, d.item ? str(d.item) : name);
                    if (b && d.itemCaption)
                        b->setProperty("itemCaption", str(d.itemCaption));
                }
            } else if (QMenu *menu = menuOf(letter); menu && placed) {
                // Menus take only rows with an action; a widget row lettered T, P or L would be
                // skipped.
                menu->addAction(placed);
            }
        }
    }
    // The picture items: an icon of the desktop's theme, else the style's own.
    const struct {
        const char *action, *themeIcon;
        QStyle::StandardPixmap fallback;
    } pictures[] = {
        {"AShowSQL", "text-x-script", QStyle::SP_FileDialogContentsView},
        {"AYetkiler2", "dialog-password", QStyle::SP_DialogApplyButton},
        {"AKayitGecmisi2", "document-open-recent", QStyle::SP_FileDialogDetailedView},
    };
    // action() throws for a missing name; all three are Action rows of kItems.
    for (const auto &p : pictures)
        action(QLatin1String(p.action))
            ->setIcon(QIcon::fromTheme(QLatin1String(p.themeIcon), style()->standardIcon(p.fallback)));
    // The send list drops down from its button; the language table is in its sub menu.
    action(QStringLiteral("AListele"))->setMenu(PMnuListele);
    // AListele has both its own TAction and a menu, so the loop below gives it a split button.
    action(QStringLiteral("AListele"))
        ->setToolTip(QStringLiteral("Listenin baskı önizlemesi; gönderme menüsü için oka basınız"));
    // Drop-downs of one kind: an item with an action of its own runs it from its caption and
    // opens its menu from a separate arrow; a menu without one opens on a click.
    for (QToolBar *bar : {BMBarCaption, BMBarSmlStd, BMBarDBNav, PStdT}) {
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            QAction *a = b->defaultAction();
            if (!a || !a->menu())
                continue;
            // Sub menu actions are plain QActions and get InstantPopup plus a tooltip: "İş&lemler"
            // becomes "İşlemler: menüyü açar".
            const bool ownAction = qobject_cast<TAction *>(a) != nullptr;
            b->setPopupMode(ownAction ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
            if (!ownAction)
                a->setToolTip(a->text().remove(u'&') + QStringLiteral(": menüyü açar"));
        }
    }
    // This action is added after the table walk, so it sits in StdActList and in DiliDeitir1's
    // menu but on no bar.
    TAction *dictionary = StdActList->add(QStringLiteral("ADilTablo"),
                                          QStringLiteral("Language Conversion Table"));
    DiliDeitir1->addAction(dictionary);
    // The period entries are plain actions with no handler bound here.
    for (const char *period : {"Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl"})
        mnuDateSetter->addAction(str(period));
    mnuDateSetter->setProperty("periods", QStringLiteral("mnuDatePeriods"));
    SDTP1->setProperty("Tag", 1);
    for (QAction *a : {action(QStringLiteral("AGruplama")), action(QStringLiteral("AAltBilgi")),
                       action(QStringLiteral("AHizliMod"))})
        a->setCheckable(true);
    // Grouping and the list footer start checked; AHizliMod's check comes from its OnUpdate.
    action(QStringLiteral("AAltBilgi"))->setChecked(true);
    action(QStringLiteral("AGruplama"))->setChecked(true);
    // Runs last: it looks up actions made above, and action() throws for any that is missing.
    bindActionUpdates();
}

// Throws an Error naming the action instead of returning null; it also throws before buildActions
// has made StdActList.
TAction *TFStdDev::action(const QString &name) const
{
    if (TAction *a = StdActList ? StdActList->find(name) : nullptr)
        return a;
    throw Error(QStringLiteral("Action yok: ") + name);
}

// Tool buttons win over labels, and labels over any other object of the same name.
QObject *TFStdDev::barItem(const QString &name) const
{
    if (auto *b = findChild<QToolButton *>(name))
        return b;
    if (auto *l = findChild<QLabel *>(name))
        return l;
    return findChild<QObject *>(name);
}

bool TFStdDev::onPage(const char *name) const
{
    return PC->activePageName() == QLatin1String(name);
}

// A missing record grid counts as hidden, so every rule that needs it is false on windows without
// one.
bool TFStdDev::recordGridShown() const
{
    const QWidget *grid = findChild<QWidget *>(QStringLiteral("cxStdRGrid"));
    return grid && !grid->isHidden();
}

// Each rule becomes its action's OnUpdate and enables the action only while tGrid is set and the
// rule holds for it, so without a list dataset all of these are off. ADetay and AHizliMod get
// handlers of their own that do not read tGrid.
void TFStdDev::bindActionUpdates()
{
    auto on = [this](const char *name, std::function<bool(const core::TDDSet &)> rule) {
        // tGrid is read at each update, not when the rule is bound.
        action(str(name))->OnUpdate = [this, rule](TAction &a) {
            a.setEnabled(tGrid && rule(*tGrid));
        };
    };
    // Example: on the "TSD" page, AEkle is off even with the right and insert allowed.
    on("AEkle", [this](const core::TDDSet &ds) {
        return YetkiEkle && allows(ds, core::ukInsert)
               && (onPage("TSG") || (onPage("TSR") && recordGridShown()));
    });
    on("AYenile", [this](const core::TDDSet &ds) {
        return YetkiYenile && !ds.isEmpty() && allows(ds, core::ukModify) && !changing(ds);
    });
    // The second branch needs only modify permission and neither a row nor browse state.
    on("ASil", [this](const core::TDDSet &ds) {
        return YetkiSil
               && ((!ds.isEmpty() && allows(ds, core::ukDelete) && browsing(ds))
                   || (allows(ds, core::ukModify) && onPage("TSR") && recordGridShown()));
    });
    on("ACogalt", [this](const core::TDDSet &ds) {
        return YetkiCogalt
               && ((!ds.isEmpty() && allows(ds, core::ukInsert) && browsing(ds))
                   || (allows(ds, core::ukModify) && onPage("TSR") && recordGridShown()));
    });
    on("ASec", [this](const core::TDDSet &ds) {
        return YetkiSec && !ds.isEmpty() && browsing(ds);
    });
    on("AKaydet", [this](const core::TDDSet &ds) {
        // With cached updates on the "TSR" page, saving stays on even while browsing.
        return YetkiYenile && (changing(ds) || (ds.cachedUpdates() && onPage("TSR")));
    });
    action(QStringLiteral("ADetay"))->OnUpdate = [this](TAction &a) {
        // Only the right and the page count here; an empty or missing list does not.
        a.setEnabled(YetkiDetay && !onPage("TSD"));
    };
    // Navigation ignores rights and only looks at the dataset's ends.
    on("AOnceki", [](const core::TDDSet &ds) { return !ds.bof(); });
    on("AIlkKayit", [](const core::TDDSet &ds) { return !ds.bof(); });
    on("ASonraki", [](const core::TDDSet &ds) { return !ds.eof(); });
    on("ASonKayit", [](const core::TDDSet &ds) { return !ds.eof(); });
    action(QStringLiteral("AHizliMod"))->OnUpdate = [this](TAction &a) {
        // Checked means grid mode is off.
        a.setChecked(!DBG->controller()->gridMode());
    };

    // Only these actions get an execute handler here; AYetkiler and AYetkiler2 run the same
    // editor.
    action(QStringLiteral("AHizliMod"))->OnExecute = [this] { AHizliModExecute(); };
    action(QStringLiteral("AShowSQL"))->OnExecute = [this] { AShowSQLExecute(); };
    action(QStringLiteral("AYetkiler"))->OnExecute = [this] { AYetkilerExecute(); };
    action(QStringLiteral("AYetkiler2"))->OnExecute = [this] { AYetkilerExecute(); };
    action(QStringLiteral("ADetay"))->OnExecute = [this] { ADetayExecute(action(QStringLiteral("ADetay"))); };
    action(QStringLiteral("AYenile"))->OnExecute = [this] { AYenileExecute(); };
    action(QStringLiteral("AEkle"))->OnExecute = [this] { AEkleExecute(); };
}

// Skips names with no button or a button without an action; the names are the item names
// buildActions gave the buttons, such as "btnVazgec" for Kapat.
void TFStdDev::applyToolbarShortcuts()
{
    for (const char *item : kShortcutItems)
        if (auto *b = findChild<QToolButton *>(str(item)); b && b->defaultAction())
            ApplyButtonShortcut(b->defaultAction());
}

// Starts with every right granted. With the rights check on, each flag becomes the state HasRight
// gives its action. With it off, the flags stay true and the actions are left as they are.
void TFStdDev::Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *menu)
{
    YetkiEkle = YetkiYenile = YetkiSil = YetkiSec = YetkiCogalt = YetkiYazdir = YetkiListele =
        YetkiDetay = true;
    if (core::gv().RightsCheckOn) {
        HasRight(UG, FC, QStringLiteral("1"));
        // One digit per action: ASil takes right "4".
        for (const auto &[name, digit] : kRightDigits)
            action(str(name))->setEnabled(HasRight(UG, FC, str(digit)));
        // The flags are read back from the actions, so each equals its action's state here;
        // OnUpdate later keeps using these flags.
        auto enabled = [this](const char *name) { return action(str(name))->isEnabled(); };
        YetkiEkle = enabled("AEkle");
        YetkiYenile = enabled("AYenile");
        YetkiSil = enabled("ASil");
        YetkiSec = enabled("ASec");
        YetkiCogalt = enabled("ACogalt");
        YetkiYazdir = enabled("AYazdir");
        YetkiListele = enabled("AListele");
        YetkiDetay = enabled("ADetay");
        if (menu) {
            const QList<QAction *> items = menu->actions();
            // Main menu items are checked by position under FC + " MENU". The digit is i + 1,
            // capped at 9, so the ninth item and all later ones share right "9": index 11 gives
            // min(12, 9) = 9.
            for (int i = 0; i < items.size(); ++i)
                items[i]->setEnabled(HasRight(UG, FC + QStringLiteral(" MENU"),
                                              QString::number(std::min(i + 1, 9))));
        }
    }
    // The record and detail grids' own keys add, edit and delete rows only as far as the rights
    // go (the switches only narrow: a grid designed without one keeps it off).
    for (grid::TableView *view : {RDBD, DBD}) {
        if (!view) // its page was dropped
            continue;
        grid::GridController *c = view->controller();
        // The flags are ANDed with the current switches, so they can only narrow.
        c->setInserting(c->inserting() && YetkiEkle);
        c->setAppending(c->appending() && YetkiEkle);
        c->setEditing(c->editing() && YetkiYenile);
        c->setDeleting(c->deleting() && YetkiSil);
    }
    // A window without a record page edits in the list grid, as far as its rights go. With
    // the rights check off every right holds, so the grid edits too.
    if (!PC->page(QStringLiteral("TSR"))) {
        grid::GridController *c = DBG->controller();
        c->setEditing(YetkiYenile);
        c->setInserting(YetkiEkle);
        c->setAppending(YetkiEkle);
        dsDBG->setAutoEdit(YetkiYenile);
    }
}

// Without the system password it returns and opens nothing.
void TFStdDev::AYetkilerExecute()
{
    if (!CheckSystemPassword())
        return;
    // The rights rows are kept under the caption as designed, whatever the window shows now.
    const QString caption = RightsKey(this);
    fg().RightsFormName = caption;
    OpenForm(QStringLiteral("TFYetkiTDev"), &fg().FYetkiTDev, 0, RightsEditorFilter(caption), true,
             this);
    // Cleared after OpenForm returns, so later checks do not reuse rights cached before the edit.
    core::ClearRightsCache();
}

// Builds the text from the list's statement, then one line each for the detail and record grids
// that have a dataset, each marked open or closed. The database name and the window's name follow.
QString TFStdDev::ShowSqlText() const
{
    QString text = tGrid ? tGrid->commandText() : QString();
    auto part = [&text, this](const char *name, const QString &open, const QString &closed) {
        // A missing view or one without a dataset adds no line.
        auto *view = findChild<grid::TableView *>(str(name), Qt::FindChildrenRecursively);
        db::DataSet *ds = view ? view->controller()->dataSet() : nullptr;
        if (!ds)
            return;
        text += QLatin1Char('\n') + (ds->isActive() ? open : closed) + ds->commandText();
    };
    part("DBD", QStringLiteral("Detay : (Acık) "), QStringLiteral("Detay : (Kapalı) "));
    part("RDBD", QStringLiteral("Record : (Acık) "), QStringLiteral("Record : (Kapalı) "));
    const db::Connection *c = tGrid ? tGrid->connection() : nullptr;
    // Without a connection, the DB line stays empty.
    text += QStringLiteral("\nDB: ") + (c ? c->defaultDatabase() : QString());
    text += QStringLiteral("\nFormName ") + objectName();
    return text;
}

void TFStdDev::AShowSQLExecute()
{
    // A plain message: the statements are shown as they are, never looked up for translation.
    prompt::Request r;
    r.kind = prompt::Kind::Information;
    r.text = QStringLiteral("%s");
    r.args = {ShowSqlText()};
    r.formatted = true;
    prompt::show(r);
}

// Flips grid mode and sets the check to the new mode's opposite, in line with AHizliMod's
// OnUpdate.
void TFStdDev::AHizliModExecute()
{
    grid::GridController *c = DBG->controller();
    c->setGridMode(!c->gridMode());
    action(QStringLiteral("AHizliMod"))->setChecked(!c->gridMode());
}

} // namespace nv::forms
