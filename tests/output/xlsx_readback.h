#pragma once
// Reads files back as another program would: a workbook through openpyxl (the dump script of
// tests/support) and a CSV file through Python's csv module.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QList>

namespace outtest
{

class Workbook
{
public:
    // An empty book (and a test failure) when the file cannot be read.
    static Workbook read(const QString &path);

    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet = 0) const;
    // The cell's entry of the dump: value, cached, type, font {name, size, bold, color},
    // fill, align, format, top; empty when the cell is not there.
    QJsonObject cell(const QString &ref, int sheet = 0) const;
    QJsonValue value(const QString &ref, int sheet = 0) const { return cell(ref, sheet)["value"]; }
    QString text(const QString &ref, int sheet = 0) const { return value(ref, sheet).toString(); }
    QJsonObject font(const QString &ref, int sheet = 0) const
    {
        return cell(ref, sheet)["font"].toObject();
    }
    QString fill(const QString &ref, int sheet = 0) const
    {
        return cell(ref, sheet)["fill"].toString();
    }
    QStringList merges(int sheet = 0) const;
    // The width set on a column as Excel shows it (0 when none), and whether it is hidden.
    double width(const QString &column, int sheet = 0) const;
    bool hidden(const QString &column, int sheet = 0) const;
    // Every sheet's dump: to compare two books whole.
    const QJsonArray &sheets() const { return m_sheets; }

private:
    QJsonArray m_sheets;
};

// The rows of a CSV file in the ANSI code page with ";" between fields.
QList<QStringList> readCsv(const QString &path);

} // namespace outtest
