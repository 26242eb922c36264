#pragma once
// The platform's edit masks ("!99/99/0000;1;_": the mask, the save-literals flag, the blank
// character) read for QLineEdit's input masks. Mask characters: L/l letter, A/a letter or
// digit, C/c any character, 0/9 digit, # digit or sign (upper case required, lower case or 9
// optional), > < <> case, \ a literal, / and : the date and time separators, _ a blank, "!"
// (leading blanks) has no input-mask form and is dropped; anything else is a literal.
#include <QChar>
#include <QList>
#include <QString>

class QLineEdit;

namespace nv::grid
{

struct EditMask {
    bool valid = true; // false: the mask could not be read; the editor stays unmasked
    QString inputMask; // for QLineEdit::setInputMask, with its blank; empty: no mask
    bool saveLiterals = true;
    QChar blank = u'_';
    // One entry per shown position: the literal there, or a null QChar for an input position.
    QList<QChar> positions;

    bool isEmpty() const { return inputMask.isEmpty(); }
    // The value to store for a shown text (QLineEdit::displayText): the typed characters
    // without blanks, with the literals when saveLiterals; empty when nothing was typed.
    QString valueOf(const QString &displayText) const;
};

// Reads a mask; one it cannot read gives an invalid, empty mask and a warning in the log.
EditMask readEditMask(const QString &platformMask);

// Puts the mask on an edit (none when empty or invalid) and the value it stores back.
void applyEditMask(QLineEdit *edit, const EditMask &mask);
QString maskedValue(const QLineEdit *edit, const EditMask &mask);
// Puts a platform mask on an edit and keeps it there, so editedValue reads the edit back.
void setPlatformMask(QLineEdit *edit, const QString &platformMask);
// What the edit stores: its masked value under the mask kept on it, else its text.
QString editedValue(const QLineEdit *edit);

} // namespace nv::grid
