#pragma once
// Field kinds of the dataset layer, named as the platform's dataset names them.
#include <QMetaType>
#include <QString>

namespace nv::db {

enum class FieldKind {
    Unknown,
    String,
    WideString,
    Smallint,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    AutoInc,
    Blob,
    Memo,
    WideMemo,
    Largeint,
    Guid,
    FMTBcd,
};

// "ftString", "ftInteger", ...
QString fieldKindName(FieldKind kind);
FieldKind fieldKindFromName(const QString &name);

bool isTextKind(FieldKind kind);
bool isIntegerKind(FieldKind kind);
bool isFloatKind(FieldKind kind);
bool isDateKind(FieldKind kind);
bool isMemoKind(FieldKind kind);

} // namespace nv::db
