/*
 * Translates the platform's mask syntax into a QLineEdit input mask, and reads a shown text back
 * into the value to store. readEditMask splits the mask into up to three fields and checks the
 * save-literals flag and the blank. It then walks the first field, building the Qt mask and
 * `positions`: the literal at each shown place, or a null QChar for an input place. valueOf reads
 * the shown text against `positions`. setPlatformMask keeps the source mask on the edit as a
 * dynamic property, so editedValue parses it again on each read.
 */
#include "platform/grid/editors/edit_mask.h"

#include "platform/grid/model/grid_log.h"
#include "platform/text/formats.h"

#include <QLineEdit>

namespace nv::grid
{

Q_LOGGING_CATEGORY(lcGrid, "nv.grid")

namespace
{
// Characters that mean something in a Qt input mask, written escaped when they are literals.
bool isQtMaskCharacter(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};").contains(c);
}

// The Qt mask character of a platform input character; a null QChar when it is a literal.
QChar qtInput(QChar c)
{
    switch (c.unicode()) {
    case 'L':
        return u'A';
    case 'l':
        return u'a';
    case 'A':
        return u'N';
    case 'a':
        return u'n';
    case 'C':
        return u'X';
    case 'c':
        return u'x';
    case '0':
        return u'9';
    case '9':
        return u'0';
    case '#':
        return u'#';
    default:
        return QChar();
    }
}

// Splits at the ';' that are not escaped; false when the mask ends in a lone '\'.
bool splitFields(const QString &mask, QStringList &fields)
{
    QString cur;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // An escaped character is copied with its backslash, so an escaped ';' stays inside its
        // field and the mask walk below still sees the escape.
        if (c == u'\\') {
            if (i + 1 >= mask.size())
                return false;
            cur += c;
            cur += mask[++i];
        } else if (c == u';') {
            fields << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field is added even when empty, so "a;1;" gives three fields and the default blank
    // stays.
    fields << cur;
    return true;
}

EditMask unreadable(const QString &mask, const char *why)
{
    qCWarning(lcGrid).noquote() << "edit mask" << mask << "cannot be read (" << why
                                << "); the editor stays unmasked";
    EditMask m;
    m.valid = false;
    return m;
}
} // namespace

EditMask readEditMask(const QString &platformMask)
{
    EditMask out;
    // An empty mask is valid and empty, so the edit gets no input mask.
    if (platformMask.isEmpty())
        return out;
    QStringList fields;
    if (!splitFields(platformMask, fields))
        return unreadable(platformMask, "a '\\' ends it");
    if (fields.size() > 3)
        return unreadable(platformMask, "more than three fields");
    if (fields.size() >= 2) {
        // An empty or "1" second field keeps literals saved; "0" drops them.
        const QString save = fields[1].trimmed();
        if (save == QLatin1String("0"))
            out.saveLiterals = false;
        else if (!save.isEmpty() && save != QLatin1String("1"))
            return unreadable(platformMask, "the save-literals field is neither 0 nor 1");
    }
    if (fields.size() == 3) {
        if (fields[2].size() > 1)
            return unreadable(platformMask, "the blank is more than one character");
        if (fields[2].size() == 1)
            out.blank = fields[2][0];
    }
    const QString &mask = fields[0];
    QString qt;
    auto literal = [&](QChar c) {
        if (isQtMaskCharacter(c))
            qt += u'\\';
        qt += c;
        out.positions << c;
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            // splitFields kept every backslash together with the character after it, so one always
            // follows here.
            literal(mask[++i]);
        } else if (c == u'!') {
            continue;
        } else if (c == u'<' && i + 1 < mask.size() && mask[i + 1] == u'>') {
            // "<>" turns case conversion off, which Qt writes as '!'.
            qt += u'!';
            ++i;
        } else if (c == u'>' || c == u'<') {
            qt += c;
        } else if (c == u'/') {
            literal(fmt::DateSeparator);
        } else if (c == u':') {
            literal(fmt::TimeSeparator);
        } else if (c == u'_') {
            literal(u' ');
        } else if (const QChar q = qtInput(c); !q.isNull()) {
            qt += q;
            out.positions << QChar();
        } else {
            literal(c);
        }
    }
    // A mask made only of '!' and case markers has no positions, so the edit stays unmasked.
    if (out.positions.isEmpty())
        return out;
    // For "!99/99/0000;1;_": the '!' is dropped, each 9 gives Qt 0, each 0 gives Qt 9, each slash
    // gives the date separator (escaped when Qt would read it), and the blank '_' ends the mask.
    // That is ten positions in all.
    out.inputMask = qt + u';' + out.blank;
    return out;
}

QString EditMask::valueOf(const QString &displayText) const
{
    if (inputMask.isEmpty())
        return displayText;
    QString value;
    bool typed = false;
    for (int i = 0; i < positions.size(); ++i) {
        // Positions past the end of the shown text count as blanks.
        const QChar shown = i < displayText.size() ? displayText[i] : blank;
        if (!positions[i].isNull()) {
            if (saveLiterals)
                value += positions[i];
        } else if (shown != blank) {
            value += shown;
            typed = true;
        }
    }
    // Even with literals saved, a fully blank text gives an empty value rather than the literals
    // alone.
    return typed ? value : QString();
}

void applyEditMask(QLineEdit *edit, const EditMask &mask)
{
    edit->setInputMask(mask.valid ? mask.inputMask : QString());
}

QString maskedValue(const QLineEdit *edit, const EditMask &mask)
{
    if (!mask.valid || mask.isEmpty())
        return edit->text();
    return mask.valueOf(edit->displayText());
}

namespace
{
const char *const maskProperty = "nvEditMask";
} // namespace

void setPlatformMask(QLineEdit *edit, const QString &platformMask)
{
    const EditMask mask = readEditMask(platformMask);
    applyEditMask(edit, mask);
    // Only a mask that yields an input mask is kept. An unreadable one is stored as empty, so
    // editedValue falls back to the plain text.
    edit->setProperty(maskProperty, mask.isEmpty() ? QString() : platformMask);
}

QString editedValue(const QLineEdit *edit)
{
    const QString mask = edit->property(maskProperty).toString();
    return mask.isEmpty() ? edit->text() : maskedValue(edit, readEditMask(mask));
}

} // namespace nv::grid
