#pragma once
// Handlers the data module publishes for windows: navigation items, the empty report item and
// the toolbar shortcuts of list windows.
class QObject;
class QString;

namespace nv::forms {

// Brings forward the window named by the sender's name from its fifth character on (at most
// 100 characters); nothing when there is none.
void ShowNavForm(QObject *sender);
// Does nothing.
void StdMenuReport(QObject *sender);
// The shortcut of a toolbar button (an action or a button) from the setting Sistem/
// "Standart Form " + caption + " Kısayolu": a key sequence in portable text ("Ctrl+S"), also
// added to the hint as " (Ctrl+S)". An empty setting, or one that is no key sequence, leaves
// the button as it is.
void ApplyButtonShortcut(QObject *button);
// Shows the help window "TFHelp" (made when there is none, when the class is registered) with
// the page `componentName` in its label "LDosya".
void ShowHelpWindow(const QString &componentName);

} // namespace nv::forms
