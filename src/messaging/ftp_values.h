#pragma once
// The transfer unit's module values and seams, in one struct with a reset so tests start clean.
#include "platform/net/ftp_client.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace nv::messaging {

struct FtpValues
{
    // Set at each connect.
    QString host;
    QString user;
    QString password;
    QString remoteRoot; // ends with "/"
    QString localRoot;  // the program folder, ends with "/"
    QString setupName;

    // Seams: the clock of the stamps, the pauses, and the client's options for a host, user
    // and password (the port and the TLS settings of the deployment by default).
    std::function<QDateTime()> now;
    std::function<void(int ms)> pause;
    std::function<net::FtpOptions(const QString &host, const QString &user,
                                  const QString &password)>
        clientOptions;
    // The connection test; empty: InternetBagliMi.
    std::function<bool()> online;
};

FtpValues &ftpValues();
void resetFtpValues();

// The remote root of a module: by ActiveModule, else ModuleCode; "TEKNIK" apart.
QString RemoteRootFor(int activeModule, const QString &moduleCode);
// Reads the settings into the module values ("ftp params").
void LoadFtpValues();
// Whether an update server is configured (its host set).
bool FtpServerConfigured();

// "dd_mm_yyyy__hh_mm_ss" of the injected clock.
QString FtpStamp();
void FtpPause(int ms);

} // namespace nv::messaging
