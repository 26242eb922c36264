#include "core/data/logs.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/ini/append_log.h"
#include "platform/text/formats.h"
#include "platform/ui/prompt.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

namespace nv::core {

namespace {

const QString kStopped = QStringLiteral("Program Akışı Durduruldu");

// A key `section` does not hold yet: `key`, else `key` + " #n" with n from 2 up. The suffixes
// are taken in order, so the first free one is searched by halving, not one by one.
QString freeKey(const ini::AppendLog &log, const QString &section, const QString &key)
{
    if (!log.holds(section, key))
        return key;
    const QString base = key.trimmed() + QStringLiteral(" #");
    auto taken = [&](int n) { return log.holds(section, base + QString::number(n)); };
    int used = 1; // the key itself
    int free = 2;
    while (taken(free)) {
        used = free;
        free *= 2;
    }
    while (free - used > 1) {
        const int mid = used + (free - used) / 2;
        (taken(mid) ? used : free) = mid;
    }
    return base + QString::number(free);
}

QString runLogFileName(const QString &fileName)
{
    // The name's folder part goes (the Windows separators), then "/" becomes "." so that a
    // date like 14/12/2026 stays in the name.
    QString name = fileName;
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name.replace(u'/', u'.');
    return name;
}

// Fills %1, %2 ... in one pass, so that an argument holding "%2" is not filled again.
QString fillArgs(const QString &format, const QStringList &args)
{
    QString out;
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'%' && i + 1 < format.size() && format[i + 1].isDigit()) {
            qsizetype j = i + 1;
            int n = 0;
            while (j < format.size() && format[j].isDigit() && j - i <= 2)
                n = n * 10 + format[j++].digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool writeErrorEntry(const QString &path, const QString &section, const QString &time,
                     const QString &key, const QString &message)
{
    ini::AppendLog &log = ini::AppendLog::at(path);
    log.setKeyScope(section, time);
    return log.refresh() && log.append(section, freeKey(log, section, key), message);
}

} // namespace

// --- logs ------------------------------------------------------------------------------------

void AppendActionLog(const QString &fileName, const QString &line)
{
    AppendActionLog(fileName, line, QDateTime::currentDateTime());
}

void AppendActionLog(const QString &fileName, const QString &line, const QDateTime &now)
{
    try {
        const QString name = runLogFileName(fileName);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return;
        const QString path = ensureProgramFolder(QStringLiteral("Actions")) + name;
        const QString section = QStringLiteral("Liste");
        const QString stamp = fmt::shortDate(now.date()) + QLatin1Char(' ')
                              + fmt::longTime(now.time()) + QStringLiteral(" (");
        ini::AppendLog &log = ini::AppendLog::at(path);
        // Only the keys of this second can collide with the one drawn.
        log.setKeyScope(section, stamp);
        if (!log.refresh())
            return;
        // Two lines of one second may draw the same number. Then the other numbers of 10..98
        // are tried in turn from the drawn one; when all are taken in that second, the drawn
        // key gets a suffix " #2", " #3" ... (see freeKey). Either way every line is kept.
        const int drawn = QRandomGenerator::global()->bounded(10, 99);
        QString key;
        for (int i = 0; i < 89; ++i) {
            const QString k = stamp + QString::number((drawn - 10 + i) % 89 + 10)
                              + QLatin1Char(')');
            if (!log.holds(section, k)) {
                key = k;
                break;
            }
        }
        if (key.isEmpty())
            key = freeKey(log, section, stamp + QString::number(drawn) + QLatin1Char(')'));
        log.append(section, key, line);
    } catch (const std::exception &) {
        // A run-log line that cannot be written is lost without a message.
    }
}

void SaveErrorLog(const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString folder;
    QString path;
    bool ok = false;
    try {
        folder = ensureProgramFolder(QStringLiteral("Errors"));
        path = programPath(QStringLiteral("Errors/ErrorLog.Txt"));
        const QString section = fmt::shortDate(now.date());
        const QString key = fmt::longTime(now.time()) + QStringLiteral(" : ")
                            + (FSDM ? FSDM->User : QString());
        const QString time = fmt::longTime(now.time());
        ok = writeErrorEntry(path, section, time, key, message);
        if (!ok) {
            // Put the unwritable file aside and start a fresh one with this message.
            if (QFile::rename(path, folder + fmt::shortDate(now.date())
                                        + QStringLiteral("ErrorLog.Txt")))
                writeErrorEntry(path, section, time, key, message);
        }
    } catch (const std::exception &) {
    }
}

void HandleError(const QString &message)
{
    const QString section = QStringLiteral("Error Handling");
    // Without a readable setting (no data module yet, the table unreadable) the defaults hold:
    // the error is shown rather than lost.
    const QString show =
        ReadConfigChecked(section, QStringLiteral("Error Mesajlarini Goster"), QStringLiteral("1"))
            .value_or(QStringLiteral("1"));
    if (show == QLatin1String("1"))
        ShowError(message);
    const QString save =
        ReadConfigChecked(section, QStringLiteral("Error Mesajlarini Kaydet"), QStringLiteral("1"))
            .value_or(QStringLiteral("1"));
    if (save == QLatin1String("1"))
        SaveErrorLog(message);
}

// --- message wrappers ------------------------------------------------------------------------

// The texts go to the box untranslated: the box translates what it shows.

void ShowMsg(const QString &text)
{
    prompt::show(prompt::Kind::Information, text);
}

void ShowWarning(const QString &text)
{
    prompt::show(prompt::Kind::Warning, text);
}

void ShowError(const QString &text)
{
    prompt::show(prompt::Kind::Error, text);
    throw Abort();
}

void ShowErrorAndAbort(const QString &text)
{
    ShowError(text.isEmpty() ? kStopped : text);
}

void ShowErrorFmtAndAbort(const QString &format, const QStringList &args)
{
    ShowError(format.isEmpty() ? kStopped : fillArgs(format, args));
}

bool Confirm(const QString &text)
{
    return prompt::show(prompt::Kind::Question, text) == prompt::Answer::Yes;
}

bool AskYesNo(const QString &text)
{
    return prompt::show(prompt::Kind::YesNoCancel, text, prompt::applicationTitle())
           == prompt::Answer::Yes;
}

} // namespace nv::core
