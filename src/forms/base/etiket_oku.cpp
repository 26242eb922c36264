// Editing the translation of a caption in place (Ctrl+Shift click).
#include "forms/base/class_chain.h"
#include "forms/base/form_ml.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "platform/grid/editors/layout_control.h"
#include "platform/ui/prompt.h"

namespace nv::forms {

namespace {
// TFConfirmMsgForm is matched anywhere in the class chain, but TFMesajForm only as the exact
// class.
bool isMessageWindow(const QObject *form)
{
    return inheritsClassNamed(form, "TFConfirmMsgForm")
           || unqualifiedClassName(form) == QLatin1String("TFMesajForm");
}
} // namespace

void TFormML::EtiketOku(QObject *sender)
{
    // Nothing happens without a sender, or when the language code is TR in any letter case.
    if (!sender || core::gv().LanguageCode.toUpper() == QLatin1String("TR"))
        return;
    // The setting defaults to "1", so editing stays on unless it is set to some other value.
    if (core::ReadConfig(QStringLiteral("Language"),
                         QStringLiteral("Etikete DblClick Ile Translation Gir"), QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    const bool message = isMessageWindow(this);
    const QString caption = lang::shownText(sender);
    // A message window uses its OrgMsg as the key; any other control uses lang::TersCevir of its
    // shown caption.
    const QString keyText = message ? OrgMsg : lang::TersCevir(caption);
    const std::optional<QString> entered =
        prompt::askText(lang::Tr(QStringLiteral("Yeni Etiket")), keyText, caption);
    // A cancelled dialog, an empty entry or an entry equal to the key changes nothing.
    if (!entered || entered->isEmpty() || *entered == keyText)
        return;
    // Message keys are stored normalised and upper-cased with the flag true; caption keys are only
    // normalised, with the flag false.
    if (message)
        lang::CeviriEkleGuncelle(lang::NormalizeKey(OrgMsg).toUpper(), true, *entered);
    else
        lang::CeviriEkleGuncelle(lang::NormalizeKey(keyText), false, *entered);
    // The control shows the entered text at once, without waiting for a new translation pass.
    lang::showTranslation(sender, ui::TextSlotKind::Caption, *entered);
}

QObject *TFormML::layoutItemAt(QObject *sender, int x, int y)
{
    // Only layout controls have items; any other sender gives null.
    auto *lc = qobject_cast<grid::LayoutControl *>(sender);
    if (!lc)
        return nullptr;
    QWidget *hit = lc->hitTest(QPoint(x, y));
    auto *group = qobject_cast<grid::LayoutGroup *>(hit);
    // A hidden tabbed group stands for its current page, so the hit moves to that element.
    if (group && group->hiddenGroup() && group->direction() == grid::LayoutGroup::Direction::Tabbed)
        hit = group->currentElement();
    group = qobject_cast<grid::LayoutGroup *>(hit);
    // Null is returned when nothing was hit, or when the hit is still a hidden group; hidden
    // groups are not editable items.
    if (!hit || (group && group->hiddenGroup()))
        return nullptr;
    return hit;
}

bool TFormML::isLayoutControl(const QObject *sender)
{
    return qobject_cast<const grid::LayoutControl *>(sender);
}

} // namespace nv::forms
