#pragma once
// The database choice of the first start, TFDYSec: a company file of the program's DB folder
// or a schema of a server, or a new company database. The choice goes to Database.ini and
// becomes the main connection; the sign-in with company choice follows once it is open.
#include "forms/base/form_ml.h"

#include <QStringList>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;

namespace nv::db {
class Connection;
class DataSet;
}

namespace nv::grid {
class DataSource;
class DBGrid;
}

namespace nv::forms {
class TPageControl;
}

namespace nv::shell {

class TFDYSec : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFDYSec(QWidget *parent = nullptr);
    ~TFDYSec() override;

    void FormCreate() override;
    void FormShow() override;

    void RServerClick();
    void BtnPostClick();
    void YSKurClick();
    // Fills the file list from the DB folder of the program folder.
    void ListFiles();
    // The names the database list holds, as listed.
    QStringList ListedNames() const;
    bool sqlPage() const;

    forms::TPageControl *PC;
    QWidget *TSAccess;
    QWidget *TSSql;
    QLabel *lblAccessHint;
    QListWidget *FLB;
    QLabel *lblSqlHint;
    QGroupBox *gbSqlParams;
    QLabel *lblServer;
    QLabel *lblUser;
    QLabel *lblPsd;
    QLineEdit *ESQLServerName;
    QLineEdit *ESQLServerUser;
    QLineEdit *ESQLServerPsd;
    QPushButton *RServer;
    QGroupBox *gbCreateNewDatabase;
    QLabel *lblYeniDBAdi;
    QLineEdit *EDBName;
    QPushButton *YSKur;
    QProgressBar *PB;
    grid::DBGrid *DBGrid1;
    QPushButton *BtnPost;
    QPushButton *BtnVazgec;
    std::unique_ptr<db::Connection> DBC;
    db::DataSet *qSec;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps after the main connection opened: rights on, the status line, the user check
    // or the sign-in (`signInWhenNobody`: the sign-in also when nobody was signed in).
    void afterMainOpen(bool signInWhenNobody);
    void writeServerKeys();
    grid::DataSource *m_source;
};

// Installs the first-start hook of the main connection: TFDYSec opened modally through the
// opener when no connection parameters are set (never twice at once).
void InstallDatabaseChoice();

} // namespace nv::shell
