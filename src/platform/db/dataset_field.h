#pragma once
// Fields of a dataset: the declared field, the field of an open dataset, and the value rules
// they share (conversion to a kind, equality).
#include "platform/db/field_kind.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace nv::db
{

class DataSet;

// What views and editors read from a field, and where a lookup field finds its value.
struct FieldProperties {
    QString displayLabel;  // the caption of views and labels; empty: the field name
    QString displayFormat; // Delphi codes: "dd.mm.yyyy", "HH:MM", "#,##0.00"
    QString editMask;      // Delphi edit mask: "!99/99/0000;1;_" (see platform/grid/edit_mask.h)
    QString displayValues; // texts of a Boolean field, true first: "Evet;Hayır"
    int tag = 0;
    bool visible = true;
    // A lookup field holds the result field of the lookup dataset's row whose lookup key fields
    // equal this dataset's key fields; lists of names are separated by ';'.
    QString keyFields;
    QPointer<DataSet> lookupDataSet;
    QString lookupKeyFields;
    QString lookupResultField;
};

// A field declared before the dataset opens (a persistent field). An Unknown kind takes the
// column's kind from the result (a lookup field's from its result field).
struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    int size = 0;
    bool required = false;
    bool readOnly = false;
    bool isKey = false;
    bool calculated = false;
    bool lookup = false;
    FieldProperties properties = {};
};

// A field of an open dataset. Its properties come from its FieldDef and may be set afterwards.
class Field : public FieldProperties
{
public:
    Field(DataSet *owner, int index, QString name, FieldKind kind, int size)
        : m_owner(owner), m_index(index), m_name(std::move(name)), m_kind(kind), m_size(size)
    {
    }

    const QString &fieldName() const { return m_name; }
    FieldKind dataType() const { return m_kind; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    DataSet *dataSet() const { return m_owner; }
    // The component name of the field: the dataset's name followed by the field's.
    QString componentName() const;

    bool required = false;
    bool readOnly = false;
    bool isKey = false;
    bool calculated = false;
    bool lookup = false;
    // The column default read from the catalogue, as text (empty: none).
    QString defaultExpression;

    bool isAutoIncrement() const { return m_kind == FieldKind::AutoInc; }
    // A field read from (and written to) a column, not calculated or looked up.
    bool isDataField() const { return !calculated && !lookup; }

    QVariant value() const;
    // The value as it was read (or last written); null for a new row.
    QVariant oldValue() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;

    // Setting a value needs the dataset in edit or insert state (calculated fields: any state).
    // The value is converted to the field's kind; a text that is no value of the kind throws.
    void setValue(const QVariant &v);
    void setAsString(const QString &text);
    void setAsInteger(qint64 n) { setValue(n); }
    void setAsFloat(double d) { setValue(d); }
    void setAsBoolean(bool b) { setValue(b); }
    void setAsDateTime(const QDateTime &dt) { setValue(dt); }
    void clear() { setValue(QVariant()); }

    // The caption of the field: its display label, else its name.
    QString displayName() const;
    // The text views show: the display format (dates by formatDateTime, numbers by formatFloat),
    // the display values of a Boolean field, else asString. Empty for null.
    QString displayText() const { return displayTextOf(value()); }
    QString displayTextOf(const QVariant &value) const;
    // The same with another display format in place of the field's (empty: none).
    QString displayTextOf(const QVariant &value, const QString &format) const;
    // The text editors edit: asString, or a Boolean field's display values.
    QString editText() const;
    QString editTextOf(const QVariant &value) const;
    // Sets the value from an edited text (a Boolean field also takes its display values).
    void setEditText(const QString &text);
    // Names of a ';' list ("KODU;SUBE"), trimmed, empty ones dropped.
    static QStringList nameList(const QString &names);

    // The text of a value of `kind`, as asString shows it (Turkish formats).
    static QString textOf(FieldKind kind, const QVariant &value);
    // `value` converted to `kind`; throws nv::Error when it is no value of the kind.
    static QVariant coerce(FieldKind kind, const QVariant &value);

private:
    friend class DataSet;
    DataSet *m_owner;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    int m_size;
    int m_column = -1; // column of the result; -1 for calculated and lookup fields
};

// A value read from a column, as the layer presents it: dates of SQLite text become QDateTime.
QVariant normalizeValue(FieldKind kind, const QVariant &raw);
// The same for many rows: dates made through `dates` (one zone look-up per read, not per value).
QVariant normalizeValue(FieldKind kind, const QVariant &raw, class LocalDates &dates);
// The same in place, leaving a value the kind keeps as it is untouched.
void normalizeInPlace(FieldKind kind, QVariant &value, class LocalDates &dates);
// True when the two values of a field are the same (both null, or equal for the kind).
bool sameValue(FieldKind kind, const QVariant &a, const QVariant &b);

} // namespace nv::db
