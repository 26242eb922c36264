/*
 * Chooses and applies the application's widget style and palette. platform() records the style
 * name and palette the application had before any skin, once widgets exist. applySkin then either
 * sets Fusion with a palette built from the skin table or restores that recorded platform look.
 * GorunumuAyarla picks the skin from the layout direction, the per-user and default theme settings
 * and, failing those, the day number. A SkinFormFilter, installed once by InstallLookAndFeel,
 * gives the platform style back to the windows dxSkinCSkinForm excludes each time they are shown.
 */
#include "forms/prompts/look_and_feel.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/status_line.h"
#include "forms/prompts/wait_window.h"
#include "platform/text/formats.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include <array>
#include <cmath>
#include <utility>

namespace nv::forms {

namespace {

// The settings section that holds both the default theme key and the per-user theme keys.
const QString kSection = QStringLiteral("Gorunum");
const QString kNative = QStringLiteral("Native");
const QString kFusion = QStringLiteral("Fusion");

// The colours a skin is drawn from; the rest of the palette follows from them.
struct SkinColours
{
    const char *name;
    // RGB values; an entry whose window colour is 0 has no colours of its own and is skipped by
    // SkinPalette.
    QRgb window, base, button, text, highlight;
};

// The first entry is the controller's initial skin, painted with Fusion's own palette.
constexpr std::array<SkinColours, 6> kSkins{{
    {"DevExpressStyle", 0, 0, 0, 0, 0},
    {"Caramel", 0xEFE3CF, 0xFBF6EC, 0xE2CFAE, 0x3B2A17, 0xB5834A},
    {"Lilian", 0xF3EAF3, 0xFFFFFF, 0xE6D3E6, 0x2E1E2E, 0xA668A6},
    {"Office2010Blue", 0xDFE9F5, 0xFFFFFF, 0xCFDDEE, 0x1E395B, 0x3D79C4},
    {"MoneyTwins", 0xD9E3EE, 0xF7FAFD, 0xC3D3E6, 0x1F2F45, 0x4F6D94},
    {"Xmas2008Blue", 0xD6E6F7, 0xFFFFFF, 0xBBD4EE, 0x102A4C, 0x2B63A8},
}};

// By the day number modulo 5.
constexpr std::array<const char *, 5> kDaySkins{"Caramel", "Lilian", "Office2010Blue",
                                                "MoneyTwins", "Xmas2008Blue"};

bool haveWidgets()
{
    // Only a widget application gives a QApplication here; before any application exists, or under
    // a core or GUI-only one, no style or widget palette is touched.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// A palette with every role set, so that a widget given it keeps it whatever the
// application's palette is.
QPalette resolved(const QPalette &from)
{
    QPalette out;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            // setBrush marks each role as explicitly set, so a widget given this palette overrides
            // every role instead of inheriting the unset ones.
            out.setBrush(group, role, from.brush(group, role));
        }
    return out;
}

struct Platform
{
    // Set only once widgets exist, so a call made before the QApplication is created records
    // nothing and a later call tries again.
    bool captured = false;
    QString styleName;
    QPalette palette;
    // If this style object is destroyed the pointer becomes null, and platformStyleObject creates
    // a new one.
    QPointer<QStyle> style; // shared by the windows that keep it
};

Platform &platform()
{
    static Platform p;
    if (!p.captured && haveWidgets()) {
        p.styleName = QApplication::style()->name();
        p.palette = resolved(QApplication::palette());
        p.captured = true;
    }
    return p;
}

QStyle *platformStyleObject()
{
    Platform &p = platform();
    if (!p.style && haveWidgets()) {
        // A separate instance, because QApplication::setStyle takes ownership of the style it is
        // given and deletes the previous one when another is set. Creation fails and returns null
        // for an unknown name.
        p.style = QStyleFactory::create(p.styleName);
        // Parented to the application object, so it is freed together with it.
        if (p.style)
            p.style->setParent(QCoreApplication::instance());
    }
    return p.style;
}

void keepPlatformStyle(QWidget *window)
{
    QStyle *style = platformStyleObject();
    if (!style)
        return;
    // Only widgets whose style differs are restyled, so a window shown again is not repolished
    // needlessly.
    if (window->style() != style)
        window->setStyle(style);
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (w->style() != style)
            w->setStyle(style);
    // The recorded platform palette is fully resolved, so none of the skin palette set on the
    // application shows through.
    window->setPalette(PlatformPalette());
}

// Windows left out by the skin controller get the platform's style as they are shown.
class SkinFormFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The application-level filter sees the Show event of every object. Only top-level windows
        // are checked, and each time they are shown, so windows created after a skin change are
        // covered too.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow()) {
                bool useSkin = true;
                QString skin;
                dxSkinCSkinForm(w, useSkin, skin);
                if (!useSkin)
                    keepPlatformStyle(w);
            }
        }
        // The event is never consumed; the show goes on normally.
        return false;
    }
};

// Puts the controller's choice on the application.
void applySkin(const SkinController &c)
{
    if (!haveWidgets())
        return;
    const Platform &p = platform();
    // Fusion is used only when skins are on and the native style is off; any other combination
    // restores the platform style.
    const bool skinned = c.UseSkins && !c.NativeStyle;
    // A new style object is made on every call and the application takes ownership of it; if
    // creation fails, nothing changes.
    QStyle *style = QStyleFactory::create(skinned ? kFusion : p.styleName);
    if (!style)
        return;
    // The style first: setting it puts the style's own palette back.
    QApplication::setStyle(style);
    QApplication::setPalette(skinned ? SkinPalette(c.SkinName) : p.palette);
}

qint64 dayNumberOf(const QDate &date)
{
    // floor turns the date value into a whole day number, rounding toward the lower day for
    // negative values too.
    return qint64(std::floor(fmt::toDateValue(QDateTime(date, QTime(0, 0)))));
}

LanguageNameSource &languageNameSource()
{
    static LanguageNameSource source;
    return source;
}

} // namespace

LookAndFeel &lookAndFeel()
{
    static LookAndFeel state;
    return state;
}

void resetLookAndFeel()
{
    // Replaces the whole state, including any injected today function, before the platform look is
    // put back.
    lookAndFeel() = LookAndFeel();
    applySkin(lookAndFeel().dxSkinC);
}

QStringList SkinNames()
{
    QStringList out;
    for (const SkinColours &s : kSkins)
        out << QString::fromLatin1(s.name);
    return out;
}

QString DaySkinName(qint64 dayNumber)
{
    // C++'s % keeps the sign of a negative number, so 5 is added and the result reduced again. Day
    // 7 gives 2, "Office2010Blue"; day -1 gives ((-1 % 5) + 5) % 5 = 4, "Xmas2008Blue".
    const qint64 r = ((dayNumber % 5) + 5) % 5;
    return QString::fromLatin1(kDaySkins[std::size_t(r)]);
}

QPalette SkinPalette(const QString &skinName)
{
    QPalette fusion;
    // Fusion's standard palette comes from a temporary style that is deleted at once. Without
    // widgets a default QPalette is used.
    if (haveWidgets())
        if (QStyle *f = QStyleFactory::create(kFusion)) {
            fusion = f->standardPalette();
            delete f;
        }
    for (const SkinColours &s : kSkins) {
        // Names match without regard to case, so "caramel" finds "Caramel". The first table entry
        // has a window colour of 0 and is skipped, so that entry, like an unknown name, falls
        // through to Fusion's palette.
        if (skinName.compare(QLatin1String(s.name), Qt::CaseInsensitive) != 0 || !s.window)
            continue;
        // QPalette's constructor derives the shading roles from the button and window colours; the
        // lines below override particular roles.
        QPalette p(QColor(s.button), QColor(s.window));
        p.setColor(QPalette::Base, QColor(s.base));
        p.setColor(QPalette::AlternateBase, QColor(s.window));
        p.setColor(QPalette::ToolTipBase, QColor(s.base));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::ToolTipText})
            p.setColor(role, QColor(s.text));
        p.setColor(QPalette::Highlight, QColor(s.highlight));
        p.setColor(QPalette::HighlightedText, Qt::white);
        return resolved(p);
    }
    return resolved(fusion);
}

QString PlatformStyleName()
{
    return platform().styleName;
}

QPalette PlatformPalette()
{
    return platform().palette;
}

void GorunumuAyarla()
{
    LookAndFeel &s = lookAndFeel();
    SkinController &c = s.dxSkinC;
    // Records the platform's look before the first applySkin of this call can change the
    // application's style and palette.
    platform();
    // 1
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        c.NativeStyle = true;
        c.UseSkins = false;
        applySkin(c);
        return;
    }
    // 2
    c.NativeStyle = false;
    c.UseSkins = true;
    c.LookAndFeelKind = SkinController::Kind::Standard;
    // 3
    QWidget *main = FindForm(QStringLiteral("FMain"));
    QComboBox *skins = main ? main->findChild<QComboBox *>(QStringLiteral("mnuSkins")) : nullptr;
    // Step 3: the skin list is filled once, only while the combo box is empty, so repeated calls
    // do not add duplicates.
    if (skins && skins->count() == 0)
        skins->addItems(SkinNames());
    // 4
    const QString fallback = core::ReadConfig(kSection, QStringLiteral("Varsayilan Tema"), {});
    const QString user = core::FSDM ? core::FSDM->User : QString();
    // Step 4: the user's key "<user> Tema" falls back to "Varsayilan Tema", and that falls back to
    // the controller's current skin name when it reads empty. The day skin below applies only when
    // this resolves to an empty string.
    const QString theme = core::ReadConfig(kSection, user + QStringLiteral(" Tema"),
                                           fallback.isEmpty() ? c.SkinName : fallback);
    // 5
    if (theme == kNative) {
        c.NativeStyle = true;
        c.UseSkins = false;
    } else if (!theme.isEmpty()) {
        // Any other non-empty name is kept even if it is not in the table; SkinPalette then gives
        // it Fusion's palette.
        c.SkinName = theme;
    } else {
        // The today hook lets a test fix the date that chooses the day skin.
        const QDate today = s.today ? s.today() : QDate::currentDate();
        c.SkinName = DaySkinName(dayNumberOf(today));
    }
    // 6
    s.LCF.SkinName = c.SkinName;
    s.LCF.NativeStyle = c.NativeStyle;
    if (skins)
        skins->setCurrentIndex(skins->findText(c.SkinName, Qt::MatchFixedString));
    applySkin(c);
}

void dxSkinCSkinForm(const QWidget *window, bool &useSkin, QString &)
{
    if (!window)
        return;
    QString cls = QString::fromLatin1(window->metaObject()->className());
    // Drops the namespace: "nv::forms::TFNorBloke" becomes "TFNorBloke". Without any ':' the
    // search gives -1 and mid(0) keeps the whole name.
    cls = cls.mid(cls.lastIndexOf(u':') + 1);
    if (cls == QLatin1String("TFNorBloke") || cls == QLatin1String("TFGirisCikis") ||
        cls.startsWith(QLatin1String("Tfrx")) || cls == QLatin1String("ReportDesigner") ||
        cls == QLatin1String("ReportPreviewWindow") || cls == QLatin1String("ReportPageSetupDialog"))
        useSkin = false;
}

QStringList LanguageNames(const QLocale &locale)
{
    QStringList out;
    // A territory is added in brackets only when the locale names one.
    const bool territory = locale.territory() != QLocale::AnyTerritory;
    auto add = [&out](const QString &language, const QString &place) {
        if (language.isEmpty())
            return;
        const QString name =
            place.isEmpty() ? language : language + QStringLiteral(" (") + place + u')';
        // Cut to 50 characters after joining, so a long territory name may be cut off partway.
        out << name.left(50);
    };
    add(QLocale::languageToString(locale.language()),
        territory ? QLocale::territoryToString(locale.territory()) : QString());
    add(locale.nativeLanguageName(), territory ? locale.nativeTerritoryName() : QString());
    return out;
}

LanguageNameSource setLanguageNameSource(LanguageNameSource source)
{
    // Returns the previous source. An empty function is allowed and makes IsTurkishWindows use the
    // system locale's names again.
    return std::exchange(languageNameSource(), std::move(source));
}

bool IsTurkishWindows()
{
    static const QStringList words{
        QStringLiteral("TURKISH"), QStringLiteral("TURKEY"), QStringLiteral("TÜRKİYE"),
        QStringLiteral("TÜRKÇE"),  QStringLiteral("Turkish"), QStringLiteral("Turkey"),
        QStringLiteral("Türkiye"), QStringLiteral("Türkçe")};
    const LanguageNameSource &source = languageNameSource();
    const QStringList names = source ? source() : LanguageNames(QLocale::system());
    for (const QString &name : names)
        for (const QString &word : words)
            if (name.contains(word, Qt::CaseSensitive))
                return true;
    return false;
}

void InstallLookAndFeel()
{
    core::DataModuleHooks &h = core::hooks();
    // The hooks are installed even without widgets, so the data module can call them; only the
    // window filter needs a widget application.
    h.applySkin = [] { GorunumuAyarla(); };
    h.closeWaitWindow = [] { HideWaitWindow(); };
    h.showWait = [](const QString &text) { ShowWaitWindow(text); };
    h.setWaitText = [](const QString &text) { SetWaitText(text); };
    h.showSessionStatus = [] { ShowSessionStatus(); };
    if (!haveWidgets())
        return;
    platform();
    // The static pointer keeps a repeated call from installing a second filter; if the filter
    // object was destroyed, a new one is made.
    static QPointer<SkinFormFilter> filter;
    if (!filter) {
        filter = new SkinFormFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

} // namespace nv::forms
