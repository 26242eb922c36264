/*
 * Builds the company list window over SIRKETLER on the setup connection. It has a grid with the
 * company name and a redacted connection description, a record page that edits the stored text,
 * and a menu action that writes a newly typed description. The grid's BAGLANTI column is a
 * calculated field filled from SIRKETCS for each row, and SIRKETCS itself is hidden, so the grid
 * columns never show the stored text. BaglantiSozdizesiTanimlaClick edits and posts the current
 * row of the same dataset that the grid and editors are bound to.
 */
#include "shell/company_list.h"
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "platform/db/connection_string.h"
#include "platform/db/dataset_field.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/ui/guard.h"

#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace nv::shell {

TFSIRKETLER::TFSIRKETLER(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FSIRKETLER"));
    setWindowTitle(QStringLiteral("Şirket Tanımları"));
    tDBG->eTableName = QStringLiteral("SIRKETLER");
    tDBG->eOrder = QStringLiteral("SIRKETID");
    // Without the data module the dataset gets no connection, but the fields and columns below are
    // still defined.
    if (core::FSDM)
        tDBG->setConnection(core::FSDM->DBSetup);
    // The key hidden; the list shows the connection without a password, the record page edits
    // the stored text.
    db::FieldDef id{QStringLiteral("SIRKETID")};
    // The key is defined so rows can be told apart by SIRKETID, but it is hidden from the user.
    id.isKey = true;
    id.properties.visible = false;
    tDBG->addFieldDef(id);
    db::FieldDef name{QStringLiteral("SIRKETADI")};
    name.properties.displayLabel = QStringLiteral("Şirket Adı");
    tDBG->addFieldDef(name);
    db::FieldDef stored{QStringLiteral("SIRKETCS")};
    stored.properties.displayLabel = QStringLiteral("Bağlantı Dizesi");
    stored.properties.visible = false;
    tDBG->addFieldDef(stored);
    // This 500-character wide-string field is not stored; it only holds the redacted form computed
    // for each row.
    db::FieldDef shown{QStringLiteral("BAGLANTI"), db::FieldKind::WideString, 500};
    shown.calculated = true;
    shown.properties.displayLabel = QStringLiteral("Bağlantı Dizesi");
    tDBG->addFieldDef(shown);
    // Runs for each row the dataset calculates: ConnectionString::redacted turns the stored
    // SIRKETCS text into the shown BAGLANTI value.
    tDBG->onCalcFields = [](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("BAGLANTI"))
            ->setValue(db::ConnectionString::redacted(
                ds.fieldByName(QStringLiteral("SIRKETCS"))->asString()));
    };
    grid::GridController *g = DBG->controller();
    g->addColumn(QStringLiteral("SIRKETADI"));
    g->addColumn(QStringLiteral("BAGLANTI"));

    auto *column = new QVBoxLayout;
    // The record page's layout must be a QVBoxLayout for this cast; the new column is inserted
    // first in it.
    static_cast<QVBoxLayout *>(TSR->layout())->insertLayout(0, column);
    auto *nameLabel = new QLabel(QStringLiteral("Şirket Adı"), TSR);
    nameLabel->setObjectName(QStringLiteral("lblSIRKETADI"));
    ESIRKETADI = new grid::DBEdit(TSR);
    ESIRKETADI->setObjectName(QStringLiteral("ESIRKETADI"));
    ESIRKETADI->setDataSource(dsDBG);
    ESIRKETADI->setDataField(QStringLiteral("SIRKETADI"));
    auto *csLabel = new QLabel(QStringLiteral("Bağlantı Dizesi"), TSR);
    csLabel->setObjectName(QStringLiteral("lblSIRKETCS"));
    MSIRKETCS = new grid::DBMemo(TSR);
    MSIRKETCS->setObjectName(QStringLiteral("MSIRKETCS"));
    MSIRKETCS->setDataSource(dsDBG);
    MSIRKETCS->setDataField(QStringLiteral("SIRKETCS"));
    for (QWidget *w : std::initializer_list<QWidget *>{nameLabel, ESIRKETADI, csLabel, MSIRKETCS})
        column->addWidget(w);

    mnuBaglanti = StdMenu->addAction(QStringLiteral("Bağlantı Sözdizesi Tanımla"));
    mnuBaglanti->setObjectName(QStringLiteral("mnuBaglanti"));
    connect(mnuBaglanti, &QAction::triggered, this,
            [this] { guarded([this] { BaglantiSozdizesiTanimlaClick(); }); });
}

void TFSIRKETLER::BaglantiSozdizesiTanimlaClick()
{
    // An inactive or empty dataset has no current row to write to, so the action ends with the
    // error.
    if (!tDBG->isActive() || tDBG->isEmpty())
        core::ShowErrorAndAbort(QStringLiteral("Önce Şirket Kaydı Oluşturunuz"));
    // The prompt starts empty; a password typed into it is not stored.
    const QString typed = core::EditConnectionString(QString());
    // Nothing typed, or only whitespace, leaves the row unchanged.
    if (typed.trimmed().isEmpty())
        return;
    // withoutPassword strips the password, so SIRKETCS never holds one; CompanyConnectionString
    // supplies it at sign-in.
    const QString description = db::ConnectionString::withoutPassword(typed);
    const QString company = tDBG->fieldByName(QStringLiteral("SIRKETADI"))->asString();
    if (!core::Confirm(company + QStringLiteral(" Adlı Şirketin Bağlantı Bilgisi Kaydedilsin mi ?")))
        return;
    // edit puts the current row into edit state before the field is set, and post stores the row
    // in SIRKETLER.
    tDBG->edit();
    tDBG->fieldByName(QStringLiteral("SIRKETCS"))->setValue(description);
    tDBG->post();
}

} // namespace nv::shell
