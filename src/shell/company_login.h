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
// SQLite (else an error that ends the action). A server connection to the configured login on
// the configured server and database takes the configured password (any in the description
// goes); one to another server or login never does: it keeps the description's own password,
// else the password is asked (Cancel ends the action).
QString CompanyConnectionString(const QString &description);

} // namespace nv::shell
