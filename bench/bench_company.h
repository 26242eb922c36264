#pragma once
// The benchmarks' company: a program folder of its own with a SQLite company file, the data
// module started on it.
#include "core/data/fsdm.h"
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace benchdb
{

inline void startCompanyFile(const QTemporaryDir &home)
{
    qputenv("SANTRAL_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(home.filePath(QStringLiteral("DB")));
    {
        nv::ini::IniFile ini(home.filePath(QStringLiteral("Database.ini")));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
                        QStringLiteral("0"));
        ini.writeString(QStringLiteral("Hotel"), QStringLiteral("Veri Tabanı Dosyası"),
                        QStringLiteral("DB\\BENCH.DB"));
        ini.flush();
    }
    nv::core::CreateDataModule();
}

} // namespace benchdb
