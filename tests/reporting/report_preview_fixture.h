/*
 * Extends ReportDesignerTest with a SATIS table and helpers that drive TFReportingToolPreview.
 * SetUp shortens the preview's shell-open delay and close wait, creates SATIS with column types
 * taken from the connection's dialect so the same table suits both backends, and fills it with
 * four rows. stored saves a definition over SATIS and loads it back into a fresh designer. run
 * shows that definition and waits until the fetch ends. Every window run opens is kept in windows,
 * so TearDown can release it, flush deferred deletes and reset the hooks and the tool data module
 * before the base tear-down.
 */
#pragma once
// A sales table SATIS in the company database (with the report tables in its setup database),
// a stored definition over it, and the preview window run on it.
#include "modal_script.h"
#include "platform/db/dataset.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/table_view.h"
#include "report_designer_fixture.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/windows/report_preview.h"
#include "reporting/definitions/report_tool_dm.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QProcess>
#include <QTest>

namespace nvtest
{

using nv::reporting::TFReportingToolPreview;

class ReportPreviewTest : public ReportDesignerTest
{
protected:
    void SetUp() override
    {
        ReportDesignerTest::SetUp();
        // Only a skip is checked here; a failed base setup still goes on to create SATIS.
        if (IsSkipped())
            return;
        // Both are static settings of the preview class, shortened so its waits stay brief;
        // TearDown does not restore them.
        TFReportingToolPreview::ShellOpenDelayMs() = 50;
        TFReportingToolPreview::CloseWaitMs() = 100;
        const nv::db::Dialect &d = cnn->dialect();
        using nv::db::FieldKind;
        // Column types come from the dialect, so one statement builds a matching table on SQLite
        // and on PostgreSQL.
        cnn->execute("CREATE TABLE SATIS (KODU " + d.columnType(FieldKind::Integer) + ", ADI " +
                     d.columnType(FieldKind::WideString, 30) + ", AKTIF " +
                     d.columnType(FieldKind::Boolean) + ", TUTAR " +
                     d.columnType(FieldKind::Float) + ", TARIH " +
                     d.columnType(FieldKind::DateTime) + ", SAAT " +
                     d.columnType(FieldKind::DateTime) + ")");
        const QString insert = "INSERT INTO SATIS VALUES (:K, :A, :B, :T, :D, :S)";
        struct Row {
            int k;
            QVariant a;
            bool b;
            double t;
            QDateTime d, s;
        };
        const QDate day(2024, 1, 1);
        // KODU 1 and 3 share TUTAR 1.5, row 4 has a null ADI, TARIH varies by day and time, and
        // SAAT keeps one day with differing times.
        const Row rows[] = {
            {1, "abc", true, 1.5, {QDate(2024, 3, 4), QTime(10, 0)}, {day, QTime(8, 30)}},
            {2, "abcd", false, 2.5, {QDate(2024, 3, 5), QTime(23, 30)}, {day, QTime(9, 0)}},
            {3, "FalseX1", true, 1.5, {QDate(2024, 3, 3), QTime(0, 0)}, {day, QTime(0, 0)}},
            {4, QVariant(QMetaType(QMetaType::QString)), false, 3,
             {QDate(2024, 3, 6), QTime(0, 0)}, {day, QTime(8, 30)}},
        };
        for (const Row &r : rows)
            cnn->execute(insert, {{"K", r.k}, {"A", r.a}, {"B", r.b}, {"T", r.t}, {"D", r.d}, {"S", r.s}});
    }

    void TearDown() override
    {
        // Windows already destroyed read as null through QPointer and are skipped; FBusy is
        // cleared because closing is refused while a job runs, as a test checks.
        for (auto &w : windows)
            if (w) {
                w->FBusy = false;
                w->Release();
            }
        windows.clear();
        // Released windows are deleted here, before the hooks and the tool data module they use
        // are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nv::reporting::ResetReportingHooks();
        nv::reporting::resetReportToolDM();
        ReportDesignerTest::TearDown();
    }

    // PostgreSQL folds unquoted names to lower case, so expected column names follow the backend.
    QString spelled(const QString &name) const { return postgres() ? name.toLower() : name; }

    // A stored definition over SATIS, loaded for the preview.
    std::unique_ptr<TNorReportDesigner> stored(const QString &keyFields = {},
                                               const QByteArray &gridDesign = {})
    {
        // The non-ASCII title is later looked for in the prepared pages.
        auto d = newReport(QString::fromUtf8("Satış Listesi"));
        d->SetReportSql("SELECT * FROM SATIS");
        d->setKeyFields(keyFields);
        d->GridDesign() = gridDesign;
        d->SaveReport();
        auto loaded = designer();
        // Loading by GuidText of the saved ReportId into a second designer makes the preview read
        // what the database holds, not the object that saved it.
        EXPECT_TRUE(loaded->LoadReport(nv::reporting::GuidText(d->ReportId()), true));
        return loaded;
    }

    // Runs the report; the window is freed at the end of the test.
    TFReportingToolPreview *run(TNorReportDesigner *&d, bool copy = true, int type = 0)
    {
        // ShowReport may return null, as the output types that close the window do; then nothing
        // is kept or waited for.
        TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, copy, type);
        if (w) {
            windows.push_back(w);
            waitFetched(w);
        }
        return w;
    }

    static void waitFetched(TFReportingToolPreview *w)
    {
        // Waits up to 20000 ms for the fetch to end, then processes events so the view takes the
        // rows.
        EXPECT_TRUE(waitFor([w] { return !w->QAdo->fetching(); }, 20000));
        QCoreApplication::processEvents();
    }

    // The KODU values the view shows, in order.
    static QList<int> shownCodes(TFReportingToolPreview *w)
    {
        nv::grid::GridController *c = w->FGridView->controller();
        nv::db::DataSet *ds = c->dataSet();
        QList<int> out;
        int col = 0;
        // Matching is case-insensitive because PostgreSQL returns kodu; if no field matches, col
        // stays 0.
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->fields(i)->fieldName().compare("KODU", Qt::CaseInsensitive) == 0)
                col = i;
        for (int r = 0; r < c->rowCount(); ++r) {
            // Rows are read in view order through viewIndex, so sorting and filtering show in the
            // result; an invalid index is skipped.
            const QModelIndex mi = c->modelIndex(c->viewIndex(r, col));
            if (mi.isValid())
                out << mi.data(Qt::EditRole).toInt();
        }
        return out;
    }

    static QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        // Gives an empty string if pdftotext does not finish within 60 seconds.
        if (!p.waitForFinished(60000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::vector<QPointer<TFReportingToolPreview>> windows;
};

} // namespace nvtest
