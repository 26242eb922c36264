/*
 * Gives each back end a four-row SATIS table and a definition over it, with a caption, the report
 * SQL and a grid layout. prepared() hands out filter frames built from that definition inside one
 * window, each reading time from the fixed FilterClock. rowsOf runs the report SQL with an added
 * condition and returns the KODU values left, so a test can compare the condition a frame builds
 * with real rows. TearDown frees the frames first, then the definition, window, connection owner,
 * database and home folder.
 */
#pragma once
// A sales table SATIS on either back end, a report over it with a grid layout, and filter frames
// prepared from it on a fixed clock (2024-03-04 10:30).
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "qt_print.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/routines/report_sql.h"

#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <memory>

namespace nvtest
{

using nv::reporting::TfrmFilter;
using nv::reporting::TNorReportDesigner;

// The rows of SATIS fall on the day before this clock, at the start of its day, earlier on its day
// and on the next day, so relative date conditions split them.
inline const QDateTime FilterClock(QDate(2024, 3, 4), QTime(10, 30));

// One column of a layout: its field's section and keys.
struct LayoutColumn {
    QString field;
    QList<QPair<QString, QString>> keys;
};

// Frames and windows without a report.
class FilterFrameComponentsTest : public ::testing::Test
{
};

class FilterFrameTest : public ::testing::TestWithParam<Backend>
{
protected:
    static QString reportSql()
    {
        // "SOY AD" is quoted because the column name holds a space.
        return "SELECT KODU, ADI, \"SOY AD\", ADET, TUTAR, TARIH, AKTIF, ONAY, OTEL FROM SATIS "
               "ORDER BY KODU";
    }
    // The captions of the layout below, in the result's order (KODU has no column).
    static QStringList fieldList(bool postgres)
    {
        // PostgreSQL folds the unquoted KODU to lower case. KODU has no layout column, so its name
        // stands in the list as the back end returns it.
        return {postgres ? "kodu" : "KODU",
                "Adı",
                "Soyadı",
                "Adet",
                "Tutar",
                "Tarih",
                "Aktif",
                "Onay",
                "Otel"};
    }
    // ADI, ADET, TARIH and AKTIF are shown at once (tag 1), in that order.
    static QList<LayoutColumn> standardLayout()
    {
        // TUTAR is currency with three decimals, TARIH a date, and AKTIF and ONAY check boxes; SOY
        // AD, TUTAR, ONAY and OTEL have no tag.
        return {
            {"ADI", {{"Caption", "Adı"}, {"Tag", "1"}}},
            {"SOY AD", {{"Caption", "Soyadı"}}},
            {"ADET", {{"Caption", "Adet"}, {"Tag", "1"}}},
            {"TUTAR",
             {{"Caption", "Tutar"},
              {"Properties", "TcxCurrencyEditProperties"},
              {"Properties.DisplayFormat", "#,##0.000"}}},
            {"TARIH",
             {{"Caption", "Tarih"}, {"Tag", "1"}, {"Properties", "TcxDateEditProperties"}}},
            {"AKTIF",
             {{"Caption", "Aktif"}, {"Tag", "1"}, {"Properties", "TcxCheckBoxProperties"}}},
            {"ONAY", {{"Caption", "Onay"}, {"Properties", "TcxCheckBoxProperties"}}},
            {"OTEL", {{"Caption", "Otel"}}},
        };
    }

    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        home = std::make_unique<TempHome>();
        database = std::make_unique<TestDatabase>(GetParam(), home->path());
        // OTEL of row 2 holds a quote character (B'C, doubled in the SQL). The names abc and abcd
        // begin alike, so text conditions can tell a prefix match from an exact one.
        database->exec({
            "CREATE TABLE SATIS (KODU integer, ADI varchar(30), \"SOY AD\" varchar(30), "
            "ADET integer, TUTAR double precision, TARIH timestamp, AKTIF boolean, "
            "ONAY integer, OTEL varchar(10))",
            "INSERT INTO SATIS VALUES (1, 'Cem', 'Yılmaz', 5, 30.5, '2024-03-04 10:00:00', "
            "TRUE, 1, 'A')",
            "INSERT INTO SATIS VALUES (2, 'Ali', 'Kaya', 9, 12, '2024-03-05 00:00:00', FALSE, "
            "0, 'B''C')",
            "INSERT INTO SATIS VALUES (3, 'abc', 'Acar', 7, 7.25, '2024-03-03 23:59:59', TRUE, "
            "1, 'B')",
            "INSERT INTO SATIS VALUES (4, 'abcd', 'Demir', 12, 40, '2024-03-04 00:00:00', "
            "FALSE, 0, 'D')",
        });
        owner = std::make_unique<QObject>();
        // Parented to owner, so it is freed with owner in TearDown, not deleted directly.
        cnn = new nv::db::Connection(owner.get());
        cnn->setConnectionString(database->connectionString());
        window = std::make_unique<QWidget>();
        window->resize(700, 500);
        dsg = std::make_unique<TNorReportDesigner>();
        dsg->setCnn(cnn);
        dsg->setReportCaption(QString::fromUtf8("Satış Listesi"));
        dsg->SetReportSql(reportSql());
        setLayout(standardLayout());
    }

    void TearDown() override
    {
        // Frames go first, before the window they sit in and the definition they were prepared
        // from.
        frames.clear();
        dsg.reset();
        window.reset();
        owner.reset();
        database.reset();
        home.reset();
    }

    bool postgres() const { return GetParam() == Backend::PostgreSQL; }

    // Writes one section per column: "[field]", then "Index=" with the column's position, then its
    // keys, each line ending in CRLF and a blank line after each section. The first standard
    // column gives "[ADI]", "Index=0", "Caption=Adı", "Tag=1". The UTF-8 text replaces the
    // definition's whole grid layout.
    void setLayout(const QList<LayoutColumn> &columns)
    {
        QString text;
        int index = 0;
        for (const LayoutColumn &c : columns) {
            text += u'[' + c.field + "]\r\nIndex=" + QString::number(index++) + "\r\n";
            for (const auto &[key, value] : c.keys)
                text += key + u'=' + value + "\r\n";
            text += "\r\n";
        }
        dsg->GridDesign() = text.toUtf8();
    }

    // A frame in the window, prepared from the report.
    TfrmFilter *prepared()
    {
        // Each call adds a new frame and keeps the older ones alive in frames until TearDown; the
        // fixture owns the returned pointer.
        auto frame = std::make_unique<TfrmFilter>(window.get());
        frame->setClock([] { return FilterClock; });
        frame->PrepareFilter(dsg.get());
        frames.push_back(std::move(frame));
        return frames.back().get();
    }

    void showWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    static QStringList rowTexts(const TfrmFilter &f)
    {
        // The current text of each combo in the frame's TableCB, in that list's order.
        QStringList out;
        for (const auto *cb : f.TableCB)
            out << cb->currentText();
        return out;
    }

    // The KODU values of the report's rows that the condition leaves, in order.
    QList<int> rowsOf(const QString &where)
    {
        const QString sql = nv::reporting::AddFilterToSql(reportSql(), where);
        QList<int> out;
        for (const QString &v : firstColumn(*cnn, sql))
            out << v.toInt();
        // Sorted ascending, so the result is compared as a set of KODU values.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<QObject> owner;
    nv::db::Connection *cnn = nullptr;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TNorReportDesigner> dsg;
    std::vector<std::unique_ptr<TfrmFilter>> frames;
};

} // namespace nvtest
