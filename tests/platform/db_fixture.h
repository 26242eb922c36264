#pragma once
// A test on each back end with a fresh database and a connection to it.
#include "nvtest.h"
#include "platform/db/connection.h"

#include <memory>

class BackendDbTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        createTables(conn.dialect());
    }
    // Runs at the end of SetUp (not when the test was skipped).
    virtual void createTables(const nv::db::Dialect &) {}

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
};
