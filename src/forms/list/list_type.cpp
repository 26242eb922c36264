/*
 * Builds the output type dialog: a radio group of six output kinds over two buttons, in a
 * fixed-size column. FormShow selects the item at ListOutputType's position. The Raporla handler
 * writes the chosen position back and closes with OK, and Kapat closes with Cancel.
 */
#include "forms/list/list_type.h"

#include "core/data/values.h"
#include "platform/ui/guard.h"
#include "platform/ui/radio_group.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv::forms {

TFLCTuru::TFLCTuru(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCTURU"));
    setWindowTitle(QStringLiteral("Çıktı Türünü Seçiniz"));
    setSizeGripEnabled(false);
    RGCiktiTuru = new ui::RadioGroup(
        QStringLiteral("RGCiktiTuru"), QStringLiteral("Çıktı Şekli"),
        {QStringLiteral("&1-Ekran I"), QStringLiteral("&2-Ekran II"),
         QStringLiteral("&3-Excel Çıktısı"), QStringLiteral("&4-Dosyaya Ekle"),
         QStringLiteral("&5-Tasarımı Göster"), QStringLiteral("&6-Fast Report 3")},
        this);
    btnRaporla = new QPushButton(QStringLiteral("&Raporla"), this);
    btnRaporla->setObjectName(QStringLiteral("btnRaporla"));
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    setCancelButton(btnKapat);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRaporla);
    buttons->addWidget(btnKapat);
    auto *column = new QVBoxLayout(this);
    column->addWidget(RGCiktiTuru);
    column->addLayout(buttons);
    // The fixed size constraint keeps the dialog at its layout's size, in line with the disabled
    // size grip.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnRaporla, &QPushButton::clicked, this,
            [this] { guarded([this] { btnRaporlaClick(); }); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFLCTuru::FormShow()
{
    TFormML::FormShow();
    // The value is the item's position: 2 selects "&3-Excel Çıktısı".
    RGCiktiTuru->setItemIndex(core::gv().ListOutputType);
}

void TFLCTuru::btnRaporlaClick()
{
    // A type that is no item here (9, the printer) stays as it is: storing "no item" would
    // make the list output print nothing and report success.
    if (const int index = RGCiktiTuru->itemIndex(); index >= 0)
        core::gv().ListOutputType = index;
    // The dialog still ends with OK when no item was chosen and nothing was stored.
    done(mrOk);
}

} // namespace nv::forms
