/*
 * Starts external programs named in the Deployment settings or xdg-open, and shows a Turkish
 * warning when a start fails.
 */
#include "forms/base/desktop_programs.h"

#include "core/data/logs.h"
#include "platform/deployment.h"
#include "platform/ui/prompt.h"

namespace nv::forms {

namespace {

QString programSetting(const char *key)
{
    // The value is trimmed so that a setting holding only blanks counts as unset.
    return deploymentValue(QStringLiteral("Programs"), QLatin1String(key)).trimmed();
}

// `handed`: the file or address the program opens, named when it cannot be opened.
void start(const QString &program, const QStringList &arguments,
           const QString &workingFolder = {}, const QString &handed = {})
{
    // A successful start returns at once; only a failed start reaches the warning.
    if (prompt::startProgram(program, arguments, workingFolder, handed))
        return;
    // When a file or address was handed, the warning names it first and then the program.
    if (handed.isEmpty())
        core::ShowWarning(QStringLiteral("Program başlatılamadı: ") + program);
    else
        core::ShowWarning(QStringLiteral("Açılamadı: ") + handed + QStringLiteral("\n")
                          + QStringLiteral("Program başlatılamadı: ") + program);
}

} // namespace

void OpenInNotepad(const QString &fileName)
{
    const QString editor = programSetting("Editor");
    // An empty Editor setting falls back to xdg-open, which opens the file with the desktop's
    // default handler for it.
    start(editor.isEmpty() ? QStringLiteral("xdg-open") : editor, {fileName}, {}, fileName);
}

void OpenDocument(const QString &document, const QString &workingFolder)
{
    start(QStringLiteral("xdg-open"), {document}, workingFolder, document);
}

void RunCalculator()
{
    const QString calculator = programSetting("Calculator");
    // There is no fallback here: an unset Calculator only shows a message and starts nothing.
    if (calculator.isEmpty()) {
        core::ShowMsg(QStringLiteral(
            "Hesap makinesi tanımlı değil (Deployment.ini [Programs] \"Calculator\")."));
        return;
    }
    start(calculator, {});
}

} // namespace nv::forms
