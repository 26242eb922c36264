#include "output/layout/report_files.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "output/values/output_state.h"
#include "platform/app_folder.h"
#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace nv::output {

namespace {

// The folder name without its trailing separator: one folder right below the program folder.
QString checkedFolder(const QString &folder)
{
    QString name = folder;
    if (name.endsWith(u'\\') || name.endsWith(u'/'))
        name.chop(1);
    if (!isPlainFileName(name))
        throw Error(QStringLiteral("Geçersiz rapor dizini : ") + folder);
    return name;
}

// Each ";" entry of a file name is one plain file name.
void checkFileName(const QString &fileName)
{
    for (const QString &part : fileName.split(u';'))
        if (!isPlainFileName(part))
            throw Error(QStringLiteral("Geçersiz rapor dosyası adı : ") + fileName);
}

// What tells a file that the transfer replaced from the one that was there.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;

    bool operator==(const FileIdentity &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               size == o.size;
    }
};

FileIdentity identityOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, st.st_dev, st.st_ino, st.st_mtim, st.st_size};
}

const QString kVersionSection = QStringLiteral("Rapor Versiyon");

} // namespace

bool FtpdenDosyaIndir(const QString &files, const QString &folder)
{
    const auto &hook = outputState().transfer.FtpdenDosyaIndir;
    return hook ? hook(files, folder) : false;
}

bool FtpyeDosyaYukle(const QString &files, const QString &folder)
{
    const auto &hook = outputState().transfer.FtpyeDosyaYukle;
    return hook ? hook(files, folder) : false;
}

bool FtpdenDizinIndir(const QString &remoteFolder, const QString &localFolder)
{
    const auto &hook = outputState().transfer.FtpdenDizinIndir;
    return hook ? hook(remoteFolder, localFolder) : false;
}

QString ReplaceFileExtSql(const QString &fileName, const QString &newExt)
{
    // A string function: the name's last dot needs no database.
    const QString name = fileName.toUpper();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    return name.left(dot) + newExt.toUpper();
}

void CopyLocalizedFile(const QString &fileName, const QString &folder)
{
    const core::DataModuleValues &v = core::gv();
    if (!v.TranslationOn)
        return;
    checkFileName(fileName);
    const QString plain = checkedFolder(folder);
    const QString language = v.LanguageCode.toLower();
    const QString localized = checkedFolder(plain + u'_' + language);
    const QString target = ensureProgramFolder(localized) + fileName;
    if (QFileInfo::exists(programPath(localized + u'/' + fileName)))
        return;
    ensureProgramFolder(plain);
    QString source = programPath(plain + u'/' + fileName);
    if (language != QLatin1String("en")) {
        const QString english = programPath(plain + QStringLiteral("_en/") + fileName);
        if (QFileInfo(english).isFile())
            source = english;
    }
    if (QFileInfo(source).isFile() && !QFile::copy(source, target))
        throw Error(QStringLiteral("Dosya kopyalanamadı : ") + source);
}

bool UpdateReportFromFtp(const QString &fileName, const QString &folder, const QString &version)
{
    if (core::ReadConfig(QStringLiteral("ftp"),
                         QStringLiteral("Raporlari Otomatik ftp sitesinden guncelle"),
                         QStringLiteral("1"))
        == QLatin1String("0"))
        return false;
    checkFileName(fileName);
    const QString dir = checkedFolder(folder) + u'\\';
    const QString local = programPath(dir + fileName.section(u';', 0, 0));
    const FileIdentity before = identityOf(local);
    if (before.exists && core::ReadConfig(kVersionSection, fileName, version) == version)
        return false;
    // Without a server a download could only fail: none is tried, and no password asked.
    if (const auto &configured = outputState().transfer.serverConfigured; configured && !configured())
        return false;
    FtpdenDosyaIndir(dir + fileName, dir);
    // Only a file the download brought carries the new version: an old copy left in place
    // keeps its own, so that the next run tries again.
    const FileIdentity after = identityOf(local);
    if (after.exists && !(after == before))
        core::WriteConfig(kVersionSection, fileName, version);
    return true;
}

} // namespace nv::output
