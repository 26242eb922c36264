// report_output_bench: a list template over 5,000 rows (a group key, a text, a totalled amount
// and a count) through ReportOutput to the text file, on a SQLite company file; beside it a
// bare QSqlQuery loop writing the same rows as fixed-width lines with QLocale's numbers.
//
// Prints the seconds of both and their ratio. The goal: ReportOutput under 1 s.
#include "bench_company.h"

#include "core/data/fsdm.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "output/text/report_output.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 5000;

// Builds the same list without the template engine: each row becomes a line of the group cut or
// padded to 6, the name to 20, the amount with 2 decimals in the Turkish locale right-justified to
// 12, and the count to 6. A grand total right-justified to 40 ends it. The time covers the query,
// the formatting and the write; -1 means the file did not open.
double bare(nv::db::Connection &c, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT GRUP, AD, TUTAR, ADET FROM B ORDER BY ID"),
                             {}, true);
    QStringList lines{QStringLiteral("LISTE"), QStringLiteral("GRUP AD TUTAR ADET"),
                      QStringLiteral("----")};
    double total = 0;
    while (q.next()) {
        // The amount is summed as it is read, so one pass gives both the lines and the total; for
        // example, row 1234 adds 1542.5.
        const double amount = q.value(2).toDouble();
        total += amount;
        lines << u' ' + q.value(0).toString().leftJustified(6, u' ', true) + u' ' +
                     q.value(1).toString().leftJustified(20, u' ', true) + u' ' +
                     tr.toString(amount, 'f', 2).rightJustified(12) + u' ' +
                     tr.toString(q.value(3).toInt()).rightJustified(6);
    }
    lines << tr.toString(total, 'f', 2).rightJustified(40);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    // The lines are joined with CRLF, a CRLF ends the last one too, and the leading bytes come
    // before the UTF-8 text; Truncate lets each run overwrite the previous file.
    f.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A program folder of its own with a SQLite company file.
    QTemporaryDir home;
    // The company file must be started first, because the connection taken from FSDM on the next
    // line is the one it opens.
    benchdb::startCompanyFile(home);
    nv::db::Connection &c = *nv::core::FSDM->DB;
    c.execute(QStringLiteral("CREATE TABLE B (ID INTEGER, GRUP VARCHAR(10), AD VARCHAR(40), "
                             "TUTAR DOUBLE PRECISION, ADET INTEGER)"));
    // All 5,000 inserts share one transaction. Row r gets group G(r/500), so G0 to G9, an amount
    // of r times 1.25 and a count of r%5+1; for row 1234 that is G2, 1542.5 and 5.
    c.beginTrans();
    for (int r = 0; r < kRows; ++r)
        c.execute(QStringLiteral("INSERT INTO B VALUES (:I, :G, :A, :T, :N)"),
                  {{"I", r},
                   {"G", QStringLiteral("G%1").arg(r / 500)},
                   {"A", QStringLiteral("Misafir Şükrü %1").arg(r)},
                   {"T", r * 1.25},
                   {"N", r % 5 + 1}});
    c.commitTrans();
    nv::core::SaveTextTemplate(
        QStringLiteral("BENCH.LST"),
        {QStringLiteral("LISTE [BUGUN   ]"), QStringLiteral("GRUP   AD                   TUTAR"),
         QStringLiteral("-----------------------------------------"),
         QStringLiteral("{[^GRUP ] [AD                  ] [$TUTAR     ] [+ADET]}")});

    const QString ours = home.filePath(QStringLiteral("Text/ours.txt"));
    // Every prompt is answered Ok, and a save-file prompt with an answer slot is given the ours
    // path, so the runs need no user and the size printed below is of this file.
    nv::prompt::setHandler([&](const nv::prompt::Request &r) {
        if (r.kind == nv::prompt::Kind::SaveFile && r.answerText)
            *r.answerText = ours;
        return nv::prompt::Answer::Ok;
    });
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(QStringLiteral("SELECT GRUP, AD, TUTAR, ADET FROM B ORDER BY ID"));
    ds.open();
    nv::core::gv().ListOutputType = 3;

    const int runs = 5;
    double mine = 0, plain = 0;
    // Each of the five rounds times ReportOutput and then bare once, over the same opened dataset;
    // the two averages are compared.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        nv::output::ReportOutput(QStringLiteral("BENCH.LST"), &ds, &ds);
        mine += t.nsecsElapsed() / 1e9;
        plain += bare(c, home.filePath(QStringLiteral("Text/bare.txt")));
    }
    mine /= runs;
    plain /= runs;
    std::printf("rows %d, file %lld bytes\n", kRows,
                static_cast<long long>(QFileInfo(ours).size()));
    std::printf("ReportOutput to the text file: %.3f s\n", mine);
    std::printf("bare QSqlQuery loop:           %.3f s\n", plain);
    std::printf("ratio: %.1f\n", plain > 0 ? mine / plain : 0.0);
    nv::core::DestroyDataModule();
    // The exit code is 0 only when the average ReportOutput time is under one second.
    return mine < 1.0 ? 0 : 1;
}
