/*
 * Builds the login dialog and drives it around the sign-in. The constructor lays out the code,
 * password and language fields. FormCreate adds missing USER columns and ends the previous user's
 * web session, and FormShow runs the one-time USER upgrades and password migration, refills the
 * last code and clears the signed-in user. Focus events on the code field set the language and let
 * configured codes switch web sign-in off or on. Closing is refused until allowClose, and
 * FormClose ends the program through a replaceable hook when nobody signed in.
 */
#include "shell/login_window.h"
#include "core/tools/ddset_repair.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/modal.h"
#include "forms/base/virtual_keys.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/status_line.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/text/turkish.h"
#include "platform/ui/app_windows.h"
#include "platform/ui/guard.h"
#include "platform/ui/line_edits.h"
#include "shell/access_log.h"
#include "shell/password_migration.h"
#include "shell/signin_values.h"
#include "shell/web_signin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace nv::shell {

namespace {
const QString kLogin = QStringLiteral("Login");

// A function-local static, so the hook exists before its first use. An empty hook means endProgram
// falls back to QCoreApplication::exit(0).
EndProgramHook &endProgramHook()
{
    static EndProgramHook hook;
    return hook;
}

void endProgram()
{
    if (endProgramHook())
        endProgramHook()();
    else
        QCoreApplication::exit(0);
}

// The idle timer of the main window, when it has one.
QTimer *idleTimer()
{
    // Looks FMain up by name on each call. The result is null when there is no main window or no
    // TimerIdle child, so each caller checks it.
    QWidget *main = ui::topLevelWindow(QStringLiteral("FMain"));
    return main ? main->findChild<QTimer *>(QStringLiteral("TimerIdle")) : nullptr;
}

// The one-time statements of the show step: a failure is passed over.
void quietly(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
    }
}

// The one-time completion of USER, the same on both back ends.
void upgradeUserTable()
{
    // Runs once, while the flag reads 0. Each column addition goes through quietly, so one failure
    // does not stop the rest. The flag is written at the end even when some steps failed, so those
    // steps are not retried.
    const QString section = QStringLiteral("Guncelleme");
    const QString key = QStringLiteral("User Tablosu 6Guncellendi");
    if (core::ReadConfig(section, key, QStringLiteral("0")) != QLatin1String("0"))
        return;
    const QString user = QStringLiteral("USER");
    quietly([&] {
        core::AddColumnIfMissing(user, QStringLiteral("USERID"),
                                 QStringLiteral("int NOT NULL IDENTITY (1, 1)"));
    });
    quietly([&] { core::AddColumnIfMissing(user, QStringLiteral("ZEB"), QStringLiteral("tinyint")); });
    quietly([&] { core::AddColumnIfMissing(user, QStringLiteral("MUHONAY"), QStringLiteral("INT")); });
    quietly([] { core::AddMissingFields(*core::DataModule().tUser); });
    const QString table = core::FSDM->DB->dialect().quoteIdent(user);
    // Existing users with NULL in these module columns get 1, so they keep their entry to those
    // modules.
    for (const char *column : {"ZEB", "ONBURO", "PERSONEL", "MUHASEBE"})
        core::RunSqlQuiet(QStringLiteral("UPDATE %1 SET %2=1 WHERE %2 IS NULL ")
                              .arg(table, QLatin1String(column)));
    quietly([&] {
        core::AddColumnIfMissing(user, QStringLiteral("ESIFRESI"), QStringLiteral("NVARCHAR(50)"));
    });
    core::WriteConfig(section, key, QStringLiteral("1"));
}

} // namespace

// Swaps in the new hook and returns the one it replaced, so a caller can put the old one back
// later.
EndProgramHook setEndProgramHook(EndProgramHook hook)
{
    EndProgramHook previous = std::move(endProgramHook());
    endProgramHook() = std::move(hook);
    return previous;
}

// Both codes are config values with defaults. EUserKoduExit compares the typed code with each of
// them.
QString WebServiceOffCode()
{
    return core::ReadConfig(kLogin, QStringLiteral("Web Servis Kapatma Kodu"),
                            QStringLiteral("PLUMKESTRAV"));
}

QString WebServiceOnCode()
{
    return core::ReadConfig(kLogin, QStringLiteral("Web Servis Acma Kodu"),
                            QStringLiteral("QUORTZIBLEMANDRY"));
}

// Builds only widgets and layout; database work waits for FormCreate and FormShow. Each signal
// runs its handler inside guarded, and the event filter on EUserKodu calls EUserKoduEnter and
// EUserKoduExit on focus changes.
TFLogin::TFLogin(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // No border icons: no close button, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    EUserKodu = new QLineEdit(this);
    EUserKodu->setObjectName(QStringLiteral("EUserKodu"));
    ESifre = new QLineEdit(this);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ESifre->setEchoMode(QLineEdit::Password);
    DBLLang = new grid::LookupCombo(this);
    DBLLang->setObjectName(QStringLiteral("DBLLang"));
    DBLLang->setKeyFieldNames(QStringLiteral("LANGCODE"));
    DBLLang->setListFieldNames(QStringLiteral("LANGNAME"));
    DBLLang->setHeaderVisible(false);
    lblKodu = new QLabel(QStringLiteral("Kodu"), this);
    lblKodu->setObjectName(QStringLiteral("lblKodu"));
    lblPwd = new QLabel(QString::fromUtf8("Şifre"), this);
    lblPwd->setObjectName(QStringLiteral("lblPwd"));
    lblDil = new QLabel(QStringLiteral("Dil"), this);
    lblDil->setObjectName(QStringLiteral("lblDil"));
    BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(BtnOk);
    setCancelButton(btnCancel);

    auto *grid = new QGridLayout;
    grid->addWidget(lblKodu, 0, 0);
    grid->addWidget(EUserKodu, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(ESifre, 1, 1);
    grid->addWidget(lblDil, 2, 0);
    grid->addWidget(DBLLang, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    resize(300, 140);

    // Both fields start in upper case. UserKoduSifreCharCaseAyarla turns that off while web
    // sign-in is on.
    ui::setUpperCase(EUserKodu);
    ui::setUpperCase(ESifre);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guarded([this] { BtnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(DBLLang, &grid::LookupCombo::editValueChanged, this,
            [this] { guarded([this] { DBLLangPropertiesChange(); }); });
    EUserKodu->installEventFilter(this);
}

// Adds the USER columns used later and, once, sets COKLUCALISMA to 1 where it is NULL. The
// previous user's web session is closed inside guarded. User and group are then cleared, the
// labels follow the locale, and web sign-in is read from config, which sets the letter case of
// both fields. The language list is bound only when tLangCode exists.
void TFLogin::FormCreate()
{
    TFormML::FormCreate();
    const QString user = QStringLiteral("USER");
    core::AddColumnIfMissing(user, QStringLiteral("DEPARTID"), QStringLiteral("INT"));
    core::AddColumnIfMissing(user, QStringLiteral("MUHONAY"), QStringLiteral("INT"));
    core::AddColumnIfMissing(user, QStringLiteral("USERGRUPID"), QStringLiteral("INT"));
    core::AddColumnIfMissing(user, QStringLiteral("COKLUCALISMA"), QStringLiteral("TINYINT"));
    const QString section = QStringLiteral("Guncelleme");
    const QString key = QStringLiteral("User Tablosu CokluCalisma");
    if (core::ReadConfig(section, key, QStringLiteral("0")) == QLatin1String("0")) {
        core::RunSqlQuiet(QStringLiteral("UPDATE %1 SET COKLUCALISMA=1 WHERE COKLUCALISMA IS NULL")
                              .arg(core::FSDM->DB->dialect().quoteIdent(user)));
        core::WriteConfig(section, key, QStringLiteral("1"));
    }
    // The web service's session of the user signed in before ends. A service that cannot be
    // reached shows its box and the window is made all the same.
    if (sv().WebSignInOn && !core::FSDM->User.isEmpty()) {
        const QString previous = core::FSDM->User;
        guarded([&] { SignOutAtWebService(previous); });
    }
    core::FSDM->User.clear();
    core::FSDM->UserG.clear();

    const bool tr = forms::IsTurkishWindows();
    lblKodu->setText(tr ? QStringLiteral("Kodu") : QStringLiteral("User"));
    lblPwd->setText(tr ? QString::fromUtf8("Şifre") : QStringLiteral("Password"));
    lblDil->setText(tr ? QStringLiteral("Dil") : QStringLiteral("Lang"));
    BtnOk->setText(tr ? QStringLiteral("&Tamam") : QStringLiteral("&Ok"));
    btnCancel->setText(tr ? QString::fromUtf8("&Vazgeç") : QStringLiteral("&Cancel"));

    sv().WebSignInOn = core::ReadConfig(kLogin, QStringLiteral("Sisteme Giris Web Servis Kullan Aktif"),
                                        QStringLiteral("0"))
                       == QLatin1String("1");
    UserKoduSifreCharCaseAyarla();

    if (core::FSDM->tLangCode) {
        m_langSource = new grid::DataSource(core::FSDM->tLangCode, this);
        DBLLang->setListSource(m_langSource);
    }
}

void TFLogin::FormShow()
{
    TFormML::FormShow();
    auto &v = core::gv();
    // 1
    setWindowTitle(v.ApplicationTitle + QStringLiteral(" Login"));
    // The idle timer is stopped while login is shown. FormClose starts it again only when the
    // login-on-idle setting is 1.
    if (QTimer *idle = idleTimer())
        idle->stop();
    // 2
    upgradeUserTable();
    // 3
    MigrateUserPasswords();
    forms::ShowSessionStatus();
    // The session's last code comes first; only when it is empty is the code the Windows user last
    // signed in with read from config.
    if (!sv().LastUserCode.isEmpty())
        EUserKodu->setText(sv().LastUserCode);
    ESifre->clear();
    if (EUserKodu->text().isEmpty())
        EUserKodu->setText(core::ReadConfig(kLogin, v.WindowsUserName + QStringLiteral(" Son Kullanici"),
                                            QString()));
    LogUserAccess(QStringLiteral("P"));
    EUserKodu->setFocus();
    // Clearing the user and SignedIn here means that a close without a sign-in ends the program in
    // FormClose.
    v.UserLevel = 0;
    core::FSDM->User.clear();
    core::FSDM->UserG.clear();
    core::FSDM->UserName.clear();
    // 8: the language list is the server's; on a company file the label and combo are hidden.
    v.SignedIn = false;
    lblDil->setVisible(v.SqlServerMode);
    DBLLang->setVisible(v.SqlServerMode);
    if (!v.SqlServerMode)
        return;
    if (core::TDDSet *languages = core::FSDM->tLangCode) {
        try {
            languages->close();
            languages->open();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // A failing open is logged, the language tables are prepared, and the list is opened
            // once more only if the preparation reports success. Abort passes through unchanged.
            core::UpkeepLog(QStringLiteral("LANGCODE: ") + exceptionText(e));
            // The language tables are prepared, then the list is read again.
            if (core::LangTablolariHazirla(core::SetupCheckReport::Log))
                languages->open();
        }
    }
}

void TFLogin::EUserKoduEnter()
{
    // Entering the code field ends the current web session, so the next code starts fresh at the
    // service.
    if (sv().WebSignInOn && sv().WebSignedIn)
        SignOutTypedAndCurrent(EUserKodu->text());
}

void TFLogin::UserKoduSifreCharCaseAyarla()
{
    const bool upper = !sv().WebSignInOn;
    ui::setUpperCase(EUserKodu, upper);
    ui::setUpperCase(ESifre, upper);
}

// On leaving the code field, the combo is set to that user's DIL, or emptied when the code is
// unknown. The typed code, upper-cased by Turkish rules, is then compared with the two configured
// codes. The off code turns web sign-in off and puts S in the field; the on code turns it on and
// clears both fields. Either one resets the letter case and moves focus.
void TFLogin::EUserKoduExit()
{
    {
        db::Connection &c = *core::FSDM->DB;
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT DIL FROM %1 WHERE KODU=:kodu")
                                     .arg(c.dialect().quoteIdent(QStringLiteral("USER"))),
                                 {{QStringLiteral("kodu"), EUserKodu->text()}}, true);
        DBLLang->setEditValue(q.next() ? q.value(0) : QVariant());
    }
    const QString typed = turkish::toUpper(EUserKodu->text());
    // An empty setting matches nothing.
    const QString off = WebServiceOffCode();
    const QString on = WebServiceOnCode();
    if (!off.isEmpty() && typed == off) {
        sv().WebSignInOn = false;
        EUserKodu->setText(QStringLiteral("S"));
        ESifre->clear();
        UserKoduSifreCharCaseAyarla();
        ESifre->setFocus();
    } else if (!on.isEmpty() && typed == on) {
        sv().WebSignInOn = true;
        EUserKodu->clear();
        ESifre->clear();
        UserKoduSifreCharCaseAyarla();
        EUserKodu->setFocus();
    }
}

bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EUserKodu && event->type() == QEvent::FocusIn)
        guarded([this] { EUserKoduEnter(); });
    if (watched == EUserKodu && event->type() == QEvent::FocusOut)
        guarded([this] { EUserKoduExit(); });
    // The base handler still receives the event, so the field gets its focus changes as usual.
    return TFormML::eventFilter(watched, event);
}

// Applies the first part of setLanguage's normalization, without the TR case or the two-letter
// cut. For example, choosing TURKISH gives tr and TranslationOn false.
void TFLogin::DBLLangPropertiesChange()
{
    auto &v = core::gv();
    const QString value = DBLLang->editValue().toString();
    if (!value.isEmpty())
        v.LanguageCode = value;
    if (v.LanguageCode.isEmpty() || v.LanguageCode == QLatin1String("TURKISH"))
        v.LanguageCode = QStringLiteral("tr");
    v.TranslationOn = v.LanguageCode != QLatin1String("tr");
}

void TFLogin::FormKeyDown(int &key, forms::TShiftState shift)
{
    // Return moves to the next field instead of pressing the default button, unless a combo's list
    // is open. The key is zeroed so nothing else handles it.
    if (key == forms::VK_RETURN) {
        // Return in a dropped-down list chooses there (the company list's combo too).
        const auto combos = findChildren<QComboBox *>();
        for (const QComboBox *combo : combos)
            if (combo->view() && combo->view()->isVisible())
                return;
        focusNextChild();
        key = 0;
    } else if (key == forms::VK_F1 + 3 && shift.testFlag(forms::ssAlt)) {
        key = 0;
    }
}

void TFLogin::btnCancelClick()
{
    // The level is reset first, and the dialog then closes with mrCancel. Since nobody is signed
    // in, FormClose ends the program.
    auto &v = core::gv();
    v.UserLevel = 0;
    // Another module asks first and ends the web service's sessions; closing without a
    // sign-in ends the program.
    if (v.ActiveModule != 4) {
        if (!core::Confirm(QStringLiteral("Program Kapanacaktır ; Emin misiniz ?")))
            return;
        if (sv().WebSignInOn)
            SignOutTypedAndCurrent(EUserKodu->text());
    }
    allowClose();
    done(forms::mrCancel);
}

void TFLogin::FormCloseQuery(bool &canClose)
{
    // m_closeAllowed is set only by allowClose, which both buttons call just before done.
    TFormML::FormCloseQuery(canClose);
    // A close of the window system (Alt+F4 among them) is refused.
    if (!m_closeAllowed)
        canClose = false;
}

void TFLogin::FormClose(forms::CloseAction &action)
{
    // m_closeAllowed is reset so the next showing refuses a window-system close again. tUser is
    // closed, and the idle timer restarts only when the login-on-idle setting reads 1. When the
    // session is not signed in, the program ends through the hook.
    TFormML::FormClose(action);
    m_closeAllowed = false;
    if (core::FSDM && core::FSDM->tUser)
        core::FSDM->tUser->close();
    if (QTimer *idle = idleTimer();
        idle
        && core::ReadConfig(kLogin, QStringLiteral("Uzun Sure Kullanilmadiginda LOGIN ekrani gelsin"),
                            QStringLiteral("0"))
               == QLatin1String("1"))
        idle->start();
    if (!core::gv().SignedIn)
        endProgram();
}

} // namespace nv::shell
