#include "output/output_windows.h"

#include "forms/base/form_registry.h"
#include "output/chart_window.h"
#include "output/dos_printer_window.h"
#include "output/mail_form.h"
#include "output/printer_setup_window.h"
#include "output/text_report_window.h"

namespace nv::output
{

void RegisterOutputWindows()
{
    forms::RegisterFormClass<TFCikti>(QStringLiteral("TFCikti"));
    forms::RegisterFormClass<TFDosCikti>(QStringLiteral("TFDosCikti"));
    forms::RegisterFormClass<TFPrnSetup>(QStringLiteral("TFPrnSetup"));
    forms::RegisterFormClass<TFMailForm>(QStringLiteral("TFMailForm"));
    forms::RegisterFormClass<TFGrafik>(QStringLiteral("TFGrafik"));
}

} // namespace nv::output
