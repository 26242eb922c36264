#pragma once
// The SMS window's tests: the loopback HTTP stub as every provider (plain http allowed by the
// test's Deployment.ini), short time-outs, a fixed clock, and the run logs read back.
#include "http_stub.h"
#include "nvtest.h"

#include "forms/base/form_ml.h"
#include "messaging/sms_requests.h"
#include "platform/app_folder.h"

#include <QFile>
#include <QStringList>

namespace nvtest
{

// Frees a framework window through its destroy step.
struct FreeWindow {
    void operator()(QWidget *w) const { nv::forms::FreeForm(w); }
};

inline const QDateTime kSmsNow(QDate(2026, 3, 4), QTime(5, 6, 7));
// 4 March 2026 is day 46085 after 30.12.1899; 05:06:07 is 0.2125... of a day.
inline const QString kSmsRunLog = QStringLiteral("SMS46085212.Txt");
inline const QString kSmsDailyLog = QStringLiteral("Sms_04.03.26.log");

// The values of a run log's lines, in order.
inline QStringList smsLogLines(const TempHome &home, const QString &name)
{
    QFile f(home.file(QStringLiteral("Actions/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
        const qsizetype at = line.indexOf(QStringLiteral(")="));
        if (at >= 0)
            out << line.mid(at + 2);
    }
    return out;
}

// Deployment.ini with each provider host at the stub, plain http allowed.
inline void writeSmsDeployment(const TempHome &home, const QString &base, bool plainAllowed = true)
{
    QByteArray text = "[SMS]\r\n";
    for (const char *key : {"URL Post Host", "Gateway Host", "SOAP Host"})
        text += QByteArray(key) + '=' + base.toUtf8() + "\r\n";
    if (plainAllowed)
        text += "Plain HTTP Allowed=1\r\n";
    home.writeFile(QStringLiteral("Deployment.ini"), text);
}

inline void setUpSmsValues()
{
    using namespace nv::messaging;
    resetSmsValues();
    SmsValues &v = smsValues();
    v.now = [] { return kSmsNow; };
    v.httpOptions = {10000, 10000};
    v.urlFormOptions = {10000, 300};
}

} // namespace nvtest
