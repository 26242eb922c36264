#pragma once
// The transfer routines the report windows call (through output's module state), and the
// messaging library's registration.
#include <QString>

namespace nv::messaging {

// Qt's network information when a backend is there; true without one.
bool InternetBagliMi();

// File lists: entries separated by ";", relative to the program folder, "\" between folder and
// name. Declining a confirmation answers true; a failed file or connection answers false. A
// refused key password throws nv::Error.
bool FtpdenDosyaIndir(const QString &files, const QString &defaultFolder);
bool FtpyeDosyaYukle(const QString &files, const QString &defaultFolder);
bool FtpdenDizinIndir(const QString &remoteFolder, const QString &localFolder);

// Registers TFStdFtp, TFRehber and TFSendSMS and installs the three routines into output's transfer hooks.
void RegisterMessaging();

} // namespace nv::messaging
