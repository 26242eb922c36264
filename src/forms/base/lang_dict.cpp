/*
 * Opens the language dictionary window, first recording in the shared globals which window it is
 * for.
 */
#include "forms/base/lang_dict.h"

#include "forms/base/form_globals.h"

namespace nv::forms {

void LangDictAc(QWidget *form)
{
    fg().LangDictForm = form;
    OpenForm(QStringLiteral("TFLangDict"), &fg().FLangDict, 0);
}

} // namespace nv::forms
