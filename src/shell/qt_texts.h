#pragma once
// Qt's own dialog texts (buttons of message boxes, file dialogs) in Turkish, from Qt's
// translation file qtbase_tr.qm in the library's translations folder.
#include <QString>

namespace nv::shell {

// Installs the Turkish texts when `on`, removes them otherwise. A missing file leaves Qt's
// English texts; returns whether the Turkish ones are installed afterwards.
bool SetQtTurkishTexts(bool on);
bool QtTurkishTextsInstalled();
// Where the file is looked for: QLibraryInfo's translations path.
QString QtTranslationsFolder();

} // namespace nv::shell
