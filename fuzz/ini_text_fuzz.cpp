// The text of an INI file: every section and key read as text, integer and switch; the input
// written as one value, which keeps to its own line; the text written back reads as the same
// values.
#include "fuzz_support.h"
#include "platform/ini/ini_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using nv::ini::IniFile;
    const QString text = nvfuzz::text(data, size);
    IniFile ini = IniFile::fromText(text);
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            ini.readInteger(section, key, -1);
            ini.readBool(section, key, false);
            IniFile::multiLine(IniFile::oneLine(ini.readString(section, key)));
        }
    }
    const QStringList sections = ini.sections();
    ini.writeString(sections.isEmpty() ? QStringLiteral("Genel") : sections.last(),
                    QStringLiteral("Anahtar"), text.trimmed());
    const IniFile again = IniFile::fromText(ini.text());
    if (again.sections() != ini.sections())
        __builtin_trap();
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            if (again.value(section, key) != ini.value(section, key))
                __builtin_trap();
    return 0;
}
