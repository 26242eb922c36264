/*
 * Turns the content text of a deleted record's log row back into one INSERT. Each line is split
 * into a column name and a value and matched against the catalogue columns read through a
 * SchemaReader. The value then becomes a literal chosen by the column's kind, with the
 * connection's Dialect giving the identifiers and boolean literals. Lines that match no column,
 * identity, generated and auto-increment columns, masked secrets and empty values are left out of
 * the statement.
 */
#include "forms/tools/log_restore.h"

#include "core/data/ddset.h"
#include "core/data/sql_helpers.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace nv::forms {

namespace {

using db::FieldKind;

// The empty date the platform writes before a bare time.
const QString kEmptyDate = QStringLiteral("30.12.1899");
// What the audit writes in place of a secret column's value.
const QString kSecretMask = QStringLiteral("***");

// Kinds whose values are written as unquoted numbers.
bool isNumberKind(FieldKind k)
{
    return db::isIntegerKind(k) || db::isFloatKind(k) || k == FieldKind::Currency
           || k == FieldKind::BCD || k == FieldKind::FMTBcd || k == FieldKind::Largeint;
}

bool isDateTimeKind(FieldKind k)
{
    return k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime;
}

struct LoggedValue {
    QString name;
    QString value;
};

// A line split at its first ":". LogTut's lines carry a TAB before the ":" and the value in
// double quotes (an edited one as "old"<TAB>--><TAB> "new").
bool splitLine(const QString &line, LoggedValue &out)
{
    // Split at the first colon, so a value may itself hold colons: "SAAT : 10:25:00" gives the
    // name SAAT and the value 10:25:00.
    const int colon = line.indexOf(u':');
    if (colon < 0)
        return false;
    const QString head = line.left(colon);
    out.name = head.trimmed();
    QString value = line.mid(colon + 1).trimmed();
    // Only the tab-marked form is unwrapped: for an edited value, the quoted text after the last
    // arrow, the new value, is kept without its quotes.
    if (head.endsWith(u'\t')) {
        const int arrow = value.lastIndexOf(QStringLiteral("-->"));
        if (arrow >= 0)
            value = value.mid(arrow + 3).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
    }
    // Values are cut to 1,000 characters.
    out.value = value.left(1000);
    return true;
}

QString numberLiteral(const QString &value)
{
    QString s = value;
    // A decimal comma is read as a point, so "1,5" gives 1.5; text that does not parse is written
    // as 0.
    s.replace(u',', u'.');
    bool ok = false;
    const double d = s.toDouble(&ok);
    return core::FloatToDotText(ok ? d : 0.0);
}

QString dateLiteral(const QString &value)
{
    // A time such as 10:25:00 stays a time (on the time base date of both back ends).
    if (value.indexOf(u':') == 2) {
        QTime t;
        for (const char *f : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
            t = QTime::fromString(value, QLatin1String(f));
            if (t.isValid())
                break;
        }
        if (!t.isValid())
            throw Error(QStringLiteral("Saat okunamadı: ") + value);
        return core::TimeSqlLiteral(QStringLiteral("hh:nn:ss"),
                                    QDateTime(QDate(1899, 12, 30), t));
    }
    // The time of day of a date is not kept.
    return core::DateSqlLiteral(core::ParseDateDMY(value.section(u' ', 0, 0)));
}

} // namespace

QString RestoreInsertStatement(db::Connection &connection, const QString &table,
                               const QString &content)
{
    const auto reader = db::SchemaReader::create(connection);
    // Looked up by name; the catalogue's spelling is the one that goes into the statement.
    const QString stored = reader->tableName(table.trimmed());
    if (table.trimmed().isEmpty() || stored.isEmpty())
        throw Error(QStringLiteral("Tablo bulunamadı: ") + table);
    const QList<db::ColumnFacts> columns = reader->columns(stored);
    const db::Dialect &d = connection.dialect();

    QStringList names, values;
    // Any run of CR and LF separates lines, so blank lines disappear.
    const QStringList lines = content.split(QRegularExpression(QStringLiteral("[\r\n]+")));
    for (const QString &line : lines) {
        LoggedValue lv;
        if (!splitLine(line, lv))
            continue;
        const db::ColumnFacts *column = nullptr;
        // There is no break: if two catalogue columns match, the last one is used.
        for (const db::ColumnFacts &c : columns)
            if (db::sameName(c.name, lv.name))
                column = &c;
        if (!column || column->identity || column->generated
            || column->kind == FieldKind::AutoInc)
            continue;
        // A secret column is skipped only when its value is the mask; a real value is still
        // restored.
        if (core::IsSensitiveColumn(column->name) && lv.value == kSecretMask)
            continue;
        QString value = lv.value;
        // The empty base date is removed, so "30.12.1899 10:25:00" becomes "10:25:00" and is
        // restored as a time.
        if (isDateTimeKind(column->kind))
            value = value.remove(kEmptyDate).trimmed();
        if (value.isEmpty())
            continue;
        QString literal;
        // For Boolean columns, TRUE and FALSE in any case become the dialect's literals; anything
        // else is written as quoted text.
        if (isNumberKind(column->kind))
            literal = numberLiteral(value);
        else if (column->kind == FieldKind::Boolean)
            literal = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                          ? d.trueLiteral()
                      : value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0
                          ? d.falseLiteral()
                          : core::SqlQuote(value);
        else if (isDateTimeKind(column->kind))
            literal = dateLiteral(value);
        else
            literal = core::SqlQuote(value);
        names << d.catalogIdent(column->name);
        values << literal;
    }
    return QStringLiteral(" INSERT INTO ") + d.catalogIdent(stored) + u'(' + names.join(u',')
           + QStringLiteral(") VALUES (") + values.join(u',') + QStringLiteral(") ");
}

} // namespace nv::forms
