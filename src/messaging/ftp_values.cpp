/*
 * Keeps the transfer unit's settings in one function-local FtpValues, which LoadFtpValues fills
 * from the "ftp params" settings and the active module. The clock and the pauses go through
 * optional seams that tests can replace, and resetFtpValues clears the values and the seams alike.
 */
#include "messaging/ftp_values.h"

#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/app_folder.h"

#include <QThread>

namespace nv::messaging {

namespace {
const QString kSection = QStringLiteral("ftp params");
const QString kHostKey = QStringLiteral("host II");
}

FtpValues &ftpValues()
{
    static FtpValues values;
    return values;
}

void resetFtpValues()
{
    ftpValues() = FtpValues{};
}

// The root is chosen by ActiveModule, and 4 and 8 share one root; any other number, e.g. 2 with
// code "ABC", gives the module code itself ("ABC").
QString RemoteRootFor(int activeModule, const QString &moduleCode)
{
    QString root;
    switch (activeModule) {
    case 1: root = QStringLiteral("VozevazE4/"); break;
    case 4:
    case 8: root = QStringLiteral("Delvo/Delvo/"); break;
    case 16: root = QStringLiteral("ZIRa4/ZIRa4/"); break;
    case 128: root = QStringLiteral("Personel/Personel/"); break;
    default: root = moduleCode; break;
    }
    // This check runs after the switch, so module code "TEKNIK" wins over every ActiveModule.
    if (moduleCode == QLatin1String("TEKNIK"))
        root = QStringLiteral("DudereRazovu/DudereRazovu/");
    return root;
}

void LoadFtpValues()
{
    FtpValues &v = ftpValues();
    const core::DataModuleValues &g = core::gv();
    v.host = core::ReadConfig(kSection, kHostKey, QString());
    v.user = core::ReadConfig(kSection, QStringLiteral("username II"), QString());
    v.password = core::ReadProtectedConfig(kSection, QStringLiteral("password II"), QString());
    v.remoteRoot = RemoteRootFor(g.ActiveModule, g.ModuleCode);
    v.localRoot = programFolder();
    v.setupName = g.ModuleCode + QStringLiteral("Setup.exe");
}

bool FtpServerConfigured()
{
    return !core::ReadConfig(kSection, kHostKey, QString()).trimmed().isEmpty();
}

QString FtpStamp()
{
    const FtpValues &v = ftpValues();
    // An unset now seam falls back to the system clock; the stamp holds only digits and
    // underscores, with the date first, then two underscores and the time.
    const QDateTime t = v.now ? v.now() : QDateTime::currentDateTime();
    return t.toString(QStringLiteral("dd_MM_yyyy__hh_mm_ss"));
}

void FtpPause(int ms)
{
    const FtpValues &v = ftpValues();
    if (v.pause)
        v.pause(ms);
    else
        QThread::msleep(ms);
}

} // namespace nv::messaging
