#pragma once
// The look of all windows: skins chosen per user (with a day-based default), the windows that
// keep the platform's style, and the check whether the system runs in Turkish. Skins are Qt
// styles: Fusion with a palette per skin name; "Native" is the platform's own style.
#include <QDate>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace nv::forms {

// The data module's skin controller (`dxSkinC`) and layout look-and-feel (`LCF`).
struct SkinController
{
    enum class Kind { Flat, Standard };
    QString SkinName = QStringLiteral("DevExpressStyle");
    bool UseSkins = false;
    bool NativeStyle = false;
    Kind LookAndFeelKind = Kind::Flat;
};

struct LayoutLookAndFeel
{
    QString SkinName;
    bool NativeStyle = false;
};

struct LookAndFeel
{
    SkinController dxSkinC;
    LayoutLookAndFeel LCF;
    // Today's date for the day skin; the system's date when empty.
    std::function<QDate()> today;
};

LookAndFeel &lookAndFeel();
// The state a run starts with (tests); the platform's style goes back on the application.
void resetLookAndFeel();

// The skins "mnuSkins" lists, in the table's order.
QStringList SkinNames();
// The skin of a day number (days since 30 December 1899) when the user's theme is empty.
QString DaySkinName(qint64 dayNumber);
// The palette a skin paints with; a name outside the table gets Fusion's own palette.
QPalette SkinPalette(const QString &skinName);

// The platform's style and palette, as the application had them before any skin.
QString PlatformStyleName();
QPalette PlatformPalette();

// Chooses and applies the skin (start-up step 39).
void GorunumuAyarla();
// The skin controller's question for each window: the sign-in lock window, the check-in/out
// window and the report tool's windows ("Tfrx...") keep the platform's style.
void dxSkinCSkinForm(const QWidget *window, bool &useSkin, QString &skinName);

// Whether the system's language name (English or native) says Turkish.
bool IsTurkishWindows();
// The names of a locale's language as the system gives them, each at most 50 characters.
QStringList LanguageNames(const QLocale &locale);
// Where IsTurkishWindows reads the names (the system locale's by default); returns the one
// it replaces. An empty source restores the default.
using LanguageNameSource = std::function<QStringList()>;
LanguageNameSource setLanguageNameSource(LanguageNameSource source);

// Installs the data module's hooks of this layer (skin, wait window, session status) and the
// filter that keeps the platform's style on the windows the skin controller leaves out. Called
// before the data module is created.
void InstallLookAndFeel();

} // namespace nv::forms
