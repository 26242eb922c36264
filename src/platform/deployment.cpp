#include "platform/deployment.h"

#include "platform/app_folder.h"
#include "platform/ini/ini_file.h"

namespace nv {

QString deploymentValue(const QString &section, const QString &key)
{
    return ini::IniFile(programPath("Deployment.ini")).readString(section, key);
}

} // namespace nv
