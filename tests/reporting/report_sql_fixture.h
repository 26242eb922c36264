#pragma once
// A database with a customer table CARI and a wide table of twelve columns, a definition on it,
// and report views over its queries in a window of their own.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/routines/report_sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <memory>

namespace nvtest
{

class ReportSqlTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        home = std::make_unique<TempHome>();
        database = std::make_unique<TestDatabase>(GetParam(), home->path());
        QStringList wideColumns, wideRows;
        for (int i = 1; i <= 12; ++i)
            wideColumns << QStringLiteral("C%1 integer").arg(i);
        database->exec({
            "CREATE TABLE CARI (KODU integer, ADI varchar(30), TUTAR double precision, "
            "SEHIR varchar(30), TARIH timestamp)",
            "INSERT INTO CARI VALUES (1, 'Cem', 30.5, 'İzmir', '2024-03-04 00:00:00')",
            "INSERT INTO CARI VALUES (2, 'Ali', 12, 'Ankara', '2024-03-05 10:30:00')",
            "INSERT INTO CARI VALUES (3, 'Zeki', 7.25, 'Bursa', NULL)",
            "INSERT INTO CARI VALUES (4, 'Ali', 40, 'Adana', '2024-01-31 00:00:00')",
            "CREATE TABLE WIDE (" + wideColumns.join(", ") + ")",
            // Rows that only the later sort keys tell apart.
            "INSERT INTO WIDE VALUES (1,1,1,1,1,1,1,1,1,1,1,1)",
            "INSERT INTO WIDE VALUES (1,1,1,1,1,1,1,1,1,1,1,2)",
            "INSERT INTO WIDE VALUES (1,1,1,1,1,1,1,1,1,1,2,1)",
            "INSERT INTO WIDE VALUES (2,1,1,1,1,1,1,1,1,1,1,1)",
            "INSERT INTO WIDE VALUES (1,2,1,1,1,1,1,1,1,1,1,1)",
        });
        owner = std::make_unique<QObject>();
        cnn = new nv::db::Connection(owner.get());
        cnn->setConnectionString(database->connectionString());
        window = std::make_unique<QWidget>();
        dsg = std::make_unique<nv::reporting::TNorReportDesigner>();
        dsg->setCnn(cnn);
    }

    void TearDown() override
    {
        dsg.reset();
        window.reset();
        owner.reset();
        database.reset();
        home.reset();
    }

    bool postgres() const { return GetParam() == Backend::PostgreSQL; }
    // A plain name as the back end's results spell it.
    QString spelled(const QString &name) const { return postgres() ? name.toLower() : name; }

    // A query on the report twin, open.
    nv::db::DataSet *openQuery(const QString &sql)
    {
        auto *q = new nv::db::DataSet(window.get());
        q->setConnection(cnn->reportTwin());
        q->setCommandText(sql);
        q->open();
        return q;
    }
    // A data-bound view over an open query of `sql`.
    nv::grid::TableView *dataView(const QString &sql, QWidget *in = nullptr)
    {
        return nv::reporting::CreateDBTableView(in ? in : window.get(), openQuery(sql));
    }
    // A server-mode view over an open source of `sql` keyed by KODU.
    nv::grid::TableView *serverView(const QString &sql,
                                    nv::db::ServerModeDataSet **source = nullptr)
    {
        auto *ds = new nv::db::ServerModeDataSet(window.get());
        ds->setConnection(cnn->reportTwin());
        ds->setCommandText(sql);
        ds->setKeyFieldName(spelled("KODU"));
        ds->open();
        if (source)
            *source = ds;
        return nv::reporting::CreateServerModeViewFor(window.get(), ds);
    }

    // The rows of a statement on the main connection, each as its values joined by "|".
    QStringList rows(const QString &sql) { return rowTexts(*cnn, sql); }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<QObject> owner; // the connection's owner
    nv::db::Connection *cnn = nullptr;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<nv::reporting::TNorReportDesigner> dsg;
};

} // namespace nvtest
