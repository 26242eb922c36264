#pragma once
// Starting the desktop's editor, calculator and document opener. Each is a program with its argument list,
// started through the prompt seam, never through a shell: a file name is one argument whatever
// blanks or shell characters it holds.
#include <QString>

namespace nv::forms {

// Opens the file in the editor of Deployment.ini [Programs] "Editor", else with xdg-open.
void OpenInNotepad(const QString &fileName);
// Opens a document (a file, a "mailto:" or web address) with the desktop's opener, xdg-open,
// started in `workingFolder` when one is given.
void OpenDocument(const QString &document, const QString &workingFolder = {});
// Starts the program of Deployment.ini [Programs] "Calculator"; without one an information box
// says that none is set.
void RunCalculator();

} // namespace nv::forms
