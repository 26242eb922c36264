#pragma once
// Option lists of combo boxes kept in text files of the folder "OPT".
#include <QString>

class QComboBox;

namespace nv::forms {

// Loads the combo's list from OPT/<name> (the combo's component name when `name` is empty;
// ".txt" added when the name does not hold it). A file found only in the program folder is
// copied into OPT first. Files are read as UTF-8, older ones in the ANSI code page; when there
// is no file, the current list is written as that file. One that is no regular file or is
// larger than MaxOptionListBytes is refused (nv::FileRefused).
void LoadComboItemsFromFile(QComboBox *combo, const QString &name = {});

} // namespace nv::forms
