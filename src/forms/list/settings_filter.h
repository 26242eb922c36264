#pragma once
// The settings editor's list filter for a window: the rows of the program's module whose
// section begins with the window's caption. The caption is a prefix, not a pattern: "%" and
// "_" in it stand for themselves.
#include <QString>

namespace nv::forms {

// "PROGNAME='<ModuleCode>' AND SECTIONSTR LIKE '<caption>%' ESCAPE '\'", both quoted.
QString SettingsEditorFilter(const QString &caption);

} // namespace nv::forms
