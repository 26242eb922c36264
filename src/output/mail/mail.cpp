/*
 * Sets up the SMTP client from the MailServer settings and sends report mails through it, keeping
 * the client and the message in the shared output state. SendMail builds a new client through
 * ConfigureSmtp when there is none, or when the mail number starts a new batch. It then fills the
 * shared message and sends it. An empty recipient list opens the mail form, and ShowMailForm
 * writes recipients, subject, body and CC into that same message. MailTlsMode maps the stored SSL
 * choice to a TLS mode.
 */
#include "output/mail/mail.h"

#include "core/data/logs.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "forms/base/form_ml.h"
#include "forms/base/modal.h"
#include "forms/prompts/wait_window.h"
#include "output/mail/mail_form.h"
#include "output/values/output_state.h"
#include "platform/deployment.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace nv::output
{

namespace {

const QString MailSection = QStringLiteral("MailServer");
const QString MailFallback = QStringLiteral("Rapor Mail");
const QString MailSslKindKey = QStringLiteral(
    "SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)");

QString mailSetting(const QString &key, const QString &defaultValue)
{
    return core::ReadConfig(MailSection, key, defaultValue);
}

// A key of MailServer whose default is the same key of "Rapor Mail".
QString mailSettingOrReport(const QString &key, const QString &defaultValue)
{
    // The MailServer key is read with the "Rapor Mail" value as its default, and that value in
    // turn defaults to `defaultValue`.
    return mailSetting(key, core::ReadConfig(MailFallback, key, defaultValue));
}

bool mailIsOne(const QString &value)
{
    return value.trimmed() == QLatin1String("1");
}

// Raises (error box, action ended) or informs and gives false.
bool mailFail(bool raiseOnError, const QString &text)
{
    if (raiseOnError)
        core::ShowError(text);
    core::ShowMsg(text);
    return false;
}

QStringList mailAddressList(const QString &text)
{
    QStringList out;
    // "a@x, \r\nb@y," gives "a@x" and "b@y": line breaks are removed, blanks trimmed and empty
    // items dropped.
    for (QString a : text.split(QLatin1Char(','))) {
        a.remove(QLatin1Char('\r'));
        a.remove(QLatin1Char('\n'));
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    }
    return out;
}

// "Mail Server Max Mail Sayısı": below 1 or not a number, 25.
int mailsPerConnection()
{
    bool ok = false;
    const int n = mailSetting(QStringLiteral("Mail Server Max Mail Sayısı"), QStringLiteral("25"))
                      .trimmed()
                      .toInt(&ok);
    return ok && n >= 1 ? n : 25;
}

} // namespace

net::SmtpTls MailTlsMode(const MailTlsChoice &c)
{
    net::SmtpTls mode = net::SmtpTls::None;
    // A TLS mode is chosen only when both SSL and TLS are switched on. An unknown kind, such as
    // the -1 default, goes by port: 465 gives Implicit, 587 gives Tried, and any other port gives
    // Required.
    if (c.sslActive && c.tlsUse) {
        switch (c.kind) {
        case 0:
            mode = net::SmtpTls::None;
            break;
        case 1:
            mode = net::SmtpTls::Implicit;
            break;
        case 2:
            mode = net::SmtpTls::Required;
            break;
        case 3:
            mode = net::SmtpTls::Tried;
            break;
        default:
            mode = c.port == 465   ? net::SmtpTls::Implicit
                   : c.port == 587 ? net::SmtpTls::Tried
                                   : net::SmtpTls::Required;
        }
    }
    // With a user name and plain login not allowed by the deployment, None and Tried are raised to
    // Required.
    if (c.hasUser && !c.plainLoginAllowed &&
        (mode == net::SmtpTls::None || mode == net::SmtpTls::Tried))
        mode = net::SmtpTls::Required;
    return mode;
}

bool ConfigureSmtp(bool raiseOnError)
{
    OutputState &st = outputState();
    net::SmtpOptions o;
    o.host = mailSetting(QStringLiteral("Mail Server Host"), QString()).trimmed();
    const QString port = mailSetting(QStringLiteral("Mail Server Port"), QStringLiteral("587"));
    // A non-numeric port reads as 0, which the range check below rejects, naming the text as
    // stored.
    o.port = port.trimmed().toInt();
    o.user = mailSetting(QStringLiteral("Mail Server UserName"), QString()).trimmed();
    o.password = core::ReadProtectedConfig(MailSection, QStringLiteral("Mail Server Password"), {});
    st.MailMessage.senderAddress =
        mailSetting(QStringLiteral("Standart GÖnderen Email Adresi"), QString()).trimmed();
    st.MailMessage.senderName =
        mailSetting(QStringLiteral("Standart GÖnderen Adı"), QStringLiteral("Kesra Bilişim"));

    MailTlsChoice c;
    c.port = o.port;
    bool kindOk = false;
    c.kind = mailSettingOrReport(MailSslKindKey, QStringLiteral("-1")).trimmed().toInt(&kindOk);
    if (!kindOk)
        c.kind = -1;
    c.sslActive = mailIsOne(mailSettingOrReport(QStringLiteral("Mail Server SSL Aktif"), QStringLiteral("0")));
    // The protocol and mode keys are kept with their defaults; TLS 1.2 at least is always used.
    for (const char *method : {"sslvSSLv23", "sslvSSLv3", "sslvTLSv1", "sslvTLSv1_1", "sslvTLSv1_2"})
        mailSetting(QStringLiteral("Mail Server SSL Method %1 Aktif").arg(QLatin1String(method)),
                QStringLiteral("0"));
    mailSetting(QStringLiteral("Mail Server SSL Method sslvSSLv2 Aktif"), QStringLiteral("1"));
    for (const char *mode : {"sslmClient", "sslmBoth", "sslmServer"})
        mailSetting(QStringLiteral("Mail Server SSL Mode %1 Aktif").arg(QLatin1String(mode)),
                QStringLiteral("0"));
    mailSetting(QStringLiteral("Mail Server SSL Mode sslmUnassigned Aktif"), QStringLiteral("1"));
    c.tlsUse = mailIsOne(mailSettingOrReport(QStringLiteral("TLS Kullan"), QStringLiteral("0")));
    c.hasUser = !o.user.isEmpty();
    c.plainLoginAllowed = mailIsOne(deploymentValue(QStringLiteral("Mail"), QStringLiteral("Plain Login Allowed")));
    o.tls = MailTlsMode(c);
    o.caFile = deploymentValue(QStringLiteral("Mail"), QStringLiteral("CA File")).trimmed();
    o.connectTimeoutMs = st.mailConnectTimeoutMs;
    o.totalTimeoutMs = st.mailTotalTimeoutMs;

    // The old client is dropped, so the next SendMail reconfigures.
    if (o.host.isEmpty()) {
        st.SMTP.reset();
        return mailFail(raiseOnError, QStringLiteral("Mail Ayarlarınızı Yapınız"));
    }
    if (o.port <= 0 || o.port > 65535)
        throw Error(QStringLiteral("Geçersiz port: %1").arg(port));
    // The options move into a new client that replaces any previous one.
    st.SMTP = std::make_unique<net::SmtpClient>(std::move(o));
    return true;
}

void ShowMailForm()
{
    TFMailForm *w = forms::MakeForm<TFMailForm>();
    // Freed frees the form on every exit, the Cancel return included.
    struct Freed
    {
        TFMailForm *w;
        ~Freed() { forms::FreeForm(w); }
    } freed{w};
    if (forms::ShowModal(w) != forms::mrOk)
        return;
    if (w->eKime->text().trimmed().isEmpty())
        core::ShowError(QStringLiteral("Gönderilecek Kişi Bilgisi Mevcut Değil!"));
    net::SmtpMessage &m = outputState().MailMessage;
    m.to = mailAddressList(w->eKime->text());
    m.subject = w->eKonu->text();
    m.body = w->eIcerik->toPlainText();
    m.cc = mailAddressList(w->eCC->text());
}

bool SendMail(const QString &recipients, const QString &subject, const QString &body,
              int contentKind, const QString &attachment, int mailNumber, bool raiseOnError,
              const QStringList &bodyLines)
{
    forms::ShowWaitWindow(QStringLiteral("Mail Gönderimi Başlıyor."));
    // Closed hides the wait window on every exit, whether a return or an exception.
    struct Closed
    {
        ~Closed() { forms::HideWaitWindow(); }
    } closed;
    const QString failure = QStringLiteral("Mail Gönderilemedi. Nedeni:");
    OutputState &st = outputState();

    const int n = mailsPerConnection();
    // Mail numbers count from 1: with 25 mails per connection, mails 1, 26 and 51 each get a new
    // client.
    if (!st.SMTP || (mailNumber - 1) % n == 0) {
        st.SMTP.reset();
        forms::SetWaitText(QStringLiteral("Sunucuya bağlanılıyor."));
        try {
            if (!ConfigureSmtp(raiseOnError))
                return false;
        } catch (const Abort &) {
            // An Abort passes through untouched; other errors are reported through mailFail.
            throw;
        } catch (const Error &e) {
            return mailFail(raiseOnError, failure + e.message());
        }
        forms::SetWaitText(QStringLiteral("Sunucuya bağlandı."));
    }

    net::SmtpMessage &m = st.MailMessage;
    m.to = mailAddressList(recipients);
    // CC is cleared on each send; only the mail form below can set it again.
    m.cc.clear();
    m.subject = subject;
    // Non-empty body lines, joined by CR LF, take the place of `body`.
    m.body = bodyLines.isEmpty() ? body : bodyLines.join(QStringLiteral("\r\n"));
    if (m.to.isEmpty())
        ShowMailForm();
    m.html = contentKind == 1;
    // The attachment is sent only when it names an existing file; otherwise the mail goes without
    // one.
    m.attachment = !attachment.isEmpty() && QFileInfo(attachment).isFile() ? attachment : QString();

    forms::SetWaitText(QStringLiteral("Mesaj Gönderiliyor."));
    try {
        st.SMTP->send(m);
    } catch (const Error &e) {
        // Send errors are reported like connection errors, with the error's message after the
        // failure text.
        return mailFail(raiseOnError, failure + e.message());
    }
    forms::SetWaitText(QStringLiteral("Mesaj Gönderildi."));
    return true;
}

} // namespace nv::output
