// TFStdAdo: creation, showing, rights, the page change, the count and the closing.
#include "forms/ado/std_ado_window.h"

#include "core/tools/balances.h"
#include "core/data/ddset.h"
#include "core/tools/ddset_repair.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/page_control.h"
#include "forms/base/rights_key.h"
#include "forms/list/record_rules.h"
#include "forms/opening/form_tabs.h"
#include "forms/opening/user_rights.h"
#include "lang/dictionary.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace nv::forms {

using lang::Tr;

namespace {

// The first eight characters of the window's object name name its settings: "ABCDEFGHIJ" gives
// "ABCDEFGH".
QString layoutName(const QWidget *w)
{
    return w->objectName().left(8);
}

} // namespace

// A non-zero count equal to the trimmed eTop means the list was cut at that limit. For example,
// count 500 with eTop " 500 " gives the "İlk 500 Kayıt" notice. Otherwise the count is formatted
// with "#,##0" in the chosen language.
QString RecordCountText(qint64 count, const QString &eTop, bool translationOn)
{
    if (count != 0 && QString::number(count) == eTop.trimmed())
        return Tr(QStringLiteral("İlk ")) + eTop.trimmed()
               + Tr(QStringLiteral(" Kayıt ... Hepsi İçin % İle Filitreleyiniz... "));
    const QString n = fmt::formatFloat(QStringLiteral("#,##0"), double(count));
    return translationOn ? QStringLiteral("Total : ") + n + QStringLiteral(" Records")
                         : QStringLiteral("Toplam : ") + n + QStringLiteral(" Kayıt");
}

// A ':' starts a name that runs to the next space, and the space itself is kept. "A :X B" becomes
// "A " + value("X") + " B", and a trailing ':' calls value with an empty name.
QString FillPlaceholders(const QString &text, const std::function<QString(const QString &)> &value)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (text[i] != u':') {
            out += text[i++];
            continue;
        }
        int end = text.indexOf(u' ', i + 1);
        if (end < 0)
            end = int(text.size());
        out += value(text.mid(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

void TFStdAdo::FormCreate()
{
    TFormML::FormCreate();
    const QString file = layoutName(this);
    // "2" in the Gorunum setting opens the window maximized; anything else leaves the state alone.
    if (core::ReadTnmIni(file, QStringLiteral("Gorunum"),
                         QStringLiteral("Ilk Form Buyuklugu (1:Normal,2:Max)"), QStringLiteral("1"))
        == QLatin1String("2"))
        setWindowState(windowState() | Qt::WindowMaximized);
    // The global record limit is read from the file, with its current value as the default, so it
    // changes for every later caller.
    core::gv().StdRecordCount = core::ReadTnmIni(file, QStringLiteral("Max"),
                                                 QStringLiteral("Açılırken Max Kayıt"),
                                                 core::gv().StdRecordCount);
}

void TFStdAdo::FormShow()
{
    TFormML::FormShow();
    core::SqlWaitCursor busy;
    TabFiltresi.clear();
    BtnVazgec->setVisible(true);
    // The column layout is read before the list is opened.
    AlanlariOku();
    openList();
    openRecordDetail();

    if (AP == 0 && EAra->isVisible())
        EAra->setFocus();
    else if (AP == 2 && EAraD->isVisible())
        EAraD->setFocus();
    Secildi = false;

    // The detail page is removed when its grid has no data source. The record page is removed when
    // it has no editors.
    if (DBD->controller()->dataSource() == nullptr)
        removePage(QStringLiteral("TSD"));
    // The record page shows the descendant's editors, or those RFOlustur put in SCB.
    bool editors = SCB->widget() && !SCB->widget()->children().isEmpty();
    // Any widget child of Panel3 other than SCB, RDBD and PAltToplam counts as an editor.
    for (QObject *o : Panel3->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w != SCB && w != RDBD && w != PAltToplam)
            editors = true;
    }
    if (!editors)
        removePage(QStringLiteral("TSR"));
    RDBD->setVisible(RDBD->controller()->dataSource() != nullptr);

    showPageIndex(AP);
    showPageCaption(AP);
    // The detail page is opened at start only if it survived the removal above.
    if (AP == 2 && PC->page(QStringLiteral("TSD")))
        BtnDetayClick();
    if (AP == 1 && PC->page(QStringLiteral("TSR"))) {
        // The old record is a snapshot taken for the record page: null values with mode EKLE while
        // inserting, otherwise the current row with mode YENILE.
        if (tDBG->state() == db::DataSetState::Insert) {
            IslemMode = QStringLiteral("EKLE");
            OldRecord = NullRowValues(*tDBG);
        } else {
            IslemMode = QStringLiteral("YENILE");
            OldRecord = CurrentRowValues(*tDBG);
        }
        // Focus goes to the first enabled, tab-focusable widget inside TSR. The walk stops as soon
        // as the focus chain leaves TSR.
        for (QWidget *w = TSR->nextInFocusChain(); w && w != TSR; w = w->nextInFocusChain()) {
            if (!TSR->isAncestorOf(w))
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
                w->setFocus();
                break;
            }
        }
    }

    Yetkilendirme(core::FSDM ? core::FSDM->UserG : QString(), RightsKey(this), StdMenu);
    centrePanel3();

    // The first visible column becomes the search field, and its caption, or its field name if the
    // caption is empty, becomes part of BBul's label.
    if (grid::GridColumn *c = DBG->controller()->visibleColumns().value(0)) {
        LBul->setText(c->fieldName());
        const QString title = c->caption().isEmpty() ? c->fieldName() : c->caption();
        BBul->setText(core::gv().TranslationOn ? QStringLiteral("&Find ") + title
                                               : QStringLiteral("&Bul  ") + title);
    }
    CaptionKaydet();
    // Tabs are hidden, so pages change only through the window's own buttons and code.
    PC->setTabsVisible(false);
    // With translation on the caption shown is a placeholder word; the rights key stays the
    // caption as designed.
    if (core::gv().TranslationOn)
        setWindowTitle(QStringLiteral("DELVO"));
    GuvenlikImage->setVisible(core::gv().RightsCheckOn);
    // The log image shows only when a database user code is set.
    LogImage->setVisible(core::FSDM && !core::FSDM->DB->eUserCode.isEmpty());
}

// Besides the status text, Panel1 turns dark red with white text as a visible sign of the
// reconnect.
void TFStdAdo::showReconnected()
{
    core::ShowStatus(QStringLiteral("Bağlantı Açılıp Kapatıldı"));
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, QColor(128, 0, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(p);
}

void TFStdAdo::openList()
{
    // A list opened by the caller is marked with tAcik, so FormClose leaves it open.
    if (tDBG->isActive()) {
        tAcik = true;
        return;
    }
    tAcik = false;
    tDBG->setFilterText(QString());
    tDBG->setFiltered(false);
    // The command text is cleared unless eNotClrCT is set or the filter is " 1=1 ".
    if (!tDBG->eNotClrCT && tDBG->eFilter != QLatin1String(" 1=1 "))
        tDBG->setCommandText(QString());
    try {
        // Abort goes on up. Any other failure to open leads to the offer to repair the table's
        // structure.
        OpenReconnecting(*tDBG, [this] { Filitrele(); }, [this] { showReconnected(); });
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        offerTableRepair(*tDBG, e);
    }
}

void TFStdAdo::offerTableRepair(core::TDDSet &dataSet, const std::exception &e)
{
    // Only a yes answer runs AddMissingFields; the list is not reopened here.
    if (core::AskYesNo(
            Tr(QStringLiteral("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"))
            + u'\r' + Tr(QStringLiteral("Hata Mesajı")) + QStringLiteral(" : ") + exceptionText(e)))
        core::AddMissingFields(dataSet);
}

void TFStdAdo::openRecordDetail()
{
    db::DataSet *rd = recordDetailDataSet();
    if (!rd)
        return;
    // tAcikRD records whether the data set was already open, so the code closes it later only if
    // it opened it itself.
    tAcikRD = rd->isActive();
    try {
        if (AP == 1 || activePageIndex() == PC->pageIndex(QStringLiteral("TSR")))
            rd->open();
        else if (!tAcikRD)
            rd->close();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        core::ShowMsg(exceptionText(e) + QStringLiteral(" :  Table Açılamadı"));
    }
}

void TFStdAdo::Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *menu)
{
    if (!core::gv().RightsCheckOn)
        return;
    core::ShowStatus(QStringLiteral("User : ") + UG + QStringLiteral("    Form : ") + FC
                     + QStringLiteral("  ve  ") + FC + QStringLiteral(" Menu "));
    // The rights row is used when the table has one. Without a row, the user level decides: at
    // level 2, for example, NewRec is enabled (>1) but EditRec (>2) and DeleteRec (>3) are not.
    const int level = core::gv().UserLevel;
    const std::optional<QList<int>> row = ReadRightsRow(UG, FC);
    const auto right = [&](int column, int minLevel) {
        return row ? row->contains(column) : level > minLevel;
    };
    NewRec->setEnabled(right(2, 1));
    EditRec->setEnabled(right(3, 2));
    DeleteRec->setEnabled(right(4, 3));
    SelectRec->setEnabled(right(5, 1));
    CloneRec->setEnabled(right(6, 1));
    PrintRec->setEnabled(right(7, 1));
    Report->setEnabled(right(8, 1));
    BtnDetay->setEnabled(right(9, 1));
    // Denying edit makes the list read-only, and a grid that was already read-only stays
    // read-only.
    DBG->setReadOnly(!EditRec->isEnabled() || DBG->isReadOnly());
    // The grids' own keys add and delete rows only as far as the rights go.
    for (grid::DBGrid *g : {DBG, DBD, RDBD}) {
        grid::GridController *c = g->controller();
        // These settings can only be turned off here, never on.
        c->setInserting(c->inserting() && NewRec->isEnabled());
        c->setAppending(c->appending() && NewRec->isEnabled());
        c->setDeleting(c->deleting() && DeleteRec->isEnabled());
    }

    if (!menu)
        return;
    const std::optional<QList<int>> menuRow = ReadRightsRow(UG, FC + QStringLiteral(" Menu"));
    const QList<QAction *> items = menu->actions();
    // With ten or more menu items, for example, items 10 and 11 both use column 8.
    for (int i = 0; i < items.size(); ++i) {
        // LISTE ... DETAY for the first nine items, RAPOR for the rest.
        const int column = i < 9 ? i + 1 : 8;
        items[i]->setEnabled(menuRow ? menuRow->contains(column) : level > 1);
    }
}

void TFStdAdo::CaptionKaydet()
{
    if (core::gv().FormNameSaveMode)
        core::AddCaptionToUsersCfg(RightsKey(this));
}

void TFStdAdo::removePage(const QString &name)
{
    // The page leaves the page control; its controls stay with the window, hidden.
    const int i = PC->pageIndex(name);
    // An unknown page name is ignored.
    if (i < 0)
        return;
    QWidget *page = PC->widget(i);
    PC->removeTab(i);
    page->hide();
    page->setParent(this);
}

int TFStdAdo::activePageIndex() const
{
    // Any other page name, or none, counts as the list (0).
    const QString name = PC->activePageName();
    if (name == QLatin1String("TSR"))
        return 1;
    if (name == QLatin1String("TSD"))
        return 2;
    return 0;
}

void TFStdAdo::showPageIndex(int index)
{
    static const char *const names[] = {"TSG", "TSR", "TSD"};
    // Indexes outside 0..2 are ignored.
    if (index >= 0 && index < 3)
        PC->setActivePage(QString::fromLatin1(names[index]));
}

void TFStdAdo::showPageCaption(int index)
{
    // An empty caption leaves Panel1's text unchanged, but the detail page always sets its
    // caption.
    if (index == 0 && !CTSG.isEmpty())
        Panel1->setText(CTSG);
    else if (index == 1 && !CTSR.isEmpty())
        Panel1->setText(CTSR);
    else if (index == 2)
        Panel1->setText(DetailCaption());
}

QString TFStdAdo::DetailCaption() const
{
    // Each placeholder takes the current row's value of that field. An unknown field or an
    // inactive list gives an empty string.
    return FillPlaceholders(CTSD, [this](const QString &name) {
        const db::Field *f = tDBG->isActive() ? tDBG->findField(name) : nullptr;
        return f ? f->asString() : QString();
    });
}

db::DataSet *TFStdAdo::recordDetailDataSet() const
{
    grid::DataSource *s = RDBD->controller()->dataSource();
    return s ? s->dataSet() : nullptr;
}

db::DataSet *TFStdAdo::detailDataSet() const
{
    grid::DataSource *s = DBD->controller()->dataSource();
    return s ? s->dataSet() : nullptr;
}

void TFStdAdo::PCChange(QObject *)
{
    core::SqlWaitCursor busy;
    const int page = activePageIndex();
    // The detail data set is handled only while the TSD page exists. It is opened on page 2 and
    // closed on any other page.
    if (db::DataSet *d = PC->page(QStringLiteral("TSD")) ? detailDataSet() : nullptr) {
        if (page == 2) {
            try {
                d->open();
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &) {
                // If a TDDSet fails to open, missing fields are added, but it is not reopened
                // here; the balance is still attempted below.
                if (auto *dd = qobject_cast<core::TDDSet *>(d))
                    core::AddMissingFields(*dd);
            }
            try {
                // With both BORC and ALACAK, BABHesapla fills the balance. With only BORC, a total
                // right-justified to 18 characters is shown. With neither, DBakiye keeps its old
                // text.
                const bool borc = d->findField(QStringLiteral("BORC")) != nullptr;
                const bool alacak = d->findField(QStringLiteral("ALACAK")) != nullptr;
                if (borc && alacak)
                    DBakiye->setText(
                        core::BABHesapla(*d, QStringLiteral("BORC"), QStringLiteral("ALACAK")));
                else if (borc)
                    DBakiye->setText(
                        QStringLiteral("Bakiye : ")
                        + fmt::formatFloat(QStringLiteral("#,##0.00"),
                                           core::BakiyeHesapla(*d, QStringLiteral("BORC"),
                                                               QString()))
                              .rightJustified(18));
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &) {
                core::ShowMsg(QStringLiteral("Bakiye Hesaplanamadı "));
            }
        } else {
            d->close();
        }
    }
    // The record detail's open state is noted before opening, so leaving page 1 closes it only if
    // it was not already open.
    if (db::DataSet *rd = recordDetailDataSet()) {
        if (page == 1) {
            tAcikRD = rd->isActive();
            rd->open();
        } else if (!tAcikRD) {
            rd->close();
        }
    }
    showPageCaption(page);
}

void TFStdAdo::BtnDetayClick()
{
    // Without a detail page the button does nothing.
    if (!PC->page(QStringLiteral("TSD")))
        return;
    showPageIndex(2);
    PCChange(PC);
}

void TFStdAdo::RecordNoShow()
{
    // A closed list counts as 0 records.
    const qint64 count = tDBG->isActive() ? tDBG->recordCount() : 0;
    LCount->setText(RecordCountText(count, tDBG->eTop, core::gv().TranslationOn));
}

void TFStdAdo::FormCloseQuery(bool &canClose)
{
    TFormML::FormCloseQuery(canClose);
}

void TFStdAdo::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    // Pending edits are posted. If posting fails, the error is shown and the edit cancelled, so
    // the window still closes; an Abort skips both.
    if (dsDBG->state() != db::DataSetState::Browse && tDBG->isActive()) {
        try {
            tDBG->post();
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            core::ShowMsg(exceptionText(e) + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."));
            tDBG->cancel();
        }
    }
    try {
        // The filter is dropped while the current row stays the same, by returning to its row id.
        if (tDBG->filtered()) {
            const qint64 id = tDBG->rowId();
            tDBG->setFiltered(false);
            tDBG->gotoRowId(id);
        }
        // The list is closed only if this window opened it.
        if (!tAcik)
            tDBG->close();
        core::ShowStatus(QString());
        if (PC->page(QStringLiteral("TSD"))) {
            if (db::DataSet *d = detailDataSet()) {
                // Unsaved detail edits are cancelled, not posted.
                if (d->isActive() && d->state() != db::DataSetState::Browse)
                    d->cancel();
                if (!tAcikD)
                    d->close();
            }
        }
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        core::ShowMsg(exceptionText(e) + QStringLiteral(" : Table Kapatılamıyor"));
    }
    SecModu = false;
    // In MDI mode a non-modal window removes its tab and is freed on close.
    if (core::gv().MdiMode && !Modal) {
        RemoveFormTab(this);
        action = CloseAction::Free;
    }
}

void TFStdAdo::FormDeactivate()
{
    if (FormTabs())
        ClearFormTabSelection();
}

void TFStdAdo::changeEvent(QEvent *event)
{
    TFormML::changeEvent(event);
    // Losing activation counts as deactivation, which clears the tab selection.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        guarded([this] { FormDeactivate(); });
}

void TFStdAdo::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    // Panel3 is centred again after each resize.
    centrePanel3();
}

} // namespace nv::forms
