/*
 * Builds the guest fixture for the second standard window. createGuestTables creates and fills a
 * country table, a guest table and two child tables, using SQL shaped by the connection's dialect.
 * TFKonuk binds the list grid to the guest table, adds a country lookup column, and ties two
 * detail data sets to the list as their master. StdAdoGuests creates the tables and registers the
 * window class only after the base fixture's SetUp succeeds. openGuests opens the window once to
 * learn its layout file, writes the requested keys into that file, and opens the window again so
 * the new keys are read.
 */
#include "ado/std_ado_guests.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "platform/db/connection.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/ini/ini_file.h"

namespace adotest {

void createGuestTables(nv::db::Connection &c)
{
    // Column types, the auto-increment key clause and date-time literals all come from the
    // dialect, so the same statements run on every back end.
    const nv::db::Dialect &d = c.dialect();
    const QString key = d.autoIncrementKey();
    c.execute(QStringLiteral("CREATE TABLE ULKE (KODU INTEGER PRIMARY KEY, ADI VARCHAR(30))"));
    c.execute(QStringLiteral("INSERT INTO ULKE (KODU, ADI) VALUES (90, 'Türkiye'), "
                             "(49, 'Almanya')"));
    // GTARIH takes the dialect's date-time type and GSAAT its time type; the time-of-day values
    // below are written as date-time literals dated 30.12.1899 with the wanted time.
    c.execute(QStringLiteral("CREATE TABLE KONUK (ID INTEGER PRIMARY KEY, SEHIR VARCHAR(30), "
                             "MADI1 VARCHAR(30), MADI2 VARCHAR(30), PLAKA INTEGER, ULKE INTEGER, "
                             "GTARIH %1, GSAAT %2)")
                  .arg(d.columnType(nv::db::FieldKind::DateTime),
                       d.columnType(nv::db::FieldKind::Time)));
    // at formats one date and time as a literal in the dialect's syntax; for example, at(2024, 3,
    // 15, 8, 0) gives the literal for 15.03.2024 08:00.
    const auto at = [&](int y, int mo, int day, int h, int mi) {
        return d.dateTimeLiteral(QDateTime(QDate(y, mo, day), QTime(h, mi)));
    };
    // Guest 2 has a NULL second name and guest 3 a NULL time, so tests meet empty values. Guest 3
    // has country 49 and the others 90.
    c.execute(QStringLiteral("INSERT INTO KONUK VALUES "
                             "(1, 'ANKARA', 'Veli', 'Halis', 15, 90, %1, %2), "
                             "(2, 'İSTANBUL', 'Salih', NULL, 34, 90, %3, %4), "
                             "(3, 'İzmir', 'Can', 'Ece', 35, 49, %5, NULL)")
                  .arg(at(2024, 3, 15, 8, 0), at(1899, 12, 30, 10, 30), at(2024, 3, 15, 17, 45),
                       at(1899, 12, 30, 12, 0), at(2024, 3, 16, 9, 0)));
    // Both child tables take their key column from the dialect's auto-increment clause, so the
    // inserts below give only KID and the value. Both rows belong to guest 1, which leaves guests
    // 2 and 3 without any details.
    c.execute(QStringLiteral("CREATE TABLE KONUKHAR (HID %1, KID INTEGER, TUTAR DOUBLE "
                             "PRECISION)")
                  .arg(key));
    c.execute(QStringLiteral("CREATE TABLE KONUKNOT (NID %1, KID INTEGER, NOTU VARCHAR(50))")
                  .arg(key));
    c.execute(QStringLiteral("INSERT INTO KONUKHAR (KID, TUTAR) VALUES (1, 250)"));
    c.execute(QStringLiteral("INSERT INTO KONUKNOT (KID, NOTU) VALUES (1, 'geç gelecek')"));
}

TFKonuk::TFKonuk(QWidget *parent) : TFStdAdo(parent)
{
    setWindowTitle(QStringLiteral("Konuk Listesi"));
    // The list data set reads KONUK sorted by ID.
    tDBG->eTableName = QStringLiteral("KONUK");
    tDBG->eOrder = QStringLiteral("ID");

    // tUlke is only the lookup source for the country name; it is owned by the window and opened
    // in FormShow, not here.
    tUlke = new nv::core::TDDSet(this);
    tUlke->setObjectName(QStringLiteral("tUlke"));
    tUlke->setCommandText(QStringLiteral("SELECT * FROM ULKE ORDER BY KODU"));
    tUlke->setUpdateTable(QStringLiteral("ULKE"));
    // The city first: the search column.
    for (const char *name : {"SEHIR", "ID", "MADI1", "MADI2", "PLAKA", "ULKE", "GTARIH", "GSAAT"})
        tDBG->addFieldDef({QString::fromLatin1(name)});
    // ULKEADI is a lookup field, not a table column. For each guest, ULKE is matched against KODU
    // in tUlke and ADI is shown, so guest 3 (49) shows the second country row.
    nv::db::FieldDef ulkeAdi{QStringLiteral("ULKEADI")};
    ulkeAdi.lookup = true;
    ulkeAdi.properties.keyFields = QStringLiteral("ULKE");
    ulkeAdi.properties.lookupDataSet = tUlke;
    ulkeAdi.properties.lookupKeyFields = QStringLiteral("KODU");
    ulkeAdi.properties.lookupResultField = QStringLiteral("ADI");
    tDBG->addFieldDef(ulkeAdi);

    tHar = new nv::core::TDDSet(this);
    tHar->setObjectName(QStringLiteral("tHar"));
    // :ID is filled from the master tDBG's current ID, so moving in the list reloads the payments
    // shown in the detail page grid DBD.
    tHar->setCommandText(QStringLiteral("SELECT * FROM KONUKHAR WHERE KID = :ID ORDER BY HID"));
    tHar->setUpdateTable(QStringLiteral("KONUKHAR"));
    tHar->setMaster(tDBG);
    DBD->controller()->setDataSource(new nv::grid::DataSource(tHar, this));

    tNot = new nv::core::TDDSet(this);
    tNot->setObjectName(QStringLiteral("tNot"));
    // The notes follow the list in the same way, for the record page grid RDBD.
    tNot->setCommandText(QStringLiteral("SELECT * FROM KONUKNOT WHERE KID = :ID ORDER BY NID"));
    tNot->setUpdateTable(QStringLiteral("KONUKNOT"));
    tNot->setMaster(tDBG);
    RDBD->controller()->setDataSource(new nv::grid::DataSource(tNot, this));
}

void TFKonuk::FormShow()
{
    // The lookup source is opened before the base show so the lookup column can resolve on the
    // first read; the isActive check keeps a repeated show from reopening it.
    if (!tUlke->isActive())
        tUlke->open();
    TFStdAdo::FormShow();
}

void StdAdoGuests::SetUp()
{
    StdAdoTest::SetUp();
    // A skipped test or a fatal base failure leaves the database untouched and the class
    // unregistered.
    if (IsSkipped() || HasFatalFailure())
        return;
    createGuestTables(*nv::core::FSDM->DB);
    nv::forms::RegisterFormClass<TFKonuk>(QStringLiteral("TFKonuk"));
}

void StdAdoGuests::TearDown()
{
    StdAdoTest::TearDown();
    nv::forms::UnregisterFormClass(QStringLiteral("TFKonuk"));
}

TFKonuk *StdAdoGuests::openGuests(const std::vector<std::array<const char *, 3>> &layout)
{
    // The first opening only yields the layout file path; the window is closed before its file is
    // edited. With an empty layout the key loop does nothing, but the second opening still runs.
    nv::forms::OpenForm(QStringLiteral("TFKonuk"), &instance, 0, QString(), false);
    auto *w = qobject_cast<TFKonuk *>(instance.data());
    // A failed open, or a window of another class, gives nullptr.
    if (!w)
        return nullptr;
    const QString path = w->LayoutFilePath();
    w->close();
    nv::ini::IniFile ini(path);
    // Each layout triple is section, key, value, converted from UTF-8. A failed flush returns
    // nullptr rather than opening a window that would not see the keys.
    for (const auto &[section, key, value] : layout)
        ini.writeString(QString::fromUtf8(section), QString::fromUtf8(key),
                        QString::fromUtf8(value));
    if (!ini.flush())
        return nullptr;
    nv::forms::OpenForm(QStringLiteral("TFKonuk"), &instance, 0, QString(), false);
    return qobject_cast<TFKonuk *>(instance.data());
}

QString StdAdoGuests::ids(nv::forms::TFStdAdo *w)
{
    QStringList out;
    // The current record number is kept so that walking the whole list leaves the window on the
    // same row; rows 1, 2 and 3 give "1,2,3".
    const int at = w->tDBG->recNo();
    for (w->tDBG->first(); !w->tDBG->eof(); w->tDBG->next())
        out << w->tDBG->fieldByName(QStringLiteral("ID"))->asString();
    w->tDBG->moveTo(at);
    return out.join(u',');
}

QString StdAdoGuests::current(nv::forms::TFStdAdo *w)
{
    return w->tDBG->fieldByName(QStringLiteral("ID"))->asString();
}

QString StdAdoGuests::dateTime(const QDateTime &dt) const
{
    // The literal is built with the open connection's dialect, so tests can write date comparisons
    // that hold on each back end.
    return nv::core::FSDM->DB->dialect().dateTimeLiteral(dt);
}

} // namespace adotest
