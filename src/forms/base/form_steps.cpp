// The base window's steps: create, show, close, destroy and the two key combinations.
#include "forms/base/class_chain.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_ml.h"
#include "forms/base/form_sizes.h"
#include "forms/base/lang_dict.h"
#include "forms/base/rights_key.h"
#include "forms/base/virtual_keys.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/ui/guard.h"
#include "platform/ui/text_holder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace nv::forms {

namespace {

// The kinds whose mouse-down runs DesignMouseDown: labels and static texts, check boxes,
// buttons, panels, group boxes and check groups, speed buttons, radio buttons.
bool takesDesignMouseDown(const QWidget *w)
{
    // The exact QFrame match takes only plain frames (panels), not QFrame subclasses such as
    // scroll areas; labels have their own test.
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w)
           || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QGroupBox *>(w)
           || w->metaObject() == &QFrame::staticMetaObject;
}

// The window whose opener callback runs: the opener itself when it is a base window with the
// callback, else, for an opener embedded in another window, that window.
template <class Callback>
TFormML *openerWith(QWidget *sender, Callback TFormML::*field)
{
    if (!sender)
        return nullptr;
    // A framework window that has the callback is its own opener.
    if (auto *f = qobject_cast<TFormML *>(sender); f && f->*field)
        return f;
    // A top-level sender that is not a framework window has no opener.
    if (sender->isWindow())
        return nullptr;
    for (QWidget *w = sender->parentWidget(); w; w = w->parentWidget())
        if (auto *f = qobject_cast<TFormML *>(w))
            return f->*field ? f : nullptr;
    return nullptr;
}

// The caption of a bar item: a label, a button or an action.
QString itemCaption(const QObject *item)
{
    if (const auto *l = qobject_cast<const QLabel *>(item))
        return l->text();
    if (const auto *b = qobject_cast<const QAbstractButton *>(item))
        return b->text();
    if (const auto *a = qobject_cast<const QAction *>(item))
        return a->text();
    // Any other item gives an empty caption, which FormShow then sets as the title.
    return QString();
}

} // namespace

void TFormML::FormCreate()
{
    CreateDesignNodes();
    // Solar pickers are made only while the setting is on, and only for windows derived from
    // TFStdDev or TFSimple.
    if (core::gv().SolarCalendarOn
        && (inheritsClassNamed(this, "TFStdDev") || inheritsClassNamed(this, "TFSimple")))
        createSolarPickers();
    prepareControls();
}

void TFormML::prepareControls()
{
    const bool translating = core::gv().TranslationOn;
    // Every descendant object is visited, including actions and other non-widget objects.
    for (QObject *o : findChildren<QObject *>()) {
        auto *w = qobject_cast<QWidget *>(o);
        // The design handles themselves are skipped, so a press on a handle does not run
        // DesignMouseDown.
        if (w && !FNodes.contains(w) && takesDesignMouseDown(w))
            installDesignMouseDown(w);
        // The filter row's info text.
        if (auto *holder = dynamic_cast<ui::TextHolder *>(o); holder && translating) {
            // An info text is translated only while translation is on and only when it is not
            // empty.
            const QString info = lang::shownText(o, ui::TextSlotKind::InfoText);
            if (!info.isEmpty())
                lang::showTranslation(o, ui::TextSlotKind::InfoText, lang::Tr(info));
        }
        if (auto *lookup = qobject_cast<grid::LookupComboBase *>(o))
            lookup->setHeaderVisible(false);
    }
}

void TFormML::translateWindow()
{
    // TFStdDev is tested first, so a class derived from both names is treated as a list window.
    if (inheritsClassNamed(this, "TFStdDev"))
        lang::setWindowKind(this, lang::WindowKind::ListWindow);
    else if (inheritsClassNamed(this, "TFSimple"))
        lang::setWindowKind(this, lang::WindowKind::SimpleDialog);
    lang::FormuCevir(this);
}

void TFormML::FormShow()
{
    showSolarDates();
    // The opener's show callback runs before translation, so it sees the untranslated texts.
    if (TFormML *opener = openerWith(FCSRSender.data(), &TFormML::FStdFormOnShow))
        opener->FStdFormOnShow(this);
    translateWindow();
    if (!NoShowInWindowList) {
        // In a window listed in the tab bar, the mnuFormCaption item, when present, gives the
        // title over the translated one.
        if (QObject *item = findChild<QObject *>(QStringLiteral("mnuFormCaption")))
            setWindowTitle(itemCaption(item));
    }
}

void TFormML::FormCloseQuery(bool &) {}

void TFormML::FormClose(CloseAction &action)
{
    // Sizes are saved only when "Form Boyutu Max Olsun" is exactly "0" and the auto-save setting
    // is exactly "1"; any other value counts as off.
    if (core::ReadConfig(QStringLiteral("StdForm"), QStringLiteral("Form Boyutu Max Olsun"),
                         QStringLiteral("0"))
        == QLatin1String("0")) {
        if (core::ReadConfig(QStringLiteral("StdForm"),
                             QStringLiteral("Form Boyutlarını Otomatik Kaydet"),
                             QStringLiteral("0"))
            == QLatin1String("1"))
            FormBoyutlariniKaydet(this);
    }
    // Every window not derived from TFStdDev is freed on close; a TFStdDev window keeps the action
    // it was given (Hide by default).
    if (!inheritsClassNamed(this, "TFStdDev"))
        action = CloseAction::Free;
}

void TFormML::FormDestroy()
{
    // The opener's destroy callback runs first, while the window is still whole; the tab is
    // removed after it.
    if (TFormML *opener = openerWith(FCSRSender.data(), &TFormML::FStdFormOnDestroy))
        opener->FStdFormOnDestroy(this);
    if (!NoShowInWindowList)
        RemoveFormTab(this);
    SemsiTakvim.clear();
}

void TFormML::FormKeyDown(int &, TShiftState) {}

void TFormML::FormKeyUp(int &key, TShiftState shift)
{
    // Only Ctrl with Alt matches: an extra Shift or a held mouse button ends it. Ctrl+Alt+L opens
    // the dictionary, and Ctrl+Alt+Y opens the rights editor.
    if (shift != TShiftState(ssCtrl | ssAlt))
        return;
    if (key == 'L') {
        LangDictAc(this);
    } else if (key == 'Y') {
        // The rights editor opens only after the system password check passes.
        if (!CheckSystemPassword())
            return;
        const QString rightsKey = RightsKey(this);
        // The rights key is stored in the shared globals before the editor opens, and the editor
        // is filtered by the same key.
        fg().RightsFormName = rightsKey;
        OpenForm(QStringLiteral("TFYetkiTDev"), &fg().FYetkiTDev, 0,
                 RightsEditorFilter(rightsKey), true, nullptr);
    }
}

bool TFormML::previewKey(bool press, int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // Auto-repeated releases are dropped; auto-repeated presses still reach the handlers.
    if (!press && autoRepeat)
        return false;
    // A key with no virtual key (0) is not handed over and is not consumed.
    int key = virtualKeyOf(qtKey, modifiers);
    if (key == 0)
        return false;
    const TShiftState shift = shiftStateOf(modifiers, QGuiApplication::mouseButtons());
    // The handlers get the key by reference; one that sets it to 0 consumes it.
    const bool ran = guarded([&] { press ? FormKeyDown(key, shift) : FormKeyUp(key, shift); });
    // A handler that failed ends the key's handling, as a consumed key.
    return !ran || key == 0;
}

} // namespace nv::forms
