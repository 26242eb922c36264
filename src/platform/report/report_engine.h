#pragma once
// Prepares a layout over its bound data sources into pages of positioned items.
//
// What prints, in order: the report title once; the page header at the top and the page footer
// at the bottom of every page; for each master band, its header before the first row (and again
// on each page when it reprints), its group headers when a condition's value changes (an empty
// value is a value), the band once per row followed by its detail bands over their own sources,
// the group footers innermost first, and its footer after the rows; the report summary at the
// end. A band that does not fit above the page footer starts a new page. Growing texts wrap at
// their width and a stretching band is as tall as its tallest object. Aggregates in a group
// footer take the rows of the group, in a footer or the summary the rows of the run, in a page
// band the rows of the page. Every source is put back on the row it was on.
#include "platform/report/prepared_report.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_model.h"
#include "platform/report/report_source.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

namespace nv::report {

class ReportEngine : public QObject
{
    Q_OBJECT
public:
    explicit ReportEngine(Report &report, QObject *parent = nullptr);
    ~ReportEngine() override;
    Report &report() const { return m_report; }

    // A source under the name bands and fields use ("frDB"); not owned. Null unbinds.
    void bindSource(const QString &name, ReportDataSource *source);
    ReportDataSource *source(const QString &name) const;
    // The names sources are bound under, in the order they were bound.
    QStringList sourceNames() const;

    // Asked for a name that is no built-in name and no variable of the report ("USER"); an
    // invalid value means the name is unknown.
    std::function<QVariant(const QString &name)> valueCallback;
    // A function layouts may call; a later one of the same name replaces it.
    void registerFunction(const UserFunction &function);
    const std::vector<UserFunction> &functions() const { return m_functions; }
    // Runs before each master row prints, the master's source on the row: the host moves its
    // detail queries here. Gets the band's name.
    std::function<void(const QString &bandName)> beforeMasterRow;
    // The clock of Date and Time; the system clock when empty.
    std::function<QDateTime()> now;
    // The folders a layout's picture may name a file in (the program's report folders; a
    // relative name is taken below the first). A picture file elsewhere, or no regular file,
    // leaves the picture empty; with no folders no picture file is read.
    QStringList pictureFolders;

    // Prepares the report; false on an error (errorText) or a cancel (wasCancelled), and then
    // no pages are kept.
    bool prepare();
    const QString &errorText() const { return m_error; }
    bool wasCancelled() const { return m_cancelled; }
    const PreparedReport &prepared() const { return m_prepared; }

public Q_SLOTS:
    // Asks the preparation under way to stop before its next row.
    void cancel() { m_cancelRequested = true; }

Q_SIGNALS:
    // After each data row: rows printed so far and pages begun (a layout that shows
    // TotalPages# is prepared twice, and each pass counts from the start).
    void progress(int rows, int pages);

private:
    friend class ReportRun;
    Report &m_report;
    std::vector<std::pair<QString, ReportDataSource *>> m_sources;
    std::vector<UserFunction> m_functions;
    PreparedReport m_prepared;
    QString m_error;
    bool m_cancelled = false;
    bool m_cancelRequested = false;
};

} // namespace nv::report
