#pragma once
// A started data module on either back end with a table R of report rows, a fixed clock and
// program date, and a helper that fills a template written into the Tsr folder.
#include "nvtest.h"
#include "output/text/text_report.h"
#include "platform/db/dataset.h"
#include "qt_print.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace outtest
{

// The fixed clock of the tests, and the program date they store.
inline const QDateTime Now(QDate(2024, 5, 6), QTime(14, 7, 9));
inline const QDate ProgramDay(2024, 3, 15);

class ReportTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A row of R: ID, GRUP, ALT, AD, TUTAR, ADET, SAAT, TARIH, KODU, Font (absent ones null).
    void addRow(const QVariantMap &values);
    // Rows of R with ID, GRUP, AD and TUTAR.
    void addRows(const std::vector<std::tuple<int, QString, QString, double>> &rows);
    // A dataset over the main connection, open; `defs` make persistent fields.
    nv::db::DataSet *query(const QString &sql, const std::vector<nv::db::FieldDef> &defs = {});
    int rowsOfR();

    // Writes the template and fills it; the run is kept in `run`.
    QStringList fill(const QString &name, const QStringList &lines,
                     nv::db::DataSet *header = nullptr, nv::db::DataSet *detail = nullptr);
    // The filled lines of a template of one title, two column titles and `detailLine`, from
    // the line after the column titles.
    QStringList fillDetail(const QString &name, const QString &detailLine, nv::db::DataSet *detail);
    // The one filled line of a template whose first line is `line`.
    QString fillFixed(const QString &line, nv::db::DataSet *header = nullptr);

    void setPcSetting(const QString &section, const QString &key, const QString &value);
    void setSetting(const QString &section, const QString &key, const QString &value);

    nv::output::TextReportRun run;
    std::vector<std::unique_ptr<nv::db::DataSet>> datasets;
};

// `n` blanks, `n` copies of `c`.
inline QString blanks(int n)
{
    return QString(n, u' ');
}
inline QString chars(int n, QChar c)
{
    return QString(n, c);
}

} // namespace outtest
