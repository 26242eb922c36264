#pragma once
// Readable gtest output for Qt strings in the exchange tests.
#include <QByteArray>
#include <QString>

#include <ostream>

#include "pbx/protocol/pbx_protocol.h"

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << nv::pbx::ShowControlChars(s).toStdString() << '"';
}

inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    PrintTo(nv::pbx::ShowControlChars(QString::fromLatin1(b)), os);
}
