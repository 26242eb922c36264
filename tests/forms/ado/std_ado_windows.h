#pragma once
// A small second standard window for the tests: customers (MUSTERI) on the list, their notes
// (MUSNOT) on the record page and their movements (MUSHAREKET, debit and credit) on the detail
// page, registered as "TFMusteri" for the scope of a test.
#include "base/test_windows.h"

#include "forms/ado/std_ado_window.h"
#include "nvtest.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace nv::core {
class TDDSet;
}
namespace nv::db {
class Connection;
}
namespace nv::grid {
class DataSource;
class DBEdit;
} // namespace nv::grid

namespace adotest {

// Creates the three tables with rows: customers 1 to 3 ("Ali Veli", "Ayşe Kaya",
// "Can Er"), movements of customer 1, a note of customer 1.
void createTables(nv::db::Connection &c);
// Those rows, into the empty tables.
void fillTables(nv::db::Connection &c);

class TFMusteri : public nv::forms::TFStdAdo
{
    Q_OBJECT
public:
    explicit TFMusteri(QWidget *parent = nullptr);

    nv::core::TDDSet *tHar;
    nv::core::TDDSet *tNot;
    nv::grid::DataSource *dsHar;
    nv::grid::DataSource *dsNot;
    nv::grid::DBEdit *EADI;
};

// Registers TFMusteri and the opener's hooks; frees what the opener opened at the end.
class AdoClasses
{
public:
    AdoClasses();
    ~AdoClasses();
    AdoClasses(const AdoClasses &) = delete;
    AdoClasses &operator=(const AdoClasses &) = delete;

private:
    testwin::FormsStateGuard m_state;
};

// The data module on either back end with the three tables, TFMusteri registered, MdiMode on
// under a shown main window (windows open on their own), rights off.
class StdAdoTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window through the opener; null when it did not open.
    TFMusteri *open(int mode = 0, const QString &filter = {});
    // The rows of a one-column query as text.
    QStringList column(const QString &sql) const;
    // Answers the next Yes/No/Cancel box whose text holds `text`.
    static void answerYes(const QString &text);

    std::unique_ptr<AdoClasses> classes;
    std::unique_ptr<QMainWindow> main;
    QPointer<QWidget> instance;
};

} // namespace adotest
