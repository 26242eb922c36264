/*
 * Keeps both hook tables as function-local statics that are made on first use and shared by every
 * caller, and routes the Excel export through the installed hook.
 */
#include "forms/list/list_output_hooks.h"

#include "platform/error.h"

namespace nv::forms {

StdAdoHooks &stdAdoHooks()
{
    static StdAdoHooks hooks;
    return hooks;
}

StdAdoOutputHooks &stdAdoOutputHooks()
{
    static StdAdoOutputHooks hooks;
    return hooks;
}

void SendToExcel(db::DataSet *dataSet, const QString &title)
{
    const auto &excel = stdAdoOutputHooks().exportExcel;
    if (!excel)
        throw Error(QStringLiteral("Excel aktarımı kurulu değil"));
    excel(dataSet, title);
}

} // namespace nv::forms
