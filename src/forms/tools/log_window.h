#pragma once
// TFLog ("Log Listesi"), the change-log viewer: the rows of LOGLISTESI, newest first, read-only,
// with a record page that shows a row's content text in full. From a deletion's row it puts the
// record back into its table; from an "SQL" row it hands the text to the report designer.
#include "forms/list/std_list_window.h"

class QToolButton;

namespace nv::grid {
class DBEdit;
class DBMemo;
class GridNavigator;
} // namespace nv::grid

namespace nv::forms {

class TFLog : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFLog(QWidget *parent = nullptr);

    void FormShow() override;
    void AEkleExecute() override {}
    void ASilExecute() {}
    void ACogaltExecute() {}
    void SelectRecClick() { RecordShow(); }
    void EditRecClick() { RecordShow(); }
    void RaporTasarmaGnder1Click();
    void SpeedButton1Click();

    grid::DBEdit *ETARIH;
    grid::DBEdit *ESAAT;
    grid::DBEdit *ETABLOADI;
    grid::DBEdit *EKULLANICI;
    grid::DBEdit *EDEGISIKLIK;
    QToolButton *SpeedButton1;
    grid::DBMemo *MICERIK1;
    grid::GridNavigator *Navigator;
    QAction *RaporTasarmaGnder1;
};

} // namespace nv::forms
