// Skins: the user's theme, the default theme, the day skin, right-to-left, the skin list of the
// main window and the windows that keep the platform's style; the Turkish-system check.
#include "prompts/look_and_feel_fixture.h"

#include "core/data/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

using namespace nv::forms;
using nv::core::FSDM;

namespace nv::shell {
// Windows by the class names the skin controller leaves out, and one it skins.
class TFNorBloke : public QDialog
{
    Q_OBJECT
};
class TFGirisCikis : public QDialog
{
    Q_OBJECT
};
class TfrxPreviewForm : public QDialog
{
    Q_OBJECT
};
class TFNorBlokeListe : public QDialog
{
    Q_OBJECT
};
} // namespace nv::shell

namespace {

const QString kSection = "Gorunum";

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

class SkinTest : public lftest::LayerModuleTest
{
protected:
    // Sets left-to-right again before the fixture's own teardown, so a right-to-left test cannot
    // carry its layout into the next test's GorunumuAyarla.
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        LayerModuleTest::TearDown();
    }
    // GorunumuAyarla on the day with that number.
    void applyOn(qint64 dayNumber)
    {
        // The today hook counts days from 1899-12-30, so 43510 and 43511 are consecutive days. The
        // lambda captures the number by value, so it stays valid after applyOn returns.
        lookAndFeel().today = [dayNumber] { return QDate(1899, 12, 30).addDays(dayNumber); };
        GorunumuAyarla();
    }
    // The application palette's window colour is what the tests compare with a skin palette or the
    // platform palette to see which one was applied.
    static QColor appWindowColour() { return QApplication::palette().color(QPalette::Window); }
};

// One row of the theme table: what the Gorunum rows hold before GorunumuAyarla runs, and what the
// controller, the LCF copy and the rows must show afterwards.
struct ThemeCase
{
    const char *name;
    std::optional<QString> defaultTheme; // Gorunum/"Varsayilan Tema"; none: no row
    std::optional<QString> userTheme;    // Gorunum/"ALI Tema"
    qint64 day;
    QString skin;       // the controller's skin name afterwards
    bool native;        // native style, skins off
    QString storedUser; // the user's row afterwards
};

TEST_P(SkinTest, TheThemeComesFromTheUserTheDefaultOrTheDay)
{
    // An empty user theme picks the skin by day: 43510 and 43515 both give Caramel, 43511 gives
    // Lilian and 43514 gives Xmas2008Blue. "Native" keeps DevExpressStyle as the skin name but
    // switches to the native style, and an unknown name is kept as given.
    const ThemeCase cases[] = {
        {"first start", std::nullopt, std::nullopt, 43510, "DevExpressStyle", false,
         "DevExpressStyle"},
        {"native", std::nullopt, "Native", 43510, "DevExpressStyle", true, "Native"},
        {"empty, day 43510", std::nullopt, "", 43510, "Caramel", false, ""},
        {"empty, day 43515", std::nullopt, "", 43515, "Caramel", false, ""},
        {"empty, day 43511", std::nullopt, "", 43511, "Lilian", false, ""},
        {"empty, day 43514", std::nullopt, "", 43514, "Xmas2008Blue", false, ""},
        {"default theme", "MoneyTwins", std::nullopt, 43510, "MoneyTwins", false, "MoneyTwins"},
        {"user over default", "MoneyTwins", "Office2010Blue", 43510, "Office2010Blue", false,
         "Office2010Blue"},
        {"unknown name", std::nullopt, "Blueprint", 43510, "Blueprint", false, "Blueprint"},
    };
    for (const ThemeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no Gorunum rows, emptied caches and a fresh look-and-feel state,
        // so a row or skin left by the case before cannot decide this one.
        FSDM->DB->execute("DELETE FROM CONFIG WHERE SECTIONSTR = 'Gorunum'");
        nv::core::ResetCaches();
        resetLookAndFeel();
        // An absent optional writes no row at all, which differs from writing an empty string as
        // the empty cases do.
        if (c.defaultTheme)
            nv::core::WriteConfig(kSection, "Varsayilan Tema", *c.defaultTheme);
        if (c.userTheme)
            nv::core::WriteConfig(kSection, "ALI Tema", *c.userTheme);

        applyOn(c.day);
        const SkinController &s = lookAndFeel().dxSkinC;
        EXPECT_EQ(s.SkinName, c.skin);
        EXPECT_EQ(s.NativeStyle, c.native);
        EXPECT_EQ(s.UseSkins, !c.native);
        EXPECT_EQ(lookAndFeel().LCF.SkinName, c.skin);
        EXPECT_EQ(lookAndFeel().LCF.NativeStyle, c.native);
        // The user's row is stored back. On first start it is filled with DevExpressStyle, while
        // an empty row stays empty, so a skin chosen by day is never saved.
        EXPECT_EQ(configRow(kSection, "ALI Tema"), c.storedUser);
        // When a case writes no default row, the row must read as an empty string afterwards. A
        // given default must come back unchanged.
        EXPECT_EQ(configRow(kSection, "Varsayilan Tema"), c.defaultTheme.value_or(""));

        // Native mode puts the platform's own style and palette on the application. Any skin, even
        // an unknown name, uses Fusion with that skin's palette.
        if (c.native) {
            EXPECT_TRUE(sameName(QApplication::style()->name(), PlatformStyleName()));
            EXPECT_EQ(appWindowColour(), PlatformPalette().color(QPalette::Window));
        } else {
            EXPECT_TRUE(sameName(QApplication::style()->name(), "Fusion"));
            EXPECT_EQ(appWindowColour(), SkinPalette(c.skin).color(QPalette::Window));
        }
    }
    // The day skins are painted apart from each other and from the platform.
    EXPECT_NE(SkinPalette("Caramel").color(QPalette::Window),
              SkinPalette("Lilian").color(QPalette::Window));
    // An unknown skin name is painted with the DevExpressStyle palette, although the name itself
    // is kept in the controller.
    EXPECT_EQ(SkinPalette("Blueprint"), SkinPalette("DevExpressStyle"));
}

TEST_P(SkinTest, RightToLeftTakesTheNativeStyleAndReadsNoTheme)
{
    // A stored user theme is written first, to show that the right-to-left path ignores it.
    nv::core::WriteConfig(kSection, "ALI Tema", "Caramel");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    applyOn(43511);
    EXPECT_TRUE(lookAndFeel().dxSkinC.NativeStyle);
    EXPECT_FALSE(lookAndFeel().dxSkinC.UseSkins);
    EXPECT_EQ(lookAndFeel().dxSkinC.SkinName, "DevExpressStyle");
    EXPECT_TRUE(sameName(QApplication::style()->name(), PlatformStyleName()));
    // Unlike the left-to-right cases, where the default row reads as empty, here the row stays
    // absent: the config is left untouched.
    EXPECT_EQ(configRow(kSection, "Varsayilan Tema"), std::nullopt);
}

TEST_P(SkinTest, TheMainWindowsSkinListIsFilledOnceAndShowsTheSkin)
{
    // The name is stored in lower case, yet the combo must show the list's own spelling, so the
    // match ignores case.
    nv::core::WriteConfig(kSection, "ALI Tema", "office2010blue");
    QMainWindow main;
    main.setObjectName("FMain");
    auto *bar = main.addToolBar("Bar");
    auto *skins = new QComboBox(bar);
    skins->setObjectName("mnuSkins");
    bar->addWidget(skins);
    applyOn(43510);
    // An empty combo named mnuSkins on the FMain window is filled with every name in SkinNames().
    EXPECT_EQ(skins->count(), SkinNames().size());
    EXPECT_EQ(skins->currentText(), "Office2010Blue");

    // A list that is there already stays; a skin it lacks selects nothing.
    skins->clear();
    skins->addItems({"Caramel", "Lilian"});
    // The row is rewritten with a skin that the two-item list lacks. This shows that a pre-filled
    // list is neither refilled nor extended, and its current index drops to -1.
    FSDM->DB->execute("DELETE FROM CONFIG WHERE SECTIONSTR = 'Gorunum'");
    nv::core::ResetCaches();
    nv::core::WriteConfig(kSection, "ALI Tema", "Xmas2008Blue");
    applyOn(43510);
    EXPECT_EQ(skins->count(), 2);
    EXPECT_EQ(skins->currentIndex(), -1);
}

TEST_P(SkinTest, TheSignInLockCheckInOutAndReportWindowsKeepThePlatformsStyle)
{
    nv::core::WriteConfig(kSection, "ALI Tema", "Caramel");
    applyOn(43510);
    // The kept windows can only be told from skinned ones if Caramel's window colour differs from
    // the platform's, so the test stops otherwise.
    ASSERT_TRUE(lookAndFeel().dxSkinC.UseSkins);
    const QColor skinned = SkinPalette("Caramel").color(QPalette::Window);
    const QColor platformColour = PlatformPalette().color(QPalette::Window);
    ASSERT_NE(skinned, platformColour);

    struct WindowCase
    {
        std::unique_ptr<QDialog> window;
        bool keepsPlatform;
    };
    // TFNorBloke, TFGirisCikis and TfrxPreviewForm must keep the platform style. TFNorBlokeListe
    // shares a prefix with TFNorBloke yet is skinned, as is a plain QDialog.
    WindowCase windows[] = {{std::make_unique<nv::shell::TFNorBloke>(), true},
                            {std::make_unique<nv::shell::TFGirisCikis>(), true},
                            {std::make_unique<nv::shell::TfrxPreviewForm>(), true},
                            {std::make_unique<nv::shell::TFNorBlokeListe>(), false},
                            {std::make_unique<QDialog>(), false}};
    for (WindowCase &c : windows) {
        QDialog &w = *c.window;
        SCOPED_TRACE(w.metaObject()->className());
        // The button is added before dxSkinCSkinForm runs, so the test can check that a child
        // takes the same style and palette as its window.
        auto *button = new QPushButton("OK", &w);
        bool useSkin = true;
        QString name = "Caramel";
        // dxSkinCSkinForm answers through its reference arguments: useSkin is cleared for a
        // left-out window, while the skin name is never changed.
        dxSkinCSkinForm(&w, useSkin, name);
        EXPECT_EQ(useSkin, !c.keepsPlatform);
        EXPECT_EQ(name, "Caramel");

        w.show();
        if (c.keepsPlatform) {
            // A left-out window carries a style object of its own, separate from the
            // application's, and it is painted with the platform's window colour.
            EXPECT_NE(w.style(), QApplication::style());
            EXPECT_TRUE(sameName(w.style()->name(), PlatformStyleName()));
            EXPECT_EQ(button->style(), w.style());
            EXPECT_EQ(w.palette().color(QPalette::Window), platformColour);
            EXPECT_EQ(button->palette().color(QPalette::Window), platformColour);
        } else {
            EXPECT_EQ(w.style(), QApplication::style());
            EXPECT_EQ(button->style(), QApplication::style());
            EXPECT_EQ(w.palette().color(QPalette::Window), skinned);
        }
        w.hide();
    }
}

// Every SkinTest runs once for each back end in nvtest::AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, SkinTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- the Turkish-system check ----------------------------------------------------------------

TEST(TurkishSystemTest, TheLanguageNamesAreSearchedForTheTurkishWordsWithCase)
{
    // Matching is case-sensitive: capitalised and all-caps forms count, and all-lowercase ones do
    // not. "Kurdish (Turkey)" counts through its country name, and an empty list is not Turkish.
    const struct
    {
        QStringList names;
        bool turkish;
    } cases[] = {
        {{"Türkçe"}, true},
        {{"English (United States)", "Türkçe (Türkiye)"}, true},
        {{"Turkish"}, true},
        {{"TURKISH"}, true},
        {{"TÜRKÇE"}, true},
        {{"Kurdish (Turkey)"}, true},
        {{"English (United States)", "English (United States)"}, false},
        {{"türkçe", "turkish"}, false},
        {{}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join("|").toStdString());
        // setLanguageNameSource returns the previous source. It is put back after each case, so
        // later tests read the system's own names.
        const LanguageNameSource previous = setLanguageNameSource([&] { return c.names; });
        EXPECT_EQ(IsTurkishWindows(), c.turkish);
        setLanguageNameSource(previous);
    }
}

TEST(TurkishSystemTest, ALocaleGivesItsEnglishAndNativeNames)
{
    const QStringList tr = LanguageNames(QLocale(QLocale::Turkish, QLocale::Turkey));
    ASSERT_EQ(tr.size(), 2);
    EXPECT_TRUE(tr[0].startsWith("Turkish"));
    EXPECT_TRUE(tr[1].startsWith("Türkçe"));
    const QStringList en = LanguageNames(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(en.size(), 2);
    EXPECT_EQ(en[0], "English (United States)");
    EXPECT_TRUE(en[1].contains("English"));
    // The C locale yields a single name, so the two-name results above do not hold for every
    // locale.
    EXPECT_EQ(LanguageNames(QLocale::c()), QStringList({"C"}));

    const LanguageNameSource previous = setLanguageNameSource([&] { return tr; });
    EXPECT_TRUE(IsTurkishWindows());
    setLanguageNameSource([&] { return en; });
    EXPECT_FALSE(IsTurkishWindows());
    setLanguageNameSource(previous);
}

} // namespace

#include "skin_test.moc"
