/*
 * Turns a list window's caption and a day into export file names. ExportCaption cleans the
 * caption, and ExcelExportStem cuts it and appends the date. FreeExcelExportPath then adds a
 * numeric suffix until the path names no existing file in the folder.
 */
#include "forms/list/list_export_names.h"

#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace nv::forms {

QString ExportCaption(const QString &caption)
{
    QString out;
    for (const QChar c : caption) {
        if (c == u'/' || c == u'\\')
            out += u'_';
        else if (c.unicode() >= 32)
            out += c;
    }
    // One replace pass can leave a new ".." behind, so it repeats until none is left: "a....b"
    // gives "a..b", then "a.b".
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // Only the emptiness test uses the trimmed text; a non-empty result keeps its surrounding
    // spaces.
    return out.trimmed().isEmpty() ? QStringLiteral("Liste") : out;
}

QString ExcelExportStem(const QString &caption, const QDate &day)
{
    // The caption is cut to 25 characters before cleaning, so cleaning can make it shorter still.
    return ExportCaption(caption.left(25))
           + QStringLiteral("_%1_%2_%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString FreeExcelExportPath(const QString &folder, const QString &caption, const QDate &day,
                            const std::function<int()> &draw)
{
    const QString stem = QDir(folder).filePath(ExcelExportStem(caption, day));
    std::array<bool, 100> tried{};
    for (int left = 100; left > 0; --left) {
        // The double modulo maps any draw, negative ones included, into 0..99: -7 gives -7 + 100 =
        // 93.
        int n = ((draw() % 100) + 100) % 100;
        // Each pass marks one new suffix and there are 100 passes, so an untried suffix always
        // remains for this probe.
        while (tried[size_t(n)])
            n = (n + 1) % 100;
        tried[size_t(n)] = true;
        const QString path = stem + QString::number(n) + QStringLiteral(".xlsx");
        if (!QFileInfo::exists(path))
            return path;
    }
    throw Error(QStringLiteral("Excel dosyası için boş ad kalmadı: ")
                + QDir::toNativeSeparators(folder));
}

} // namespace nv::forms
