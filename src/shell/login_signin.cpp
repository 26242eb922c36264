// The sign-in of TFLogin: BtnOkClick and the web-service sign-in.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/password_store.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "forms/base/modal.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/hint_balloon.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/status_line.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/text/formats.h"
#include "platform/ui/app_windows.h"
#include "shell/access_log.h"
#include "shell/login_window.h"
#include "shell/qt_texts.h"
#include "shell/signin_values.h"
#include "shell/web_signin.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace nv::shell {

namespace {
// Signs a user in from the login window. BtnOkClick resets the session values, asks the web
// service first when that is enabled, and then calls signIn. signIn reads the USER row by code,
// checks that it is active and checks its password, then sets the language, folders, group, module
// rights, branch and personal values. It forces a password change when needed, and only after that
// marks the session signed in and closes the window with mrOk. BtnOkClick logs any exception that
// escapes signIn (Abort excepted) and, unless SignedIn was already set, clears the data module's
// user fields before rethrowing it. One-time schema upgrades along the way run only while their
// config flag still reads 0.
const QString kLogin = QStringLiteral("Login");
const QString kRights = QStringLiteral("Yetkilendirme");

// USER is an SQL reserved word, so every statement here names the table through the dialect's
// identifier quoting.
QString userTable()
{
    return core::FSDM->DB->dialect().quoteIdent(QStringLiteral("USER"));
}

// A field of the row as text, empty when the dataset has no row or no such column.
QString text(core::TDDSet &ds, const QString &name)
{
    db::Field *f = ds.isEmpty() ? nullptr : ds.findField(name);
    return f ? f->asString() : QString();
}

// Parses the field's text with NumberOrZero, so a missing row or a missing column counts as 0. For
// example, a database without MUHONAY gives UserMuhOnay 0.
int number(core::TDDSet &ds, const QString &name)
{
    return NumberOrZero(text(ds, name));
}

// A statement whose failure is passed over (the one-time upgrades), with bound values.
void runQuiet(const QString &sql, const db::Params &params = {})
{
    // Abort is rethrown so that a user's cancel still stops the caller. Every other std::exception
    // is swallowed, so a failing one-time statement does not block the sign-in.
    try {
        core::FSDM->DB->execute(sql, params);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
    }
}

// The module's column of USER for the entry check and its level column; empty for the
// modules the sign-in lets in without a check (this program's among them).
struct ModuleColumns
{
    QString entry;
    QString level;
};
// Maps the active module number to its entry and level columns; for example, module 8 gives POS
// and YETKISIPOS. Any other number, 0 included, yields empty names. checkModuleEntry reads an
// empty name as no check, and moduleLevel falls back to YETKISI.
ModuleColumns moduleColumns(int module)
{
    switch (module) {
    case 1:
        return {QStringLiteral("ONBURO"), QStringLiteral("YETKISIOTEL")};
    case 8:
        return {QStringLiteral("POS"), QStringLiteral("YETKISIPOS")};
    case 16:
        return {QStringLiteral("ZEB"), QStringLiteral("YETKISIZEB")};
    case 128:
        return {QStringLiteral("PERSONEL"), QStringLiteral("YETKISIPERSONEL")};
    case 8192:
        return {QStringLiteral("QUORVELL"), QStringLiteral("YETKISIQUORVELL")};
    default:
        return {};
    }
}
} // namespace

// Opens a dataset on the USER row with the given code, and the caller owns the open result. With
// usersOnly the row must also have YGRUBU NULL or false, so a group row (YGRUBU true, as
// makeFirstUser writes for GENEL) cannot be signed into. Without usersOnly the same lookup reads
// group rows, which is how signIn reads the group.
std::unique_ptr<core::TDDSet> TFLogin::readUser(const QString &code, bool usersOnly)
{
    auto ds = std::make_unique<core::TDDSet>();
    ds->eTableName = userTable();
    ds->setCommandText(QStringLiteral("SELECT * FROM %1 WHERE %2KODU=:kodu")
                           .arg(userTable(),
                                usersOnly ? QStringLiteral("(YGRUBU IS NULL OR YGRUBU=:grup) AND ")
                                          : QString()));
    ds->setParam(QStringLiteral("kodu"), code);
    if (usersOnly)
        ds->setParam(QStringLiteral("grup"), false);
    ds->open();
    return ds;
}

void TFLogin::logFailure(const QString &code, const QString &reason)
{
    // A code that names no user may be a password typed into the wrong field: its text stays
    // out of the log.
    const QString who = m_codeKnown ? code : QStringLiteral("(bilinmeyen kod)");
    // m_codeKnown is set only after signIn has looked up the code. Failures before that point (the
    // web service, an empty code) therefore log the placeholder instead of the typed text.
    core::AppendActionLog(QStringLiteral("Giris"),
                          QStringLiteral("Giriş yapılamadı: ") + who + QStringLiteral(" - ")
                              + reason);
}

// Each rejection point in signIn goes through here. The message is logged against the code, focus
// moves when a widget is given, the password text is selected on request, and the message then
// goes to core::ShowError.
void TFLogin::fail(const QString &code, const QString &message, QWidget *focus, bool select)
{
    logFailure(code, message);
    if (focus)
        focus->setFocus();
    if (select)
        ESifre->selectAll();
    core::ShowError(message);
}

// Resets the level and the web and known-code flags before anything else, so state from an earlier
// attempt cannot carry over. The code is read once, so the log uses what was typed. The order is:
// web service when enabled, then the empty-code check, then signIn.
void TFLogin::BtnOkClick()
{
    auto &v = core::gv();
    // 1
    v.UserLevel = 0;
    m_webAccepted = false;
    m_codeKnown = false;
    const QString code = EUserKodu->text();
    try {
        // 2
        if (sv().WebSignInOn) {
            // When web sign-in is on, the service must accept the user before any local check. On
            // refusal both fields are cleared and an Error is thrown, which the catch below logs.
            if (!WebServisGirisi()) {
                EUserKodu->clear();
                ESifre->clear();
                EUserKodu->setFocus();
                throw Error(QStringLiteral("Kullanıcı WEB Servis Login olamadı"));
            }
            m_webAccepted = true;
        }
        // 3
        if (code.isEmpty()) {
            EUserKodu->setFocus();
            throw Error(QStringLiteral("Kullanıcı Kodunu Giriniz"));
        }
        signIn(code, ESifre->text());
    } catch (const std::exception &e) {
        // An Abort is a cancel rather than a failure, so it is not logged; other exceptions are
        // logged with their text.
        if (!dynamic_cast<const Abort *>(&e))
            logFailure(code, exceptionText(e));
        // A sign-in that did not complete leaves nobody signed in.
        if (!v.SignedIn && core::FSDM) {
            v.UserLevel = 0;
            core::FSDM->User.clear();
            core::FSDM->UserG.clear();
            core::FSDM->UserName.clear();
            core::FSDM->UserSifre.clear();
        }
        throw;
    }
}

// Order matters throughout. The user row is read before the password check, the language is set
// before forms are translated, and SignedIn is set only after any forced password change has
// succeeded.
void TFLogin::signIn(const QString &code, const QString &password)
{
    auto &v = core::gv();
    core::TFSDM &m = core::DataModule();
    const bool turkish = forms::IsTurkishWindows();
    // 4
    core::AddColumnIfMissing(QStringLiteral("USER"), QStringLiteral("MASRAFMERKEZLERI"),
                             QStringLiteral("NVARCHAR(500)"));
    core::AddColumnIfMissing(QStringLiteral("USER"), QStringLiteral("OZELKODLAR"),
                             QStringLiteral("NVARCHAR(500)"));
    // 5
    makeFirstUser();
    // 6
    std::unique_ptr<core::TDDSet> user = readUser(code, true);
    // Recorded before the emptiness check, so logFailure writes the code only when such a user
    // exists.
    m_codeKnown = !user->isEmpty();
    if (user->isEmpty())
        fail(code, turkish ? QStringLiteral("Kullanıcı Kodu Hatalı !")
                           : QStringLiteral("Wrong User Code !"),
             EUserKodu);
    // 7
    if (db::Field *closed = user->findField(QStringLiteral("PASIF")); closed && closed->asBoolean())
        fail(code, QStringLiteral("Kullanıcının Sisteme Girişi Kapatılmış"), nullptr);
    // 8
    sv().IndependentReturnOn = number(*user, QStringLiteral("SABAGIMSIZGERIGONDER")) == 1;
    // 9: once the service accepted the user, the service is the judge; the local hash follows.
    bool noPassword = false;
    // After the service has accepted, the typed password is stored locally without a local check,
    // so the local hash follows the service's password. noPassword stays false, so web users get
    // no forced change for an empty SIFRESI.
    if (m_webAccepted) {
        core::StoreUserPassword(*user, password);
    } else {
        // Taken from SIFRESI before the check: an empty stored password forces a change in step 18
        // even when the check passes.
        noPassword = text(*user, QStringLiteral("SIFRESI")).isEmpty();
        if (!core::CheckUserPassword(*user, password))
            fail(code, turkish ? QStringLiteral("Kullanıcı Şifresi Hatalı !")
                               : QStringLiteral("Wrong User Password !"),
                 ESifre, true);
    }
    // 10
    setLanguage();
    // 11
    m.User = text(*user, QStringLiteral("KODU"));
    if (user->findField(QStringLiteral("USERID")))
        m.UserID = text(*user, QStringLiteral("USERID"));
    sv().LastUserCode = m.User;
    // The common Users folder is made first so that the per-user subfolder has its parent. A code
    // that fails isPlainFileName shares that common folder.
    ensureProgramFolder(QStringLiteral("Users"));
    // A code that is no plain file name gets no folder of its own.
    v.UserFolder = isPlainFileName(m.User)
                       ? ensureProgramFolder(QStringLiteral("Users/") + m.User)
                       : ensureProgramFolder(QStringLiteral("Users"));
    core::SetAuditUserCode();
    // 12
    m.UserG = text(*user, QStringLiteral("GRUBU"));
    // A user without GRUBU is its own group, so rights come from the user's own row. For example,
    // S with GRUBU GENEL reads GENEL's row, while user X with an empty GRUBU reads X again.
    if (m.UserG.isEmpty())
        m.UserG = m.User;
    m.UserSifre = text(*user, QStringLiteral("SIFRESI"));
    // 13
    std::unique_ptr<core::TDDSet> group = readUser(m.UserG, false);
    // 14
    checkModuleEntry(*group);
    // 15
    v.UserLevel = moduleLevel(*group);
    // 16
    v.UserBranchList = text(*user, QStringLiteral("SKODU"));
    sv().UserCostCentres = text(*user, QStringLiteral("MASRAFMERKEZLERI"));
    sv().UserSpecialCodes = text(*user, QStringLiteral("OZELKODLAR"));
    // The branch values start as "all branches" (the condition 1=1). setBranch replaces them only
    // when the row's SUBEID names an existing branch.
    m.DB->eSUBEID.clear();
    v.UserBranchId.clear();
    v.UserBranchCode.clear();
    sv().UserBranchName.clear();
    v.UserBranchCondition = QStringLiteral("1=1");
    // 17
    setBranch(*user);
    // 18
    sv().UserJobTitle = text(*user, QStringLiteral("GOREVI"));
    m.UserName = text(*user, QStringLiteral("ADI"));
    m.UserID = text(*user, QStringLiteral("USERID"));
    m.UserMuhOnay = number(*user, QStringLiteral("MUHONAY"));
    sv().UserIdNumber = number(*user, QStringLiteral("USERID"));
    // The change a temporary password or no password at all forces comes before the session
    // is signed in, so that it is signed in only once the change succeeded.
    const bool temporary =
        !password.isEmpty()
        && core::CheckSecretSetting(kLogin, QStringLiteral("Gecici Sifre"), QString(), password);
    if (temporary || noPassword) {
        if (!forcedPasswordChange(temporary)) {
            // The refusal is logged here with its own reason before abortAction is called.
            // SignedIn is still false at this point.
            logFailure(code, QStringLiteral("Şifre değiştirilmedi"));
            abortAction();
        }
        // The row is read again because the password form has changed SIFRESI, and UserSifre must
        // hold the new value.
        m.UserSifre = text(*readUser(m.User, false), QStringLiteral("SIFRESI"));
    }
    // 19
    core::WritePcConfig(kLogin, QStringLiteral("Son Kullanici"), m.User);
    // Set only after every check and the forced change. From here on, a later exception no longer
    // clears the user in BtnOkClick.
    v.SignedIn = true;
    sv().CurrentDatabaseName = m.DB->defaultDatabase();
    // 20
    showUnreadMessages();
    // 21
    LogUserAccess(QStringLiteral("A"), Now());
    forms::ShowSessionStatus();
    // 22
    if (QWidget *main = ui::topLevelWindow(QStringLiteral("FMain"))) {
        if (auto *l = main->findChild<QLabel *>(QStringLiteral("LBLGirisKullanici")))
            l->setText(QStringLiteral("Kullanıcı : ") + m.User);
        if (auto *l = main->findChild<QLabel *>(QStringLiteral("LBLLoginSaati")))
            l->setText(QStringLiteral("Login Saati : ") + fmt::longTime(Now().time()));
    }
    // 23
    allowClose();
    done(forms::mrOk);
    // 25: Qt's own texts in Turkish unless the program is translated.
    SetQtTurkishTexts(!v.TranslationOn);
    if (QWidget *main = ui::topLevelWindow(QStringLiteral("FMain")))
        lang::FormuCevir(main);
    lang::FormuCevir(&m);
    // 26
    core::ClearRightsCache();
    core::WriteConfig(kLogin, v.WindowsUserName + QStringLiteral(" Son Kullanici"), m.User);
    v.SolarCalendarOn =
        core::ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Semsi Takvim Aktif"),
                         QStringLiteral("0"))
        == QLatin1String("1");
}

// Acts only on an empty USER table. It inserts the group row GENEL (YGRUBU true, level 7, every
// listed module column 1) and the user S in group GENEL, whose language follows the Windows
// locale. Both inserts go through runQuiet, so a column this database lacks does not stop the
// sign-in, and the message is shown either way.
void TFLogin::makeFirstUser()
{
    auto &v = core::gv();
    db::Connection &c = *core::FSDM->DB;
    // A count that fails raises: only a count that gave 0 makes the first user.
    QSqlQuery count = c.runQuery(QStringLiteral("SELECT COUNT(*) FROM ") + userTable(), {}, true);
    // No result row, or a non-zero count, returns at once; for example, a table with 3 rows
    // creates nothing.
    if (!count.next() || count.value(0).toLongLong() != 0)
        return;
    const bool turkish = forms::IsTurkishWindows();
    const QString language = turkish ? QStringLiteral("TR") : QStringLiteral("EN");
    runQuiet(QStringLiteral("INSERT INTO %1 (KODU,ADI,YETKISI,YGRUBU,SUBEID,ONBURO,STOK,SANTRAL,"
                            "POS,MUHASEBE,ZEB,PERSONEL,RAPORLAR,SATINALMA,MOLDAR,QUORVELL) "
                            "VALUES (:kodu,:kodu,7,:grup,1,1,1,1,1,1,1,1,1,1,1,1)")
                 .arg(userTable()),
             {{QStringLiteral("kodu"), QStringLiteral("GENEL")}, {QStringLiteral("grup"), true}});
    runQuiet(QStringLiteral("INSERT INTO %1 (KODU,ADI,DIL,GRUBU,YETKISI,SUBEID,ONBURO,ZEB,PERSONEL,"
                            "YGRUBU,MUHONAY) VALUES (:kodu,:adi,:dil,:grubu,7,1,1,1,1,:grup,7)")
                 .arg(userTable()),
             {{QStringLiteral("kodu"), QStringLiteral("S")},
              {QStringLiteral("adi"), QStringLiteral("Supervisor")},
              {QStringLiteral("dil"), language},
              {QStringLiteral("grubu"), QStringLiteral("GENEL")},
              {QStringLiteral("grup"), false}});
    core::ShowMsg(turkish ? QStringLiteral("İlk Kullanıcı Kodu S Olarak Eklenmiştir !")
                          : QStringLiteral("As the first User Code \"S\" Added!"));
    v.LanguageCode = language;
}

// Resolves LanguageCode. The combo's choice wins; empty, TURKISH and TR become tr; the result is
// then cut to two letters, so ENGLISH becomes EN. A system default of EN overrides everything and
// forces EN. The code then goes to the connection, the dictionary is loaded, and the report folder
// names get a suffix when translation is on, so EN gives RPR_en.
void TFLogin::setLanguage()
{
    auto &v = core::gv();
    const QString chosen = DBLLang->editValue().toString();
    if (!chosen.isEmpty())
        v.LanguageCode = chosen;
    if (v.LanguageCode.isEmpty() || v.LanguageCode == QLatin1String("TURKISH")
        || v.LanguageCode == QLatin1String("TR"))
        v.LanguageCode = QStringLiteral("tr");
    v.LanguageCode = v.LanguageCode.left(2);
    v.TranslationOn = v.LanguageCode != QLatin1String("tr");
    if (core::ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Varsayilan Program Dili"),
                         QStringLiteral("TR"))
        == QLatin1String("EN")) {
        v.TranslationOn = true;
        v.LanguageCode = QStringLiteral("EN");
    }
    core::FSDM->DB->eUserLang = v.LanguageCode;
    lang::SozlukYukle();
    const QString suffix =
        v.TranslationOn ? QStringLiteral("_") + v.LanguageCode.toLower() : QString();
    v.RprFolderName = QStringLiteral("RPR") + suffix;
    v.Fr3FolderName = QStringLiteral("FR3") + suffix;
    v.FrfFolderName = QStringLiteral("FRF") + suffix;
    core::RPRFolder();
    core::FR3Folder();
    core::FRFFolder();
}

// Applies only when module-based entry limits are enabled. On the first run (flag v2 still 0),
// each module column's NULLs become 1, and a column in which nobody has 1 becomes 1 for everyone,
// so enabling the limit locks nobody out. The group dataset is then reopened to see the new
// values. A group whose active-module column reads 0 is refused, and a missing column counts as 0.
void TFLogin::checkModuleEntry(core::TDDSet &group)
{
    if (core::ReadConfig(kRights, QStringLiteral("Modul Bazinda Giris Sinirlamasi Devrede"),
                         QStringLiteral("0"))
        != QLatin1String("1"))
        return;
    const QString prepared = QStringLiteral("Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2");
    if (core::ReadConfig(kRights, prepared, QStringLiteral("0")) == QLatin1String("0")) {
        db::Connection &c = *core::FSDM->DB;
        for (const char *name : {"ZEB", "ONBURO", "POS", "QUORVELL", "PERSONEL"}) {
            const QString column = QLatin1String(name);
            c.execute(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %2 IS NULL")
                          .arg(userTable(), column.leftJustified(8)));
            // Nobody may enter the module yet: everybody may.
            QSqlQuery any = c.runQuery(
                QStringLiteral("SELECT KODU FROM %1 WHERE %2=1").arg(userTable(), column), {}, true);
            if (!any.next())
                c.execute(QStringLiteral("UPDATE %1 SET %2=1").arg(userTable(), column));
        }
        core::WriteConfig(kRights, prepared, QStringLiteral("1"));
        group.close();
        group.open();
    }
    const QString column = moduleColumns(core::gv().ActiveModule).entry;
    if (!column.isEmpty() && number(group, column) == 0)
        throw Error(QStringLiteral("Bu Programa Giriş İzniniz Yok!."));
}

// With module levels off, the level is the group's YETKISI. Otherwise, on the first run, each
// level column's NULLs are copied from YETKISI, so every module starts at the old level. The
// active module's own column is read after that; module 8, for example, reads YETKISIPOS.
int TFLogin::moduleLevel(core::TDDSet &group)
{
    if (core::ReadConfig(kRights, QStringLiteral("Modul Bazinda Yetki Seviyeleri Devrede"),
                         QStringLiteral("0"))
        != QLatin1String("1"))
        return number(group, QStringLiteral("YETKISI"));
    const QString prepared = QStringLiteral("Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1");
    if (core::ReadConfig(kRights, prepared, QStringLiteral("0")) == QLatin1String("0")) {
        // One-time statements: a database without a level column passes it over.
        for (const char *name :
             {"YETKISIOTEL", "YETKISIPOS", "YETKISIZEB", "YETKISIPERSONEL", "YETKISIQUORVELL"})
            runQuiet(QStringLiteral("UPDATE %1 SET %2 = YETKISI WHERE %2 IS NULL")
                         .arg(userTable(), QString(QLatin1String(name)).leftJustified(15)));
        core::WriteConfig(kRights, prepared, QStringLiteral("1"));
        group.close();
        group.open();
    }
    const QString column = moduleColumns(core::gv().ActiveModule).level;
    // Without its level column a module takes the level of YETKISI.
    if (!column.isEmpty() && group.findField(column))
        return number(group, column);
    return number(group, QStringLiteral("YETKISI"));
}

// Without a SUBELER table, the branch values keep the defaults set in signIn. A SUBEID that
// matches a branch fills the id, code and name, and the connection's eSUBEID.
void TFLogin::setBranch(core::TDDSet &user)
{
    if (!core::TableExists(QStringLiteral("SUBELER")))
        return;
    auto &v = core::gv();
    QSqlQuery q = core::FSDM->DB->runQuery(
        QStringLiteral("SELECT SUBEID,SUBEKODU,SUBEADI FROM SUBELER WHERE SUBEID=:id"),
        {{QStringLiteral("id"), number(user, QStringLiteral("SUBEID"))}}, true);
    if (q.next()) {
        v.UserBranchId = q.value(0).toString();
        core::FSDM->DB->eSUBEID = v.UserBranchId;
        v.UserBranchCode = q.value(1).toString();
        sv().UserBranchName = q.value(2).toString();
        return;
    }
    // A SUBEID that matches no branch is cleared in the user's row and posted, so later sign-ins
    // read no branch id.
    user.edit();
    user.fieldByName(QStringLiteral("SUBEID"))->clear();
    user.post();
}

// isSifreDegissin is true only while the password form is shown and is reset on both a normal
// return and an exception. Only mrOk counts as a changed password.
bool TFLogin::forcedPasswordChange(bool temporary)
{
    core::ShowMsg(temporary
                      ? QStringLiteral("Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız.")
                      : QStringLiteral("Şifrenizi Değiştirmelisiniz!"));
    core::TFSDM &m = core::DataModule();
    m.isSifreDegissin = true;
    int result = forms::mrNone;
    try {
        result = forms::ShowFormModalWithRights(QStringLiteral("TFSifreD"), nullptr);
    } catch (...) {
        m.isSifreDegissin = false;
        throw;
    }
    m.isSifreDegissin = false;
    return result == forms::mrOk;
}

// Runs only when enabled in config. It counts the unread MESAJ rows addressed to FSDM->User, set
// earlier in signIn, and shows the count in a balloon, even when it is 0.
void TFLogin::showUnreadMessages()
{
    if (core::ReadConfig(QStringLiteral("Mesaj"), QStringLiteral("Login Yaptığında Mesajları Kontrol Et"),
                         QStringLiteral("0"))
        != QLatin1String("1"))
        return;
    QSqlQuery q = core::FSDM->DB->runQuery(
        QStringLiteral("SELECT COUNT(*) FROM MESAJ WHERE ALAN=:alan AND OKUNDU=:okundu"),
        {{QStringLiteral("alan"), core::FSDM->User}, {QStringLiteral("okundu"), false}}, true);
    const qint64 unread = q.next() ? q.value(0).toLongLong() : 0;
    forms::ShowHintBalloon(-1, -1, QStringLiteral("Mesaj Sistemi"), 200, 10,
                           int(forms::HintIcon::Information),
                           QString::number(unread) + QLatin1Char(' ')
                               + core::Translate(QStringLiteral("Adet Okunmamış Mesajınız Var")));
}

// Signs in at the web service with the typed code and password, ending an earlier web session
// first. For a code already in USER, the service's answer is returned. For an unknown code, a
// refusal goes to ShowError, and a local row is then inserted with level 0 in group GENEL, with
// the password hashed when one was given. The insert's outcome is returned, and a failing insert
// gives false.
bool TFLogin::WebServisGirisi()
{
    const QString code = EUserKodu->text();
    const QString password = ESifre->text();
    // 1
    if (sv().WebSignedIn)
        SignOutTypedAndCurrent(code);
    db::Connection &c = *core::FSDM->DB;
    // 2
    QSqlQuery known = c.runQuery(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE KODU = :kodu").arg(userTable()),
        {{QStringLiteral("kodu"), code}}, true);
    if (known.next() && known.value(0).toLongLong() != 0)
        return SignInAtWebService(code, password);
    // 3: a user the service knows and this database does not gets a row of its own.
    if (!SignInAtWebService(code, password))
        core::ShowError(code
                        + QStringLiteral(" Kodlu Kullanıcıya WEB Servisden Programa Giriş İzni "
                                         "Alınamadı!"));
    try {
        c.execute(QStringLiteral("INSERT INTO %1 (KODU,SIFRESI,SIFRESIFRELI,ADI,DIL,GRUBU,YETKISI,"
                                 "SUBEID,ONBURO,ZEB,PERSONEL,YGRUBU,MUHONAY) VALUES (:kodu,:sifre,"
                                 ":sifreli,:kodu,'TR','GENEL',0,1,1,1,1,:grup,0)")
                      .arg(userTable()),
                  {{QStringLiteral("kodu"), code},
                   {QStringLiteral("sifre"),
                    password.isEmpty() ? QString() : core::HashPassword(password)},
                   {QStringLiteral("sifreli"), !password.isEmpty()},
                   {QStringLiteral("grup"), false}});
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace nv::shell
