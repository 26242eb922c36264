#pragma once
// Deployment.ini in the program folder: written by whoever installs, only read here.
#include <QString>

namespace nv {

// The value of a deployment setting; empty when missing.
QString deploymentValue(const QString &section, const QString &key);

} // namespace nv
