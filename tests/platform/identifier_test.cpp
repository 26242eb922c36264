#include "platform/db/dialect.h"
#include "platform/ui/data_aware.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace nv;

TEST(PlainIdentifier, AcceptsOnlyAsciiNamesThatNeedNoQuotes)
{
    struct Case { const char16_t *name; bool plain; };
    const Case cases[] = {
        {u"CONFIG", true},  {u"_x1", true},        {u"a", true},
        {u"", false},       {u"1ABC", false},      {u"SOY AD", false},
        {u"EN,TR", false},  {u"X--", false},       {u"ŞUBE", false},
        {u"a\"b", false},   {u"T;DROP", false},    {u"tr", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::isPlainIdentifier(QString::fromUtf16(c.name)), c.plain)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(DataAwareMarker, NamesTheKindOfTheBoundControl)
{
    QObject bound, plain;
    ui::markDataAware(&bound, QStringLiteral("DBEdit"));
    EXPECT_TRUE(ui::isDataAware(&bound));
    EXPECT_EQ(ui::dataAwareKind(&bound), QStringLiteral("DBEdit"));
    EXPECT_FALSE(ui::isDataAware(&plain));
    EXPECT_FALSE(ui::isDataAware(nullptr));
}
