// The platform's edit masks read for QLineEdit: the converter as a table, the values a masked
// edit stores, and masks it cannot read.
#include "log_capture.h"
#include "platform/grid/editors/edit_mask.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using nv::grid::EditMask;
using nv::grid::readEditMask;

namespace
{

// Each platform mask must read as valid and give its row's Qt input mask, literal-saving flag and
// blank character.
TEST(EditMask, PlatformMasksBecomeInputMasks)
{
    struct Case {
        const char *mask;
        const char *inputMask;
        // Read from the mask's second field; a mask without one, as ">LL", is expected to save its
        // literals.
        bool saveLiterals;
        // Read from the third field, else '_'; the Qt input mask ends with the same character
        // after its ';'.
        QChar blank;
    };
    // In Qt a 9 is a required digit and a 0 an optional one, so the rows show the platform's 0 and
    // 9 swapped, the divider '/' written as '.', and the pair "<>" written as Qt's '!'.
    const Case cases[] = {
        {"!99/99/0000;1;_", "00.00.9999;_", true, u'_'},
        {"000-0000;0;_", "999-9999;_", false, u'_'},
        {">LL", ">AA;_", true, u'_'},
        {"\\(999\\)", "(000);_", true, u'_'},
        {"", "", true, u'_'},
        {"!90:00;1; ", "09:99; ", true, u' '},
        {"<>ccC;0", "!xxX;_", false, u'_'},
        {"AaX\\9_", "Nn\\X\\9 ;_", true, u'_'},
    };
    for (const Case &c : cases) {
        const EditMask m = readEditMask(QString::fromUtf8(c.mask));
        EXPECT_TRUE(m.valid) << c.mask;
        EXPECT_EQ(m.inputMask, QString::fromUtf8(c.inputMask)) << c.mask;
        EXPECT_EQ(m.saveLiterals, c.saveLiterals) << c.mask;
        EXPECT_EQ(m.blank, c.blank) << c.mask;
    }
}

TEST(EditMask, AMaskedEditStoresItsValueWithOrWithoutTheLiterals)
{
    struct Case {
        const char *mask;
        const char *typed;
        const char *shown;
        const char *stored;
    };
    const Case cases[] = {
        {"000-0000;0;_", "5551234", "555-1234", "5551234"},
        {"000-0000;1;_", "5551234", "555-1234", "555-1234"},
        {"!99/99/0000;1;_", "20032024", "20.03.2024", "20.03.2024"},
        {"!99/99/0000;1;_", "", "__.__.____", ""},
        {">LL;1;_", "tr", "TR", "TR"},
        {"\\(999\\);0;_", "12", "(12_)", "12"},
    };
    for (const Case &c : cases) {
        QLineEdit edit;
        const EditMask m = readEditMask(QString::fromUtf8(c.mask));
        nv::grid::applyEditMask(&edit, m);
        // Typing from position 0 fills the slots in order, wherever applying the mask left the
        // cursor.
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.displayText(), QString::fromUtf8(c.shown)) << c.mask;
        // With saveLiterals off the stored value drops the literals, and an edit left unfilled
        // stores "" rather than its blanks.
        EXPECT_EQ(nv::grid::maskedValue(&edit, m), QString::fromUtf8(c.stored)) << c.mask;
    }
}

TEST(EditMask, AMaskItCannotReadLeavesTheEditUnmaskedAndIsLogged)
{
    // A trailing backslash, a second field other than 0 or 1, a blank of two characters and a
    // fourth field each make a mask unreadable.
    for (const char *mask : {"99\\", "99;2;_", "99;1;__", "99;1;_;x"}) {
        // A capture per mask, so the one-line check counts only that mask's message.
        nvtest::LogCapture log("nv.grid");
        const EditMask m = readEditMask(QString::fromUtf8(mask));
        EXPECT_FALSE(m.valid) << mask;
        EXPECT_TRUE(m.inputMask.isEmpty()) << mask;
        ASSERT_EQ(log.lines().size(), 1) << mask;
        EXPECT_TRUE(log.lines().first().contains(QString::fromUtf8(mask))) << mask;

        QLineEdit edit;
        // A mask set beforehand shows that applying an unreadable mask removes the old one rather
        // than keeping it.
        edit.setInputMask("999");
        nv::grid::applyEditMask(&edit, m);
        EXPECT_TRUE(edit.inputMask().isEmpty()) << mask;
        QTest::keyClicks(&edit, "abc");
        // Without a mask the stored value is the raw text.
        EXPECT_EQ(nv::grid::maskedValue(&edit, m), "abc") << mask;
    }
}

} // namespace
