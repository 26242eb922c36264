/*
 * Small data-module helpers: file prompts that hand a "Text|*.txt" filter to the platform prompt
 * in Qt form, a GUID, the four-number program version, the host name, the e-invoice mode kept in a
 * file-level value, and a timing trace held in one static record. ReadEInvoiceMode must run before
 * CurrentEInvoiceMode can return anything but None. The trace is gated by a compile-time constant
 * set to false, so TimingTraceAdd returns at once and TimingTraceLines stays empty.
 */
#include "core/data/utilities.h"

#include "core/data/settings.h"
#include "platform/error.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>
#include <QWidget>

namespace nv::core {

QString QtFileFilter(const QString &filter)
{
    return prompt::qtFileFilter(filter);
}

QString KayitDosyasiSec(const QString &filter, const QString &title)
{
    // The prompt yields no value when the user cancels, and value_or turns that into an empty
    // string.
    return prompt::askSaveFile(title, QtFileFilter(filter)).value_or(QString());
}

QString AcilacakDosyaSec(const QString &filter, const QString &title)
{
    return prompt::askOpenFile(title, QtFileFilter(filter)).value_or(QString());
}

QString YeniGuidStr()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString FourPartVersion(const QString &version)
{
    // Every dot-separated part of the trimmed text must parse as an unsigned number, so "2.x" and
    // "2..5" (an empty part) both raise, as do a blank text and more than four parts.
    QStringList parts = version.trimmed().split(u'.');
    bool ok = !version.trimmed().isEmpty() && parts.size() <= 4;
    for (const QString &p : parts) {
        bool n = false;
        p.toUInt(&n);
        ok = ok && n;
    }
    if (!ok)
        throw Error(QStringLiteral("The program file has no version information"));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join(u'.');
}

QString ExeVersiyonu()
{
#ifdef NV_EXE_VERSION
    // A version defined at build time takes precedence over the one the application sets at run
    // time.
    return FourPartVersion(QStringLiteral(NV_EXE_VERSION));
#else
    return FourPartVersion(QCoreApplication::applicationVersion());
#endif
}

QString BilgisayarAdi()
{
    return QSysInfo::machineHostName().left(256);
}

namespace {

EInvoiceMode g_eInvoiceMode = EInvoiceMode::None;

} // namespace

void ReadEInvoiceMode()
{
    // The integrator flag, default "0", becomes the default of the mode setting, so the mode falls
    // back to it when no EFatura value is configured.
    const QString integrator = ReadConfig(QStringLiteral("EFaturaEnt"),
                                          QStringLiteral("Entegratör Kullanılıyor"),
                                          QStringLiteral("0"));
    const QString mode = ReadConfig(
        QStringLiteral("EFatura"),
        QStringLiteral("EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"),
        integrator);
    bool ok = false;
    const int n = mode.trimmed().toInt(&ok);
    // Only 0 to 3 map to a mode: "2" gives Portal, while "5" or "abc" give None.
    g_eInvoiceMode = ok && n >= 0 && n <= 3 ? EInvoiceMode(n) : EInvoiceMode::None;
}

EInvoiceMode CurrentEInvoiceMode()
{
    return g_eInvoiceMode;
}

// --- timing trace ----------------------------------------------------------------------------

namespace {

// No setting or operation turns the trace on.
constexpr bool kTimingTraceOn = false;

struct TimingTrace
{
    QStringList lines;
    QDateTime previous;
    QString activeWindow;
};

TimingTrace &timingTrace()
{
    static TimingTrace t;
    return t;
}

} // namespace

QString TimingTraceLine(const QString &text, const QDateTime &previous, const QDateTime &current,
                        qint64 sincePreviousMs)
{
    // With no valid previous time the duration is 0; otherwise 1234 ms shows as "1 sn 234 sl".
    const qint64 ms = previous.isValid() ? previous.msecsTo(current) : 0;
    const QString clock = QStringLiteral("HH:mm:ss.zzz");
    return text.leftJustified(30, u' ') + u'~' + previous.toString(clock) + u' '
           + current.toString(clock) + QStringLiteral(" ~ Süre: ") + QString::number(ms / 1000)
           + QStringLiteral(" sn ") + QString::number(ms % 1000)
           + QStringLiteral(" sl   Kayıp Süre : ")
           + QTime(0, 0).addMSecs(int(sincePreviousMs)).toString(clock);
}

void TimingTraceAdd(const QString &text, int kind)
{
    // The kind argument has no effect on the trace.
    Q_UNUSED(kind);
    if (!kTimingTraceOn)
        return;
    TimingTrace &t = timingTrace();
    const QDateTime now = QDateTime::currentDateTime();
    // A heading line is added only when the active window's name and title change.
    if (QWidget *w = QApplication::activeWindow()) {
        const QString name = w->objectName() + QStringLiteral(" - ") + w->windowTitle();
        if (name != t.activeWindow) {
            t.activeWindow = name;
            t.lines << name;
        }
    }
    // The first entry measures from now, so both its duration and lost time are 0.
    const QDateTime previous = t.previous.isValid() ? t.previous : now;
    // The same interval is passed as both the duration and the lost time.
    t.lines << TimingTraceLine(text, previous, now, previous.msecsTo(now));
    t.previous = now;
}

void TimingTraceSql(const QString &text)
{
    TimingTraceAdd(text, 1);
}

QStringList TimingTraceLines()
{
    // Returns a copy of the lines.
    return timingTrace().lines;
}

} // namespace nv::core
