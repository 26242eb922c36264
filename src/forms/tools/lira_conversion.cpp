/*
 * Converts an amount between old lira and new lira at 1,000,000 to 1, through two edits bound to
 * KUR1 and KUR2 of one scratch DOVIZISL row. FormShow deletes any old scratch row and appends a
 * fresh one with KODU "XXX". BtncevirClick, run from the button or Enter, posts that row and
 * writes the converted value into the other field. FormClose cancels pending changes, closes the
 * set and deletes the row again. The dataset q reads no rows and exists only to hold the scratch
 * row for the data-aware edits.
 */
#include "forms/tools/lira_conversion.h"

#include "core/data/ddset.h"
#include "core/data/sql_helpers.h"
#include "forms/base/virtual_keys.h"
#include "platform/error.h"
#include "platform/ui/guard.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace nv::forms {

namespace {
// Used by both FormShow and FormClose, so the scratch row is removed on opening and on closing.
const QString kScratchDelete = QStringLiteral("DELETE FROM DOVIZISL WHERE KODU = 'XXX'");
constexpr double kRate = 1000000.0;
} // namespace

double TlToYtl(double tl)
{
    if (!std::isfinite(tl))
        throw Error(QStringLiteral("Geçersiz TL tutarı."));
    // Examples: 1,234,567 TL leaves r = 4,567, below 5,000, so 123 kuruş = 1.23 YTL; 1,235,000 TL
    // leaves r = 5,000, so 124 kuruş = 1.24 YTL.
    const double rounded = std::round(std::fabs(tl));
    // Amounts are capped at the 32-bit signed maximum; qint64 keeps the arithmetic below from
    // overflowing.
    if (rounded > 2147483647.0)
        throw Error(QStringLiteral("TL tutarı en çok 2.147.483.647 olabilir."));
    const qint64 whole = qint64(rounded);
    // 10,000 TL make one kuruş (1,000,000 TL and 100 kuruş per YTL); r is the part below a kuruş.
    const qint64 r = whole % 10000;
    const qint64 kurus = (whole - r) / 10000 + (r >= 5000 ? 1 : 0);
    // The sign is put back afterwards, so -1,235,000 TL gives -1.24.
    return (tl < 0 ? -1.0 : 1.0) * double(kurus) / 100.0;
}

double YtlToTl(double ytl)
{
    // No rounding: 2.5 YTL gives 2,500,000 TL.
    return ytl * kRate;
}

TFYTLCevir::TFYTLCevir(QWidget *parent) : TFormML(parent)
{
    setWindowTitle(QStringLiteral("TL-YTL Dönüsüm"));
    q = new core::TDDSet(this);
    q->setObjectName(QStringLiteral("q"));
    q->eTableName = QStringLiteral("DOVIZISL");
    // No rows are read: only the scratch row is written.
    q->eFilter = QStringLiteral("-1=1");
    // Float fields get a grouped, two-decimal display format.
    const auto field = [this](const char *name, db::FieldKind kind, int size) {
        db::FieldDef def{QString::fromLatin1(name), kind};
        def.size = size;
        if (kind == db::FieldKind::Float)
            def.properties.displayFormat = QStringLiteral("#,###.##");
        q->addFieldDef(def);
    };
    field("TARIH", db::FieldKind::DateTime, 0);
    field("KODU", db::FieldKind::WideString, 5);
    for (const char *k : {"KUR1", "KUR2", "KUR3", "KUR4"})
        field(k, db::FieldKind::Float, 0);
    // The key column is auto-increment and read-only in the set.
    db::FieldDef id{QStringLiteral("ID"), db::FieldKind::AutoInc};
    id.isKey = true;
    id.readOnly = true;
    q->addFieldDef(id);
    dsq = new grid::DataSource(q, this);

    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("TL"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("YTL"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    const auto edit = [this](const char *name, const char *fieldName) {
        auto *e = new grid::DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(dsq);
        e->setDataField(QString::fromLatin1(fieldName));
        return e;
    };
    ETL = edit("ETL", "KUR1");
    EYTL = edit("EYTL", "KUR2");
    Btncevir = new QPushButton(QStringLiteral("<->"), this);
    Btncevir->setObjectName(QStringLiteral("Btncevir"));
    Btncevir->setFocusPolicy(Qt::NoFocus);
    BitBtn1 = new QPushButton(QStringLiteral("&Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    setCancelButton(BitBtn1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ETL, 0, 1);
    grid->addWidget(Btncevir, 0, 2, 2, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(EYTL, 1, 1);
    grid->addWidget(BitBtn1, 2, 1, 1, 2, Qt::AlignRight);
    connect(Btncevir, &QPushButton::clicked, this, [this] { guarded([this] { BtncevirClick(); }); });
    // Closing always ends the dialog with mrCancel; FormClose then removes the scratch row.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFYTLCevir::FormShow()
{
    TFormML::FormShow();
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    // A scratch row an interrupted run left behind goes first.
    core::RunSql(kScratchDelete);
    // Reopened so that each show starts from an empty set with one new row in insert state.
    q->close();
    q->open();
    q->append();
    q->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("XXX"));
    // A fixed date keeps the scratch row's TARIH filled.
    q->fieldByName(QStringLiteral("TARIH"))
        ->setValue(QDateTime(core::ParseDateDMY(QStringLiteral("01.01.1999")), QTime(0, 0)));
    ETL->setFocus();
}

void TFYTLCevir::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    // A row still being inserted or edited is cancelled before the set is closed.
    if (q->isActive() && q->state() != db::DataSetState::Browse)
        q->cancel();
    q->close();
    core::RunSql(kScratchDelete);
}

void TFYTLCevir::FormKeyDown(int &key, TShiftState shift)
{
    TFormML::FormKeyDown(key, shift);
    // Enter in either edit converts, just as the button does.
    if (key == VK_RETURN && (focusWidget() == ETL || focusWidget() == EYTL)) {
        key = 0;
        BtncevirClick();
    }
}

void TFYTLCevir::BtncevirClick()
{
    // Nothing happens when the set is closed.
    if (!q->isActive())
        return;
    // The row is written, then worked on in edit state.
    q->post();
    q->edit();
    db::Field *tl = q->fieldByName(QStringLiteral("KUR1"));
    db::Field *ytl = q->fieldByName(QStringLiteral("KUR2"));
    // The convert button takes no focus: the focused edit gives the direction.
    grid::DBEdit *from = focusWidget() == EYTL ? EYTL : ETL;
    // With ETL focused, 1,500,000 writes 1.5 into KUR2; with EYTL focused, 2.5 writes 2,500,000
    // into KUR1.
    if (from == ETL)
        ytl->setValue(TlToYtl(tl->asFloat()));
    else
        tl->setValue(YtlToTl(ytl->asFloat()));
    // If setting the value left the set in browse state, it is put back into edit so the next
    // typed amount is accepted.
    if (q->state() == db::DataSetState::Browse)
        q->edit();
    // Focus and selection return to the source edit so that a new amount can be typed straight
    // over the old one.
    from->setFocus();
    from->selectAll();
}

} // namespace nv::forms
