/*
 * Builds the settings editor's filter from the module code, quoted with SqlQuote, and the caption
 * as a LIKE prefix from SqlLikePrefix.
 */
#include "forms/list/settings_filter.h"

#include "core/data/sql_helpers.h"
#include "core/data/values.h"

namespace nv::forms {

QString SettingsEditorFilter(const QString &caption)
{
    return QStringLiteral("PROGNAME=") + core::SqlQuote(core::gv().ModuleCode)
           + QStringLiteral(" AND SECTIONSTR LIKE ") + core::SqlLikePrefix(caption);
}

} // namespace nv::forms
