/*
 * Runs python3 as a child process to read output files back the way another program would.
 * Workbook::read runs the NV_XLSX_DUMP script on a workbook and keeps the "sheets" array of the
 * JSON it prints. The accessors then look up sheets, cells, merges and columns in that array by
 * index and key. readCsv runs an inline csv-module script that prints the rows as JSON and turns
 * them into lists of strings. When python3 cannot run or finish, or a dump does not parse, the
 * failure is reported with ADD_FAILURE, so the test goes on with empty results instead of
 * stopping.
 */
#include "xlsx_readback.h"

#include <QJsonDocument>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

namespace outtest
{

namespace
{

const QString Python = QStringLiteral("/usr/bin/python3");

// Waits up to 60 s. On a timeout the process is killed and reaped before the failure is reported;
// a crash or a non-zero exit reports stderr. In every failing case the result is an empty byte
// array.
QByteArray runPython(const QStringList &arguments)
{
    QProcess p;
    p.start(Python, arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "python3 did not finish";
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// An index outside the array gives an undefined value, so toObject yields an empty object and each
// accessor returns its empty or zero default.
QJsonObject sheetOf(const QJsonArray &sheets, int sheet)
{
    return sheets.at(sheet).toObject();
}

} // namespace

Workbook Workbook::read(const QString &path)
{
    Workbook book;
    const QByteArray json = runPython({QStringLiteral(NV_XLSX_DUMP), path});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "no dump of " << path.toStdString() << ": "
                      << error.errorString().toStdString();
    // On a parse error the document is null and object() is empty, so m_sheets stays empty and
    // sheetCount() is 0.
    book.m_sheets = doc.object()["sheets"].toArray();
    return book;
}

QString Workbook::sheetName(int sheet) const
{
    return sheetOf(m_sheets, sheet)["name"].toString();
}

QJsonObject Workbook::cell(const QString &ref, int sheet) const
{
    return sheetOf(m_sheets, sheet)["cells"].toObject()[ref].toObject();
}

QStringList Workbook::merges(int sheet) const
{
    QStringList out;
    for (const QJsonValue &v : sheetOf(m_sheets, sheet)["merges"].toArray())
        out << v.toString();
    return out;
}

double Workbook::width(const QString &column, int sheet) const
{
    // The file holds the width with the cell's padding of 5 pixels of 7 to a character.
    const double stored =
        sheetOf(m_sheets, sheet)["columns"].toObject()[column].toObject()["width"].toDouble();
    // Subtracts the 5/7-character padding and rounds to two decimals: a stored 10.71428 gives
    // 10.71428 - 0.71428 = 10.00. An absent width reads as 0 and stays 0 instead of going
    // negative.
    return stored > 0 ? std::round((stored - 5.0 / 7.0) * 100) / 100 : 0;
}

bool Workbook::hidden(const QString &column, int sheet) const
{
    return sheetOf(m_sheets, sheet)["columns"].toObject()[column].toObject()["hidden"].toBool();
}

QList<QStringList> readCsv(const QString &path)
{
    // The file is read in code page 1254 with ';' between fields and newline='', so a quoted field
    // holding a line break stays whole. The script prints all rows as one JSON array of arrays.
    const QByteArray json = runPython(
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], encoding='cp1254', newline='') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
         path});
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(json).array()) {
        QStringList fields;
        for (const QJsonValue &f : row.toArray())
            fields << f.toString();
        rows << fields;
    }
    return rows;
}

} // namespace outtest
