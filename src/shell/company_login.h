#pragma once
// The sign-in with company choice, TFLogin2: the companies of SIRKETLER in the setup database;
// a company's own connection description replaces the configured connection.
#include "shell/login_window.h"

namespace nv::shell {

class TFLogin2 : public TFLogin
{
    Q_OBJECT
public:
    explicit TFLogin2(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void BtnOkClick() override;
    void SBTanimlaClick();

    grid::LookupCombo *DBLSIRKET;
    QLabel *lblSIRKET;
    QPushButton *SBTanimla;

private:
    void reopenCompanies();
    grid::DataSource *m_companySource = nullptr;
};

// Makes SIRKETLER in a setup database that lacks it, with the database in use as its first
// company (its description, no password). An error is shown in the message box.
void CreateCompaniesTable();

// The connection a company description stands for: its provider must be PostgreSQL or
// SQLite (else an error that ends the action); any password in it goes, and a server
// connection takes the configured password.
QString CompanyConnectionString(const QString &description);

} // namespace nv::shell
