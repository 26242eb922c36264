#pragma once
// A guest list on the second standard window for the filter, tab and search tests: KONUK with
// both guest names, a city and its plate number, a country looked up in ULKE, an arrival
// (a date with a time of day) and a time; its payments (KONUKHAR) on the detail page and its
// notes (KONUKNOT) on the record page, registered as "TFKonuk" beside TFMusteri.
#include "ado/std_ado_windows.h"

#include <QDateTime>
#include <array>
#include <vector>

namespace adotest {

// Guests 1 to 3: "Veli"/"Halis" from ANKARA (15, Türkiye, 15.03.2024 08:00, 10:30), "Salih"
// from İSTANBUL (34, Türkiye, 15.03.2024 17:45, 12:00), "Can"/"Ece" from İzmir (35, Almanya,
// 16.03.2024 09:00, no time).
void createGuestTables(nv::db::Connection &c);

class TFKonuk : public nv::forms::TFStdAdo
{
    Q_OBJECT
public:
    explicit TFKonuk(QWidget *parent = nullptr);
    void FormShow() override;

    nv::core::TDDSet *tUlke;
    nv::core::TDDSet *tHar;
    nv::core::TDDSet *tNot;
};

class StdAdoGuests : public StdAdoTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opened once for its layout file, given the layout keys, and opened again with them.
    TFKonuk *openGuests(const std::vector<std::array<const char *, 3>> &layout = {});
    // The IDs of the list's rows in order.
    static QString ids(nv::forms::TFStdAdo *w);
    // The ID of the current list row.
    static QString current(nv::forms::TFStdAdo *w);
    // A date-time on the back end's terms.
    QString dateTime(const QDateTime &dt) const;
};

} // namespace adotest
