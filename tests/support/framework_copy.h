#pragma once
// The framework tables a first start makes, kept once per test program and run and copied into
// each test's empty company database, so that a test does not wait for the whole catalog to be
// made again. Every ctest case is a process of its own: the copy lives where the next process
// finds it (a schema of the test server, files below the temporary folder), named after the test
// program's build, so a rebuilt program never takes an older build's tables.
#include <functional>

namespace nv::core {
class TNorvaniDB;
}

namespace nvtest {

class TestDatabase;

// Before the data module's first start on `db`: when `db` holds nothing yet and no test put its
// own creation in place, fills it from the kept copy, or, without one, lets this start make the
// tables and keeps a copy of them. A copy that cannot be made or taken leaves the start to make
// the tables itself.
class FrameworkCopy
{
public:
    explicit FrameworkCopy(const TestDatabase &db);
    ~FrameworkCopy();
    FrameworkCopy(const FrameworkCopy &) = delete;
    FrameworkCopy &operator=(const FrameworkCopy &) = delete;

    // Whether the tables came from the copy.
    bool used() const { return m_used; }

private:
    const TestDatabase &m_db;
    bool m_used = false;
    bool m_keeps = false;
};

// From now on this process keeps a copy of its own, which no other test program takes, makes or
// removes meanwhile.
void keepFrameworkCopyApart();

// Removes the kept copy of this test program, so the next first start makes it again.
void forgetFrameworkCopy(const TestDatabase &db);

} // namespace nvtest
