#pragma once
// Deployment.ini in the program folder: written by whoever installs, only read here. It is read
// once and again only when it changes (a watcher on the file and on its folder tells, through
// the application's event loop) or when the program folder changes, so that reading a value
// costs no file system call.
#include <QString>

namespace nv {

// The value of a deployment setting; empty when missing. Throws nv::Error when the file is
// there but refused (no regular file, too large, unreadable).
QString deploymentValue(const QString &section, const QString &key);
// The next value reads the file again: for a writer in this program that cannot wait for the
// change to be told (tests that write the file and read it back at once).
void forgetDeployment();

} // namespace nv
