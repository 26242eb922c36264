/*
 * Lets the user pick or create the database the program opens. A file page lists company SQLite
 * files in the DB folder, a server page lists a PostgreSQL server's schemas through its own
 * connection DBC, and a name box creates a new database. Choosing writes the mode and location to
 * Database.ini or to the module's file key, rebuilds the main connection from those settings and
 * reopens it. Once it has opened, finishChoice checks the signed-in user and shows the company
 * sign-in when needed. InstallDatabaseChoice registers the window as a data-module hook, with
 * g_choosing keeping a second call from opening it again.
 */
#include "shell/database_choice.h"
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/page_control.h"
#include "forms/base/virtual_keys.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/status_line.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolTip>
#include <QVBoxLayout>

namespace nv::shell {

namespace {
const QString kDatabase = QStringLiteral("Database");
// Under this key, "1" means the server page and "0" the file page; FormShow uses the value as the
// page index.
const QString kMode = QStringLiteral("SQL Server 2000");
const QString kParams = QStringLiteral("SQL Server Params");
const QString kFileKey = QStringLiteral("Veri Tabanı Dosyası");
const QString kDifferentName = QStringLiteral("Please Enter A Different Database Name");

// The server's databases: its schemas, without the system ones, `public` and the setup
// database (no company, as on the file page).
const QString kListSql = QStringLiteral(
    "SELECT nspname AS NAME FROM pg_namespace WHERE nspname NOT LIKE 'pg!_%' ESCAPE '!' "
    "AND nspname NOT IN ('information_schema', 'public', 'kesrasetup') ORDER BY nspname "
    "LIMIT 1000");

// Set while the choice window is open, so a second hook call returns at once; the hook's guard
// object resets it.
bool g_choosing = false;

// The file a new company gets in the DB folder, as Database.ini holds it.
QString companyFileKey(const QString &name)
{
    // The name goes through FoldedDatabaseName, the same folding YSKurClick applies to a server
    // database's name after creation.
    return QStringLiteral("DB\\") + core::FoldedDatabaseName(name) + QStringLiteral(".db");
}

// The signed-in user is still one of the chosen database: same code, same stored password,
// both bound. Nobody signed in, or a user without a stored password, is no valid user.
bool stillValidUser()
{
    core::TFSDM &m = core::DataModule();
    if (m.User.isEmpty() || m.UserSifre.isEmpty())
        return false;
    db::Connection &c = *m.DB;
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT GRUBU, ADI, YETKISI FROM %1 WHERE KODU=:K "
                                            "AND SIFRESI=:S")
                                 .arg(c.dialect().quoteIdent(QStringLiteral("USER"))),
                             {{QStringLiteral("K"), m.User}, {QStringLiteral("S"), m.UserSifre}},
                             true);
    if (!q.next())
        return false;
    const QString group = q.value(0).toString();
    // An empty group makes the user their own group.
    m.UserG = group.isEmpty() ? m.User : group;
    m.UserName = q.value(1).toString();
    // Name, group and level are reloaded from the newly opened database, so rights follow the
    // chosen database.
    core::gv().UserLevel = q.value(2).toInt();
    return true;
}

// The steps after the main connection opened on the choice.
void finishChoice(bool signInWhenNobody)
{
    core::gv().RightsCheckOn = true;
    forms::ShowSessionStatus();
    if (stillValidUser())
        return;
    // BtnPostClick passes true and YSKurClick false: with false, nobody signed in means no sign-in
    // window, but a signed-in user who fails the check always gets one.
    if (!signInWhenNobody && core::DataModule().User.isEmpty())
        return;
    QPointer<QWidget> login;
    forms::OpenForm(QStringLiteral("TFLogin2"), &login, 0, {}, true);
}
} // namespace

TFDYSec::TFDYSec(QWidget *parent) : TFormML(parent), DBC(std::make_unique<db::Connection>())
{
    setObjectName(QStringLiteral("FDYSec"));
    setWindowTitle(QStringLiteral("Database Operations"));
    setKeyPreview(true);

    PC = new forms::TPageControl(this);
    TSAccess = PC->addPage(QStringLiteral("TSAccess"), QStringLiteral("MS Access"));
    TSSql = PC->addPage(QStringLiteral("TSSql"), QStringLiteral("MS SQL Server"));
    // The user picks the kind of database by its tab.
    PC->setTabsVisible(true);

    // The pages keep their names; a line on each says what they stand for here.
    const QString fileHint = QStringLiteral("SQLite dosyası, programın DB klasöründe");
    const QString serverHint = QStringLiteral("PostgreSQL: sunucu\\veritabanı,port");
    PC->setTabToolTip(PC->indexOf(TSAccess), fileHint);
    PC->setTabToolTip(PC->indexOf(TSSql), serverHint);
    lblAccessHint = new QLabel(fileHint, TSAccess);
    lblAccessHint->setObjectName(QStringLiteral("lblAccessHint"));
    FLB = new QListWidget(TSAccess);
    FLB->setObjectName(QStringLiteral("FLB"));
    auto *accessLayout = new QVBoxLayout(TSAccess);
    accessLayout->addWidget(lblAccessHint);
    accessLayout->addWidget(FLB);

    gbSqlParams = new QGroupBox(QStringLiteral("MS SQL Server Params"), TSSql);
    gbSqlParams->setObjectName(QStringLiteral("gbSqlParams"));
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, gbSqlParams);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblServer = label("lblServer", QStringLiteral("SQL Server Name / IP"));
    lblUser = label("lblUser", QStringLiteral("SQL User Name"));
    lblPsd = label("lblPsd", QStringLiteral("SQL User Password"));
    auto edit = [](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ESQLServerName = edit(gbSqlParams, "ESQLServerName");
    ESQLServerUser = edit(gbSqlParams, "ESQLServerUser");
    ESQLServerPsd = edit(gbSqlParams, "ESQLServerPsd");
    ESQLServerPsd->setEchoMode(QLineEdit::Password);
    ESQLServerName->setPlaceholderText(QStringLiteral("127.0.0.1\\santral,5432"));
    lblSqlHint = new QLabel(serverHint, TSSql);
    lblSqlHint->setObjectName(QStringLiteral("lblSqlHint"));
    RServer = new QPushButton(QStringLiteral("Show &DBs "), gbSqlParams);
    RServer->setObjectName(QStringLiteral("RServer"));
    auto *params = new QGridLayout(gbSqlParams);
    params->addWidget(lblServer, 0, 0);
    params->addWidget(ESQLServerName, 0, 1);
    params->addWidget(lblUser, 1, 0);
    params->addWidget(ESQLServerUser, 1, 1);
    params->addWidget(lblPsd, 2, 0);
    params->addWidget(ESQLServerPsd, 2, 1);
    params->addWidget(RServer, 3, 1, Qt::AlignRight);

    gbCreateNewDatabase = new QGroupBox(QStringLiteral("Create A New Database"), this);
    gbCreateNewDatabase->setObjectName(QStringLiteral("gbCreateNewDatabase"));
    lblYeniDBAdi = new QLabel(QStringLiteral("Name"), gbCreateNewDatabase);
    lblYeniDBAdi->setObjectName(QStringLiteral("lblYeniDBAdi"));
    EDBName = edit(gbCreateNewDatabase, "EDBName");
    // Only ASCII letters and digits are accepted; eventFilter uses the same validator to explain a
    // refused key.
    EDBName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), EDBName));
    YSKur = new QPushButton(QStringLiteral("Create"), gbCreateNewDatabase);
    YSKur->setObjectName(QStringLiteral("YSKur"));
    PB = new QProgressBar(gbCreateNewDatabase);
    PB->setObjectName(QStringLiteral("PB"));
    // The range 0..2 counts YSKurClick's steps: 1 once the settings are written, 2 once the
    // database is made.
    PB->setRange(0, 2);
    PB->setValue(0);
    auto *create = new QGridLayout(gbCreateNewDatabase);
    create->addWidget(lblYeniDBAdi, 0, 0);
    create->addWidget(EDBName, 0, 1);
    create->addWidget(YSKur, 0, 2);
    create->addWidget(PB, 1, 0, 1, 3);

    DBC->setObjectName(QStringLiteral("DBC"));
    DBC->setConnectionTimeout(50);
    DBC->setCommandTimeout(100);
    // qSec holds the server's list over DBC, and the grid reads it through m_source; both are
    // deleted in the destructor.
    qSec = new db::DataSet(this);
    qSec->setObjectName(QStringLiteral("qSec"));
    qSec->setConnection(DBC.get());
    m_source = new grid::DataSource(qSec, this);
    DBGrid1 = new grid::DBGrid(TSSql);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->controller()->setDataSource(m_source);
    auto *sqlLayout = new QVBoxLayout(TSSql);
    sqlLayout->addWidget(lblSqlHint);
    sqlLayout->addWidget(gbSqlParams);
    sqlLayout->addWidget(DBGrid1, 1);

    BtnPost = new QPushButton(QStringLiteral("&Select"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnVazgec = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    setCancelButton(BtnVazgec);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PC, 1);
    main->addWidget(gbCreateNewDatabase);
    main->addLayout(buttons);
    resize(460, 480);

    connect(RServer, &QPushButton::clicked, this, [this] { guarded([this] { RServerClick(); }); });
    connect(BtnPost, &QPushButton::clicked, this, [this] { guarded([this] { BtnPostClick(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { done(forms::mrCancel); });
    connect(YSKur, &QPushButton::clicked, this, [this] { guarded([this] { YSKurClick(); }); });
    // The filter catches Return in these four widgets and each typed key in EDBName.
    ESQLServerName->installEventFilter(this);
    EDBName->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    FLB->installEventFilter(this);
    connect(DBGrid1->controller(), &grid::GridController::doubleClicked, this,
            [this] { guarded([this] { BtnPostClick(); }); });
    connect(FLB, &QListWidget::itemDoubleClicked, this,
            [this] { guarded([this] { BtnPostClick(); }); });
}

TFDYSec::~TFDYSec()
{
    // The list goes before its connection.
    DBGrid1->controller()->setDataSource(nullptr);
    // DBC, a unique_ptr member, is destroyed only after this body runs; the grid is unhooked first
    // so it keeps no pointer to the deleted source.
    delete m_source;
    delete qSec;
}

void TFDYSec::FormCreate()
{
    TFormML::FormCreate();
    // Only on a Turkish Windows are the texts replaced; otherwise the English texts from the
    // constructor stay.
    if (!forms::IsTurkishWindows())
        return;
    lblServer->setText(QStringLiteral("SQL Server Adı"));
    lblUser->setText(QStringLiteral("SQL Kullanıcı Adı"));
    lblPsd->setText(QStringLiteral("SQL Kullanıcı Şifresi"));
    RServer->setText(QStringLiteral("Göster"));
    gbCreateNewDatabase->setTitle(QStringLiteral("Yeni bir veritabanı yarat"));
    lblYeniDBAdi->setText(QStringLiteral("Adı"));
    BtnPost->setText(QStringLiteral("&Seç"));
    BtnVazgec->setText(QStringLiteral("&Vazgeç"));
}

void TFDYSec::FormShow()
{
    TFormML::FormShow();
    const auto &v = core::gv();
    // "SA" is the other server's administrator, no login of this one.
    const QString login = v.DbLoginName == QLatin1String("SA") ? QString() : v.DbLoginName;
    // The server page when a server is configured (its name and a login of it), also when no
    // database of it is chosen; otherwise the window opens on the embedded default, a company
    // file, as on the first start, whose settings are the defaults.
    QString mode = core::ReadDatabaseIni(kDatabase, kMode, QStringLiteral("1"));
    // e.g. mode "1" with a server name but login SA gives an empty login, and mode becomes "0",
    // the file page.
    if (mode == QLatin1String("1") && (v.DbServerName.isEmpty() || login.isEmpty()))
        mode = QStringLiteral("0");
    ListFiles();
    ESQLServerName->setText(v.DbServerName);
    ESQLServerUser->setText(login);
    ESQLServerPsd->setText(v.DbPassword);
    bool ok = false;
    const int page = mode.toInt(&ok);
    // An unreadable or out-of-range mode falls back to the first page.
    PC->setCurrentIndex(ok && page >= 0 && page < PC->count() ? page : 0);
    // When the list is open, the stored database name, or SERVER when none is stored, is made the
    // current row.
    if (sqlPage() && qSec->isActive())
        qSec->locate(QStringLiteral("NAME"),
                     core::ReadDatabaseIni(kParams, QStringLiteral("Database Name"),
                                           QStringLiteral("SERVER")));
    if (ESQLServerName->text().isEmpty())
        ESQLServerName->setFocus();
}

bool TFDYSec::sqlPage() const
{
    return PC->currentWidget() == TSSql;
}

void TFDYSec::ListFiles()
{
    FLB->clear();
    FLB->addItems(core::CompanyFilesIn(programPath(QStringLiteral("DB"))));
    // The first file is selected so Select works without a click.
    if (FLB->count() > 0)
        FLB->setCurrentRow(0);
}

QStringList TFDYSec::ListedNames() const
{
    QStringList out;
    // The list query runs again on DBC rather than reading the grid, and only while the grid's
    // list is open; otherwise the result is empty.
    if (!qSec->isActive())
        return out;
    QSqlQuery q = DBC->runQuery(kListSql, {}, true);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool TFDYSec::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Return in the server name lists its databases, as the button does.
        if (enter && watched == ESQLServerName) {
            guarded([this] { RServerClick(); });
            return true;
        }
        // Return in the new name creates the database; a character the name cannot hold is
        // refused with a word beside the edit.
        if (enter && watched == EDBName) {
            guarded([this] { YSKurClick(); });
            return true;
        }
        if (watched == EDBName) {
            QString typed = static_cast<QKeyEvent *>(event)->text();
            int at = 0;
            // The edit's own validator tells what the name can hold.
            if (!typed.isEmpty() && typed.at(0).isPrint()
                && EDBName->validator()->validate(typed, at) != QValidator::Acceptable) {
                QToolTip::showText(EDBName->mapToGlobal(QPoint(0, EDBName->height())),
                                   QStringLiteral("Veri tabanı adında yalnız harf (A-Z, a-z) ve "
                                                  "rakam olabilir: \"%1\" alınmadı.")
                                       .arg(typed),
                                   EDBName);
                return true;
            }
        }
        // Return on a listed database chooses it, as "&Select" does.
        if (enter && (watched == DBGrid1 || watched == FLB)) {
            guarded([this] { BtnPostClick(); });
            return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

void TFDYSec::RServerClick()
{
    const bool tr = forms::IsTurkishWindows();
    // 1: an empty name lists the local server.
    if (ESQLServerName->text().isEmpty()) {
        ESQLServerName->setFocus();
        core::ShowMsg(tr ? QStringLiteral("Lütfen SQL Server Adını veya IP Adresini Giriniz")
                         : QStringLiteral("Please Enter Server Name or IP Address"));
    }
    // 2
    if (ESQLServerUser->text().isEmpty()) {
        ESQLServerUser->setFocus();
        // An empty login stops here, before any connection is tried.
        core::ShowErrorAndAbort(tr ? QStringLiteral("Lütfen SQL Server Kullanıcı Kodunu ve "
                                                    "Şifresini Giriniz.")
                                   : QStringLiteral("Please Enter SQL User Name and Password"));
    }
    // 3, 4
    qSec->close();
    // The dataset and connection are closed before the new string is set; it is built from the
    // three edits with no database named.
    DBC->close();
    DBC->setConnectionString(core::ServerConnectionString(
        ESQLServerUser->text(), ESQLServerPsd->text(), QString(), ESQLServerName->text()));
    try {
        // A failed open closes both again, so the grid shows nothing, and the error is shown
        // rather than ending the action.
        qSec->setCommandText(kListSql);
        qSec->open();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        qSec->close();
        DBC->close();
        prompt::show(prompt::Kind::Error, exceptionText(e));
        return;
    }
    // 5
    DBGrid1->setFocus();
}

void TFDYSec::writeServerKeys()
{
    core::WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ESQLServerName->text());
    // Only the form made by EncodeNumericPassword is written, never the typed text.
    core::WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"),
                           core::EncodeNumericPassword(ESQLServerPsd->text()));
    core::WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ESQLServerUser->text());
}

void TFDYSec::BtnPostClick()
{
    auto &v = core::gv();
    core::TFSDM &m = core::DataModule();
    const bool sql = sqlPage();
    // 1
    if (sql) {
        if (ESQLServerName->text().isEmpty())
            core::ShowErrorAndAbort(QStringLiteral("Önce Server Adını Yazınız"));
        if (ESQLServerUser->text().isEmpty())
            core::ShowErrorAndAbort(QStringLiteral("Önce User Adını Yazınız"));
    }
    // 2
    QString name;
    // On the server page the current grid row names the database; on the file page the selected
    // list item does.
    if (sql && qSec->isActive() && !qSec->isEmpty())
        name = qSec->fieldByName(QStringLiteral("NAME"))->asString();
    else if (!sql && FLB->currentItem())
        name = FLB->currentItem()->text();
    if (name.isEmpty())
        core::ShowErrorAndAbort(QStringLiteral("Önce Databaseleri Seçiniz"));
    // 3
    if (!core::Confirm(core::Translate(QStringLiteral("Açılıştaki Varsayılan Olarak Seçilen Şirket : "))
                       + name + u'\r'
                       + core::Translate(QStringLiteral("Tüm Kullanıcılar Sisteme Tekrar Girdiğinde "
                                                        "Bu Şirkette Çalışacaklar ! Emin misiniz ?"))))
        return;
    // 4
    m.DB->close();
    core::WriteDatabaseIni(kDatabase, kMode, sql ? QStringLiteral("1") : QStringLiteral("0"));
    v.SqlServerMode = sql;
    v.AltDatabaseName.clear();
    // 5
    if (sql) {
        core::WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ESQLServerName->text());
        core::WriteDatabaseIni(kParams, QStringLiteral("Database Name"), name);
        core::WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"),
                               core::EncodeNumericPassword(ESQLServerPsd->text()));
        core::WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ESQLServerUser->text());
        core::AppendActionLog(QStringLiteral("Sistem.Act"),
                              m.User + QStringLiteral(" Db:") + name + QStringLiteral(" Degistirdi."));
    } else {
        core::WriteDatabaseIni(v.ModuleSection, kFileKey, QStringLiteral("DB\\") + name);
    }
    // 6: the main connection gets the chosen database; inside its own open, that open connects.
    core::ClearConfigCache();
    v.ConnectionOverride.clear();
    v.AltDatabaseName.clear();
    core::ReadConnectionParams();
    core::PrepareMainConnection(*m.DB);
    m.DB->open();
    // 7, 8
    done(forms::mrOk);
    // The window is closed first; finishChoice runs once the main connection has opened, and it
    // signs in even when nobody was signed in.
    m.DB->afterOpen([] { finishChoice(true); });
}

void TFDYSec::YSKurClick()
{
    auto &v = core::gv();
    core::TFSDM &m = core::DataModule();
    const bool sql = sqlPage();
    // 1
    if (sql) {
        // On the server page the list is refreshed first; a failed listing ends the creation with
        // its error already shown.
        RServerClick();
        if (!qSec->isActive())
            return;
    }
    // 2
    const QString name = EDBName->text().trimmed();
    if (name.isEmpty()) {
        EDBName->setFocus();
        core::ShowErrorAndAbort(QStringLiteral("Please Enter New Database Name"));
    }
    QString why;
    if (!core::IsValidDatabaseName(name, &why)) {
        EDBName->setFocus();
        core::ShowErrorAndAbort(why);
    }
    QStringList existing;
    if (sql) {
        // Existing names are the server's schemas or the files' base names, compared
        // case-insensitively; e.g. abc clashes with ABC.db.
        existing = ListedNames();
    } else {
        for (const QString &f : core::CompanyFilesIn(programPath(QStringLiteral("DB"))))
            existing << QFileInfo(f).completeBaseName();
    }
    for (const QString &e : std::as_const(existing)) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            EDBName->clear();
            EDBName->setFocus();
            core::ShowErrorAndAbort(kDifferentName);
        }
    }
    // 3
    core::WriteDatabaseIni(kDatabase, kMode, sql ? QStringLiteral("1") : QStringLiteral("0"));
    if (sql)
        writeServerKeys();
    else
        core::WriteDatabaseIni(v.ModuleSection, kFileKey, companyFileKey(name));
    v.SqlServerMode = sql;
    core::ClearConfigCache();
    // The database is created under AltDatabaseName: the name itself on a server, its file key for
    // a file.
    PB->setValue(1);
    // A file is named by its place in the program folder.
    v.AltDatabaseName = sql ? name : companyFileKey(name);
    // 4: a fresh program folder gets its DB folder.
    m.DB->close();
    if (!sql)
        ensureProgramFolder(QStringLiteral("DB"));
    // A false result stops here, leaving the window open with the bar at 1.
    if (!core::DMDatabaseYarat(name, QStringLiteral("NULL"), QStringLiteral("NULL")))
        return;
    PB->setValue(2);
    // 5
    v.ConnectionOverride.clear();
    // After creation, a server database is opened under its folded name, while a file keeps its
    // key.
    v.AltDatabaseName = sql ? core::FoldedDatabaseName(name) : companyFileKey(name);
    core::PrepareMainConnection(*m.DB);
    m.DB->open();
    // Language tables are prepared with a logged report, and a general upkeep is flagged for the
    // new database.
    core::LangTablolariHazirla(core::SetupCheckReport::Log);
    m.DatabaseGenelBakimYapilmali = true;
    // The window closes first; finishChoice(false) then runs after the main connection opens, so
    // nobody signed in gets no sign-in window.
    done(forms::mrOk);
    // 6
    m.DB->afterOpen([] { finishChoice(false); });
}

void InstallDatabaseChoice()
{
    core::hooks().openDatabaseChoice = [] {
        if (g_choosing)
            return;
        g_choosing = true;
        // Reset clears the flag on every exit, including when OpenForm throws.
        struct Reset
        {
            ~Reset() { g_choosing = false; }
        } reset;
        QPointer<QWidget> window;
        forms::OpenForm(QStringLiteral("TFDYSec"), &window, 0, {}, true);
    };
}

} // namespace nv::shell
