/*
 * Builds the fixtures for the second standard window: the customer, movement and note tables with
 * seeded rows, and a customer window whose movement and note datasets follow the main list through
 * its ID. AdoClasses installs the form opener and registers the window class for as long as it
 * lives, and frees the opened windows when it goes. SetUp runs the base setup, creates the tables,
 * registers the class, sets the window globals and shows the main window, in that order. TearDown
 * releases them in reverse. The open() helper goes through the form opener and hands back the
 * window it stored.
 */
#include "ado/std_ado_windows.h"

#include "prompts/look_and_feel_fixture.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "platform/db/connection.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"

namespace adotest {

void createTables(nv::db::Connection &c)
{
    // Each dialect supplies its own auto-increment key, used for HID and NID so the seed INSERTs
    // can leave those columns out.
    const QString key = c.dialect().autoIncrementKey();
    c.execute(QStringLiteral("CREATE TABLE MUSTERI (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), "
                             "SOYADI VARCHAR(30), SIFRESI VARCHAR(20), KODU VARCHAR(10) UNIQUE)"));
    c.execute(QStringLiteral("CREATE TABLE MUSHAREKET (HID %1, MUSID INTEGER REFERENCES "
                             "MUSTERI (ID), BORC DOUBLE PRECISION, ALACAK DOUBLE PRECISION)")
                  .arg(key));
    c.execute(QStringLiteral("CREATE TABLE MUSNOT (NID %1, MUSID INTEGER NOT NULL, "
                             "NOTU VARCHAR(50))")
                  .arg(key));
    // Customer 1 gets two movements (100 debit, 40.5 credit) and one note, which the detail and
    // balance tests rely on. Customers 2 and 3 get neither.
    fillTables(c);
}

void fillTables(nv::db::Connection &c)
{
    c.execute(QStringLiteral("INSERT INTO MUSTERI (ID, ADI, SOYADI, SIFRESI, KODU) VALUES "
                             "(1, 'Ali', 'Veli', 'gizli1', 'A1'), (2, 'Ayşe', 'Kaya', NULL, 'A2'), "
                             "(3, 'Can', 'Er', NULL, 'A3')"));
    c.execute(QStringLiteral("INSERT INTO MUSHAREKET (MUSID, BORC, ALACAK) VALUES "
                             "(1, 100, 0), (1, 0, 40.5)"));
    c.execute(QStringLiteral("INSERT INTO MUSNOT (MUSID, NOTU) VALUES (1, 'ilk not')"));
}

TFMusteri::TFMusteri(QWidget *parent) : TFStdAdo(parent)
{
    setWindowTitle(QStringLiteral("Müşteri Kartı"));
    tDBG->eTableName = QStringLiteral("MUSTERI");
    tDBG->eOrder = QStringLiteral("ID");

    tHar = new nv::core::TDDSet(this);
    tHar->setObjectName(QStringLiteral("tHar"));
    tHar->setCommandText(QStringLiteral("SELECT * FROM MUSHAREKET WHERE MUSID = :ID ORDER BY HID"));
    tHar->setUpdateTable(QStringLiteral("MUSHAREKET"));
    // Both detail datasets take :ID from the current tDBG row through setMaster, so they follow
    // the customer the list is on.
    tHar->setMaster(tDBG);
    dsHar = new nv::grid::DataSource(tHar, this);
    DBD->controller()->setDataSource(dsHar);

    tNot = new nv::core::TDDSet(this);
    tNot->setObjectName(QStringLiteral("tNot"));
    tNot->setCommandText(QStringLiteral("SELECT * FROM MUSNOT WHERE MUSID = :ID ORDER BY NID"));
    tNot->setUpdateTable(QStringLiteral("MUSNOT"));
    tNot->setMaster(tDBG);
    // MUSID is NOT NULL, so each new note takes the current customer's ID as soon as it is
    // created.
    tNot->onNewRecord = [this](nv::db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("MUSID"))->setValue(tDBG->fieldByName(QStringLiteral("ID"))->value());
    };
    dsNot = new nv::grid::DataSource(tNot, this);
    RDBD->controller()->setDataSource(dsNot);

    EADI = new nv::grid::DBEdit(Panel3);
    EADI->setObjectName(QStringLiteral("EADI"));
    EADI->setDataSource(dsDBG);
    EADI->setDataField(QStringLiteral("ADI"));
    EADI->setGeometry(120, 15, 250, 21);
}

AdoClasses::AdoClasses()
{
    nv::forms::InstallFormOpener();
    nv::forms::RegisterFormClass<TFMusteri>(QStringLiteral("TFMusteri"));
}

AdoClasses::~AdoClasses()
{
    // Opened windows are freed before the class is unregistered, so none is left whose class the
    // registry no longer knows.
    nv::forms::FreeOpenedWindows();
    nv::forms::UnregisterFormClass(QStringLiteral("TFMusteri"));
}

void StdAdoTest::SetUp()
{
    ModuleTest::SetUp();
    // Creating tables is skipped when the base setup skipped the test or failed fatally.
    if (IsSkipped() || HasFatalFailure())
        return;
    createTables(*nv::core::FSDM->DB);
    classes = std::make_unique<AdoClasses>();
    nv::core::gv().MdiMode = true;
    nv::core::gv().RightsCheckOn = false;
    main = lftest::mainWindow();
    main->show();
}

void StdAdoTest::TearDown()
{
    // The classes go first, so opened windows are freed while the main window still exists.
    classes.reset();
    main.reset();
    ModuleTest::TearDown();
}

TFMusteri *StdAdoTest::open(int mode, const QString &filter)
{
    // OpenForm stores the window in instance. The cast gives null when nothing was opened or the
    // window has another class, which the tests catch with ASSERT_TRUE.
    nv::forms::OpenForm(QStringLiteral("TFMusteri"), &instance, mode, filter, false);
    return qobject_cast<TFMusteri *>(instance.data());
}

QStringList StdAdoTest::column(const QString &sql) const
{
    return nvtest::firstColumn(*nv::core::FSDM->DB, sql);
}

void StdAdoTest::answerYes(const QString &text)
{
    // Queues a Yes answer for the next YesNoCancel prompt showing this text.
    nvtest::expectPrompt(nv::prompt::Kind::YesNoCancel, text, nv::prompt::Answer::Yes);
}

} // namespace adotest
