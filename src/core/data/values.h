#pragma once
// Module-level values of the central data module: set by the program body, the start-up steps,
// the connection parameters and the sign-in; read by every subsystem. `reset()` restores the
// values a run starts with, so tests start clean.
#include <QString>

class QWidget;

namespace nv::core {

struct DataModuleValues
{
    // Set by the program body.
    QString ModuleSection = QStringLiteral("Hotel");
    QString AccessFileName = QStringLiteral("RawHotel.MDB");
    QString ModuleCode = QStringLiteral("SANTRAL");
    QString ProductName = QStringLiteral("Norvani");
    int ActiveModule = 4;
    QString ApplicationTitle = QStringLiteral("Norvani Interface");

    // Start-up (DataModuleCreate).
    int ProgramColourIndex = 0;
    QString SqlInstanceName = QStringLiteral("KESRASQL");
    QString RprFolderName = QStringLiteral("RPR");
    QString Fr3FolderName = QStringLiteral("FR3");
    QString FrfFolderName = QStringLiteral("FRF");
    QString ConnectionOverride;
    QString AltDatabaseName;
    int UserLevel = 0;
    QWidget *FormTabBar = nullptr;
    QString UserBranchId;
    QString WindowsUserName;
    QString HostName;
    QString HostAddress;
    int ListOutputType = 0;
    QString UserMenuFile;
    QString MainCurrency;
    QString HomeCurrencyCode;
    QString LanguageCode;
    bool TranslationOn = false;
    bool UserPasswordsEncrypted = false;
    QString CompanyTitle;
    QString ReportTitle2;
    bool ShowSqlWithFilters = false;
    QString NoRightMessage;
    bool RightsCheckOn = false;
    bool ConfigCacheOn = false;
    QString StdRecordCount = QStringLiteral("1000");
    bool ListLogOn = false;
    bool FormNameSaveMode = false;
    bool BalanceByDifference = false;
    bool ScreenOutputLocked = false;
    bool MdiMode = false;
    bool LongSqlLogOn = false;
    int LongSqlSeconds = 3;
    bool SolarCalendarOn = false;
    QString RightsFormWord = QStringLiteral(" FORM ");
    QString UserFolder;
    bool ContentStyleBold = false;
    bool ExcelBackgroundColours = true;
    bool LocalizerTurkishOn = false;

    // Connection parameters (ReadConnectionParams).
    bool SqlServerMode = true;
    QString DbServerName;
    QString DbPassword;
    QString DbLoginName;
    bool ProgramDateFollowsNightAudit = true;
    QString DbName;

    // Sign-in.
    bool SignedIn = false;
    QString UserBranchList;
    QString UserBranchCode;
    QString UserBranchCondition;

    // Output values reset at start (the report dispatcher's).
    bool OutputToFile = false;
    QString OutputFileName;
    QString ReportValue;
    // The legacy report filter's description of its conditions, and the report's title.
    QString ReportConditionsText;
    QString ReportTitleText;
};

DataModuleValues &gv();
void resetValues();

} // namespace nv::core
