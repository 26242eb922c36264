#pragma once
// The framework's connection: a database connection with the session values that datasets
// read for stamps, audit rows and branch filters.
#include "platform/db/connection.h"

namespace nv::core {

class TNorvaniDB : public db::Connection
{
    Q_OBJECT
public:
    using db::Connection::Connection;

    QString eUserCode;
    QString eUserLang;
    QString eSUBEID;
    int eUserID = 0;

    // Begins a transaction unless one is open; returns 0.
    int StartTrans()
    {
        if (!inTransaction())
            beginTrans();
        return 0;
    }
};

} // namespace nv::core
