/*
 * Builds the manual window over the MANUAL table. The constructor declares the dataset's six
 * fields, then lays out the record page with three edits, a text tab and a picture tab, all bound
 * to dsDBG. FormCreate creates the table from those field definitions before the base FormCreate
 * runs, so the fields must already be declared by then, as the constructor does. The row button
 * BitBtn22 is rewired to paste the clipboard's image into the current record's RESIM field.
 */
#include "forms/tools/manual_window.h"

#include "core/data/ddset.h"
#include "core/tools/ddset_repair.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/editors/db_image.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/navigator.h"
#include "platform/ui/guard.h"

#include <QClipboard>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nv::forms {

TFManual::TFManual(QWidget *parent) : TFStdAdo(parent)
{
    setWindowTitle(QStringLiteral("Manual"));
    tDBG->eTableName = QStringLiteral("MANUAL");
    tDBG->eOrder = QStringLiteral("KONUNO");
    // A size of 0 is passed for kinds without a length, and a null label leaves displayLabel
    // unset. Only the AutoInc field becomes the key, and the key is also read-only, so KONUID is
    // the sole key and cannot be typed into.
    const auto field = [this](const char *name, db::FieldKind kind, int size, const char *label) {
        db::FieldDef def{QString::fromLatin1(name), kind};
        def.size = size;
        if (label)
            def.properties.displayLabel = QString::fromUtf8(label);
        def.isKey = kind == db::FieldKind::AutoInc;
        def.readOnly = def.isKey;
        tDBG->addFieldDef(def);
    };
    field("KONUID", db::FieldKind::AutoInc, 0, nullptr);
    field("KONUNO", db::FieldKind::WideString, 15, "Index");
    field("KONU", db::FieldKind::WideString, 255, "Konu");
    field("SAYFANO", db::FieldKind::BCD, 0, "Sayfa");
    field("METIN", db::FieldKind::WideMemo, 0, nullptr);
    field("RESIM", db::FieldKind::Blob, 0, nullptr);

    // The record page: the topic's facts on top, its text and picture on button-style pages.
    Panel2 = new QFrame(Panel3);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(8, 8, 744, 84);
    auto *facts = new QFormLayout(Panel2);
    facts->setContentsMargins(4, 4, 4, 4);
    // Each edit is bound to dsDBG and the named field and is added as a labelled row of the facts
    // form, so the record page follows the grid's current row.
    const auto edit = [this, facts](const char *name, const char *fieldName, const char *label) {
        auto *e = new grid::DBEdit(Panel2);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(dsDBG);
        e->setDataField(QString::fromLatin1(fieldName));
        facts->addRow(QString::fromUtf8(label), e);
        return e;
    };
    EKONUNO = edit("EKONUNO", "KONUNO", "Index");
    EKONU = edit("EKONU", "KONU", "Konu");
    ESAYFANO = edit("ESAYFANO", "SAYFANO", "Sayfa");
    PCManual = new QTabWidget(Panel3);
    PCManual->setObjectName(QStringLiteral("PCManual"));
    PCManual->setDocumentMode(true);
    PCManual->setGeometry(8, 96, 744, 296);
    MMETIN = new grid::DBMemo(PCManual);
    MMETIN->setObjectName(QStringLiteral("MMETIN"));
    MMETIN->setDataSource(dsDBG);
    MMETIN->setDataField(QStringLiteral("METIN"));
    MMETIN->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PCManual->addTab(MMETIN, QStringLiteral("Metin"));
    ScrollBox1 = new QScrollArea(PCManual);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Image1 is created without a parent; setWidget on the scroll area takes it. Its fixed 1400 by
    // 1000 size is larger than the 744 by 296 tab area, so the scroll bars reach every part of the
    // picture.
    Image1 = new grid::DBImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(1400, 1000);
    Image1->setDataSource(dsDBG);
    Image1->setDataField(QStringLiteral("RESIM"));
    ScrollBox1->setWidget(Image1);
    PCManual->addTab(ScrollBox1, QStringLiteral("Resim"));

    Navigator = new grid::GridNavigator(Panel1);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setController(DBG->controller());
    // Every button is hidden first and then only Prior and Next are shown, so the record page can
    // step through topics but offers no editing buttons.
    Navigator->setButtonsVisible(false);
    Navigator->setButtonVisible(grid::GridNavigator::Prior, true);
    Navigator->setButtonVisible(grid::GridNavigator::Next, true);
    Navigator->move(8, 8);

    BitBtn22->setText(QStringLiteral("Hafızadan Al"));
    // Every connection of the button's clicked signal is dropped before the new one is made. On
    // that click the base window's handler no longer runs; only BitBtn22Click runs, inside
    // guarded.
    disconnect(BitBtn22, &QAbstractButton::clicked, nullptr, nullptr);
    connect(BitBtn22, &QAbstractButton::clicked, this,
            [this] { guarded([this] { BitBtn22Click(); }); });
}

void TFManual::FormCreate()
{
    // MANUAL belongs to no catalogue: its dataset describes it.
    core::CreateTableFromDataset(*tDBG);
    // This runs after the table is created from the field definitions, so whatever the base setup
    // does with MANUAL happens once the table exists.
    TFStdAdo::FormCreate();
}

void TFManual::BitBtn22Click()
{
    // With no open dataset there is no record to take the picture, and the click does nothing.
    if (!tDBG->isActive())
        return;
    // A record in Browse is switched to edit so that the image goes into the record buffer. A
    // record already in edit or insert stays as it is, and nothing is posted here.
    if (tDBG->state() == db::DataSetState::Browse)
        tDBG->edit();
    // The clipboard's image goes to Image1 and, through its data field, to RESIM. When the
    // clipboard holds no image, QClipboard returns a null QImage, and that is passed on as it is.
    Image1->setImage(QGuiApplication::clipboard()->image());
}

} // namespace nv::forms
