// The list window's import of rows copied from a spreadsheet: each clipboard line becomes a new
// row of the active list, its cells matched to fields by the header line or, without one, to
// the visible columns in order.
#include "forms/list/paste_rows.h"
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "forms/prompts/wait_window.h"
#include "platform/db/connection.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/views/table_view.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlQuery>

namespace nv::forms
{

namespace
{

// How often the import lets pending events run.
constexpr int kPaintMs = 200;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The field a header cell names: by field name, then display name, then column caption.
db::Field *headerField(const grid::GridController &view, db::DataSet &ds, const QString &header)
{
    const QString name = header.trimmed();
    if (name.isEmpty())
        return nullptr;
    if (db::Field *f = ds.findField(name))
        return f;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (db::Field *f = ds.fields(i);
            !f->displayLabel.isEmpty() && sameName(f->displayLabel, name))
            return f;
    for (grid::GridColumn *column : view.columns())
        if (sameName(column->caption(), name))
            if (db::Field *f = ds.findField(column->fieldName()))
                return f;
    return nullptr;
}

bool isStockHeader(const QString &header)
{
    const QString name = header.trimmed();
    return sameName(name, QString::fromUtf8("Stok Adı")) ||
           sameName(name, QStringLiteral("Stok Kodu"));
}

// The STOKID of the stock named `name`; invalid when there is none.
QVariant stockId(const QString &name)
{
    QSqlQuery q =
        core::FSDM->DB->runQuery(QStringLiteral("SELECT STOKID FROM STOK WHERE ADI = :ADI"),
                                 {{QStringLiteral("ADI"), name}}, true);
    return q.next() ? q.value(0) : QVariant();
}

// A cell's text into a field; an empty cell leaves it empty.
void putCell(db::Field &field, const QString &text)
{
    if (text.isEmpty())
        field.clear();
    else
        field.setAsString(text);
}

// Cell j into the field header cell j matched; a stock's name over STOKID stores the stock's
// id (a lookup field's into its key field).
void fillByHeader(db::DataSet &ds, const QStringList &headers, const QList<db::Field *> &matched,
                  const QStringList &cells, bool stock)
{
    for (int j = 0; j < cells.size() && j < matched.size(); ++j) {
        db::Field *f = matched[j] ? ds.findField(matched[j]->fieldName()) : nullptr;
        if (!f)
            continue;
        if (!stock || !isStockHeader(headers[j]) ||
            !sameName(f->fieldName(), QStringLiteral("STOKID"))) {
            putCell(*f, cells[j]);
            continue;
        }
        const QVariant id = stockId(cells[j]);
        if (!id.isValid())
            continue;
        if (f->lookup && !f->keyFields.isEmpty())
            f = ds.findField(f->keyFields.section(u';', 0, 0).trimmed());
        if (f)
            f->setValue(id);
    }
}

// The cells into the columns' fields in turn.
void fillInOrder(db::DataSet &ds, const QList<grid::GridColumn *> &columns,
                 const QStringList &cells)
{
    for (int j = 0; j < cells.size() && j < columns.size(); ++j)
        if (db::Field *f = ds.findField(columns[j]->fieldName()))
            putCell(*f, cells[j]);
}

} // namespace

void TFStdDev::AExceldenOkuExecute()
{
    ExceldenOku();
}

void TFStdDev::ExceldenOku()
{
    // 1
    const QString caption = mnuFormCaption->text();
    if (!core::AskYesNo(QString::fromUtf8("Excelden Kolon Başlıkları ile  Hafızaya Aldığınız "
                                          "Satırları ") +
                        caption + QString::fromUtf8(" ne  Kopyalacaktır ; Emin misiniz ?")))
        return;
    // 2
    const bool recordGrid = onPage("TSR") && RDBD && recordGridShown();
    grid::TableView *view = recordGrid ? RDBD : DBG;
    // 3
    const bool stock = core::TableExists(QStringLiteral("STOK"));
    // 4
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        core::ShowError(QString::fromUtf8("Önce aktarmak istediğiniz satırları excelden kolon "
                                          "başlıkları ile birlikte hafızaya kopyalayınız!"));
    const QList<QStringList> lines = PastedRows(text);
    // 5
    const bool header = core::AskYesNo(QString::fromUtf8("İlk satırda kolon başlıkları var mı?"));
    ShowWaitWindow(QStringLiteral("Excelden Veriler Okunuyor"));
    // 7, in every case; and the saves of a window opened to pick a record keep it open.
    const auto done = qScopeGuard([this] {
        m_importing = false;
        HideWaitWindow();
    });
    m_importing = true;
    // 6
    QList<db::Field *> headerFields;
    QElapsedTimer sincePaint;
    sincePaint.start();
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        const QStringList &cells = lines[i];
        if (header && i == 0) {
            QString missing;
            for (const QString &cell : cells) {
                db::Field *f = nullptr;
                if (db::DataSet *ds = view->controller()->dataSet())
                    f = headerField(*view->controller(), *ds, cell);
                headerFields << f;
                if (!f)
                    missing += QStringLiteral(", [") + cell + u']';
            }
            if (!missing.isEmpty() &&
                !core::AskYesNo(QString::fromUtf8("Aşağıdaki alanlar bulunamadı. Bu alanlar "
                                                  "aktarılmadan devam edilsin mi ?") +
                                QStringLiteral("\n\n") + missing.mid(1)))
                core::ShowError(QString::fromUtf8("Kullanıcı İsteği İle İptal Edildi."));
        } else if (action(QStringLiteral("AEkle"))->Execute()) {
            db::DataSet *ds = view->controller()->dataSet();
            if (ds && ds->state() == db::DataSetState::Insert) {
                if (header)
                    fillByHeader(*ds, lines[0], headerFields, cells, stock);
                else
                    fillInOrder(*ds, view->controller()->visibleColumns(), cells);
                if (recordGrid) {
                    ds->post();
                } else {
                    AKaydetExecute();
                    // A save that failed told why and keeps its row for mending; the lines after
                    // it wait.
                    if (ds->state() != db::DataSetState::Browse)
                        return;
                }
            }
        }
        SetWaitText(QStringLiteral("Excelden Satırlar Alınıyor ") + QString::number(i) + u'/' +
                    QString::number(n));
        // Painting after every line would take most of the time; a few times a second keeps
        // the count moving.
        if (sincePaint.elapsed() >= kPaintMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
    }
}

} // namespace nv::forms
