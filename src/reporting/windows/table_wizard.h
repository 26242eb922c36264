#pragma once
// The table wizard ("Tablo/View Seç"): a SELECT written from a chosen table or view, its
// fields, their order and up to six sort fields. A plain dialog: never translated, no
// framework keys.
#include "reporting/routines/table_wizard_choice.h"

#include <QDialog>
#include <array>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStringListModel;
class QTabWidget;

namespace nv::db {
class Connection;
}

namespace nv::reporting {

class TFReportingTableWizard : public QDialog
{
    Q_OBJECT
public:
    // Modal results.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TFReportingTableWizard(QWidget *parent = nullptr);
    ~TFReportingTableWizard() override;

    // Runs the wizard on `Cnn`; on OK `Sql` gets the built text, otherwise it is left alone.
    static void ShowWizard(db::Connection &Cnn, QString &Sql);

    // Components, by the names they carry as objectName.
    QLabel *Label1;
    QComboBox *txtTables;
    QPushButton *cxButton1;
    QTabWidget *cxPageControl1;
    QWidget *cxTabSheet1;
    QListWidget *lstFields;
    QWidget *cxTabSheet2;
    QListWidget *lstVisibleFlds;
    QAction *AUp;
    QAction *ADown;
    QAction *ARemove;
    QPushButton *btnUp;
    QPushButton *btnDown;
    QPushButton *btnRemove;
    QGroupBox *cxGroupBox1;
    std::array<QComboBox *, 6> txtSort; // txtSort1 ... txtSort6
    QStringListModel *repFieldList;     // the sort boxes' list: an empty entry, then the fields
    QPushButton *cxButton2;
    QPushButton *cxButton3;

    db::Connection *FCnn = nullptr;

    // The table list from the connection; a chosen name no longer listed is cleared.
    void LoadTables();
    // The SELECT of the current choice.
    QString BuildSql() const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void txtTablesChange();
    void lstFieldsClickCheck(QListWidgetItem *item);
    void AUpExecute();
    void ADownExecute();
    void ARemoveExecute();
    // Mirrors the choice into the check list's ticks and enabled items and the chosen list.
    void showChoice(int selectedRow);
    void updateActions();
    int selectedRow() const;
    void centreOnMainWindow();

    TableWizardChoice m_choice;
};

} // namespace nv::reporting
