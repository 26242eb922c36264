/*
 * Adds company choice to the sign-in. The window lists SIRKETLER rows from the setup database; on
 * OK, the chosen company's stored description becomes a full connection string that overrides the
 * configured one before the main connection reopens. CreateCompaniesTable seeds the table with the
 * database in use, and reopenCompanies calls it whenever the list opens empty or fails to open.
 * CompanyConnectionString decides where the password comes from: the configured one, the
 * description's own, or a prompt. The Tanımla button opens the company list only after the system
 * password is given.
 */
#include "shell/company_login.h"
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace nv::shell {

namespace {
const QString kCompanies = QStringLiteral("SIRKETLER");
}

QString CompanyConnectionString(const QString &description)
{
    // The raw text is kept as well, because cs below has lost any password the description held.
    const db::ConnectionString given(description);
    db::ConnectionString cs(db::ConnectionString::withoutPassword(description));
    const QString provider = cs.value(QStringLiteral("Provider")).trimmed();
    // The provider is trimmed and matched case-insensitively; e.g. " postgresql " counts as a
    // server.
    const bool server = provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
    const bool file = provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    if (!server && !file)
        core::ShowErrorAndAbort(QStringLiteral("Şirketin bağlantı bilgisi desteklenmeyen bir "
                                               "sağlayıcı adlandırıyor: ")
                                + provider);
    // A SQLite description is returned as given, minus any password.
    if (!server)
        return cs.toString();
    // The configured server, login and password in gv() are read fresh before they are compared.
    core::ReadConnectionParams();
    const auto &v = core::gv();
    const QString source = cs.value(QStringLiteral("Data Source"));
    const QString login = cs.value(QStringLiteral("User ID"));
    // The configured password belongs to the configured login on the configured server only.
    const bool configuredServer = db::sameServerDatabase(source, v.DbServerName)
                                  && login.compare(v.DbLoginName, Qt::CaseInsensitive) == 0;
    QString password;
    if (configuredServer) {
        password = v.DbPassword;
    } else {
        QString own;
        // Password is tried before Pwd; the first non-empty value wins.
        for (const char *key : {"Password", "Pwd"})
            if (own.isEmpty())
                own = given.value(QString::fromLatin1(key));
        if (!own.isEmpty()) {
            password = own;
        } else {
            // This is reached only for another server or login whose description carries no
            // password; the prompt names both.
            const std::optional<QString> typed = prompt::askPassword(
                QStringLiteral("Şirket Veritabanı Şifresi"),
                QStringLiteral("%1 sunucusunda %2 kullanıcısının şifresini giriniz.")
                    .arg(source, login));
            // Cancel throws Abort, so the sign-in action ends instead of connecting without a
            // password.
            if (!typed)
                throw Abort();
            password = *typed;
        }
    }
    // An empty password, e.g. on the configured server with no configured password, adds neither
    // key.
    if (!password.isEmpty()) {
        cs.set(QStringLiteral("Password"), password);
        cs.set(QStringLiteral("Persist Security Info"), QStringLiteral("True"));
    }
    return cs.toString();
}

void CreateCompaniesTable()
{
    try {
        core::TFSDM &m = core::DataModule();
        db::Connection &setup = *m.DBSetup;
        // A setup database made by the setup catalog has the table already, without a row:
        // it gets the first row as a table made here does.
        const bool exists = setup.tableExists(kCompanies);
        // A table with at least one row is left alone; the count runs only when the table exists.
        if (exists) {
            QSqlQuery q = setup.runQuery(QStringLiteral("SELECT COUNT(*) FROM SIRKETLER"), {}, true);
            if (q.next() && q.value(0).toLongLong() > 0)
                return;
        }
        const core::TableDef *def = nullptr;
        // The last catalog entry whose name matches case-insensitively is the one used.
        for (const core::TableDef &t : core::SetupTableCatalog().tables)
            if (t.name.compare(kCompanies, Qt::CaseInsensitive) == 0)
                def = &t;
        // A missing definition matters only when the table has to be made; an existing empty table
        // just gets its row.
        if (!def && !exists)
            throw Error(QStringLiteral("SIRKETLER tablosunun tanımı yok"));
        // The first company is named after the main connection's database.
        const QString name = core::DatabaseNameOf(*m.DB);
        // A file's description is the main connection's own (the company's file as it is named).
        const QString description =
            m.DB->backend() == db::Backend::PostgreSQL
                ? core::CompanyConnectionDescription(name)
                : db::ConnectionString::withoutPassword(m.DB->connectionString());
        // Table creation and the first insert run in one transaction, committed only after both
        // succeed.
        db::TransactionScope scope(setup);
        if (!exists)
            core::CreateTableIfMissing(*def, &setup);
        setup.execute(QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI, SIRKETCS) VALUES (:N, :CS)"),
                      {{QStringLiteral("N"), name}, {QStringLiteral("CS"), description}});
        scope.commit();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // Errors other than Abort are shown and swallowed, so the sign-in goes on, possibly with
        // an empty list.
        prompt::show(prompt::Kind::Error, exceptionText(e));
    }
}

TFLogin2::TFLogin2(QWidget *parent) : TFLogin(parent)
{
    setObjectName(QStringLiteral("FLogin2"));
    setWindowTitle(QStringLiteral("Login"));
    DBLSIRKET = new grid::LookupCombo(this);
    DBLSIRKET->setObjectName(QStringLiteral("DBLSIRKET"));
    DBLSIRKET->setKeyFieldNames(QStringLiteral("SIRKETID"));
    DBLSIRKET->setListFieldNames(QStringLiteral("SIRKETADI"));
    DBLSIRKET->setHeaderVisible(false);
    lblSIRKET = new QLabel(QStringLiteral("Şirket"), this);
    lblSIRKET->setObjectName(QStringLiteral("lblSIRKET"));
    SBTanimla = new QPushButton(QStringLiteral("&Tanımla"), this);
    SBTanimla->setObjectName(QStringLiteral("SBTanimla"));
    SBTanimla->setToolTip(QStringLiteral("Şirket Tanımları (sistem şifresi ile)"));
    // The company row is added below the base window's grid only when the layout is a QVBoxLayout
    // whose first item is a QGridLayout; otherwise the three widgets are made but not placed.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout())) {
        if (auto *grid = qobject_cast<QGridLayout *>(main->itemAt(0)->layout())) {
            const int row = grid->rowCount();
            grid->addWidget(lblSIRKET, row, 0);
            grid->addWidget(DBLSIRKET, row, 1);
            grid->addWidget(SBTanimla, row, 2);
        }
    }
    resize(320, 170);
    connect(DBLSIRKET, &grid::LookupCombo::editValueChanged, this,
            [this] { guarded([this] { DBLLangPropertiesChange(); }); });
    connect(SBTanimla, &QPushButton::clicked, this, [this] { guarded([this] { SBTanimlaClick(); }); });
}

void TFLogin2::FormCreate()
{
    TFLogin::FormCreate();
    // The combo gets its list source only when the data module already has the companies dataset;
    // otherwise it stays without rows.
    if (core::FSDM && core::FSDM->tSIRKETLER) {
        m_companySource = new grid::DataSource(core::FSDM->tSIRKETLER, this);
        DBLSIRKET->setListSource(m_companySource);
    }
}

// Reopens the companies dataset so edits show up; when it is empty, SIRKETLER is seeded with the
// database in use and opened again.
void TFLogin2::reopenCompanies()
{
    core::TDDSet *companies = core::FSDM ? core::FSDM->tSIRKETLER : nullptr;
    if (!companies)
        return;
    try {
        companies->close();
        companies->open();
        if (!companies->isEmpty())
            return;
        // No company yet: the one in use becomes the first (as when the table is made).
        companies->close();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
    }
    // Reached on an empty list or when closing or opening threw anything but Abort: both cases
    // seed the table.
    CreateCompaniesTable();
    guarded([companies] { companies->open(); });
}

void TFLogin2::FormShow()
{
    // 1
    reopenCompanies();
    // 2
    const bool choice = core::ReadPcConfig(QStringLiteral("LOGIN"),
                                           QStringLiteral("LOGINDE SIRKET SECIMI AKTIF"),
                                           QStringLiteral("1"))
                        == QLatin1String("1");
    // Company choice is a per-PC setting, on by default; turning it off hides the row, and
    // BtnOkClick then ignores the combo.
    lblSIRKET->setVisible(choice);
    DBLSIRKET->setVisible(choice);
    SBTanimla->setVisible(choice);
    // 3
    TFLogin::FormShow();
    raise();
    activateWindow();
}

void TFLogin2::BtnOkClick()
{
    core::TFSDM &m = core::DataModule();
    // A hidden combo gives a null id, so the configured connection is kept.
    const QVariant id = DBLSIRKET->isVisible() ? DBLSIRKET->editValue() : QVariant();
    core::TDDSet *companies = m.tSIRKETLER;
    if (!id.isNull() && companies && companies->isActive()
        && companies->locate(QStringLiteral("SIRKETID"), id)) {
        const QString description = companies->fieldByName(QStringLiteral("SIRKETCS"))->asString();
        // A company with an empty description also keeps the configured connection.
        if (!description.trimmed().isEmpty()) {
            // The override is stored in gv() first; the main connection is then closed, its own
            // string emptied and reopened, so it does not keep the previous database's string.
            core::gv().ConnectionOverride = CompanyConnectionString(description);
            m.DB->close();
            m.DB->setConnectionString(QString());
            m.DB->open();
        }
    }
    // The base sign-in then runs against the connection just reopened.
    TFLogin::BtnOkClick();
}

void TFLogin2::SBTanimlaClick()
{
    // The company list edits connection strings: before anyone signed in, only who knows the
    // system password opens it.
    if (!forms::CheckSystemPassword())
        return;
    core::TFSDM &m = core::DataModule();
    // UserLevel 7 and user S with ID 0 are set so the company list can open before anyone signs
    // in; they stay set after the list closes.
    core::gv().UserLevel = 7;
    m.User = QStringLiteral("S");
    m.UserID = QStringLiteral("0");
    QPointer<QWidget> editor;
    forms::OpenForm(QStringLiteral("TFSIRKETLER"), &editor, 0, {}, true, this);
    // The list is reopened afterwards so added or edited companies show in the combo.
    reopenCompanies();
}

} // namespace nv::shell
