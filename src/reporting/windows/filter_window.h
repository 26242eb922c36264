#pragma once
// TFReportingToolFilter ("Raporu Yenile"): a filter frame of its own, a copy of the caller's,
// with either OK and cancel or the output-type choice and the run, design and close buttons.
#include "forms/base/form_ml.h"
#include "reporting/windows/filter_frame.h"

class QPushButton;

namespace nv::ui
{
class RadioGroup;
}

namespace nv::reporting
{

class TFReportingToolFilter : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolFilter(QWidget *parent = nullptr);

    // Shows the window on a copy of `AFilter` (its designer, then its settings): with the output
    // types when `AShowReportFormat`, else with OK and cancel. On OK the settings go back into
    // `AFilter`; true when the window closed with OK.
    static bool ShowFilterForm(TfrmFilter *&AFilter, bool AShowReportFormat);

    // The output type of each item of rbOption, in the items' order.
    static const std::array<int, 6> &ReportTypeOfItem();
    // The output type chosen; -1 when none.
    int ChosenReportType() const;
    void SelectReportType(int type);

    void FormShow() override;
    void FormDestroy() override;

    TfrmFilter *frmFilter1;
    TfrmFilter *FFilter;
    QWidget *Panel1;
    QPushButton *btnTamam;
    QPushButton *btnVazgec;
    QWidget *pnlReportFormats;
    ui::RadioGroup *rbOption;
    QPushButton *btnTasarla;
    QPushButton *btnRaporla;
    QPushButton *btnKapat;

    // Shows one of the two button panels, with its Esc button.
    void ShowReportFormats(bool on);

private:
    void btnRaporlaClick();
    void btnTasarlaClick();
};

} // namespace nv::reporting
