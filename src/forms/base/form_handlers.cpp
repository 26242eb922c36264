/*
 * Handlers shared by the standard forms: opening the form named inside a sender's object name,
 * applying button shortcuts read from the settings, and showing the help window.
 */
#include "forms/base/form_handlers.h"

#include "forms/base/form_ml.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"

#include "core/data/settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>

namespace nv::forms {

void ShowNavForm(QObject *sender)
{
    if (!sender)
        return;
    // The form name is the object name after its first four characters, at most 100 of them; a
    // name of four or fewer characters gives an empty name.
    ShowNonModal(FindForm(sender->objectName().mid(4, 100)), WindowShow::Forward);
}

void StdMenuReport(QObject *) {}

void ApplyButtonShortcut(QObject *button)
{
    auto *action = qobject_cast<QAction *>(button);
    auto *pushed = qobject_cast<QAbstractButton *>(button);
    // Only actions and abstract buttons take a shortcut; any other object is left unchanged.
    if (!action && !pushed)
        return;
    const QString caption = action ? action->text() : pushed->text();
    // The key is built from the caption, so a caption "Kaydet" reads the key "Standart Form Kaydet
    // Kısayolu" in section Sistem.
    const QString value = core::ReadConfig(
        QStringLiteral("Sistem"), QStringLiteral("Standart Form ") + caption + QStringLiteral(" Kısayolu"),
        QString());
    if (value.isEmpty())
        return;
    const QKeySequence keys = QKeySequence::fromString(value, QKeySequence::PortableText);
    // Text that cannot be parsed gives an empty sequence or Key_unknown, and either one leaves the
    // control unchanged.
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
        return;
    // The setting's own text is appended to the tooltip, so "Ctrl+S" adds " (Ctrl+S)".
    const QString hint = QStringLiteral(" (") + value + QStringLiteral(")");
    if (action) {
        action->setShortcut(keys);
        action->setToolTip(action->toolTip() + hint);
    } else {
        pushed->setShortcut(keys);
        pushed->setToolTip(pushed->toolTip() + hint);
    }
}

void ShowHelpWindow(const QString &componentName)
{
    QWidget *help = FindForm(QStringLiteral("FHelp"));
    if (!help) {
        // Without an open FHelp, one is created only when TFHelp is registered; otherwise nothing
        // is shown.
        if (!IsFormClassRegistered(QStringLiteral("TFHelp")))
            return;
        help = CreateForm(QStringLiteral("TFHelp"));
    }
    // The component name goes into the label LDosya, when the help form has one.
    if (auto *page = help->findChild<QLabel *>(QStringLiteral("LDosya")))
        page->setText(componentName);
    ShowNonModal(help);
}

} // namespace nv::forms
