// The list window's record rows (tRec) and detail rows, the navigators of their grids, the
// record history and the documents folder; the binding of the record handlers.
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/utilities.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/list/record_rules.h"
#include "lang/dictionary.h"
#include "platform/db/xml_rowset.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

namespace nv::forms {

namespace {

// One folder name from a record's key: no separators, no drive, never "." or "..".
QString folderPart(QString key)
{
    // Each slash, backslash, colon and control character becomes '_': "A/B:1" gives "A_B_1".
    for (QChar &c : key)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            c = u'_';
    // fill keeps the length, so ".." becomes "__".
    if (key == QLatin1String(".") || key == QLatin1String(".."))
        key.fill(u'_');
    return key;
}

// The key as a file-name mask that matches itself only: its wildcards are escaped.
QString literalMask(const QString &key)
{
    QString mask;
    for (const QChar c : key) {
        // Each wildcard is put in its own one-character set: "X*1" gives "X[*]1".
        if (c == u'*' || c == u'?' || c == u'[')
            mask += u'[' + QString(c) + u']';
        else
            mask += c;
    }
    return mask;
}

// The dataset's fields that take their master's key: NAME = :MASTERFIELD in its filter.
QStringList masterKeyFields(const core::TDDSet &ds)
{
    QStringList names;
    const db::DataSet *master = ds.master();
    // A dataset without a master has no such fields.
    if (!master)
        return names;
    // Matches "NAME = :PARAM" with any spaces around '='; \w takes letters, digits and
    // underscores.
    static const QRegularExpression link(QStringLiteral("(\\w+)\\s*=\\s*:(\\w+)"));
    for (const QString &text : {ds.eFilter, ds.eMasterDetayFilter, ds.commandText()}) {
        auto it = link.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // A name is kept only when this dataset has the field and the master has the field the
            // parameter names; a pair found in more than one of the three texts is listed more
            // than once.
            if (ds.findField(m.captured(1)) && master->findField(m.captured(2)))
                names << m.captured(1);
        }
    }
    return names;
}

} // namespace

void TFStdDev::bindRecordHandlers()
{
    // Each bind replaces the named action's OnExecute handler; AKayitGecmisi and AKayitGecmisi2
    // run the same history.
    const auto bind = [this](const char *name, std::function<void()> fn) {
        action(QString::fromLatin1(name))->OnExecute = std::move(fn);
    };
    bind("AGor", [this] { AGorExecute(); });
    bind("ASil", [this] { ASilExecute(); });
    bind("ACogalt", [this] { ACogaltExecute(); });
    bind("AKaydet", [this] { AKaydetExecute(); });
    bind("ASec", [this] { ASecExecute(); });
    bind("Kapat", [this] { KapatExecute(); });
    bind("ADgeri", [this] { ADgeriExecute(); });
    bind("ADYenile", [this] { ADYenileExecute(); });
    bind("AIlkKayit", [this] { AIlkKayitExecute(); });
    bind("AOnceki", [this] { AOncekiExecute(); });
    bind("ASonraki", [this] { ASonrakiExecute(); });
    bind("ASonKayit", [this] { ASonKayitExecute(); });
    bind("AKayitGecmisi", [this] { AKayitGecmisiExecute(); });
    bind("AKayitGecmisi2", [this] { AKayitGecmisiExecute(); });
    bind("ABelgeler", [this] { ABelgelerExecute(); });
    bind("ARecSatirSil", [this] { ARecSatirSilExecute(); });
    bind("BBDosyadanOku", [this] { BBDosyadanOkuClick(); });
    tDBG->onPostError = [this](db::DataSet &ds, const Error &e, db::DataAction &a) {
        tDBGPostError(ds, e, a);
    };
    // handled is passed by reference, so whatever the click handler sets on it goes back to the
    // navigator.
    connect(cxStdRGrid->navigator(), &grid::GridNavigator::buttonClicked, this,
            [this](int index, bool &handled) {
                guarded([&] { RDBDNavigatorButtonsButtonClick(index, handled); });
            });
    connect(cxStdDGrid->navigator(), &grid::GridNavigator::buttonClicked, this,
            [this](int index, bool &handled) {
                guarded([&] { DBDNavigatorButtonsButtonClick(index, handled); });
            });
}

// --- record rows ----------------------------------------------------------------------------

void TFStdDev::tRecBeforeInsert(db::DataSet &dataSet)
{
    // The new list row is written first, so the record rows get its key.
    core::TDDSet *ds = listDataSet();
    // Only a list row that is still being inserted is posted; an Abort is passed over, and any
    // other failure is shown. Either way the record insert goes on, and the saved original handler
    // runs afterwards.
    if (ds && ds->isActive() && ds->state() == db::DataSetState::Insert) {
        try {
            ds->post();
        } catch (const Abort &) {
            // The post-error event told it.
        } catch (const std::exception &e) {
            core::ShowMsg(exceptionText(e));
        }
    }
    if (tRecOrgBeforeInsert)
        tRecOrgBeforeInsert(dataSet);
}

void TFStdDev::ARecSatirSilExecute()
{
    // Without the grid, its data source, tRec or the delete right, the command does nothing.
    if (!RDBD || !RDBD->controller()->dataSource() || !tRec() || !YetkiSil)
        return;
    if (core::Confirm(QStringLiteral("Seçili Satır Silinecektir ; Emin misiniz ?")))
        tRec()->deleteRecord();
}

void TFStdDev::BBDosyadanOkuClick()
{
    // The missing right is thrown, not returned, so the caller gets the message.
    if (!addAllowed())
        throw Error(QStringLiteral("Yetkiniz Yok"));
    core::TDDSet *rec = tRec();
    if (!rec || !rec->isActive())
        return;
    const QString file = core::AcilacakDosyaSec(QStringLiteral("XML|*.xml|Tümü|*.*"),
                                                QStringLiteral("Dosyadan Oku"));
    if (file.isEmpty())
        return;
    // The fields that take the master's key go along with the file.
    db::loadDataSetXml(*rec, file, masterKeyFields(*rec));
}

void TFStdDev::RDBDNavigatorButtonsButtonClick(int index, bool &handled)
{
    grid::GridController *c = RDBD->controller();
    // The SaveBookmark button toggles the columns' auto width. The Filter button shows or hides
    // the filter row: showing it turns grid mode off and makes the filter case-insensitive, and
    // hiding it clears the filter and turns grid mode back on. Any other button leaves handled as
    // it was.
    if (index == grid::GridNavigator::SaveBookmark) {
        c->setColumnAutoWidth(!c->columnAutoWidth());
        handled = true;
    } else if (index == grid::GridNavigator::Filter && c->filterRow()) {
        const bool shown = !c->filterRow()->isVisible();
        c->filterRow()->setVisible(shown);
        c->setGridMode(!shown);
        if (shown)
            c->filter()->setCaseInsensitive(true);
        else
            c->filter()->clear();
        handled = true;
    }
}

void TFStdDev::DBDNavigatorButtonsButtonClick(int index, bool &handled)
{
    grid::GridController *c = DBD->controller();
    if (index == grid::GridNavigator::SaveBookmark) {
        c->setColumnAutoWidth(!c->columnAutoWidth());
        handled = true;
    } else if (index == grid::GridNavigator::Filter) {
        // On the detail grid the Filter button is marked handled and does nothing.
        handled = true;
    }
}

// --- detail rows ------------------------------------------------------------------------------

void TFStdDev::ADYenileExecute()
{
    if (!tDetay)
        return;
    // Closing and then opening reruns the detail query.
    tDetay->close();
    tDetay->open();
}

void TFStdDev::DBDExit()
{
    // The question is asked only for an active, modified dataset in Edit or Insert.
    if (!tDetay || !tDetay->isActive() || !tDetay->modified()
        || (tDetay->state() != db::DataSetState::Edit
            && tDetay->state() != db::DataSetState::Insert))
        return;
    if (core::Confirm(
            QStringLiteral("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?")))
        tDetay->post();
}

void TFStdDev::BtnDEkleClick()
{
    if (tDetay && tDetay->isActive() && YetkiEkle)
        tDetay->append();
}

void TFStdDev::BtnDSilClick()
{
    if (!tDetay || !tDetay->isActive() || tDetay->isEmpty() || !YetkiSil)
        return;
    grid::GridController *g = DBD->controller();
    // With nothing selected the current row is selected, so the question counts at least 1.
    if (g->selectedCount() == 0)
        g->setRowSelected(tDetay->rowId(), true);
    if (core::AskYesNo(QString::number(g->selectedCount()) + u' '
                       + lang::Tr(QStringLiteral("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "))))
        g->deleteSelected();
}

void TFStdDev::BtnDCogaltClick()
{
    if (!tDetay || !YetkiCogalt)
        return;
    CopyRules rules;
    rules.recordKeys = false;
    CopyCurrentRecord(*tDetay, rules);
}

void TFStdDev::PersianDateExit(QObject *sender)
{
    auto *picker = qobject_cast<grid::SolarDateEdit *>(sender);
    core::TDDSet *ds = listDataSet();
    if (!picker || picker->text().trimmed().isEmpty() || !ds || !ds->isActive())
        return;
    const QString t = picker->gregorianText();
    // gregorianText is read as YYYY?MM?DD: characters 0-3 give the year, 5-6 the month and 8-9 the
    // day; text that makes no valid date writes nothing.
    const QDate date(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    if (!date.isValid())
        return;
    if (ds->state() == db::DataSetState::Browse)
        ds->edit();
    // textHint names the list field that takes the date.
    ds->fieldByName(picker->textHint())->setValue(date);
}

// --- history and documents ------------------------------------------------------------------------

void TFStdDev::AKayitGecmisiExecute()
{
    AktifTableBul();
    core::TDDSet *ds = AktifTable;
    if (!ds)
        return;
    // The key is the first field's text, or empty when the dataset is inactive, empty or has no
    // fields.
    const QString key = ds->isActive() && !ds->isEmpty() && ds->fieldCount() > 0
                            ? ds->fields(0)->asString()
                            : QString();
    const QString filter = QStringLiteral("KAYITNO=") + core::SqlQuote(key)
                           + QStringLiteral(" AND TABLOADI=") + core::SqlQuote(ds->TableNameFind());
    // The log window opens filtered to this record number and this table, both values quoted with
    // SqlQuote.
    OpenForm(QStringLiteral("TFLog"), nullptr, 0, filter, true, this);
}

QString TFStdDev::BelgelerKlasoru(QString *fileMask) const
{
    const core::TDDSet *ds = listDataSet();
    const QString key = ds && ds->isActive() && !ds->isEmpty() && ds->fieldCount() > 0
                            ? folderPart(ds->fields(0)->asString())
                            : QString();
    // The prefix is FBelgeBelgeNo when it is set and the record key otherwise.
    const QString prefix = FBelgeBelgeNo.isEmpty() ? key : folderPart(FBelgeBelgeNo);
    const QString no = QStringLiteral("0");
    // With any value but "1" each record has its own folder, BELGELER/<objectName>/<key>/, with
    // "00" for no key, and no mask.
    if (core::ReadConfigChecked(QStringLiteral("Belgeler"),
                                QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"), no)
            .value_or(no)
        != QLatin1String("1")) {
        if (fileMask)
            fileMask->clear();
        return core::AppFolder() + QStringLiteral("BELGELER/") + objectName() + u'/'
               + (key.isEmpty() ? QStringLiteral("00") : key) + u'/';
    }
    // In the shared folder, the record's files are the ones whose names start with the prefix:
    // "A*1" gives the mask "A[*]1*".
    if (fileMask)
        *fileMask = literalMask(prefix) + u'*';
    QString folder = core::ReadConfig(QStringLiteral("Belgeler"), QStringLiteral("Belgeler Klasoru"),
                                      core::AppFolder(QStringLiteral("BELGELER")));
    // A trailing separator is added, so names can be appended to the folder.
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

void TFStdDev::ABelgelerExecute()
{
    // An open documents window is reused rather than created again.
    QWidget *dialog = FindForm(QStringLiteral("FStdBelge"));
    if (!dialog)
        dialog = CreateForm(QStringLiteral("TFStdBelge"));
    QString mask;
    const QString folder = BelgelerKlasoru(&mask);
    dialog->setProperty("HdfFilterFileExt", mask);
    dialog->setProperty("HedefDizin", folder);
    // The folder is created before the window is shown, so it always exists for the window.
    QDir().mkpath(folder);
    ShowNonModal(dialog);
}

} // namespace nv::forms
