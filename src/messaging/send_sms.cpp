/*
 * TFSendSMS builds a two-tab dialog. One tab holds the message with cancel and send-to-selection
 * buttons; the other holds the credentials, the credit and originator, and a send to a single
 * number. FormCreate reads the CRMSMS flags and fills the shared SmsValues with addresses and
 * templates. btnSendClick checks the inputs and sends one message by the path ChooseSmsPath picks,
 * and btnGetCreditOriginatorClick fetches the balance the same way. With a recipient grid set,
 * BitBtn1Click loads the stored credentials, fetches the credit, starts a run log and calls
 * btnSendClick once for each selected row's CEPTEL. URLPostSMS, XMLPOST and GetInfo throw
 * nv::Error on failed HTTP.
 */
#include "messaging/send_sms.h"

#include "core/data/logs.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_registry.h"
#include "lang/dictionary.h"
#include "messaging/sms_requests.h"
#include "platform/app_folder.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_field.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace nv::messaging
{

namespace
{

// Every key this window reads, except the credentials in BitBtn1Click, comes from this section.
const QString kCrmSms = QStringLiteral("CRMSMS");

void info(const QString &text)
{
    prompt::show(prompt::Kind::Information, text);
}

// A setting whose stored empty value means its default (an address that was empty before the
// provider's host was configured).
QString readOrDefault(const QString &key, const QString &defaultValue)
{
    // Example: a stored "" and a missing key both give defaultValue.
    const QString value = core::ReadConfig(kCrmSms, key, defaultValue);
    return value.isEmpty() ? defaultValue : value;
}

bool ok(const net::HttpReply &reply)
{
    // Only a reply with no transport error and a 2xx status counts; e.g. 302 or 404 fails.
    return reply.error.isEmpty() && reply.status >= 200 && reply.status <= 299;
}

QString failure(const net::HttpReply &reply)
{
    // Gives "HTTP 404" when the server answered, or the transport error text when it did not.
    return reply.error.isEmpty() ? QStringLiteral("HTTP ") + QString::number(reply.status)
                                 : reply.error;
}

template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = named(new QPushButton(caption, parent), name);
    // With auto-default off, pressing Enter in a line edit does not press a button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFSendSMS::TFSendSMS(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FSendSMS"));
    setWindowTitle(QStringLiteral("Mobilus SMS"));
    resize(430, 330);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1);

    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Mesaj"));
    auto *first = new QVBoxLayout(TabSheet1);
    GroupBox1 = named(new QGroupBox(QStringLiteral("Mesajınız"), TabSheet1), "GroupBox1");
    auto *g1 = new QVBoxLayout(GroupBox1);
    memMsg = named(new QPlainTextEdit(GroupBox1), "memMsg");
    g1->addWidget(memMsg, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn2 = button(QStringLiteral("&Vazgeç"), "BitBtn2", GroupBox1);
    BitBtn1 = button(QStringLiteral("&Mesajı Gönder"), "BitBtn1", GroupBox1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    g1->addLayout(buttons);
    first->addWidget(GroupBox1);

    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("Ayarlar"));
    auto *second = new QVBoxLayout(TabSheet2);
    GroupBox2 = named(new QGroupBox(QStringLiteral("Kredi - Originator Bilgileri"), TabSheet2),
                      "GroupBox2");
    auto *g2 = new QFormLayout(GroupBox2);
    txtCredit = named(new QLineEdit(GroupBox2), "txtCredit");
    cmbOriginator = named(new QComboBox(GroupBox2), "cmbOriginator");
    cmbOriginator->setEditable(true);
    btnGetCreditOriginator =
        button(QStringLiteral("Bilgileri İste"), "btnGetCreditOriginator", GroupBox2);
    g2->addRow(QStringLiteral("Kredi"), txtCredit);
    g2->addRow(QStringLiteral("Originator"), cmbOriginator);
    g2->addRow(btnGetCreditOriginator);
    second->addWidget(GroupBox2);

    GroupBox3 = named(new QGroupBox(QStringLiteral("Kullanıcı Bilgileri"), TabSheet2), "GroupBox3");
    auto *g3 = new QFormLayout(GroupBox3);
    txtUser = named(new QLineEdit(GroupBox3), "txtUser");
    txtPw = named(new QLineEdit(GroupBox3), "txtPw");
    txtPw->setEchoMode(QLineEdit::Password);
    txtCompany = named(new QLineEdit(GroupBox3), "txtCompany");
    g3->addRow(QStringLiteral("Kullanıcı"), txtUser);
    g3->addRow(QStringLiteral("Şifre"), txtPw);
    g3->addRow(QStringLiteral("Şirket"), txtCompany);
    second->addWidget(GroupBox3);

    GroupBox4 = named(new QGroupBox(QStringLiteral("Özel Mesaj"), TabSheet2), "GroupBox4");
    auto *g4 = new QFormLayout(GroupBox4);
    txtGSMNu = named(new QLineEdit(GroupBox4), "txtGSMNu");
    btnSend = button(QStringLiteral("Gönder"), "btnSend", GroupBox4);
    g4->addRow(QStringLiteral("GSM Numarası"), txtGSMNu);
    g4->addRow(btnSend);
    second->addWidget(GroupBox4);
    second->addStretch(1);

    // BitBtn2 closes with mrCancel; the window is then centred on the primary screen, if there is
    // one.
    setCancelButton(BitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(forms::mrCancel); });
    connect(BitBtn1, &QPushButton::clicked, this, guard([this](bool) { BitBtn1Click(); }));
    connect(btnGetCreditOriginator, &QPushButton::clicked, this,
            guard([this](bool) { btnGetCreditOriginatorClick(); }));
    connect(btnSend, &QPushButton::clicked, this, guard([this](bool) { btnSendClick(); }));

    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFSendSMS::FormCreate()
{
    TFormML::FormCreate();
    // Every field is emptied on each create, so no user, password or number is carried over from
    // earlier.
    for (QLineEdit *e : {txtCredit, txtUser, txtPw, txtCompany, txtGSMNu})
        e->clear();
    cmbOriginator->clear();
    memMsg->clear();
    // Each flag is true only for a stored "1"; anything else, or a missing key, means off.
    m_urlPost = core::ReadConfig(kCrmSms, QStringLiteral("URL Post SMS Aktif"),
                                 QStringLiteral("0")) == QLatin1String("1");
    m_xmlPost = core::ReadConfig(kCrmSms, QStringLiteral("XML Post SMS Aktif"),
                                 QStringLiteral("0")) == QLatin1String("1");
    SmsValues &v = smsValues();
    v.urlPostAddress =
        readOrDefault(QStringLiteral("URL Post SMS Adresi"), DefaultUrlPostAddress());
    v.urlBalanceAddress = readOrDefault(QStringLiteral("URL Bakiye SMS Adresi"), v.urlPostAddress);
    v.messageTemplate =
        readOrDefault(QStringLiteral("SMS Mesaj XML Sablon"), DefaultMessageTemplate());
    v.creditTemplate =
        readOrDefault(QStringLiteral("SMS Get Kredit XML Sablon"), DefaultCreditTemplate());
}

void TFSendSMS::setRecipientGrid(grid::GridController *grid)
{
    // A non-null grid makes BitBtn1 send to the grid's selection instead of to a single number.
    m_recipients = grid;
}

QString TFSendSMS::message() const
{
    // Editor line breaks become CRLF: "a\nb" is sent as "a\r\nb".
    return memMsg->toPlainText().split(u'\n').join(QStringLiteral("\r\n"));
}

void TFSendSMS::logLine(const QString &line)
{
    const SmsValues &v = smsValues();
    // smsValues().now must be set; it is called without a check.
    const QDateTime now = v.now();
    // During a bulk run every line goes to the one runLogName; otherwise the name is made from the
    // current time.
    core::AppendActionLog(v.runLogName.isEmpty() ? SmsRunLogName(now) : v.runLogName, line, now);
}

void TFSendSMS::btnSendClick()
{
    const QString user = txtUser->text().trimmed();
    const QString password = txtPw->text();
    const QString company = txtCompany->text().trimmed();
    // The company is optional only in XML mode, and the password is not trimmed.
    if (user.isEmpty() || password.isEmpty() || (!m_xmlPost && company.isEmpty())) {
        info(QStringLiteral("Lütfen kullanıcı bilgilerinizi tam olarak giriniz"));
        return;
    }
    // Outside XML mode, a credit and an originator must already have been fetched
    // (btnGetCreditOriginatorClick).
    if (!m_xmlPost && (txtCredit->text().trimmed().isEmpty() ||
                       cmbOriginator->currentText().trimmed().isEmpty())) {
        info(QStringLiteral("Lütfen \"Bilgileri İste\" butonuna basarak\n"
                            "Kredi ve Originator bilgilerinizi ayarlayınız"));
        return;
    }
    if (memMsg->toPlainText().trimmed().isEmpty()) {
        info(QStringLiteral("Lütfen mesajınızı giriniz"));
        return;
    }
    const QString number = txtGSMNu->text().trimmed();
    if (number.isEmpty()) {
        info(QStringLiteral("Lütfen telefon numarasını giriniz"));
        return;
    }
    const QString text = message();
    // The path depends on the "SMS Firma" setting and the two flags. Errors thrown by the senders
    // leave this method, and in a bulk run that stops the remaining rows.
    const SmsPath path = ChooseSmsPath(core::ReadConfig(kCrmSms, QStringLiteral("SMS Firma"), {}),
                                       m_urlPost, m_xmlPost);
    switch (path) {
    case SmsPath::Soap:
        // Only the SOAP path logs the provider's result text; the XML and gateway paths log just
        // the number, and the form path logs nothing.
        logLine(number + u' ' + SoapSendResultText(TTMesajSendSMS(text, number)));
        break;
    case SmsPath::UrlForm:
        // apiNo "1" is the send request, and the originator goes out as "baslik".
        URLPostSMS({{QStringLiteral("apiNo"), QStringLiteral("1")},
                    {QStringLiteral("user"), user},
                    {QStringLiteral("pass"), password},
                    {QStringLiteral("mesaj"), text},
                    {QStringLiteral("numaralar"), number},
                    {QStringLiteral("baslik"), cmbOriginator->currentText()}});
        break;
    case SmsPath::XmlPost: {
        const SmsTemplateValues values{user, password, company, text, number};
        const SmsValues &v = smsValues();
        // The filled template is sent, and a separate rendering of it is what XMLPOST logs.
        XMLPOST(FillSmsTemplate(v.messageTemplate, values), v.urlPostAddress,
                ShownSmsTemplate(v.messageTemplate, values));
        logLine(number);
        break;
    }
    case SmsPath::Gateway:
        GetInfo(GatewaySendBody(user, company, password, text, number));
        logLine(number);
        break;
    }
}

void TFSendSMS::btnGetCreditOriginatorClick()
{
    const QString user = txtUser->text().trimmed();
    const QString password = txtPw->text();
    const QString company = txtCompany->text().trimmed();
    // Here the company is required even in XML mode, unlike in btnSendClick.
    if (user.isEmpty() || password.isEmpty() || company.isEmpty()) {
        info(QStringLiteral("Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz"));
        return;
    }
    const SmsValues &v = smsValues();
    if (m_urlPost) {
        // The raw reply body becomes the credit text; the originator list is left as it was.
        txtCredit->setText(URLPostSMS({{QStringLiteral("apiNo"), QStringLiteral("2")},
                                       {QStringLiteral("user"), user},
                                       {QStringLiteral("pass"), password}}));
        return;
    }
    if (m_xmlPost) {
        const SmsTemplateValues values{user, password, company, {}, {}};
        txtCredit->setText(XMLPOST(FillSmsTemplate(v.creditTemplate, values), v.urlBalanceAddress,
                                   ShownSmsTemplate(v.creditTemplate, values)));
        return;
    }
    QString reply;
    try {
        // Any nv::Error from the gateway is replaced by message 393; ShowErrorAndAbort ends the
        // handler.
        reply = GetInfo(GatewayCreditBody(user, company, password));
    } catch (const Error &) {
        core::ShowErrorAndAbort(QStringLiteral("Sunucudan bilgi alınamıyor. (393)"));
    }
    // A code reply was shown already.
    if (reply.isEmpty())
        return;
    // An unparsable reply gives 397. Otherwise the first originator is selected, or none (-1) when
    // the list is empty.
    const std::optional<CreditReply> credit = SplitCreditReply(reply);
    if (!credit)
        core::ShowErrorAndAbort(QStringLiteral("Rapor bilgisi işlenemiyor. (397)"));
    txtCredit->setText(credit->credit);
    cmbOriginator->clear();
    cmbOriginator->addItems(credit->originators);
    cmbOriginator->setCurrentIndex(credit->originators.isEmpty() ? -1 : 0);
}

void TFSendSMS::BitBtn1Click()
{
    if (m_recipients) {
        if (memMsg->toPlainText().trimmed().isEmpty()) {
            info(QStringLiteral("Lütfen mesajınızı giriniz"));
            return;
        }
        if (!core::Confirm(QStringLiteral("Mesaj Seçili Tüm Kişilere Gönderilecektir")))
            return;
        const QString smsSection = QStringLiteral("SMS");
        // The bulk run overwrites whatever was typed with the "SMS" section's user, company and
        // password.
        txtUser->setText(core::ReadConfig(smsSection, QStringLiteral("SMS Kullanıcı Kodu"),
                                          QStringLiteral("NORVANI")));
        txtCompany->setText(
            core::ReadConfig(smsSection, QStringLiteral("SMS Şirket"), QStringLiteral("DK4315")));
        txtPw->setText(core::ReadProtectedConfig(smsSection, QStringLiteral("SMS Şifre"), {}));
        if (txtPw->text().isEmpty()) {
            const QString caption = lang::Tr(QStringLiteral("Şifre"));
            // The password is asked for only when none is stored; cancelling stops before anything
            // is sent.
            const std::optional<QString> typed = prompt::askPassword(caption, caption);
            if (!typed)
                return;
            txtPw->setText(*typed);
        }
        // Fetching the credit first fills the originator and credit that btnSendClick requires
        // outside XML mode.
        btnGetCreditOriginatorClick();
        SmsValues &v = smsValues();
        // The log name is fixed once, so the message line and every number of this run go to one
        // file.
        v.runLogName = SmsRunLogName(v.now());
        logLine(message());
        db::DataSet *rows = m_recipients->dataSet();
        QList<qint64> selected = m_recipients->selectedRowIds();
        // The selection is walked from last to first; rows that can't be reached or have an empty
        // CEPTEL are skipped, and each number is sent through btnSendClick, which checks the
        // inputs again.
        for (qsizetype i = selected.size() - 1; i >= 0; --i) {
            if (!rows || !rows->gotoRowId(selected.at(i)))
                continue;
            const QString mobile = rows->fieldByName(QStringLiteral("CEPTEL"))->asString();
            if (mobile.trimmed().isEmpty())
                continue;
            txtGSMNu->setText(mobile);
            btnSendClick();
        }
        // The run log is opened from the program's Actions folder before the dialog closes with
        // mrOk.
        forms::OpenInNotepad(ensureProgramFolder(QStringLiteral("Actions")) + v.runLogName);
        done(forms::mrOk);
        return;
    }
    // Without a grid, a send happens only while one of these three windows exists; otherwise the
    // click does nothing.
    for (const char *frontOffice : {"FOnburoR", "FOnburoI", "FOnburoO"}) {
        if (forms::FindForm(QLatin1String(frontOffice))) {
            btnSendClick();
            info(QStringLiteral("SMS Gönderim İsteği Operatöre Gönderildi."));
            done(forms::mrOk);
            return;
        }
    }
}

QString TFSendSMS::TTMesajSendSMS(const QString &message, const QString &number)
{
    // The user and company are trimmed and the password is sent as typed; the result text goes to
    // SoapSendResultText.
    return GetService1Soap()->sendSingleSMS(txtUser->text().trimmed(), txtPw->text(), number,
                                            message, txtCompany->text().trimmed(),
                                            QStringLiteral("0"), QStringLiteral("0"));
}

QString TFSendSMS::TTMesajSMSDurum(const QString &messageId)
{
    return GetService1Soap()->getSmsDetailFromID(txtUser->text().trimmed(), txtPw->text(),
                                                 messageId);
}

QString TFSendSMS::URLPostSMS(const QList<std::pair<QString, QString>> &fields)
{
    const SmsValues &v = smsValues();
    const net::HttpReply reply =
        net::httpPostForm(v.urlPostAddress, fields, v.urlFormOptions, SmsPlainHttpAllowed());
    // The error names the address and the failure, e.g. "<addr> Sayfa Açılamadı.HTTP 500".
    if (!ok(reply))
        throw Error(QLatin1Char('<') + v.urlPostAddress + QStringLiteral("> Sayfa Açılamadı.") +
                    failure(reply));
    return QString::fromUtf8(reply.body);
}

QString TFSendSMS::XMLPOST(const QString &body, const QString &address, const QString &shownBody)
{
    const SmsValues &v = smsValues();
    // The daily log name is taken once, so both lines of a call go to the same file; on failure
    // only the "Gönderilen" line is written.
    const QString log = SmsDailyLogName(v.now().date());
    core::AppendActionLog(log, QStringLiteral("Gönderilen :") + shownBody, v.now());
    const net::HttpReply reply = net::httpPost(address, body.toUtf8(), "text/xml; charset=utf-8",
                                               v.httpOptions, SmsPlainHttpAllowed());
    if (!ok(reply))
        throw Error(QLatin1Char('<') + address + QStringLiteral("> ") + failure(reply));
    const QString answer = QString::fromUtf8(reply.body);
    core::AppendActionLog(log, QStringLiteral("Sms Sonuç:") + answer, v.now());
    return answer;
}

QString TFSendSMS::GetInfo(const QString &body)
{
    const SmsValues &v = smsValues();
    const QString address = GatewayAddress();
    const QString scheme = QUrl(address).scheme().toLower();
    // The gateway address has to be https, or http when plain http is allowed; an empty address
    // gives 283.
    if (address.isEmpty() || !(scheme == QLatin1String("https") ||
                               (scheme == QLatin1String("http") && SmsPlainHttpAllowed())))
        throw Error(QStringLiteral("HTTP isteği yapılamadı. (283)"));
    const net::HttpReply reply = net::httpGetWithBody(
        address, body.toUtf8(), "text/xml; charset=utf-8", v.httpOptions, SmsPlainHttpAllowed());
    // A transport failure with no status gives 285; any other non-2xx reply, or an error alongside
    // a status, gives 287.
    if (!reply.error.isEmpty() && reply.status == 0)
        throw Error(QStringLiteral("Sorgu bilgisi gönderilemedi. (285)"));
    if (!ok(reply))
        throw Error(QStringLiteral("Dönüş bilgisi alınamadı. (287)"));
    const QString answer = QString::fromUtf8(reply.body);
    const QString code = GatewayCodeText(answer.trimmed());
    // A reply the gateway maps to code text is shown to the user and returned as "", which callers
    // treat as already reported.
    if (!code.isEmpty()) {
        info(code);
        return {};
    }
    return answer;
}

} // namespace nv::messaging
