#pragma once
// TFFormList ("Form Listesi"): the window definitions of FORMLAR with their designed field rows
// (FORMDETAY, by FORMADI) on the record page.
#include "forms/list/std_list_window.h"

class QPushButton;
class QTabWidget;

namespace nv::forms {

class TFFormList : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFFormList(QWidget *parent = nullptr);

    // The new row's defaults: class TFStdDev, the standard row limit, design on.
    void tDBGNewRecord(db::DataSet &dataSet);
    // Deletes every FORMDETAY row of the form after the question.
    void BtnTumunuSilClick();
    // The bottom panel's click opens the field rows.
    void PanelAltClick();

    core::TDDSet *tFormDetay;
    grid::DataSource *dsFormDetay;
    QTabWidget *PCKod;
    QPushButton *BtnTumunuSil;
    QFrame *PanelAlt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(db::DataSet &)> m_baseNewRecord;
};

} // namespace nv::forms
