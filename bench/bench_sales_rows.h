#pragma once
// The wide rows of the report data benchmarks: table SATIR with eight columns of the usual
// kinds, each of them changing from one row to the next, the statement that reads them, and the
// time of a dataset's background fetch of a statement into its item model, as the reporting
// tool reads it.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace benchdb
{

inline const char *const salesRowsSql =
    "SELECT ID, KODU, ADI, SEHIR, TUTAR, ADET, TARIH, NOTU FROM SATIR";

inline double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

inline void fillSalesRows(nv::db::Connection &conn, int rows)
{
    using nv::db::FieldKind;
    const nv::db::Dialect &d = conn.dialect();
    // The fill is no part of what is measured: it runs without the command time-out, so the
    // benchmarks also run under a profiler.
    const int timeout = conn.commandTimeout();
    conn.setCommandTimeout(0);
    conn.execute("CREATE TABLE SATIR (ID " + d.columnType(FieldKind::Integer) + ", KODU "
                 + d.columnType(FieldKind::WideString, 20) + ", ADI "
                 + d.columnType(FieldKind::WideString, 60) + ", SEHIR "
                 + d.columnType(FieldKind::WideString, 30) + ", TUTAR "
                 + d.columnType(FieldKind::Float) + ", ADET " + d.columnType(FieldKind::Integer)
                 + ", TARIH " + d.columnType(FieldKind::DateTime) + ", NOTU "
                 + d.columnType(FieldKind::WideString, 100) + ")");
    // A minute apart, from 2024-03-04 08:00 on.
    const QString when = d.isPostgres()
                             ? QStringLiteral("TIMESTAMP '2024-03-04 08:00:00' + n * INTERVAL "
                                              "'1 minute'")
                             : QStringLiteral("datetime('2024-03-04 08:00:00', '+' || n || "
                                              "' minutes')");
    conn.execute("INSERT INTO SATIR WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                 "FROM c WHERE n < " + QString::number(rows) + ") SELECT n, 'K' || n, "
                 "'Müşteri adı ' || n, 'Şehir ' || (n % 81 + 1), n * 1.5, n % 100, " + when
                 + ", 'Açıklama satırı ' || (n * 7919 % 100003) FROM c");
    conn.setCommandTimeout(timeout);
}

struct FetchTimes {
    double firstMs = 0; // until open returned with the first chunk
    double allMs = 0;   // until fetch-complete
    int rows = 0;
    int modelRows = 0;
};

// `sql` fetched in the background on the report twin into an item model, the event loop
// running until the fetch is complete.
inline FetchTimes timeBackgroundFetch(nv::db::Connection &conn, const QString &sql)
{
    nv::db::DataSet ds;
    nv::db::DataSetModel model(&ds);
    ds.setConnection(conn.reportTwin());
    ds.setBackgroundFetch(true);
    ds.setCommandText(sql);
    conn.reportTwin()->open();
    bool done = false;
    QObject::connect(&ds, &nv::db::DataSet::fetchComplete, [&] { done = true; });
    QElapsedTimer t;
    t.start();
    ds.open();
    FetchTimes times;
    times.firstMs = ms(t);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.allMs = ms(t);
    times.rows = ds.recordCount();
    times.modelRows = model.rowCount();
    return times;
}

} // namespace benchdb
