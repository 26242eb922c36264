#pragma once
// The status line of the main window ("FMain", and "FMainS" when there is one): texts by panel
// and the session summary with the main picture. Nothing here ever raises.
#include <QString>

namespace nv::forms {

// Panel `index` of the status bar "SB"; panel 0 stays blank while translation is on. A missing
// window, bar or panel is passed over.
void SetStatusText(const QString &text, int index);

// The session line (date, user, level, database, branches, currency, language) in panel 1,
// and the picture named after the database in "MainImage".
void ShowSessionStatus();
// The line itself, and the name the picture file is looked up by.
struct SessionStatus
{
    QString line;
    QString pictureName;
};
SessionStatus SessionStatusLine();

// The main picture's file for a database name: name + ".jpg" in the program folder, empty when
// the name is no plain file name or the file is not there.
QString MainPictureFile(const QString &name);

} // namespace nv::forms
