/*
 * Builds the list window for form definitions: the list grid over table FORMLAR ordered by
 * FORMADI, plus a detail dataset over FORMDETAY linked to it as master. The record page is laid
 * out from the kControls table into two form columns, followed by tabs for the code memos and the
 * detail-table keys, then a bottom panel with the designed fields. The bottom panel opens the
 * detail set on the first mouse press, and its button deletes all detail rows of the current
 * definition. New records pass through the base onNewRecord handler and then get this window's
 * defaults.
 */
#include "forms/tools/form_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

// A choice of fixed values stored as numbers (1, 2 ...).
class DBValueCombo : public grid::DataEditor<QComboBox>
{
public:
    // Item i gets data value i + 1. For "Normal;Maximum", Normal stores 1 and Maximum stores 2.
    DBValueCombo(const QStringList &texts, QWidget *parent)
        : DataEditor(QStringLiteral("DBComboBox"), parent)
    {
        for (int i = 0; i < texts.size(); ++i)
            addItem(texts.at(i), i + 1);
        setCurrentIndex(-1);
        // activated fires only on user choice, so the programmatic setCurrentIndex calls in
        // showField do not mark the record changed.
        connect(this, &QComboBox::activated, this, [this] { contentChanged(); });
    }

protected:
    void showField(db::Field *f) override
    {
        // A null field, or a stored number that matches no item (for example 0 or 3 for WSTATE),
        // shows as no selection.
        setCurrentIndex(f && !f->value().isNull() ? findData(f->asInteger()) : -1);
    }
    void writeField(db::Field *f) override
    {
        // No selection writes a null value, not 0.
        f->setValue(currentIndex() < 0 ? QVariant() : currentData());
    }
    // Intentionally empty: the read-only look is left unchanged for this combo.
    void setReadOnlyLook(bool) override {}
    bool changesContent(QKeyEvent *e) const override { return grid::detail::stepsValue(e); }
};

enum class ControlKind { Edit, Memo, Check, Choice };

struct Control {
    const char *field;
    const char *label;
    ControlKind kind = ControlKind::Edit;
    const char *choices = nullptr; // for Choice: texts separated by ';'
};

// The record page's controls in their order; the memos of the pages below them.
const Control kControls[] = {
    {"FORMADI", "Formun Adı"},
    {"CAPTION", "Formun Başlığı"},
    {"MAXKAYIT", "Max Kayıt Sayısı"},
    {"LBASLIK", "Liste Başlığı"},
    {"KBASLIK", "Kayıt Başlığı"},
    {"DBASLIK", "Detay Başlığı"},
    {"TARIHALANI", "Açılıştaki Tarih Alanı"},
    {"TABALAN", "Grup Alanı"},
    {"TABGENISLIK", "Grup Genişliği"},
    {"TABSQL", "Grup SQl"},
    {"TABS", "Gruplar", ControlKind::Memo},
    {"ETABLENAME", "Table Adı"},
    {"EFILTER", "Filtresi"},
    {"ECOLUMNS", "Alanları"},
    {"EORDER", "Sıralaması"},
    {"ZORUNLUALAN", "Zorunlu Alanlar", ControlKind::Memo},
    {"ETIKETLER", "Değişen Etiketler", ControlKind::Memo},
    {"CLASSNAME", "Class Name"},
    {"WIDTH", "Genişlik"},
    {"HEIGHT", "Yükseklik"},
    {"TARIHARALIGI", "Tarih Aralığı", ControlKind::Choice,
     "Günlük;Aylık;Yıllık;Bugünden AySonu;Muh Dönemlik"},
    {"LGIRIS", "Listeden Giriş Yapılamasın", ControlKind::Check},
    {"DGIRIS", "Detay Listeden Giriş Yapılamasın", ControlKind::Check},
    {"ETIKETPASIF", "Etiket Pasif", ControlKind::Check},
    {"TASARIMAKTIF", "Tasarım Aktif", ControlKind::Check},
    {"KAYITAKTIF", "Kayıt Sayfası Aktif", ControlKind::Check},
    {"WSTATE", "Form Büyüklüğü", ControlKind::Choice, "Normal;Maximum"},
};

} // namespace

TFFormList::TFFormList(QWidget *parent) : TFStdDev(parent)
{
    setWindowTitle(QStringLiteral("Form Listesi"));
    // The list side is the inherited tDBG over FORMLAR, showing three columns.
    tDBG->eTableName = QStringLiteral("FORMLAR");
    tDBG->eOrder = QStringLiteral("FORMADI");
    grid::GridController *g = DBG->controller();
    g->addColumn(QStringLiteral("FORMADI"));
    g->addColumn(QStringLiteral("CAPTION"));
    g->addColumn(QStringLiteral("CLASSNAME"));

    tFormDetay = new core::TDDSet(this);
    tFormDetay->setObjectName(QStringLiteral("tFormDetay"));
    tFormDetay->eTableName = QStringLiteral("FORMDETAY");
    // The detail filter binds :FORMADI, and tDBG is set as its master.
    tFormDetay->eFilter = QStringLiteral("FORMADI=:FORMADI");
    tFormDetay->setMaster(tDBG);
    dsFormDetay = new grid::DataSource(tFormDetay, this);
    RDBD->controller()->setDataSource(dsFormDetay);

    // The record page: the definition's fields in two columns, the code pages, the field rows.
    auto *top = new QFrame(TSR);
    top->setObjectName(QStringLiteral("PFormUst"));
    auto *columns = new QHBoxLayout(top);
    QFormLayout *forms[2] = {new QFormLayout, new QFormLayout};
    columns->addLayout(forms[0], 1);
    columns->addLayout(forms[1], 1);
    int n = 0;
    for (const Control &c : kControls) {
        // The post-increment counts every control, so index 14 (EORDER) is the first in the right
        // column.
        QFormLayout *form = forms[n++ < 14 ? 0 : 1];
        const QString field = QString::fromLatin1(c.field);
        // Labels and choices are decoded as UTF-8 because they contain non-ASCII letters. Field
        // names are plain Latin-1.
        const QString label = QString::fromUtf8(c.label);
        QWidget *w = nullptr;
        switch (c.kind) {
        case ControlKind::Edit: {
            auto *e = new grid::DBEdit(top);
            e->setDataSource(dsDBG);
            e->setDataField(field);
            w = e;
            break;
        }
        case ControlKind::Memo: {
            auto *e = new grid::DBMemo(top);
            e->setDataSource(dsDBG);
            e->setDataField(field);
            e->setFixedHeight(48);
            w = e;
            break;
        }
        case ControlKind::Check: {
            auto *e = new grid::DBCheckBox(label, top);
            // Checked stores 1 and unchecked stores 0, matching the 1 that tDBGNewRecord writes
            // into TASARIMAKTIF.
            e->setValueChecked(1);
            e->setValueUnchecked(0);
            e->setDataSource(dsDBG);
            e->setDataField(field);
            w = e;
            break;
        }
        case ControlKind::Choice: {
            auto *e = new DBValueCombo(QString::fromUtf8(c.choices).split(u';'), top);
            e->setDataSource(dsDBG);
            e->setDataField(field);
            w = e;
            break;
        }
        }
        // Each control is named "E" followed by its field, for example "EFORMADI".
        w->setObjectName(QStringLiteral("E") + field);
        // A check box carries its own caption, so it takes a whole row without a separate label.
        if (c.kind == ControlKind::Check)
            form->addRow(w);
        else
            form->addRow(label, w);
    }

    PCKod = new QTabWidget(TSR);
    PCKod->setObjectName(QStringLiteral("PCKod"));
    const auto memoPage = [this](const char *caption, const char *field) {
        auto *m = new grid::DBMemo(PCKod);
        m->setObjectName(QStringLiteral("E") + QString::fromLatin1(field));
        m->setDataSource(dsDBG);
        m->setDataField(QString::fromLatin1(field));
        PCKod->addTab(m, QString::fromUtf8(caption));
    };
    memoPage("Kodlar", "FSCRIPT");
    memoPage("Metodlar", "SCRIPTEVENTS");
    auto *detail = new QWidget(PCKod);
    auto *df = new QFormLayout(detail);
    const auto detailEdit = [this, detail](const char *field) {
        auto *e = new grid::DBEdit(detail);
        e->setObjectName(QStringLiteral("E") + QString::fromLatin1(field));
        e->setDataSource(dsDBG);
        e->setDataField(QString::fromLatin1(field));
        return e;
    };
    df->addRow(QStringLiteral("Tablo"), detailEdit("DETAYTABLO"));
    df->addRow(new QLabel(QStringLiteral("İlişkisel Alanlar"), detail));
    auto *keys = new QHBoxLayout;
    keys->addWidget(new QLabel(QStringLiteral("Ana Tablo "), detail));
    keys->addWidget(detailEdit("MASTERKEY"));
    keys->addWidget(new QLabel(QStringLiteral("="), detail));
    keys->addWidget(new QLabel(QStringLiteral("Detay Tablo "), detail));
    keys->addWidget(detailEdit("DETAYKEY"));
    df->addRow(keys);
    PCKod->addTab(detail, QStringLiteral("Detay Tablo"));

    PanelAlt = new QFrame(TSR);
    PanelAlt->setObjectName(QStringLiteral("PanelAlt"));
    PanelAlt->setFrameShape(QFrame::StyledPanel);
    auto *bottom = new QHBoxLayout(PanelAlt);
    bottom->addWidget(new QLabel(QStringLiteral("Tasarlanan Alanlar"), PanelAlt), 1);
    BtnTumunuSil = new QPushButton(QStringLiteral("Tümünü Sil"), PanelAlt);
    BtnTumunuSil->setObjectName(QStringLiteral("BtnTumunuSil"));
    bottom->addWidget(BtnTumunuSil);
    // The filter turns presses on PanelAlt into PanelAltClick. See eventFilter.
    PanelAlt->installEventFilter(this);
    connect(BtnTumunuSil, &QPushButton::clicked, this,
            [this] { guarded([this] { BtnTumunuSilClick(); }); });

    // This assumes the inherited record page TSR already has a QVBoxLayout. The three parts are
    // placed above whatever that layout already holds, in this order.
    auto *record = static_cast<QVBoxLayout *>(TSR->layout());
    record->insertWidget(0, top);
    record->insertWidget(1, PCKod);
    record->insertWidget(2, PanelAlt);

    // The inherited new-record handler is kept and called first, so the defaults set here override
    // any it sets for the same fields.
    m_baseNewRecord = tDBG->onNewRecord;
    tDBG->onNewRecord = [this](db::DataSet &ds) { tDBGNewRecord(ds); };
}

void TFFormList::tDBGNewRecord(db::DataSet &dataSet)
{
    if (m_baseNewRecord)
        m_baseNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("CLASSNAME"))->setValue(QStringLiteral("TFStdDev"));
    // A StdRecordCount that is not a number gives 0.
    dataSet.fieldByName(QStringLiteral("MAXKAYIT"))->setValue(core::gv().StdRecordCount.toInt());
    dataSet.fieldByName(QStringLiteral("TASARIMAKTIF"))->setValue(1);
}

void TFFormList::BtnTumunuSilClick()
{
    // With no current definition there is no FORMADI to delete by, so nothing happens.
    if (!tDBG->isActive() || tDBG->isEmpty())
        return;
    if (!core::Confirm(QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?")))
        return;
    // One bound statement: the rows have no key of their own to be deleted one by one by.
    db::Connection &c = core::MainConnection();
    // The key is taken from the current master row and bound as a parameter, never spliced into
    // the SQL text.
    c.execute(QStringLiteral("DELETE FROM FORMDETAY WHERE FORMADI = :FORMADI"),
              {{QStringLiteral("FORMADI"), tDBG->fieldByName(QStringLiteral("FORMADI"))->value()}});
    // Reopening re-reads the now empty detail rows. A detail set that is closed stays closed.
    if (tFormDetay->isActive()) {
        tFormDetay->close();
        tFormDetay->open();
    }
}

void TFFormList::PanelAltClick()
{
    // The detail rows are loaded on demand. Later presses change nothing while the set is open.
    if (!tFormDetay->isActive())
        tFormDetay->open();
}

bool TFFormList::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not consumed: the base filter still sees it, and its result is returned.
    if (watched == PanelAlt && event->type() == QEvent::MouseButtonPress)
        guarded([this] { PanelAltClick(); });
    return TFStdDev::eventFilter(watched, event);
}

} // namespace nv::forms
