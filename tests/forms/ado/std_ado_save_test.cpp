// The layout file written from the second standard window on both back ends: the columns of
// the active page saved, and the list columns chosen in the column chooser.
#include "modal_script.h"
#include "ado/std_ado_windows.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/form_globals.h"
#include "forms/base/modal.h"
#include "forms/base/page_control.h"
#include "forms/list/field_chooser.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/ini/ini_file.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace nv::forms;

namespace adotest {
namespace {

// Each case gives a grid width, a column count and the widths expected back. The widths share the
// grid width less 45: 600 over three gives 187+187+181 = 555, and 300 over two gives 130+125 =
// 255. A floor of 30 wins over that share. At 60 wide, one column would get 15 and gets 30. At 100
// wide, 55 would be split, yet both columns get 30. With thirty columns, 29 take 40 and the last
// is held at 30. No columns gives an empty list.
TEST(StdAdoChooserWidths, NoColumnGetsLessThan30)
{
    struct Case
    {
        int gridWidth;
        int count;
        QList<int> widths;
    };
    const Case cases[] = {
        {600, 1, {555}},
        {60, 1, {30}},
        {600, 3, {187, 187, 181}},
        {300, 2, {130, 125}},
        // Above 15 columns the width is shared by 20; with more than 20 the last would go
        // below nothing.
        {839, 16, QList<int>(15, 40) << 194},
        {839, 30, QList<int>(29, 40) << 30},
        {100, 2, {30, 30}},
        {600, 0, {}},
    };
    for (const Case &c : cases) {
        // The trace names the case as width and count, so a failure shows which row of the table
        // broke.
        SCOPED_TRACE(testing::Message() << c.gridWidth << " / " << c.count);
        EXPECT_EQ(ChosenColumnWidths(c.gridWidth, c.count), c.widths);
    }
}

// Fixture for the layout-saving tests, run once for each back end.
class StdAdoSave : public StdAdoTest
{
protected:
    void TearDown() override
    {
        // The tests below replace the password hook. Clearing it here keeps one test's stub from
        // reaching the next.
        formHooks().checkSystemPassword = nullptr;
        StdAdoTest::TearDown();
    }
    // Opens a window, closes it and opens it again. The tests then read the layout file at once
    // and expect it to hold the list's keys already (five under Alanlar).
    TFMusteri *openTwice()
    {
        TFMusteri *w = open();
        if (!w)
            return nullptr;
        w->close();
        return open();
    }
    static nv::grid::GridColumn *column(nv::grid::DBGrid *g, const char *field)
    {
        return g->controller()->columnByFieldName(QString::fromLatin1(field));
    }
    static QString entry(TFMusteri *w, const char *section, const char *key)
    {
        // A new IniFile is built on each read, so it shows what the window last wrote to the file.
        return nv::ini::IniFile(w->LayoutFilePath())
            .readString(QString::fromUtf8(section), QString::fromLatin1(key));
    }
    static QStringList keys(TFMusteri *w, const char *section)
    {
        // Keys are upper-cased so the checks do not depend on the case of the keys as written.
        QStringList out;
        for (const QString &k :
             nv::ini::IniFile(w->LayoutFilePath()).keys(QString::fromUtf8(section)))
            out << k.toUpper();
        return out;
    }
};

TEST_P(StdAdoSave, EachPageSavesItsOwnGrid)
{
    TFMusteri *w = openTwice();
    ASSERT_TRUE(w);
    // Kept to show later that saving the detail page leaves the record grid's section alone.
    const QString rdBefore = entry(w, "Record Form Detay Alanlar", "NOTU");
    {
        // The block scope lets the writer flush before AlanlariOku reads the file back.
        nv::ini::IniFile ini(w->LayoutFilePath());
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ADI"),
                        QStringLiteral("Müşteri Adı,60"));
        ASSERT_TRUE(ini.flush());
    }
    // The layout is reread, so the list column ADI takes the title "Müşteri Adı" and width 60 from
    // the file.
    w->AlanlariOku();

    // The list page: columns of 10 pixels or less go, titles stay as the file gave them.
    column(w->DBG, "ADI")->setWidth(77);
    // KODU at 10 pixels sits on the list page's limit, so the save below drops it.
    column(w->DBG, "KODU")->setWidth(10);
    w->ListeAlanlarnKaydet1Click();
    // KODU is gone and the other four keys keep their order. ADI keeps the title from the file
    // with its new width.
    EXPECT_EQ(keys(w, "Alanlar"), (QStringList{"ID", "ADI", "SOYADI", "SIFRESI"}));
    EXPECT_EQ(entry(w, "Alanlar", "ADI"), QStringLiteral("Müşteri Adı,77"));
    EXPECT_EQ(w->DBG->controller()->columns().size(), 4);

    // The detail page: 20 pixels or less go; the list stays.
    w->BtnDetayClick();
    // BtnDetayClick switches to the detail page, so the save now writes that page's grid.
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSD"));
    column(w->DBD, "BORC")->setWidth(90);
    // MUSID at 20 pixels falls under the detail page's limit of 20 or less.
    column(w->DBD, "MUSID")->setWidth(20);
    w->ListeAlanlarnKaydet1Click();
    EXPECT_EQ(keys(w, "Detay Alanlar"), (QStringList{"HID", "BORC", "ALACAK"}));
    EXPECT_TRUE(entry(w, "Detay Alanlar", "BORC").endsWith(QStringLiteral(",90")));
    // The list section still holds its four keys after the detail save.
    EXPECT_EQ(keys(w, "Alanlar").size(), 4);
    EXPECT_EQ(entry(w, "Record Form Detay Alanlar", "NOTU"), rdBefore);

    // The record page.
    ASSERT_TRUE(w->PC->setActivePage(QStringLiteral("TSR")));
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    column(w->RDBD, "NOTU")->setWidth(150);
    w->ListeAlanlarnKaydet1Click();
    EXPECT_TRUE(entry(w, "Record Form Detay Alanlar", "NOTU").endsWith(QStringLiteral(",150")));
    EXPECT_EQ(keys(w, "Detay Alanlar").size(), 3);
}

TEST_P(StdAdoSave, TheSaveAsksThePasswordWhenTheSettingSaysSo)
{
    TFMusteri *w = openTwice();
    ASSERT_TRUE(w);
    // With this setting on, saving the layout first asks for the system password through the hook.
    nv::core::WriteConfig(QStringLiteral("Genel"), QStringLiteral("Form Tasarımını Kaydet Şifreli"),
                          QStringLiteral("1"));
    int asked = 0;
    // The comma operator counts the call and then refuses the password.
    formHooks().checkSystemPassword = [&] { return ++asked, false; };
    column(w->DBG, "KODU")->setWidth(5);
    w->ListeAlanlarnKaydet1Click();
    EXPECT_EQ(asked, 1);
    // The refused save wrote nothing, so KODU at 5 pixels is still among the five keys.
    EXPECT_EQ(keys(w, "Alanlar").size(), 5);
    formHooks().checkSystemPassword = [&] { return ++asked, true; };
    w->ListeAlanlarnKaydet1Click();
    EXPECT_EQ(asked, 2);
    // Once the password is accepted, the same save drops KODU.
    EXPECT_EQ(keys(w, "Alanlar").size(), 4);
}

// Leaves `keep` chosen in the column chooser and adds `add` from its source list.
void choose(const QStringList &keep, const QStringList &add, QStringList *offered = nullptr)
{
    // The handler is registered for the FKOLOND dialog ahead of time. choose must therefore be
    // called before the click that opens the chooser.
    nvtest::expectModal(QStringLiteral("FKOLOND"), [=](QDialog *d) {
        auto *k = static_cast<TFKolonD *>(d);
        EXPECT_TRUE(k->ExcludeBtn->isEnabled());
        if (offered)
            for (int i = 0; i < k->SrcList->count(); ++i)
                *offered << k->SrcList->item(i)->text().toUpper();
        // Every chosen column not in `keep` is selected, and ExcludeBtn moves them all out in one
        // click.
        k->DstList->clearSelection();
        for (int i = 0; i < k->DstList->count(); ++i)
            k->DstList->item(i)->setSelected(
                !keep.contains(k->DstList->item(i)->text(), Qt::CaseInsensitive));
        k->ExcludeBtn->click();
        k->SrcList->clearSelection();
        for (int i = 0; i < k->SrcList->count(); ++i)
            k->SrcList->item(i)->setSelected(
                add.contains(k->SrcList->item(i)->text(), Qt::CaseInsensitive));
        // Include is clicked only when there is something to add.
        if (!add.isEmpty())
            k->IncludeBtn->click();
        k->OkBtn->click();
    });
}

TEST_P(StdAdoSave, OneChosenColumnTakesTheGridWidthLess45)
{
    TFMusteri *w = openTwice();
    ASSERT_TRUE(w);
    formHooks().checkSystemPassword = [] { return false; };
    w->AlanlarListedenSe1Click(); // no chooser without the password
    formHooks().checkSystemPassword = [] { return true; };
    {
        nv::ini::IniFile ini(w->LayoutFilePath());
        // Taking SIFRESI out of the layout makes it the only field left in the chooser's source
        // list.
        ini.deleteKey(QStringLiteral("Alanlar"), QStringLiteral("SIFRESI"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ADI"), QStringLiteral("Adı,60"));
        ASSERT_TRUE(ini.flush());
    }
    w->AlanlariOku();
    QStringList offered;
    // Only ADI stays chosen, and nothing is added.
    choose({"ADI"}, {}, &offered);
    w->AlanlarListedenSe1Click();
    EXPECT_EQ(offered, QStringList{"SIFRESI"});
    EXPECT_EQ(keys(w, "Alanlar"), QStringList{"ADI"});
    // A lone chosen column gets the grid's width less 45.
    EXPECT_EQ(entry(w, "Alanlar", "ADI"), QStringLiteral("Adı,%1").arg(w->DBG->width() - 45));
    EXPECT_EQ(w->DBG->controller()->columns().size(), 1);

    // A new column takes the field's label; on a narrow grid no width goes below 30.
    w->DBG->setFixedWidth(60);
    // Posted events are flushed so the fixed width holds before it is read.
    QApplication::sendPostedEvents();
    ASSERT_EQ(w->DBG->width(), 60);
    choose({"ADI"}, {"SIFRESI"});
    w->AlanlarListedenSe1Click();
    EXPECT_EQ(keys(w, "Alanlar"), (QStringList{"ADI", "SIFRESI"}));
    // At 60 pixels, two columns would share 15, so both are held at 30.
    EXPECT_EQ(entry(w, "Alanlar", "ADI"), QStringLiteral("Adı,30"));
    // The new column is written under the field's own label.
    EXPECT_EQ(entry(w, "Alanlar", "SIFRESI").toUpper(), QStringLiteral("SIFRESI,30"));
    // One column on the 60-pixel grid would get 15, which the floor raises to 30.
    choose({"ADI"}, {});
    w->AlanlarListedenSe1Click();
    EXPECT_EQ(entry(w, "Alanlar", "ADI"), QStringLiteral("Adı,30"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StdAdoSave, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
