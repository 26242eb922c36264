#pragma once
// TFRaporSec ("Rapor Seç"), the report chooser of the list windows: the layout files of a
// folder, run on screen, on a printer or by e-mail once per selected row of the caller's list
// grid; for users of level 5 and above the files are copied, renamed, deleted, designed, made,
// refreshed and uploaded, and a printer is fixed per computer or per template.
#include "forms/prompts/simple_form.h"
#include "forms/list/report_chooser_link.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QFrame;
class QListWidget;
class QPushButton;

namespace nv::forms {
class ReportHostLink;
}

namespace nv::output {

class TFRaporSec : public forms::TFSimple, public forms::ReportChooserLink
{
    Q_OBJECT
public:
    explicit TFRaporSec(QWidget *parent = nullptr);

    void FormShow() override;

    // Loads the selected file into the host with the standard objects; false with none.
    virtual bool RaporuYukle();

    void BtnEkranClick();
    void BtnYaziciClick();
    void BtnMailClick();
    void BtnKopyalaClick();
    void RaporSilExecute();
    void BtnAdDegistirClick();
    void BtnTasarlaClick();
    void YeniRaporExecute();
    void YaziciSabitleExecute();
    void BtnGuncelleClick();
    void BtnUploadClick();

    // The folder's files again, the named one (else the first) selected.
    void RefreshFiles(const QString &select = {});
    // The selected file's name, empty when none.
    QString selectedFile() const;
    // The full path of the selected file, empty when none.
    QString selectedPath() const;
    // The key of the stored printer for the selected file.
    QString printerKey() const;

    // --- ReportChooserLink -------------------------------------------------------------------
    QWidget *chooserWindow() override { return this; }
    void setFolder(const QString &relativeFolder) override;
    void setPrinterNames(const QStringList &names) override;
    void setGridViews(grid::TableView *listView, grid::TableView *detailView) override;
    void setHost(forms::ReportHostLink *host) override { m_host = host; }
    int showChooser() override;

    QListWidget *RFLB;
    QPushButton *BtnEkran, *BtnYazici, *BtnMail;
    QFrame *TasPanel;
    QPushButton *BtnUpload, *BtnGuncelle, *BtnAdDegistir, *BtnRaporSil, *BtnKopyala, *BtnTasarla,
        *BtnYeniRapor;
    QFrame *PrinterPanel;
    QComboBox *CBPrinter;
    QPushButton *BtnYaziciSabitle;

    QString setup_altdizin;
    QPointer<grid::TableView> DBG;
    QPointer<grid::TableView> RDBD;

private:
    // Runs `action` once per selected row of DBG (the focused one when at most one is
    // selected), that row focused; once without DBG. `detailOnlyUnselected`: the detail's
    // dataset is closed only when no detail row is selected.
    void forEachRow(const std::function<void(int row)> &action, bool detailOnlyUnselected);
    forms::ReportHostLink &host() const;
    void selectStoredPrinter();
    // A failed preparation or output shows the engine's error.
    void check(bool ok) const;

    forms::ReportHostLink *m_host = nullptr;
    QString m_folderPath;
};

} // namespace nv::output
