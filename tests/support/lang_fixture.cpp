#include "lang_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "lang/dictionary.h"

#include <QCoreApplication>
#include <QSqlQuery>

using namespace nv::core;

namespace langtest
{

void LangTest::SetUp()
{
    NV_REQUIRE_BACKEND(GetParam());
    if (GetParam() == nvtest::Backend::PostgreSQL) {
        pg = std::make_unique<nvtest::PrivatePgDatabase>("nvlang");
        pg->exec({"CREATE SCHEMA firma"});
    }
    nvtest::writeDatabaseIni(home.path(), GetParam(), "DB\\FIRMA.DB", pg ? pg->name() : QString(),
                             "firma");
    resetValues();
    ResetCaches();
    nv::lang::resetDictionary();
    nv::lang::InstallTranslator();
    CreateDataModule();
    ASSERT_TRUE(FSDM && FSDM->DB->isOpen());
    ASSERT_TRUE(SetupDBOlustur());
    setLanguage("EN");
}

void LangTest::TearDown()
{
    afterEvent();
    nv::lang::resetDictionary();
    setTranslator({});
    DestroyDataModule();
    ResetCaches();
    resetValues();
    pg.reset();
}

void LangTest::setLanguage(const QString &code)
{
    gv().LanguageCode = code;
    gv().TranslationOn = code != QLatin1String("tr");
}

nv::db::Connection &LangTest::setup()
{
    return *FSDM->DBSetup;
}

void LangTest::addRow(const char *app, int type, const QString &tr, const QString &en)
{
    const QVariant none(QMetaType::fromType<QString>());
    setup().execute("INSERT INTO LANGDICT (APPNAME, TYPE, TR, EN) VALUES (:A, :Y, :T, :E)",
                    {{"A", app ? QVariant(QString::fromUtf8(app)) : none},
                     {"Y", type},
                     {"T", tr},
                     {"E", en.isNull() ? none : QVariant(en)}});
}

QStringList LangTest::column(const QString &sql, const nv::db::Params &params)
{
    QStringList out;
    QSqlQuery q = setup().runQuery(sql, params, true);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int LangTest::count(const QString &sql, const nv::db::Params &params)
{
    return column(sql, params).value(0).toInt();
}

QStringList LangTest::wordKeys()
{
    QStringList keys = column("SELECT TR FROM LANGDICT WHERE TYPE = 0");
    keys.sort();
    return keys;
}

void LangTest::countStatements()
{
    statements = 0;
    connects = 0;
    statementTexts.clear();
    setup().onWillExecute = [this](nv::db::Connection &, const QString &sql) {
        ++statements;
        statementTexts << sql;
    };
    if (counting)
        return;
    counting = true;
    auto previous = setup().onBeforeConnect;
    setup().onBeforeConnect = [this, previous](nv::db::Connection &c) {
        ++connects;
        if (previous)
            previous(c);
    };
}

void LangTest::breakSetupConnection()
{
    setup().close();
    setup().onBeforeConnect = nullptr;
    counting = false;
    setup().setConnectionString(
        QStringLiteral("Provider=PostgreSQL;User ID=nobody;Initial Catalog=kesrasetup;"
                       "Data Source=127.0.0.1,1"));
    setup().setConnectionTimeout(2);
}

void LangTest::afterEvent()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

int LangTest::errorLogCount(const QString &text) const
{
    return QString::fromUtf8(home.readFile("Errors/ErrorLog.Txt")).count(text);
}

} // namespace langtest
