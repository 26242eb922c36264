// The spin edit and the currency edit: empty as a state of their own, stepping and typing.
#include "platform/grid/editors/number_edits.h"
#include "qt_print.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace nv::grid;

namespace
{

// A shown window with the editor and a second control to move the focus to.
struct Window {
    // Owns the editor once it is reparented, so the editor lives as long as the window.
    QWidget top;
    // The second control takes the focus in focus-out checks; it sits at the top-left corner.
    QLineEdit other{&top};
    explicit Window(QWidget *editor)
    {
        editor->setParent(&top);
        // Moved below the other control so the two do not overlap.
        editor->move(0, 30);
        top.show();
        top.activateWindow();
        // The window must be active for setFocus to give real focus-in and focus-out events.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
    }
};

} // namespace

TEST(NumberText, NumbersAsUsersTypeThem)
{
    // Comma or point is the decimal separator, outer spaces are trimmed and a leading or trailing
    // separator is allowed; grouped thousands, exponents, doubled signs and trailing letters give
    // no number.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"12", 12},
        {" -3 ", -3},
        {"1,5", 1.5},
        {"1.5", 1.5},
        {",5", 0.5},
        {"+2,", 2},
        {"1,2x", std::nullopt},
        {"1.234,5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1e5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseNumberText(text), expected) << text;
    EXPECT_EQ(parseWholeNumberText(" 42"), 42);
    EXPECT_EQ(parseWholeNumberText("4,2"), std::nullopt);
    // Twenty digits lie beyond qint64's largest value of about 9.2e18, so the parse fails instead
    // of wrapping.
    EXPECT_EQ(parseWholeNumberText("99999999999999999999"), std::nullopt);
}

TEST(SpinEdit, EmptyUntilAValueAndUpAndDownStepByOne)
{
    auto *spin = new SpinEdit;
    Window w(spin);
    EXPECT_TRUE(spin->isEmpty());
    EXPECT_TRUE(spin->value().isNull());
    int changes = 0;
    spin->onChange = [&](QWidget *) { ++changes; };

    spin->setFocus();
    // From empty, Up gives 1, then two Downs give 0 and -1: three user changes.
    QTest::keyClick(spin, Qt::Key_Up); // an empty edit steps from 0
    EXPECT_EQ(spin->value(), QVariant::fromValue<qint64>(1));
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->value(), QVariant::fromValue<qint64>(-1));
    EXPECT_EQ(changes, 3);

    // A string value is parsed, and setting a value by code leaves the change count at 3.
    spin->setValue(QString("41"));
    EXPECT_EQ(spin->text(), "41");
    EXPECT_EQ(changes, 3); // values set by code are no user changes
    spin->setValue(QVariant());
    EXPECT_TRUE(spin->isEmpty());
    // A string that is no number empties the edit instead of keeping the old value.
    spin->setValue(QString("abc"));
    EXPECT_TRUE(spin->isEmpty());

    // Typing: digits and a sign only.
    QTest::keyClicks(spin, "-1a2");
    // The letter is dropped as typed, so "-1a2" leaves "-12".
    EXPECT_EQ(spin->text(), "-12");
    EXPECT_EQ(spin->value(), QVariant::fromValue<qint64>(-12));
}

TEST(SpinEdit, TheRangeBoundsValuesAndSteps)
{
    SpinEdit spin;
    spin.setRange(0, 10);
    // A value above the range is clamped to its top, 10.
    spin.setValue(25);
    EXPECT_EQ(spin.value(), QVariant::fromValue<qint64>(10));
    // At the top only stepping down stays enabled.
    EXPECT_EQ(spin.stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    spin.stepBy(5);
    EXPECT_EQ(spin.value(), QVariant::fromValue<qint64>(10));
    spin.stepBy(-30);
    EXPECT_EQ(spin.value(), QVariant::fromValue<qint64>(0));
    SpinEdit wide;
    wide.setValue(std::numeric_limits<qint64>::max());
    // Stepping past qint64's maximum saturates there rather than overflowing.
    wide.stepBy(1);
    EXPECT_EQ(wide.value(), QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max()));
}

TEST(CurrencyEdit, ShowsItsFormatWithoutFocusAndTheNumberWhileEditing)
{
    auto *edit = new CurrencyEdit;
    Window w(edit);
    EXPECT_TRUE(edit->isEmpty());
    edit->setValue(1234.5);
    // Without focus the text follows the display format, here with '.' grouping thousands, ',' as
    // the decimal point and two decimals.
    EXPECT_EQ(edit->text(), "1.234,50");
    edit->setDisplayFormat("#,##0.000");
    EXPECT_EQ(edit->text(), "1.234,500");

    edit->setFocus();
    // Focus swaps in the bare number, with a decimal comma and no padding zeros.
    EXPECT_EQ(edit->text(), "1234,5");
    edit->clear();
    QTest::keyClicks(edit, "12.75"); // the number pad's point types the decimal comma
    EXPECT_EQ(edit->text(), "12,75");
    EXPECT_EQ(edit->value(), QVariant(12.75));
    w.other.setFocus();
    // Leaving reformats with the three-decimal format set earlier; the value stays 12.75.
    EXPECT_EQ(edit->text(), "12,750");
    EXPECT_EQ(edit->value(), QVariant(12.75));

    edit->setValue(QString("x"));
    EXPECT_TRUE(edit->isEmpty());
    EXPECT_EQ(edit->text(), "");
    // Strings use the same decimal comma as typing.
    edit->setValue(QString("3,5"));
    EXPECT_EQ(edit->value(), QVariant(3.5));
}
