// list_paste_bench: 2,000 clipboard lines of 10 cells pasted into a list window over a SQLite
// company file (a new row and a save per line, as the user's import does); beside it a bare
// prepared QSqlQuery inserting the same rows one statement each. The two take turns for
// NV_BENCH_ROUNDS rounds (at least 4), each into an emptied table.
//
// Prints min and median of both and of their ratio. The goal: the import under 20 s.
#include "bench_company.h"
#include "bench_rounds.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_ml.h"
#include "forms/list/std_list_window.h"
#include "platform/db/connection.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

constexpr int kLines = 2000;
constexpr int kCells = 10;

class TFPaste : public nv::forms::TFStdDev
{
public:
    explicit TFPaste(QWidget *parent = nullptr) : TFStdDev(parent)
    {
        setObjectName(QStringLiteral("FPASTE"));
        tDBG->eTableName = QStringLiteral("P");
        tDBG->eOrder = QStringLiteral("ID");
    }
};

QString cell(int line, int column)
{
    return column == 0 ? QString::number(line + 1)
                       : QStringLiteral("Misafir Şükrü %1-%2").arg(line).arg(column);
}

double bare(nv::db::Connection &c)
{
    c.execute(QStringLiteral("DELETE FROM Q"));
    QElapsedTimer t;
    t.start();
    QStringList names, marks;
    for (int k = 0; k < kCells; ++k) {
        names << (k == 0 ? QStringLiteral("ID") : QStringLiteral("C%1").arg(k));
        marks << QStringLiteral("?");
    }
    QSqlQuery q(c.qsql());
    q.prepare(QStringLiteral("INSERT INTO Q (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')));
    for (int line = 0; line < kLines; ++line) {
        for (int k = 0; k < kCells; ++k)
            q.bindValue(k, cell(line, k));
        if (!q.exec())
            std::fprintf(stderr, "bare insert: %s\n", qPrintable(q.lastError().text()));
    }
    return t.nsecsElapsed() / 1e9;
}

int count(nv::db::Connection &c, const QString &table)
{
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, true);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    benchdb::startCompanyFile(home);
    nv::db::Connection &c = *nv::core::FSDM->DB;
    QString columns = QStringLiteral("ID INTEGER PRIMARY KEY");
    for (int k = 1; k < kCells; ++k)
        columns += QStringLiteral(", C%1 VARCHAR(40)").arg(k);
    c.execute(QStringLiteral("CREATE TABLE P (%1)").arg(columns));
    c.execute(QStringLiteral("CREATE TABLE Q (%1)").arg(columns));
    nv::core::gv().RightsCheckOn = false;

    QString text;
    for (int line = 0; line < kLines; ++line) {
        QStringList cells;
        for (int k = 0; k < kCells; ++k)
            cells << cell(line, k);
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    // Yes to the import, No to the header question: the cells go to the columns in order.
    nv::prompt::setHandler([](const nv::prompt::Request &r) {
        if (r.text.startsWith(QStringLiteral("İlk satırda")))
            return nv::prompt::Answer::No;
        if (r.kind == nv::prompt::Kind::Error)
            std::fprintf(stderr, "error: %s\n", qPrintable(r.text));
        return nv::prompt::Answer::Yes;
    });

    QGuiApplication::clipboard()->setText(text);
    bench::Samples mine, plain, ratio;
    int rows = 0;
    bench::alternate(
        bench::rounds(), [&] { plain.add(bare(c) * 1000); },
        [&] {
            // Each round pastes into a window of its own over the emptied table.
            c.execute(QStringLiteral("DELETE FROM P"));
            auto *w = nv::forms::MakeForm<TFPaste>();
            w->show();
            QElapsedTimer t;
            t.start();
            w->ExceldenOku();
            mine.add(t.nsecsElapsed() / 1e6);
            nv::forms::FreeForm(w);
            rows = count(c, QStringLiteral("P"));
            ratio.add(mine.v.back() / plain.v.back()); // bare runs first in the first round
        });

    std::printf("lines %d of %d cells, rows stored %d\n", kLines, kCells, rows);
    bench::print("paste import into the list window (goal < 20 s)", mine);
    bench::print("bare prepared QSqlQuery inserts", plain);
    bench::print("import / bare", ratio, "x ");
    nv::core::DestroyDataModule();
    return mine.median() < 20000.0 && rows == kLines ? 0 : 1;
}
