#pragma once
// The data module on a company database with a whole setup database, on either back end, with
// the dictionary's state fresh and the language set. On PostgreSQL each test gets a database of
// its own, so that its KESRASETUP schema is its own too.
#include "nvtest.h"
#include "qt_print.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

namespace langtest
{

class LangTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets LanguageCode and TranslationOn as the start-up does.
    static void setLanguage(const QString &code);
    nv::db::Connection &setup();
    // A dictionary row; a null app or translation is stored as NULL.
    void addRow(const char *app, int type, const QString &tr, const QString &en);
    QStringList column(const QString &sql, const nv::db::Params &params = {});
    int count(const QString &sql, const nv::db::Params &params = {});
    // The keys of the word rows, sorted.
    QStringList wordKeys();
    // Counts from here on the statements and the connect attempts of the setup connection.
    void countStatements();
    // Breaks the setup connection: every connect fails at once.
    void breakSetupConnection();
    // Runs the events already queued (the dictionary writes after the current event).
    static void afterEvent();
    int errorLogCount(const QString &text) const;

    bool counting = false;
    int statements = 0;
    int connects = 0;
    QStringList statementTexts;
    nvtest::TempHome home;
    std::unique_ptr<nvtest::PrivatePgDatabase> pg;
};

} // namespace langtest

