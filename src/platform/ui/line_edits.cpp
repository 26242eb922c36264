/*
 * Sets up line edits in two ways. Password echo shows '*' through a proxy style owned by the edit.
 * The Turkish upper-case mode is a dynamic property that one textEdited connection reads on every
 * edit, so the mode can be switched on and off later without reconnecting.
 */
#include "platform/ui/line_edits.h"

#include "platform/text/turkish.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QVariant>

namespace nv::ui {

namespace {

constexpr const char *kUpperCase = "nvUpperCase";

class StarEchoStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void setPasswordEcho(QLineEdit *edit)
{
    auto *style = new StarEchoStyle;
    // Parenting the style to the edit deletes it together with the edit.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

void setUpperCase(QLineEdit *edit, bool on)
{
    // The property is valid only after the first call, so the connection is made once; later calls
    // only change the flag.
    const bool connected = edit->property(kUpperCase).isValid();
    edit->setProperty(kUpperCase, on);
    // Switching off leaves the current text as it is; switching on upper-cases it at once.
    if (on)
        edit->setText(turkish::toUpper(edit->text()));
    if (connected)
        return;
    // textEdited comes only from user edits, not from setText, so the setText inside the slot does
    // not trigger the slot again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (!isUpperCase(edit))
            return;
        const QString upper = turkish::toUpper(text);
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the cursor is saved first and restored
        // afterwards, capped at the new length.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(std::min<int>(cursor, upper.size()));
    });
}

bool isUpperCase(const QLineEdit *edit)
{
    return edit->property(kUpperCase).toBool();
}

} // namespace nv::ui
