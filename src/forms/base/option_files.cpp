/*
 * Keeps a combo box's option list in a text file of the OPT folder. LoadComboItemsFromFile
 * resolves the file, seeds it from the program folder when only that copy exists, then fills the
 * combo from the file's lines or, when the read yields nothing, writes the combo's current items
 * out as the file. writeLines ends every line with CR LF and linesOf drops the last empty piece,
 * so a list written here reads back as the same items.
 */
#include "forms/base/option_files.h"

#include "core/data/sql_helpers.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/outside_file.h"
#include "platform/text/codec.h"

#include <QComboBox>
#include <QFile>
#include <QSaveFile>

namespace nv::forms {

namespace {

// The lines of a text as a string list reads them: CR LF or LF ends a line, and a last line
// break makes no empty line.
QStringList linesOf(const QString &text)
{
    // Example: "a\r\nb\r\n" splits to "a\r", "b\r" and "", the CRs are chopped, and the trailing
    // "" is removed, giving ["a", "b"].
    QStringList lines = text.split(u'\n');
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeLines(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(path);
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
}

} // namespace

void LoadComboItemsFromFile(QComboBox *combo, const QString &name)
{
    // A name holding ".txt" anywhere is kept as it is; any other name gets ".txt" appended.
    QString file = name.isEmpty() ? combo->objectName() + QStringLiteral(".txt") : name;
    if (!file.contains(QLatin1String(".txt")))
        file += QStringLiteral(".txt");
    const QString path = resolveNoCase(core::OPTFolder(), file);
    if (!QFile::exists(path)) {
        const QString beside = programPath(file);
        if (QFile::exists(beside))
            core::CopyFileTo(beside, path);
    }
    const std::optional<QByteArray> bytes = readOutsideFile(path, MaxOptionListBytes);
    if (!bytes) {
        // The current items are saved so that the next load finds this list as the file.
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        writeLines(path, current);
        return;
    }
    const QStringList items = linesOf(codec::decodePlainText(*bytes));
    // The old items are cleared first, so the file's lines replace the list rather than extend it.
    combo->clear();
    combo->addItems(items);
}

} // namespace nv::forms
