/*
 * TFRehber builds a list and record window over the REHBER table. The constructor sets up the
 * dataset, the grid columns, the record page's editors bound to dsDBG, and a menu whose actions
 * use F2 to F4. FormShow reloads two combos from option files each time the window is shown. Each
 * action works on one of two things: the current row, read through rowValue, or the grid's
 * selection, walked by forSelectedLastFirst. Web and mail URLs are built only by the checking
 * functions at the top, and F3 copies current accounts into the book with one INSERT that
 * CariEkleSql builds for the connection's dialect.
 */
#include "messaging/rehber.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_registry.h"
#include "forms/base/option_files.h"
#include "lang/dictionary.h"
#include "messaging/send_sms.h"
#include "platform/app_folder.h"
#include "platform/db/dataset_field.h"
#include "platform/error.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/ui/guard.h"

#include <algorithm>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace nv::messaging
{

namespace
{

// The list's columns in the table's order (all but ADRESTUR and FIRMAID), with their captions
// and whether they show at first.
struct ListColumn {
    // The REHBER field name; it becomes the grid column's field.
    const char *field;
    // Header text as UTF-8; any "&" in it is removed when the column is made.
    const char *caption;
    // Fields left false start hidden; seven columns start visible.
    bool visible = false;
};
const ListColumn kColumns[] = {
    {"COUNTER", "Sıra No"},
    {"ADISOYADI", "Adı Soyadı", true},
    {"DYERI", "Doğum Yeri"},
    {"BABAADI", "Baba Adı"},
    {"DTARIHI", "Doğum Tarihi"},
    {"CINSIYETI", "Cinsiyeti"},
    {"YAZISMA", "Yazışma"},
    {"NOT", "Not"},
    {"FIRMA", "Firma", true},
    {"ISADRES", "İş Adresi"},
    {"ISADRES2", "İş Adresi 2"},
    {"ISADRES3", "İl / Ülke"},
    {"ISPKODU", "Posta Kodu"},
    {"VD", "VDairesi"},
    {"VDNO", "VD No"},
    {"EMAIL", "E&Mail ", true},
    {"ISTEL", "I. Tel", true},
    {"ISTEL2", "II. Tel"},
    {"ISTEL3", "III. Tel"},
    {"ISFAXNO", "Fax"},
    {"CEPTEL", "Cep Tel", true},
    {"EVADRES", "Ev Adresi"},
    {"EVADRES2", "Ev Adresi 2"},
    {"EVADRES3", "Şehir"},
    {"EVPKODU", "Ev Posta Kodu"},
    {"EVTEL", "Ev Tel"},
    {"EVFAX", "Ev Fax"},
    {"GRUBU", "Grubu", true},
    {"GOREVI", "Görevi", true},
    {"ARACTEL", "Araç"},
    {"NOTLAR", "Görüşmeler"},
    {"WEB", "Web"},
    {"OzelKod1", "ÖzelKod1"},
    {"OzelKod2", "Özel Kod2"},
};

const QStringList kGroups = {
    QStringLiteral("VIP"),         QStringLiteral("TOP VIP"),  QStringLiteral("BASIN"),
    QStringLiteral("PROTOKOL"),    QStringLiteral("YURTDISI"), QStringLiteral("YONETICI"),
    QStringLiteral("BLACK"),       QStringLiteral("SAHIBI"),   QStringLiteral("ÖĞRENCİ"),
    QStringLiteral("ÖĞRETMEN"),    QStringLiteral("İŞADAMI"),  QStringLiteral("MÜHENDİS"),
    QStringLiteral("AKADEMISYEN"),
};

const QString kGroupFile = QStringLiteral("TelGrup.txt");
const QString kGenderFile = QStringLiteral("Cins.txt");

// A data-aware editor of the field, named prefix + field.
template <class Editor>
Editor *bound(QWidget *parent, const char *prefix, const char *field, grid::DataSource *source)
{
    // The editor's object name is prefix + field, e.g. "cb" + "GRUBU" gives "cbGRUBU", the same as
    // the member it is stored in.
    auto *e = new Editor(parent);
    e->setObjectName(QLatin1String(prefix) + QLatin1String(field));
    // Every editor binds to the source passed in, which the constructor always sets to dsDBG, so
    // all of them edit the current row of tDBG.
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    return e;
}

// The option file's lines as the combo's items (stored as they read).
void loadChoices(grid::DBComboBox *combo, const QString &file)
{
    // Whatever the option file loads into the combo is read back and passed to setItems, so the
    // data-aware item list matches what the combo shows.
    forms::LoadComboItemsFromFile(combo, file);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    combo->setItems(items);
}

// A mail address as it may stand in a mailto: URL.
QString checkedMailAddress(const QString &address)
{
    // "?" and "&" would start or extend the query part of a mailto URL, and CR or LF could add
    // lines, so stored data could otherwise add mail headers.
    static const QString forbidden = QStringLiteral("?&\r\n");
    const bool bad =
        std::any_of(address.begin(), address.end(), [](QChar c) { return forbidden.contains(c); });
    // An address with no "@" is refused as well; this includes an empty one, so a row without
    // EMAIL throws instead of opening a bare "mailto:".
    if (bad || !address.contains(u'@'))
        throw Error(QStringLiteral("Geçersiz e-posta adresi: ") + address);
    return QString::fromLatin1(QUrl::toPercentEncoding(address, "@+"));
}

} // namespace

QString MailtoList(const QStringList &addresses)
{
    QString out = QStringLiteral("mailto:");
    for (const QString &a : addresses) {
        // Entries that are empty or only spaces are skipped rather than refused.
        const QString address = a.trimmed();
        if (!address.isEmpty())
            out += checkedMailAddress(address) + u';';
    }
    return out;
}

// The body is percent-encoded with no exceptions, so "&", "=" or "?" in the text cannot begin new
// mailto fields.
QString MailtoWithBody(const QString &address, const QString &body)
{
    return QStringLiteral("mailto:") + checkedMailAddress(address.trimmed()) +
           QStringLiteral("?body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

QString CheckedWebAddress(const QString &value)
{
    // fromUserInput turns "example.org" into an http URL and a local path into a file URL; the
    // scheme test below then refuses the file URL.
    const QUrl url = QUrl::fromUserInput(value.trimmed());
    const QString scheme = url.scheme().toLower();
    // Anything invalid, with no host, or with a scheme other than http or https is refused; the
    // value is compared case-insensitively, so "HTTPS" passes.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw Error(QStringLiteral("Web adresi http ya da https olmalıdır: ") + value);
    // The fully encoded form is returned, so the opener receives escapes rather than raw spaces or
    // non-ASCII.
    return url.toString(QUrl::FullyEncoded);
}

TFRehber::TFRehber(QWidget *parent) : TFStdDev(parent)
{
    setWindowTitle(QStringLiteral("Rehber"));
    // The list shows REHBER ordered by COUNTER.
    tDBG->eTableName = QStringLiteral("REHBER");
    tDBG->eOrder = QStringLiteral("COUNTER");
    grid::GridController *g = DBG->controller();
    // Multi-select is on because SMS, e-mail and the selected-row walk all act on the grid's
    // selection.
    g->setMultiSelect(true);
    for (const ListColumn &c : kColumns) {
        grid::GridColumn *column = g->addColumn(QString::fromLatin1(c.field));
        // A header shows no mnemonic: the label's "&" goes.
        column->setCaption(QString::fromUtf8(c.caption).remove(u'&').trimmed());
        column->setVisible(c.visible);
    }

    // These lambdas build the data-aware editors, all bound to dsDBG with the prefixes "E", "cb"
    // and "mm".
    const auto edit = [this](QWidget *parent, const char *field) {
        return bound<grid::DBEdit>(parent, "E", field, dsDBG);
    };
    const auto combo = [this](QWidget *parent, const char *field, const QStringList &items) {
        auto *c = bound<grid::DBComboBox>(parent, "cb", field, dsDBG);
        c->setItems(items);
        return c;
    };
    const auto memo = [this](QWidget *parent, const char *field) {
        return bound<grid::DBMemo>(parent, "mm", field, dsDBG);
    };
    const auto pushButton = [](QWidget *parent, const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, pressing Enter in an editor does not press the nearest button.
        b->setAutoDefault(false);
        return b;
    };

    // "Özet Bilgi" in two columns.
    GBOzet = new QGroupBox(QStringLiteral("Özet Bilgi"), TSR);
    GBOzet->setObjectName(QStringLiteral("GBOzet"));
    auto *ozet = new QHBoxLayout(GBOzet);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    ozet->addLayout(left, 1);
    ozet->addLayout(right, 1);
    left->addRow(QStringLiteral("Adı Soyadı"), edit(GBOzet, "ADISOYADI"));
    left->addRow(QStringLiteral("Doğum Yeri"), edit(GBOzet, "DYERI"));
    left->addRow(QStringLiteral("Doğum Tarihi"),
                 bound<grid::DBDateEdit>(GBOzet, "E", "DTARIHI", dsDBG));
    left->addRow(QStringLiteral("Baba Adı"), edit(GBOzet, "BABAADI"));
    // NOT gets an edit here and also the mmNOT memo on the Notlar tab; both are bound to the same
    // field.
    left->addRow(QStringLiteral("Not"), edit(GBOzet, "NOT"));
    cbYAZISMA = combo(GBOzet, "YAZISMA",
                      {QStringLiteral("EV"), QStringLiteral("IS"), QStringLiteral("EMAIL")});
    right->addRow(QStringLiteral("Yazışma"), cbYAZISMA);
    // kGroups is only the starting list; FormShow replaces it from TelGrup.txt.
    cbGRUBU = combo(GBOzet, "GRUBU", kGroups);
    btnGrup = pushButton(GBOzet, QStringLiteral("..."), "btnGrup");
    btnGrup->setToolTip(QStringLiteral("Grup Listesi"));
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(cbGRUBU, 1);
    groupRow->addWidget(btnGrup);
    right->addRow(QStringLiteral("Grubu"), groupRow);
    cbCINSIYETI = combo(GBOzet, "CINSIYETI", {QStringLiteral("Bay"), QStringLiteral("Bayan")});
    right->addRow(QStringLiteral("Cinsiyeti"), cbCINSIYETI);
    right->addRow(QStringLiteral("E&Mail "), edit(GBOzet, "EMAIL"));
    right->addRow(QStringLiteral("ÖzelKod1"), edit(GBOzet, "OzelKod1"));
    right->addRow(QStringLiteral("Özel Kod2"), edit(GBOzet, "OzelKod2"));

    PCAdres = new QTabWidget(TSR);
    PCAdres->setObjectName(QStringLiteral("PCAdres"));
    TSAdresler = new QWidget(PCAdres);
    TSAdresler->setObjectName(QStringLiteral("TSAdresler"));
    PCAdres->addTab(TSAdresler, QStringLiteral("Adresler"));
    auto *addresses = new QHBoxLayout(TSAdresler);

    GBIsAdresi = new QGroupBox(QStringLiteral("İş Adresi"), TSAdresler);
    GBIsAdresi->setObjectName(QStringLiteral("GBIsAdresi"));
    auto *work = new QFormLayout(GBIsAdresi);
    work->addRow(QStringLiteral("Görevi"), edit(GBIsAdresi, "GOREVI"));
    work->addRow(QStringLiteral("I. Tel"), edit(GBIsAdresi, "ISTEL"));
    work->addRow(QStringLiteral("II. Tel"), edit(GBIsAdresi, "ISTEL2"));
    work->addRow(QStringLiteral("III. Tel"), edit(GBIsAdresi, "ISTEL3"));
    work->addRow(QStringLiteral("Fax"), edit(GBIsAdresi, "ISFAXNO"));
    work->addRow(QStringLiteral("Cep Tel"), edit(GBIsAdresi, "CEPTEL"));
    work->addRow(QStringLiteral("Firma"), edit(GBIsAdresi, "FIRMA"));
    work->addRow(QStringLiteral("Adres"), edit(GBIsAdresi, "ISADRES"));
    work->addRow(QString(), edit(GBIsAdresi, "ISADRES2"));
    work->addRow(QStringLiteral("Posta Kodu"), edit(GBIsAdresi, "ISPKODU"));
    work->addRow(QStringLiteral("İl / Ülke"), edit(GBIsAdresi, "ISADRES3"));
    work->addRow(QStringLiteral("VDairesi"), edit(GBIsAdresi, "VD"));
    work->addRow(QStringLiteral("VD No"), edit(GBIsAdresi, "VDNO"));
    btnWeb = pushButton(GBIsAdresi, QStringLiteral("Web"), "btnWeb");
    btnEmail = pushButton(GBIsAdresi, QStringLiteral("e-mail"), "btnEmail");
    auto *webRow = new QHBoxLayout;
    webRow->addWidget(edit(GBIsAdresi, "WEB"), 1);
    webRow->addWidget(btnWeb);
    webRow->addWidget(btnEmail);
    work->addRow(QStringLiteral("Web"), webRow);
    addresses->addWidget(GBIsAdresi, 1);

    GBEvAdresi = new QGroupBox(QStringLiteral("Ev Adresi"), TSAdresler);
    GBEvAdresi->setObjectName(QStringLiteral("GBEvAdresi"));
    auto *home = new QFormLayout(GBEvAdresi);
    home->addRow(QStringLiteral("Tel"), edit(GBEvAdresi, "EVTEL"));
    home->addRow(QStringLiteral("Fax"), edit(GBEvAdresi, "EVFAX"));
    home->addRow(QStringLiteral("Adres"), edit(GBEvAdresi, "EVADRES"));
    home->addRow(QString(), edit(GBEvAdresi, "EVADRES2"));
    home->addRow(QStringLiteral("Posta Kodu"), edit(GBEvAdresi, "EVPKODU"));
    home->addRow(QStringLiteral("Şehir"), edit(GBEvAdresi, "EVADRES3"));
    home->addRow(QStringLiteral("Araç"), edit(GBEvAdresi, "ARACTEL"));
    addresses->addWidget(GBEvAdresi, 1);

    TSNotlar = new QWidget(PCAdres);
    TSNotlar->setObjectName(QStringLiteral("TSNotlar"));
    PCAdres->addTab(TSNotlar, QStringLiteral("Notlar"));
    auto *notes = new QFormLayout(TSNotlar);
    mmNOT = memo(TSNotlar, "NOT");
    mmNOTLAR = memo(TSNotlar, "NOTLAR");
    notes->addRow(QStringLiteral("Notlar"), mmNOT);
    notes->addRow(QStringLiteral("Görüşmeler"), mmNOTLAR);

    // TSR's layout must already be a QVBoxLayout; the cast is not checked. Index 0 puts the
    // summary box above the tabs, and stretch 1 gives the tabs the spare height.
    auto *record = static_cast<QVBoxLayout *>(TSR->layout());
    record->insertWidget(0, GBOzet);
    record->insertWidget(1, PCAdres, 1);

    // The menu.
    const auto item = [this](QMenu *menu, const char *name, const QString &caption,
                             void (TFRehber::*handler)(), int key = 0) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (key) {
            a->setShortcut(QKeySequence(key));
            // The shortcut works while this window is active, not across the whole application.
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (menu)
            menu->addAction(a);
        else
            StdMenu->addAction(a);
        // The action is also added to the window, so its key works even while the menu is closed.
        addAction(a);
        connect(a, &QAction::triggered, this, guard([this, handler](bool) { (this->*handler)(); }));
        return a;
    };
    AdresYazdir1 = new QMenu(QStringLiteral("&1 Adres Yazdır"), this);
    AdresYazdir1->setObjectName(QStringLiteral("AdresYazdir1"));
    StdMenu->addMenu(AdresYazdir1);
    EtiketBas1 =
        item(AdresYazdir1, "EtiketBas1", QStringLiteral("Etiket Bas"), &TFRehber::EtiketBasClick);
    KucukZarfBas1 = item(AdresYazdir1, "KucukZarfBas1", QStringLiteral("Küçük Zarf Bas"),
                         &TFRehber::KucukZarfBasClick);
    BuyukZarfBas1 = item(AdresYazdir1, "BuyukZarfBas1", QStringLiteral("Büyük Zarf Bas"),
                         &TFRehber::BuyukZarfBasClick);
    SMSGonder1 = item(nullptr, "SMSGonder1", QStringLiteral("F2 SMS Gönder"),
                      &TFRehber::SMSGonderClick, Qt::Key_F2);
    CariKartlariEkle1 = item(nullptr, "CariKartlariEkle1", QStringLiteral("F3 Cari Kartları Ekle"),
                             &TFRehber::CariKartlariEkleClick, Qt::Key_F3);
    EMailAt1 = item(nullptr, "EMailAt1", QStringLiteral("F4 EMail At"), &TFRehber::EMailAtClick,
                    Qt::Key_F4);

    connect(btnGrup, &QPushButton::clicked, this, guard([this](bool) { btnGrupClick(); }));
    connect(btnWeb, &QPushButton::clicked, this, guard([this](bool) { btnWebClick(); }));
    connect(btnEmail, &QPushButton::clicked, this, guard([this](bool) { btnEmailClick(); }));
}

void TFRehber::FormShow()
{
    // F3 is hidden when ActiveModule is 1; CariKartlariEkleClick checks the same visibility, so it
    // cannot run there.
    CariKartlariEkle1->setVisible(core::gv().ActiveModule != 1);
    // The choices are reloaded on every show, before the base FormShow, so edits made to the files
    // take effect when the window is next shown.
    loadChoices(cbGRUBU, kGroupFile);
    loadChoices(cbCINSIYETI, kGenderFile);
    TFStdDev::FormShow();
}

QString TFRehber::rowValue(const QString &field) const
{
    // A closed or empty dataset gives an empty string instead of a field read; callers treat that
    // as "no value".
    if (!tDBG->isActive() || tDBG->isEmpty())
        return {};
    return tDBG->fieldByName(field)->asString();
}

// Walks the selected rows from the last to the first: e.g. ids [5, 9, 2] are visited as 2, 9, 5.
// An id that can't be reached is skipped, and the row that was current is restored afterwards.
template <typename F> void TFRehber::forSelectedLastFirst(F visit)
{
    if (!tDBG->isActive())
        return;
    const qint64 was = tDBG->rowId();
    const QList<qint64> rows = DBG->controller()->selectedRowIds();
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (tDBG->gotoRowId(rows.at(i)))
            visit();
    tDBG->gotoRowId(was);
}

void TFRehber::printLabels(const QString &question, const QString &templateName)
{
    // Declining the question prints nothing and raises no error.
    if (!core::Confirm(question))
        return;
    const forms::StdAdoHooks &hooks = forms::stdAdoHooks();
    // Without a runFr3 hook no report can run, so the call throws with the template's name
    // instead.
    if (!hooks.runFr3)
        throw Error(QStringLiteral("Rapor çalıştırılamıyor: ") + templateName);
    // The report receives tDBG, so it runs over the list's dataset.
    hooks.runFr3(templateName, tDBG, nullptr, nullptr);
}

void TFRehber::EtiketBasClick()
{
    printLabels(QStringLiteral("Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?"),
                QStringLiteral("Etiket.FR3"));
}

void TFRehber::KucukZarfBasClick()
{
    printLabels(QStringLiteral("Listedeki Kayıtlara Küçük Zarf Basılacaktır ; Onaylar mısınız ?"),
                QStringLiteral("KZarf.FR3"));
}

void TFRehber::BuyukZarfBasClick()
{
    printLabels(QStringLiteral("Listedeki Kayıtlara Büyük Zarf Basılacaktır ; Onaylar mısınız ?"),
                QStringLiteral("BZarf.FR3"));
}

void TFRehber::SMSGonderClick()
{
    // The count in the question is the grid's selection, the same rows the SMS window will walk.
    const int count = DBG->controller()->selectedCount();
    if (!core::AskYesNo(
            QString::number(count) +
            lang::Tr(QStringLiteral(" Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? "))))
        return;
    auto *window = qobject_cast<TFSendSMS *>(forms::CreateForm(QStringLiteral("TFSendSMS"), this));
    // A null result means "TFSendSMS" is not registered or is not a TFSendSMS; see
    // RegisterSmsWindows.
    if (!window)
        throw Error(QStringLiteral("TFSendSMS"));
    // Passing the grid switches the SMS window into sending to the selected rows (BitBtn1Click).
    window->setRecipientGrid(DBG->controller());
    forms::ShowModalAndFree(window);
}

QString TFRehber::CariEkleSql(const db::Dialect &d)
{
    // The trimmed title, cut as it would be stored, compared without case as the book's own
    // names are; NOT EXISTS, so a NULL name in the book skips nothing.
    const QString title = QStringLiteral("TRIM(SUBSTR(CARI.UNVANI, 1, 50))");
    const QString name = QStringLiteral("TRIM(R.ADISOYADI)");
    // PostgreSQL compares through citext; other back ends append the dialect's collation to a
    // plain equality.
    const QString same =
        d.isPostgres() ? QStringLiteral("CAST(%1 AS citext) = CAST(%2 AS citext)").arg(name, title)
                       : name + QStringLiteral(" = ") + title + d.textCollation();
    // Every field is cut to a fixed length on insert; note that STATUSU lands in ISADRES3.
    return QStringLiteral(
               "INSERT INTO REHBER (ADISOYADI, ISADRES, ISADRES2, EMAIL, CEPTEL, ISFAXNO, ISTEL, "
               "ISTEL2, GRUBU, ISADRES3) SELECT SUBSTR(CARI.UNVANI, 1, 50), "
               "SUBSTR(CARI.ADRES1, 1, 55), SUBSTR(CARI.ADRES2, 1, 40), SUBSTR(CARI.EMAIL, 1, 50), "
               "SUBSTR(CARI.GSM, 1, 14), SUBSTR(CARI.FAX, 1, 14), SUBSTR(CARI.TEL1, 1, 20), "
               "SUBSTR(CARI.TEL2, 1, 14), SUBSTR(CARI.GRUBU, 1, 10), SUBSTR(CARI.STATUSU, 1, 20) "
               "FROM QMUH_HESAP CARI WHERE NOT EXISTS (SELECT 1 FROM REHBER R WHERE ") +
           same + QStringLiteral(")");
}

void TFRehber::CariKartlariEkleClick()
{
    // Checked again here so that calling the handler directly in module 1 does nothing.
    if (!CariKartlariEkle1->isVisible())
        return;
    if (!core::Confirm(
            QStringLiteral("Rehberde Olmayan Cari Kartlar Eklenecektir; Emin misiniz ?")))
        return;
    // The dataset is closed before the INSERT and reopened afterwards so the list shows the new
    // rows.
    tDBG->close();
    // Reopened whether the statement ran or not.
    try {
        core::RunSql(CariEkleSql(core::MainConnection().dialect()));
    } catch (...) {
        tDBG->open();
        throw;
    }
    tDBG->open();
}

void TFRehber::EMailAtClick()
{
    QStringList addresses;
    // Rows with an empty EMAIL give "", which MailtoList skips; one bad address aborts the whole
    // mail before anything opens.
    forSelectedLastFirst([&] { addresses << rowValue(QStringLiteral("EMAIL")); });
    forms::OpenDocument(MailtoList(addresses));
}

void TFRehber::btnGrupClick()
{
    // The group file is found in the OPT folder by name, ignoring case, and opened for editing;
    // the combo is reloaded once the call returns.
    forms::OpenInNotepad(resolveNoCase(core::OPTFolder(), kGroupFile));
    loadChoices(cbGRUBU, kGroupFile);
}

void TFRehber::btnWebClick()
{
    const QString web = rowValue(QStringLiteral("WEB"));
    // An empty web value does nothing; a bad one throws from CheckedWebAddress.
    if (web.trimmed().isEmpty())
        return;
    forms::OpenDocument(CheckedWebAddress(web));
}

void TFRehber::btnEmailClick()
{
    // The body is the logged-in user's name, or empty when FSDM is null; an empty EMAIL throws
    // because it has no "@".
    forms::OpenDocument(MailtoWithBody(rowValue(QStringLiteral("EMAIL")),
                                       core::FSDM ? core::FSDM->UserName : QString()));
}

void RegisterSmsWindows()
{
    // The names registered here are the ones CreateForm looks up; SMSGonderClick relies on
    // "TFSendSMS".
    forms::RegisterFormClass<TFRehber>(QStringLiteral("TFRehber"));
    forms::RegisterFormClass<TFSendSMS>(QStringLiteral("TFSendSMS"));
}

} // namespace nv::messaging
