#include "forms/base/desktop_programs.h"

#include "core/data/logs.h"
#include "platform/deployment.h"
#include "platform/ui/prompt.h"

namespace nv::forms {

namespace {

QString programSetting(const char *key)
{
    return deploymentValue(QStringLiteral("Programs"), QLatin1String(key)).trimmed();
}

void start(const QString &program, const QStringList &arguments,
           const QString &workingFolder = {})
{
    if (!prompt::startProgram(program, arguments, workingFolder))
        core::ShowWarning(QStringLiteral("Program başlatılamadı: ") + program);
}

} // namespace

void OpenInNotepad(const QString &fileName)
{
    const QString editor = programSetting("Editor");
    start(editor.isEmpty() ? QStringLiteral("xdg-open") : editor, {fileName});
}

void OpenDocument(const QString &document, const QString &workingFolder)
{
    start(QStringLiteral("xdg-open"), {document}, workingFolder);
}

void RunCalculator()
{
    const QString calculator = programSetting("Calculator");
    if (calculator.isEmpty()) {
        core::ShowMsg(QStringLiteral(
            "Hesap makinesi tanımlı değil (Deployment.ini [Programs] \"Calculator\")."));
        return;
    }
    start(calculator, {});
}

} // namespace nv::forms
