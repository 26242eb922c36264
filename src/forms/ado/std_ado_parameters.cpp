// The active-parameter list of TFStdAdo: the module values and what they hold, read-only.
// Passwords and connection strings are never listed.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/values.h"
#include "forms/base/modal.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

// Collects the shared module values as name and text pairs and shows them in a read-only,
// two-column dialog. ActiveParameterRows turns numbers into digits and flags into True or False,
// then drops a pair when core::IsSensitiveColumn flags its name or looksSecret finds a
// connection-string or password key in its value. ShowActiveParameters fills the table from the
// remaining pairs in list order and shows it modally; nothing is written back.
QString yesNo(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A value that holds a whole connection string or a password assignment.
bool looksSecret(const QString &value)
{
    // Substring test on key names together with their '=', case ignored: a value like 'Data
    // Source=x' is dropped, while one that only contains the word password without '=' is kept.
    for (const char *w : {"password=", "pwd=", "data source=", "provider=", "user id="})
        if (value.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QList<std::pair<QString, QString>> ActiveParameterRows()
{
    const core::DataModuleValues &v = core::gv();
    // List order is display order; a value appears only once it is listed here, and it must still
    // pass both filters.
    const QList<std::pair<QString, QString>> all = {
        {"ModuleSection", v.ModuleSection},
        {"AccessFileName", v.AccessFileName},
        {"ModuleCode", v.ModuleCode},
        {"ProductName", v.ProductName},
        {"ActiveModule", QString::number(v.ActiveModule)},
        {"ApplicationTitle", v.ApplicationTitle},
        {"ProgramColourIndex", QString::number(v.ProgramColourIndex)},
        {"SqlInstanceName", v.SqlInstanceName},
        {"RprFolderName", v.RprFolderName},
        {"Fr3FolderName", v.Fr3FolderName},
        {"FrfFolderName", v.FrfFolderName},
        {"AltDatabaseName", v.AltDatabaseName},
        {"UserLevel", QString::number(v.UserLevel)},
        {"UserBranchId", v.UserBranchId},
        {"WindowsUserName", v.WindowsUserName},
        {"HostName", v.HostName},
        {"HostAddress", v.HostAddress},
        {"ListOutputType", QString::number(v.ListOutputType)},
        {"UserMenuFile", v.UserMenuFile},
        {"MainCurrency", v.MainCurrency},
        {"HomeCurrencyCode", v.HomeCurrencyCode},
        {"LanguageCode", v.LanguageCode},
        {"TranslationOn", yesNo(v.TranslationOn)},
        {"UserPasswordsEncrypted", yesNo(v.UserPasswordsEncrypted)},
        {"CompanyTitle", v.CompanyTitle},
        {"ReportTitle2", v.ReportTitle2},
        {"ShowSqlWithFilters", yesNo(v.ShowSqlWithFilters)},
        {"NoRightMessage", v.NoRightMessage},
        {"RightsCheckOn", yesNo(v.RightsCheckOn)},
        {"ConfigCacheOn", yesNo(v.ConfigCacheOn)},
        {"StdRecordCount", v.StdRecordCount},
        {"ListLogOn", yesNo(v.ListLogOn)},
        {"FormNameSaveMode", yesNo(v.FormNameSaveMode)},
        {"BalanceByDifference", yesNo(v.BalanceByDifference)},
        {"ScreenOutputLocked", yesNo(v.ScreenOutputLocked)},
        {"MdiMode", yesNo(v.MdiMode)},
        {"LongSqlLogOn", yesNo(v.LongSqlLogOn)},
        {"LongSqlSeconds", QString::number(v.LongSqlSeconds)},
        {"SolarCalendarOn", yesNo(v.SolarCalendarOn)},
        {"RightsFormWord", v.RightsFormWord},
        {"UserFolder", v.UserFolder},
        {"ContentStyleBold", yesNo(v.ContentStyleBold)},
        {"ExcelBackgroundColours", yesNo(v.ExcelBackgroundColours)},
        {"LocalizerTurkishOn", yesNo(v.LocalizerTurkishOn)},
        {"SqlServerMode", yesNo(v.SqlServerMode)},
        {"DbServerName", v.DbServerName},
        {"DbLoginName", v.DbLoginName},
        {"ProgramDateFollowsNightAudit", yesNo(v.ProgramDateFollowsNightAudit)},
        {"DbName", v.DbName},
        {"SignedIn", yesNo(v.SignedIn)},
        {"UserBranchList", v.UserBranchList},
        {"UserBranchCode", v.UserBranchCode},
        {"UserBranchCondition", v.UserBranchCondition},
    };
    QList<std::pair<QString, QString>> rows;
    // A row needs both checks: any value holding 'user id=' is dropped whatever its name, and a
    // name IsSensitiveColumn flags is dropped whatever its value.
    for (const auto &[name, value] : all)
        if (!core::IsSensitiveColumn(name) && !looksSecret(value))
            rows.append({name, value});
    return rows;
}

void ShowActiveParameters(QWidget *parent)
{
    // A stack dialog: ShowModal returns once it closes, and the layout, table and items, owned
    // through their parents, go with it at scope end.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FAktifParametreler"));
    dialog.setWindowTitle(QStringLiteral("Aktif Parametre Listesi"));
    dialog.resize(520, 560);
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new QTableWidget(&dialog);
    table->setObjectName(QStringLiteral("ParametreListesi"));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Parametre"), QStringLiteral("Değer")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    const auto rows = ActiveParameterRows();
    // Rows are sized before setItem, which places items only into existing rows.
    table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(rows[i].first));
        table->setItem(i, 1, new QTableWidgetItem(rows[i].second));
    }
    // The name column fits its longest name and the stretched value column takes the rest.
    table->resizeColumnToContents(0);
    layout->addWidget(table);
    ShowModal(&dialog);
}

} // namespace nv::forms
