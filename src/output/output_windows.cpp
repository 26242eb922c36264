/*
 * Registers ten output window classes with the window registry. Each class is registered under the
 * text of its own class name.
 */
#include "output/output_windows.h"

#include "forms/base/form_registry.h"
#include "output/layout/chart_window.h"
#include "output/print/dos_printer_window.h"
#include "output/layout/fast_report_host.h"
#include "output/legacy/filitre_window.h"
#include "output/layout/fr_rapor_sec.h"
#include "output/layout/fr_sor.h"
#include "output/mail/mail_form.h"
#include "output/text/printer_setup_window.h"
#include "output/legacy/rapor_tas.h"
#include "output/text/text_report_window.h"

namespace nv::output
{

void RegisterOutputWindows()
{
    // Here each registered name is spelled exactly like its C++ class, and a window added to this
    // list should keep that pairing.
    forms::RegisterFormClass<TFCikti>(QStringLiteral("TFCikti"));
    forms::RegisterFormClass<TFDosCikti>(QStringLiteral("TFDosCikti"));
    forms::RegisterFormClass<TFPrnSetup>(QStringLiteral("TFPrnSetup"));
    forms::RegisterFormClass<TFMailForm>(QStringLiteral("TFMailForm"));
    forms::RegisterFormClass<TFGrafik>(QStringLiteral("TFGrafik"));
    forms::RegisterFormClass<TFFastReport3>(QStringLiteral("TFFastReport3"));
    forms::RegisterFormClass<TFRSor>(QStringLiteral("TFRSor"));
    forms::RegisterFormClass<TFRaporSec>(QStringLiteral("TFRaporSec"));
    forms::RegisterFormClass<TFFilitre>(QStringLiteral("TFFilitre"));
    forms::RegisterFormClass<TFRaporTas>(QStringLiteral("TFRaporTas"));
}

} // namespace nv::output
