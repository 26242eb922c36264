/*
 * Builds the modal filter dialog: an embedded filter frame sits above two alternative button
 * panels. One panel has OK and cancel; the other has a three-column output-type radio group with
 * run, design and close buttons. ShowFilterForm creates the window, gives its frame the caller's
 * clock, designer and settings, preselects the designer's default output type and copies the
 * settings back on OK. The radio items and ReportTypeOfItem match one to one by index, so
 * ChosenReportType and SelectReportType translate between item positions and report types.
 */
#include "reporting/windows/filter_window.h"

#include "forms/base/modal.h"
#include "forms/base/modal_form.h"
#include "platform/ui/guard.h"
#include "platform/ui/radio_group.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace nv::reporting
{

// The order must follow rbOption's item order in the constructor, not the digits in the labels.
// For example, item 1, "&4- Dinamik (Lazer)", maps to tnorRTDynLaser, and item 4, "&3- Dinamik
// (Text)", maps to tnorRTDynDotMatrix. Reordering either side silently changes which type a choice
// means.
const std::array<int, 6> &TFReportingToolFilter::ReportTypeOfItem()
{
    static const std::array<int, 6> types{tnorRTGrid,   tnorRTDynLaser,     tnorRTGridPre,
                                          tnorRTCustom, tnorRTDynDotMatrix, tnorRTExcel};
    return types;
}

// Members are initialised in the header's declaration order, which puts each parent (this, Panel1,
// pnlReportFormats) before the widgets created inside it. FFilter and frmFilter1 point at the same
// frame.
TFReportingToolFilter::TFReportingToolFilter(QWidget *parent)
    : TFormML(parent), frmFilter1(new TfrmFilter(this)), FFilter(frmFilter1),
      Panel1(new QWidget(this)), btnTamam(new QPushButton(QStringLiteral("Tamam"), Panel1)),
      btnVazgec(new QPushButton(QStringLiteral("Vazgeç"), Panel1)),
      pnlReportFormats(new QWidget(this)),
      rbOption(new ui::RadioGroup(
          QStringLiteral("rbOption"), QStringLiteral("Çıktı Şekli"),
          {QStringLiteral("&1- Liste (Grid)"), QStringLiteral("&4- Dinamik (Lazer)"),
           QStringLiteral("&2- Liste (Önizle)"), QStringLiteral("&5- Özel Tasarım"),
           QStringLiteral("&3- Dinamik (Text)"), QStringLiteral("&6- Excel'e Gönder")},
          pnlReportFormats)),
      btnTasarla(new QPushButton(QStringLiteral("&Tasarla"), pnlReportFormats)),
      btnRaporla(new QPushButton(QStringLiteral("&Raporla"), pnlReportFormats)),
      btnKapat(new QPushButton(QStringLiteral("Kapat"), pnlReportFormats))
{
    setObjectName(QStringLiteral("FReportingToolFilter"));
    setWindowTitle(QStringLiteral("Raporu Yenile"));
    // A dialog border, sized to its contents.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    frmFilter1->setObjectName(QStringLiteral("frmFilter1"));
    // The window's copy buttons read "...".
    for (QPushButton *b : frmFilter1->BtnCopy)
        b->setText(QStringLiteral("..."));

    Panel1->setObjectName(QStringLiteral("Panel1"));
    btnTamam->setObjectName(QStringLiteral("btnTamam"));
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    auto *ok = new QHBoxLayout(Panel1);
    ok->addStretch(1);
    ok->addWidget(btnTamam);
    ok->addWidget(btnVazgec);

    pnlReportFormats->setObjectName(QStringLiteral("pnlReportFormats"));
    rbOption->setColumns(3);
    btnTasarla->setObjectName(QStringLiteral("btnTasarla"));
    btnRaporla->setObjectName(QStringLiteral("btnRaporla"));
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    auto *formats = new QVBoxLayout(pnlReportFormats);
    formats->setContentsMargins(0, 0, 0, 0);
    formats->addWidget(rbOption);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnTasarla);
    buttons->addWidget(btnRaporla);
    buttons->addWidget(btnKapat);
    formats->addLayout(buttons);

    auto *top = new QVBoxLayout(this);
    // A fixed-size constraint makes the window follow its layout's size hint, so hiding one panel
    // in ShowReportFormats also shrinks the window.
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addWidget(frmFilter1);
    top->addWidget(Panel1);
    top->addWidget(pnlReportFormats);

    // Ending with mrOk is the only way ShowFilterForm copies the settings back; both cancel and
    // close end with mrCancel.
    connect(btnTamam, &QPushButton::clicked, this, [this] { done(forms::mrOk); });
    connect(btnVazgec, &QPushButton::clicked, this, [this] { done(forms::mrCancel); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { done(forms::mrCancel); });
    connect(btnRaporla, &QPushButton::clicked, this,
            [this] { guarded([this] { btnRaporlaClick(); }); });
    connect(btnTasarla, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTasarlaClick(); }); });
    // The window starts on the OK/cancel panel; ShowFilterForm switches panels afterwards when
    // asked for the output types.
    ShowReportFormats(false);
}

// Exactly one of the two panels is visible at a time. The Esc button follows the visible panel,
// and the formats panel gets no default button.
void TFReportingToolFilter::ShowReportFormats(bool on)
{
    pnlReportFormats->setVisible(on);
    Panel1->setVisible(!on);
    setCancelButton(on ? btnKapat : btnVazgec);
    setDefaultButton(on ? nullptr : btnTamam);
}

int TFReportingToolFilter::ChosenReportType() const
{
    // itemIndex is -1 when no item is checked. Any other index looks up its type; for example,
    // item 2 gives tnorRTGridPre.
    const int item = rbOption->itemIndex();
    return item < 0 ? -1 : ReportTypeOfItem()[size_t(item)];
}

void TFReportingToolFilter::SelectReportType(int type)
{
    // A type missing from the table clears the choice to -1 rather than leaving an earlier item
    // checked.
    const auto &types = ReportTypeOfItem();
    const auto it = std::find(types.begin(), types.end(), type);
    rbOption->setItemIndex(it == types.end() ? -1 : int(it - types.begin()));
}

void TFReportingToolFilter::FormShow()
{
    TFormML::FormShow();
    // adjustSize runs before centring, so rect() already has the size of the panel that is shown.
    // Centring is skipped when the window has no screen.
    adjustSize();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TFReportingToolFilter::FormDestroy()
{
    // The frame releases what it holds before the base form's own destroy step runs.
    frmFilter1->FreeAll();
    TFormML::FormDestroy();
}

bool TFReportingToolFilter::ShowFilterForm(TfrmFilter *&AFilter, bool AShowReportFormat)
{
    // The ModalForm wrapper owns the window for the duration of this call.
    forms::ModalForm<TFReportingToolFilter> w;
    w->ShowReportFormats(AShowReportFormat);
    // The window works on its own frame, a copy of the caller's.
    TNorReportDesigner *designer = AFilter ? AFilter->Designer() : nullptr;
    w->FFilter->setClock(AFilter ? AFilter->clock() : DefaultValueClock{});
    w->FFilter->PrepareFilter(designer);
    // Settings are assigned after PrepareFilter, so they land on the frame as prepared for this
    // designer.
    w->FFilter->AssingSettings(AFilter);
    if (designer)
        w->SelectReportType(designer->DefaultReportType());
    // Settings are copied back only on OK, with a caller frame and a window still present. The
    // result is true on OK even when AFilter is null.
    const bool ok = w.run() == forms::mrOk;
    if (ok && AFilter && w.get())
        AFilter->AssingSettings(w->FFilter);
    return ok;
}

void TFReportingToolFilter::btnRaporlaClick()
{
    TNorReportDesigner *designer = FFilter->Designer();
    if (!designer)
        return;
    // A result of -1 keeps the designer's current SelectedReportType. For example, checking item 5
    // stores tnorRTExcel before the preview hook runs.
    const int type = ChosenReportType();
    if (type >= 0)
        designer->SelectedReportType = quint8(type);
    // The window stays open: the report can run again with other settings.
    if (const auto &run = reportingHooks().PreviewShowReport)
        run(designer, FFilter, true, designer->SelectedReportType);
}

void TFReportingToolFilter::btnTasarlaClick()
{
    TNorReportDesigner *designer = FFilter->Designer();
    if (!designer)
        return;
    // The hooks are copied once, so the design call and the later show call use the same set.
    const ReportingHooks hooks = reportingHooks();
    if (hooks.DesignReport)
        hooks.DesignReport(designer, QStringLiteral("KESRASETUP"));
    // The guid text is read from the designer before the window is closed and hidden.
    const QString guid = GuidText(designer->ReportId());
    // The dialog ends with mrCancel, so ShowFilterForm copies nothing back into the caller's
    // frame.
    done(forms::mrCancel);
    hide();
    // The saved definition runs again, in a new filter window.
    if (hooks.ShowReport)
        hooks.ShowReport(guid, nullptr, nullptr);
}

} // namespace nv::reporting
