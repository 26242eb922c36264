#pragma once
// The text-template report engine: a template of the Tsr folder filled line by line with the
// values of a header record, the session's variables and one line per detail row, with group
// headers, group and subgroup totals, grand totals and a row count.
#include <QString>
#include <QStringList>

namespace nv::db
{
class DataSet;
}

namespace nv::output
{

// The state of one report run, owned by the report output call.
struct TextReportRun {
    QString templateName;
    db::DataSet *header = nullptr; // either may be absent
    db::DataSet *detail = nullptr; // the SQL switch replaces it by the shared query
    QString preferredPrinter;      // DOS output only; empty: ask
    QStringList lines;
    int index = 0; // the line being processed
};

// A line holding fifteen ">": the next line is an SQL statement.
bool IsSqlSwitchLine(const QString &line);
// A line holding "{" and "}": its text stands for every detail row.
bool IsDetailLine(const QString &line);

class TextTemplateEngine
{
public:
    explicit TextTemplateEngine(TextReportRun &run) : m_run(run) {}

    // Loads the template into the run's lines; a missing or unreadable file (or a name that is
    // no plain file name) shows "<path> Form Dosyasi Bulunamadi" and ends the action.
    void LoadTextTemplate();
    // Walks the lines from the first: the SQL switch, printer codes, value cells, detail lines.
    void Walk();

    // Each works on the current line (the run's index).
    void RunSqlSwitch();
    void ConvertPrinterCodes();
    void FillValueCells();
    void PrintTextReport();

private:
    TextReportRun &m_run;
};

// Loads the run's template and fills it.
void FillTextReport(TextReportRun &run);

} // namespace nv::output
