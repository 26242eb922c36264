/*
 * Reads, writes and splits RPR report files, and takes from their print template what a report run
 * needs: a title line, the bracketed fields of the detail lines, each field's kind from its ":N"
 * or ":D" mark, and the layout file name. ParseRprLines splits the lines that ReadRprLines gives
 * into the SQL, an optional output type and the template. RprTitle, RprFields and RprKindOf then
 * read only the template lines. UpperLatinLetters and the field-name checks are shared by these
 * readers and by the report SQL code.
 */
#include "output/legacy/rpr_file.h"

#include "output/text/text_template_file.h"
#include "platform/error.h"

#include <QDir>
#include <QSaveFile>

namespace nv::output {

QString UpperLatinLetters(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

std::optional<QStringList> ReadRprLines(const QString &path)
{
    return ReadTemplateFile(path);
}

void WriteRprLines(const QString &path, const QStringList &lines)
{
    // The UTF-8 byte-order mark goes first, so that reading the file back takes it as UTF-8 rather
    // than the ANSI code page.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &l : lines)
        bytes += l.toUtf8() + "\r\n";
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
    // commit leaves the old file in place and throws.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QDir::toNativeSeparators(path) + QStringLiteral(" yazılamadı"));
}

RprFile ParseRprLines(const QStringList &lines)
{
    RprFile file;
    if (lines.isEmpty())
        return file;
    file.sql = lines.first();
    file.templateLines = lines.mid(1);
    if (!file.templateLines.isEmpty()) {
        QString second = file.templateLines.first();
        // Blanks are dropped before the integer test, so " 2 " gives output type 2 and leaves the
        // template. "SAYFA 2" fails toInt and stays a template line.
        second.remove(u' ');
        bool ok = false;
        const int type = second.toInt(&ok);
        if (ok) {
            file.outputType = type;
            file.templateLines.removeFirst();
        }
    }
    return file;
}

QString RprTitle(const QStringList &templateLines)
{
    static const QStringList words{
        QStringLiteral("LİSTESİ"), QStringLiteral("R A P O R U"), QStringLiteral("RAPORU"),
        QStringLiteral("L İ S T E S İ"), QStringLiteral("L I S T"), QStringLiteral("LIST"),
        QStringLiteral("R E P O R T"), QStringLiteral("REPORT")};
    QString title;
    // The outer loop never stops early, so when several lines match, the last one is the title.
    for (const QString &line : templateLines) {
        const QString upper = UpperLatinLetters(line);
        for (const QString &w : words)
            if (upper.contains(w)) {
                title = line;
                // This leaves only the word loop; the scan goes on with the next line.
                break;
            }
    }
    return title.trimmed();
}

bool IsRprDetailLine(const QString &line)
{
    return line.contains(u'{') && line.contains(u'}');
}

bool IsFieldNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool IsPlainFieldName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!IsFieldNameChar(c))
            return false;
    return true;
}

QString RprCellField(const QString &cell)
{
    // The template language's markers: group, format and alignment marks, the number and
    // money marks the designer writes ("$TUTAR:N"), and blanks.
    static const QString markers = QStringLiteral("~>+^[]$€| ");
    QString name;
    for (QChar c : cell)
        if (!markers.contains(c))
            name += c;
    // "$TUTAR:N" loses "$" above and then ":N" here, giving "TUTAR".
    const qsizetype colon = name.indexOf(u':');
    if (colon >= 0)
        name.remove(colon, 2);
    // A "#" cell, or a name left with another character such as "A.B", yields empty, and RprFields
    // skips it.
    if (name.contains(u'#') || !IsPlainFieldName(name))
        return {};
    return name;
}

QStringList RprFields(const QStringList &templateLines, bool everyLine)
{
    QStringList fields;
    for (const QString &line : templateLines) {
        // Non-detail lines are skipped unless `everyLine` is set, as for SBL reports.
        if (!everyLine && !IsRprDetailLine(line))
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype open = line.indexOf(u'[', from);
            if (open < 0)
                break;
            const qsizetype close = line.indexOf(u']', open + 1);
            // A "[" with no "]" after it ends the scan of this line; cells found earlier on the
            // line are kept.
            if (close < 0)
                break;
            const QString field = RprCellField(line.mid(open + 1, close - open - 1));
            if (!field.isEmpty())
                fields << field;
            from = close + 1;
        }
    }
    return fields;
}

RprFieldKind RprKindOf(const QStringList &templateLines, const QString &field)
{
    if (field.isEmpty())
        return RprFieldKind::Text;
    // Both the joined template and the name are upper-cased, so "tutar:n" marks TUTAR. Joining the
    // lines lets the mark sit on any line.
    const QString text = UpperLatinLetters(templateLines.join(u'\n'));
    const QString name = UpperLatinLetters(field);
    auto marked = [&](const QString &mark) {
        const QString needle = name + mark;
        for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1))
            if (at == 0 || !IsFieldNameChar(text[at - 1]))
                return true;
        return false;
    };
    // Number is tested before Date, so a field marked both ways counts as a number.
    if (marked(QStringLiteral(":N")))
        return RprFieldKind::Number;
    if (marked(QStringLiteral(":D")))
        return RprFieldKind::Date;
    return RprFieldKind::Text;
}

bool IsSblReport(const QString &reportName)
{
    return reportName.contains(QLatin1String(".SBL"), Qt::CaseInsensitive);
}

QString RprLayoutName(const QString &reportName)
{
    QString base = reportName;
    // The first ".RPR" in any case is cut, so "Satis.rpr" gives "Satis.FR3". Without it, a dot at
    // position 0 is not cut, so ".x" gives ".x.FR3".
    const qsizetype rpr = base.indexOf(QLatin1String(".RPR"), 0, Qt::CaseInsensitive);
    if (rpr >= 0) {
        base.truncate(rpr);
    } else {
        const qsizetype dot = base.lastIndexOf(u'.');
        if (dot > 0)
            base.truncate(dot);
    }
    return base + QStringLiteral(".FR3");
}

} // namespace nv::output
