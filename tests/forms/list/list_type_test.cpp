// The list type window through modal scripts.
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/values.h"
#include "forms/list/list_type.h"
#include "platform/ui/radio_group.h"

#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace nv::forms;
using nv::core::gv;

namespace {

// Fixtures are built per test, so saved holds the global output type from before the test, and
// TearDown puts it back so a test's choice cannot leak into later tests.
class ListType : public ::testing::Test
{
protected:
    void TearDown() override { gv().ListOutputType = saved; }
    const int saved = gv().ListOutputType;
};

TEST_F(ListType, OffersTheSixOutputTypes)
{
    std::unique_ptr<TFLCTuru> f(MakeForm<TFLCTuru>());
    EXPECT_EQ(f->windowTitle(), "Çıktı Türünü Seçiniz");
    EXPECT_EQ(f->RGCiktiTuru->objectName(), "RGCiktiTuru");
    EXPECT_EQ(f->RGCiktiTuru->title(), "Çıktı Şekli");
    const QStringList items = {"&1-Ekran I",         "&2-Ekran II",      "&3-Excel Çıktısı",
                               "&4-Dosyaya Ekle",    "&5-Tasarımı Göster", "&6-Fast Report 3"};
    // Six items, indexed 0 to 5 as button(i).
    ASSERT_EQ(f->RGCiktiTuru->count(), items.size());
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(f->RGCiktiTuru->button(i)->text(), items[i]);
    EXPECT_EQ(f->btnRaporla->text(), "&Raporla");
    EXPECT_EQ(f->btnKapat->text(), "&Kapat");
    EXPECT_TRUE(f->keyPreview());
}

TEST_F(ListType, ShowsTheTypeAndStoresTheChoiceOnlyOnReport)
{
    struct Case
    {
        const char *name;
        int type;
        int shown;
        int pick;                  // the item the user clicks, -1 for none
        QPushButton *TFLCTuru::*end; // null: Esc
        int result;
        int typeAfter;
    };
    // Worked example: type 9 matches no item, so nothing shows selected (-1) and 9 survives a
    // plain report. Picking item 1 and reporting stores 1. Close and Esc keep the starting type
    // whatever was picked.
    const Case cases[] = {
        {"report without a change", 3, 3, -1, &TFLCTuru::btnRaporla, mrOk, 3},
        {"report of another item", 2, 2, 4, &TFLCTuru::btnRaporla, mrOk, 4},
        {"report of the first item", 5, 5, 0, &TFLCTuru::btnRaporla, mrOk, 0},
        {"close changes nothing", 2, 2, 4, &TFLCTuru::btnKapat, mrCancel, 2},
        {"Esc changes nothing", 1, 1, 5, nullptr, mrCancel, 1},
        {"the printer type is no item and stays", 9, -1, -1, &TFLCTuru::btnRaporla, mrOk, 9},
        {"a type below the items stays", -1, -1, -1, &TFLCTuru::btnRaporla, mrOk, -1},
        {"the printer type after a pick", 9, -1, 1, &TFLCTuru::btnRaporla, mrOk, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gv().ListOutputType = c.type;
        std::unique_ptr<TFLCTuru> f(MakeForm<TFLCTuru>());
        // Starts at -2 so that a script that never ran shows up as a mismatch, since -1 is itself
        // an expected value.
        int shown = -2;
        nvtest::expectModal(QStringLiteral("FLCTURU"), [&](QDialog *w) {
            auto *t = static_cast<TFLCTuru *>(w);
            shown = t->RGCiktiTuru->itemIndex();
            if (c.pick >= 0)
                QTest::mouseClick(t->RGCiktiTuru->button(c.pick), Qt::LeftButton);
            if (c.end)
                (t->*c.end)->click();
            else
                QTest::keyClick(t->RGCiktiTuru->button(0), Qt::Key_Escape);
        });
        EXPECT_EQ(ShowModal(f.get()), c.result);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(gv().ListOutputType, c.typeAfter);
    }
}

} // namespace
