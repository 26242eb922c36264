/*
 * Sets up and runs the text report tests. SetUp gives each test an empty output-value state, a
 * report clock fixed at Now, a single PTARIH row holding ProgramDay at midnight and a table R
 * whose column types come from the back end's dialect. TearDown undoes these steps in reverse
 * order before the base test tears down. Rows go into R through named parameters. Datasets opened
 * by query stay owned by the fixture until TearDown. fill writes a template file, then runs
 * FillTextReport through the kept `run`, so tests can inspect it afterwards.
 */
#include "report_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "output/values/output_values.h"
#include "output/text/text_template_file.h"

#include <QSqlQuery>

using namespace nv::core;
using nv::db::FieldKind;

namespace outtest
{

void ReportTest::SetUp()
{
    nvtest::ModuleTest::SetUp();
    // The database steps below need the started module, so they are left out once the base SetUp
    // has skipped the test or failed.
    if (IsSkipped() || HasFatalFailure())
        return;
    nv::output::resetOutputValues();
    nv::output::SetReportClock([] { return Now; });
    // PTARIH is emptied before the insert, so it holds exactly one date.
    FSDM->DB->execute("DELETE FROM PTARIH");
    FSDM->DB->execute("INSERT INTO PTARIH (TARIH) VALUES (:T)",
                      {{"T", QDateTime(ProgramDay, QTime(0, 0))}});
    const auto &d = FSDM->DB->dialect();
    // Taking the types from the dialect lets one CREATE run on either back end; every text column
    // shares the 40-character wide string of %1, and Font and BUGUNKU are integers like ADET.
    FSDM->DB->execute(
        QStringLiteral("CREATE TABLE R (ID INTEGER, GRUP %1, ALT %1, AD %1, TUTAR %2, ADET %3, "
                       "SAAT %4, TARIH %5, KODU %1, Font %3, BUGUNKU %3)")
            .arg(d.columnType(FieldKind::WideString, 40), d.columnType(FieldKind::Float),
                 d.columnType(FieldKind::Integer), d.columnType(FieldKind::Time),
                 d.columnType(FieldKind::DateTime)));
}

void ReportTest::TearDown()
{
    // Datasets are freed before the base TearDown runs, so none outlives it.
    datasets.clear();
    // An empty function clears the clock fixed in SetUp.
    nv::output::SetReportClock({});
    nv::output::resetOutputValues();
    nvtest::ModuleTest::TearDown();
}

void ReportTest::addRow(const QVariantMap &values)
{
    QStringList names, marks;
    // QVariantMap iterates in key order, so the column list and the :name list line up; for
    // example, {ID, AD} gives "INSERT INTO R (AD, ID) VALUES (:AD, :ID)". Columns not in the map
    // stay null.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << it.key();
        marks << u':' + it.key();
    }
    FSDM->DB->execute("INSERT INTO R (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                      values);
}

void ReportTest::addRows(const std::vector<std::tuple<int, QString, QString, double>> &rows)
{
    for (const auto &[id, grup, ad, tutar] : rows)
        addRow({{"ID", id}, {"GRUP", grup}, {"AD", ad}, {"TUTAR", tutar}});
}

nv::db::DataSet *ReportTest::query(const QString &sql, const std::vector<nv::db::FieldDef> &defs)
{
    // The fixture owns the dataset in `datasets`, so the returned pointer stays valid until
    // TearDown.
    auto ds = std::make_unique<nv::db::DataSet>();
    ds->setConnection(FSDM->DB);
    for (const auto &def : defs)
        ds->addFieldDef(def);
    ds->setCommandText(sql);
    ds->open();
    datasets.push_back(std::move(ds));
    return datasets.back().get();
}

int ReportTest::rowsOfR()
{
    // The count goes through a new connection made from the database's connection string, apart
    // from FSDM->DB, and gives -1 when no row comes back.
    nv::db::Connection c;
    c.setConnectionString(database->connectionString());
    QSqlQuery q = c.runQuery("SELECT COUNT(*) FROM R", {}, true);
    return q.next() ? q.value(0).toInt() : -1;
}

QStringList ReportTest::fill(const QString &name, const QStringList &lines, nv::db::DataSet *header,
                             nv::db::DataSet *detail)
{
    nv::output::SaveTextTemplate(name, lines);
    // A fresh run drops everything from an earlier fill; the filled run stays in the fixture
    // afterwards.
    run = nv::output::TextReportRun();
    run.templateName = name;
    run.header = header;
    run.detail = detail;
    nv::output::FillTextReport(run);
    return run.lines;
}

QStringList ReportTest::fillDetail(const QString &name, const QString &detailLine,
                                   nv::db::DataSet *detail)
{
    // mid(3) drops the filled title, column titles and rule, leaving what the detail line produced
    // and anything after it.
    return fill(name, {"TITLE", "COLUMNS", "-------", detailLine}, nullptr, detail).mid(3);
}

QString ReportTest::fillFixed(const QString &line, nv::db::DataSet *header)
{
    const QStringList out = fill("FIXED.TXT", {line}, header);
    // value(0) gives an empty string when the fill produced no line.
    return out.value(0);
}

void ReportTest::setPcSetting(const QString &section, const QString &key, const QString &value)
{
    WritePcConfig(section, key, value);
}

void ReportTest::setSetting(const QString &section, const QString &key, const QString &value)
{
    WriteConfig(section, key, value);
    // The cached value is dropped so the next read sees the value just written.
    UncacheConfigValue(section, key);
}

} // namespace outtest
