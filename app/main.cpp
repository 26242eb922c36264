// santral: links the hotel's database with its Mitel telephone exchange.
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/report_connection.h"
#include "core/data/values.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/prompts/loading_form.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/message_box.h"
#include "forms/prompts/prompt_windows.h"
#include "forms/prompts/wait_window.h"
#include "lang/dictionary.h"
#include "messaging/ftp_routines.h"
#include "output/export/excel_export.h"
#include "output/layout/fast_report_runners.h"
#include "output/output_windows.h"
#include "output/text/report_output.h"
#include "pbx/main_window.h"
#include "platform/ui/guard.h"
#include "reporting/reporting_windows.h"
#include "platform/ui/modal_runner.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/prompt.h"
#include "shell/access_log.h"
#include "shell/database_choice.h"
#include "shell/qt_texts.h"
#include "shell/shell_windows.h"
#include "stop_signals.h"

#include <QApplication>
#include <QIcon>
#include <QGuiApplication>
#include <QStyleHints>
#include <QPointer>

#include <malloc.h>
#include <memory>

int main(int argc, char **argv)
{
    // Each quiet poll needs a few hundred kB for SQLite's work (the probe's hash and sort) and
    // frees it again: the heap keeps it, instead of giving it back to the system and faulting
    // it in anew five seconds later.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("santral"));
    // The bars' pictures come from the desktop's icon theme, else from this one.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    // A stop ends the program whatever window is open. The first start's database choice and
    // sign-in run in nested event loops, which the exit ends; the link is then not started.
    QPointer<nv::pbx::TFMain> mainWindow;
    bool stopped = false;
    StopSignals stop([&mainWindow, &stopped] {
        stopped = true;
        if (mainWindow)
            mainWindow->close();
        QApplication::exit(0);
    });

    nv::core::DataModuleValues &v = nv::core::gv();
    v.ModuleSection = QStringLiteral("Hotel");
    v.AccessFileName = QStringLiteral("RawHotel.MDB");
    v.ModuleCode = QStringLiteral("SANTRAL");
    v.ProductName = QStringLiteral("Norvani");
    v.ActiveModule = 4;
    v.ApplicationTitle = QStringLiteral("Norvani Interface");
    nv::prompt::setApplicationTitle(v.ApplicationTitle);
    nv::forms::RegisterFormsWindows();
    nv::forms::InstallMessageBox();
    nv::forms::setLoadingWindowCloser(&nv::forms::TFLoadingForm::CloseWait);
    nv::forms::InstallPromptWindows();
    nv::shell::RegisterShellWindows();
    nv::output::RegisterOutputWindows();
    nv::messaging::RegisterMessaging();
    nv::reporting::RegisterReporting();
    // The platform's windows (the band report's preview and page setup, the grid's page setup
    // and print preview) run through the modal seam.
    nv::ui::setModalRunner(&nv::forms::ShowModal);
    // Without a screen a box is written to standard error and to the error log.
    nv::prompt::setUnattendedWriter([](const QString &text) { nv::core::SaveErrorLog(text); });

    // Offscreen nobody sees a blinking text cursor: without the blink nothing but the
    // program's own timers wakes it between polls.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QGuiApplication::styleHints()->setCursorFlashTime(0);

    nv::lang::InstallTranslator();
    nv::forms::InstallLookAndFeel();
    // No window opens taller or wider than the screen, or partly off it.
    nv::ui::installScreenFit();
    // Report SQL runs only once its check is in.
    nv::core::InstallReportQueryCheck();
    nv::shell::InstallShellHooks();
    // Qt's own texts (the buttons of the platform's boxes and dialogs) in Turkish from the
    // start, as the rest of the program speaks: nobody has signed in, so nothing is translated.
    nv::shell::SetQtTurkishTexts(!v.TranslationOn);
    nv::output::InstallExcelExport();
    nv::output::InstallReportOutput();
    nv::output::InstallFastReport();
    // Without connection parameters the main connection's first open asks for a database.
    nv::shell::InstallDatabaseChoice();
    nv::guarded([] { nv::core::CreateDataModule(); });

    int rc = 0;
    if (!stopped) {
        auto window = std::make_unique<nv::pbx::TFMain>();
        mainWindow = window.get();
        window->show();
        rc = QApplication::exec();
    }
    nv::core::DestroyDataModule();
    return rc;
}
