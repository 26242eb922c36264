#pragma once
// TFReportUserRights ("Rapor Yetkileri"): the list of RT_USERRIGHTS, the rows that hide reports
// from user groups (RIGHTS 1 shows the report to the group, 0 hides it), with the item that adds
// a row for every user group that has none for the window's report.
#include "forms/list/std_list_window.h"

class QAction;

namespace nv::db
{
class Connection;
}

namespace nv::reporting
{

// The report number the rights window adds rows for: the last one a list filter
// "REPORTID=" + n named in this run (0 until then).
int &ReportUserRightsReportId();
// Sets it back to 0 (tests).
void ResetReportUserRights();

// The statement of "Kullanıcı Gruplarını Ekle" on `companyConnection` (the company database,
// whose setup database holds RT_USERRIGHTS): a row with RIGHTS 1 for every user group
// (YGRUBU 1) that has none for the report bound as :REPORTID1 and :REPORTID2.
QString AddReportGroupsSql(const db::Connection &companyConnection);

class TFReportUserRights : public forms::TFStdDev
{
    Q_OBJECT
public:
    explicit TFReportUserRights(QWidget *parent = nullptr);

    void FormShow() override;

    // Adds the user groups without a row for the report, then reads the list again.
    void KullaniciGruplariniEkleClick();
    // The group drop-down: the users' list narrowed to groups while it is open.
    void USERGNAMEPropertiesInitPopup();
    void USERGNAMEPropertiesCloseUp();

    QAction *KullaniciGruplariniEkle1;
    core::TDDSet *TRT_REPORTS;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace nv::reporting
