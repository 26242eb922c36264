#pragma once
// The central data module: owns the connections, the shared scratch datasets and the
// framework table datasets for the whole run. One instance, `FSDM`.
#include "core/data/ddset.h"
#include "core/data/norvani_db.h"
#include "platform/grid/model/grid_style.h"

#include <QObject>
#include <functional>

namespace nv::core {

// Steps of the start-up that later subsystems fill in; an empty hook does nothing.
struct DataModuleHooks
{
    std::function<void()> ensureLogView;          // step 3: the LOGLISTESI view
    std::function<void()> closeWaitWindow;        // step 4
    std::function<void()> readProgramDate;        // step 12: creates the PTARIH row
    std::function<QString()> companyTitle;        // step 19
    std::function<void()> accessLogTables;        // step 33: ERISIM
    std::function<void()> checkSetupLanguageTables; // step 33: setup database
    std::function<void()> menuTables;             // step 33
    std::function<void()> applySkin;              // step 39
    std::function<void()> readEInvoiceMode;       // step 40
    std::function<void()> openDatabaseChoice;     // no connection string for DB
    // The framework tables of a company database that has no CONFIG table yet.
    std::function<void(TNorvaniDB &)> createFrameworkTables;
    std::function<void(const QString &)> showStatus; // the main window's status line
    // The wait window: shown with a message (translated), its text changed (as given); the
    // window is closed by closeWaitWindow.
    std::function<void(const QString &)> showWait;
    std::function<void(const QString &)> setWaitText;
    // The session summary of the status line (user, database, branch, currency, language).
    std::function<void()> showSessionStatus;
};

DataModuleHooks &hooks();
// The text on the main window's status line, when one is hooked.
void ShowStatus(const QString &text);

class TFSDM : public QObject
{
    Q_OBJECT
public:
    explicit TFSDM(QObject *parent = nullptr);
    ~TFSDM() override;

    // The create and destroy events.
    void DataModuleCreate();
    void DataModuleDestroy();
    void tDovizAfterOpen();
    // New-record event of tUser: a new USER row gets YETKISI = 7.
    void tUserNewRecord(db::DataSet &dataSet);

    // Detail datasets (datasets with a master): whether the detail has rows for the master's
    // current row; delete all of its rows.
    bool DetailVar(TDDSet *detail);
    void DeleteDetails(TDDSet *detail);
    void DeleteDetailsSQL(TDDSet *detail, const QString &text);
    // Closes the open TRANSACTION_LOG row with "Commit" or "Rollback" and the error's details
    // (transaction_log.cpp).
    void CloseTransactionLog(const QString &result, const struct TransLogError *error = nullptr);

    // Public fields.
    QString TransLogId;
    bool StartedTramsLog = false;
    bool GridEnterIleYenile = false;
    QString User;
    QString UserID;
    int UserMuhOnay = 0;
    QString UserG;
    QString UserName;
    QString UserSifre;
    bool DeletingItems = false;
    QString RaporuMaileEmailAt;
    bool DatabaseGenelBakimYapilmali = false;
    bool isSifreDegissin = false;
    // Whether the server's rights were looked at (once, at the first connect).
    bool ServerRightsChecked = false;

    // Connections.
    TNorvaniDB *DB;
    TNorvaniDB *DBSetup;
    TNorvaniDB *DBEnt;
    TNorvaniDB *DBExcel;
    TNorvaniDB *DBAutoLog;
    db::Connection *DBS;
    db::Connection *DBD;
    db::Connection *ADOdb;
    db::Connection *dbNORVANI;
    db::DataSet *qSec;

    // Scratch datasets.
    TDDSet *q, *q2, *q3, *q4, *q5, *q6, *qL, *qRapor, *qRapor2, *qRapor3, *qRapor4, *qRaporTarih,
        *qConfig, *qCount, *qCombo, *qXML, *qXML2, *qAktar, *qFRF, *qDummy, *qEnt, *qConfigEnt,
        *qDept;

    // Framework tables of the company database.
    TDDSet *tUser, *tUserD, *tLU_User, *tLog, *tMesaj, *tRehber, *tKurGir, *tDovizD, *tDoviz,
        *tPtarih, *tSube, *tHesapKod, *TSAYACLAR, *tCONFIG, *tKonfig, *TFORMLAR;
    // Tables of the setup database.
    TDDSet *tLangCode, *tSIRKETLER, *TSABITLER, *TTransLog, *TDESIGNES;
    // The tree of places (LOCATIONS): country, city, district, quarter, area; Tag is the level.
    TDDSet *TULKE, *TSEHIRLER, *TILCE, *TMAHALLE, *TSEMT;

    // The branch choice list, refilled whenever tSube opens.
    struct BranchChoice
    {
        QString description;      // SUBEADI
        QString shortDescription; // SUBEKODU
        int tag = 0;              // SUBEID
    };
    QList<BranchChoice> repSubeSec;

    // Handlers of the data module's datasets.
    void tDovizDNewRecord(db::DataSet &dataSet);
    void tMesajNewRecord(db::DataSet &dataSet);
    void tSIRKETLERBeforeOpen(db::DataSet &dataSet);
    void tSubeAfterOpen(db::DataSet &dataSet);
    // A user goes with its rights: the question before, the USERD rows with the user's row.
    void tUserBeforeDelete(db::DataSet &dataSet);
    void tUserDeleteRights(db::DataSet &dataSet);
    void LocationOnNewRecord(db::DataSet &dataSet);
    void ForeignCheck(db::DataSet &dataSet);

    // The grid styles the windows share: lookup columns take cxStyleFilter, calculated ones
    // cxSCalculated; cxStyleCOntent is bold when the lists are set to show bold.
    grid::StyleRepository *cxStyleRepStd;
    grid::GridStyle *cxStyleHeader, *cxStyleOdd, *cxStyleEven, *cxStyleCOntent, *cxStyleFilter,
        *cxSCalculated;

    // The export colours of the Excel export (CCFFFF, 400080, 804000 in blue-green-red order).
    QString ExcelDataColour = QStringLiteral("CCFFFF");
    QString ExcelSummaryColour = QStringLiteral("400080");
    QString ExcelTitleColour = QStringLiteral("804000");

private:
    TDDSet *scratch(const char *name, db::Connection *c = nullptr);
    TDDSet *table(const char *name, const QString &tableName, db::Connection *c = nullptr);
    void runCreateSteps();
    void installDatasetHandlers();
};

// The single instance; null before it is created and after it is destroyed.
extern TFSDM *FSDM;
// The instance and its main connection DB for code that needs them: an error when the module
// is not created (or has gone).
TFSDM &DataModule();
TNorvaniDB &MainConnection();

// Creates FSDM the way the program starts: the main connection opens (a failure is shown and
// the start goes on), then DataModuleCreate runs (an exception is shown; the start goes on).
TFSDM *CreateDataModule(QObject *parent = nullptr);
void DestroyDataModule();

} // namespace nv::core
