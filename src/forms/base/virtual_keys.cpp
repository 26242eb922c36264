/*
 * Maps Qt keys to the platform's virtual-key numbers and back. Ranges that run in step, namely
 * letters, digits, F1 to F24 and keypad digits, are converted by arithmetic. All other keys go
 * through the two pair tables, which are scanned in order so the first matching pair wins.
 */
#include "forms/base/virtual_keys.h"

namespace nv::forms {

namespace {
// One virtual-key number and the Qt key it stands for; a number may appear in several pairs.
struct KeyPair
{
    int vk;
    int qt;
};

// Keys whose number differs from their Qt key; letters, digits and function keys are counted.
constexpr KeyPair kKeys[] = {
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},          {VK_TAB, Qt::Key_Backtab},
    {VK_RETURN, Qt::Key_Return},  {VK_RETURN, Qt::Key_Enter},     {VK_SHIFT, Qt::Key_Shift},
    {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},        {VK_PAUSE, Qt::Key_Pause},
    {VK_CAPITAL, Qt::Key_CapsLock}, {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space},
    {VK_PRIOR, Qt::Key_PageUp},   {VK_NEXT, Qt::Key_PageDown},    {VK_END, Qt::Key_End},
    {VK_HOME, Qt::Key_Home},      {VK_LEFT, Qt::Key_Left},        {VK_UP, Qt::Key_Up},
    {VK_RIGHT, Qt::Key_Right},    {VK_DOWN, Qt::Key_Down},        {VK_SNAPSHOT, Qt::Key_Print},
    {VK_INSERT, Qt::Key_Insert},  {VK_DELETE, Qt::Key_Delete},    {VK_APPS, Qt::Key_Menu},
    {VK_NUMLOCK, Qt::Key_NumLock}, {VK_SCROLL, Qt::Key_ScrollLock},
};

// Keypad keys other than the digits, by their Qt key.
constexpr KeyPair kKeypad[] = {
    {VK_MULTIPLY, Qt::Key_Asterisk}, {VK_ADD, Qt::Key_Plus},     {VK_SUBTRACT, Qt::Key_Minus},
    {VK_DECIMAL, Qt::Key_Period},    {VK_DECIMAL, Qt::Key_Comma}, {VK_DIVIDE, Qt::Key_Slash},
};
} // namespace

int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad comes first because Qt reports keypad digits as Key_0 to Key_9. Key_5 with the
    // keypad modifier gives 96 + 5 = 101; without it, the result is '5' = 53.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        for (const KeyPair &k : kKeypad)
            if (k.qt == qtKey)
                return k.vk;
    }
    // Qt's letter and digit keys equal their upper-case character codes, so they pass through
    // unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same character codes
    // Example: Key_F3 gives 112 + 2 = 114.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair &k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    // Keypad-only keys such as Key_Asterisk or Key_Plus have no pair in kKeys, so they give 0
    // without the keypad modifier.
    return 0;
}

int qtKeyOf(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    // Keypad digits come back as plain Key_0 to Key_9; the keypad modifier is not part of the
    // result.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + (virtualKey - VK_NUMPAD0);
    // kKeys is searched before kKeypad, and for numbers with two pairs the first listed wins:
    // VK_TAB gives Key_Tab, VK_RETURN gives Key_Return, and VK_DECIMAL gives Key_Period.
    for (const KeyPair &k : kKeys)
        if (k.vk == virtualKey)
            return k.qt;
    for (const KeyPair &k : kKeypad)
        if (k.vk == virtualKey)
            return k.qt;
    return 0;
}

} // namespace nv::forms
