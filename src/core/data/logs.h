#pragma once
// The run log and the error log beside the program, and the message wrappers.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace nv::core {

void AppendActionLog(const QString &fileName, const QString &line);
// The same, stamped with `now` instead of the clock's time.
void AppendActionLog(const QString &fileName, const QString &line, const QDateTime &now);
void SaveErrorLog(const QString &message);
void HandleError(const QString &message);

// The message wrappers hand the box their texts untranslated (the box translates them);
// AskYesNo's platform box shows its text as given.
void ShowMsg(const QString &text);
void ShowWarning(const QString &text);
[[noreturn]] void ShowError(const QString &text);
[[noreturn]] void ShowErrorAndAbort(const QString &text = {});
// The format takes %1, %2 ... filled by the arguments in order.
[[noreturn]] void ShowErrorFmtAndAbort(const QString &format, const QStringList &args);
bool Confirm(const QString &text);
bool AskYesNo(const QString &text);

} // namespace nv::core
