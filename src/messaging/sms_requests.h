#pragma once
// What the SMS window sends and how it reads the answers, without a widget: the provider
// addresses, the templates and gateway messages (every value XML-escaped), the choice of path,
// the credit reply, the run-log names and the SOAP service's two operations.
#include "platform/net/http_post.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nv::messaging
{

// The module values of the SMS window, kept for the run.
struct SmsValues {
    QString urlPostAddress;    // CRMSMS / "URL Post SMS Adresi"
    QString urlBalanceAddress; // CRMSMS / "URL Bakiye SMS Adresi"
    QString messageTemplate;   // CRMSMS / "SMS Mesaj XML Sablon"
    QString creditTemplate;    // CRMSMS / "SMS Get Kredit XML Sablon"
    // The bulk send's run-log file name ("SMS" ... ".Txt"); empty before the first one.
    QString runLogName;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Every exchange but the URL form's. Each answer is short: a longer one is refused, and the
    // read time-out counts from the request as a whole, so a trickling server cannot hold the
    // window.
    net::HttpOptions httpOptions = smsHttpOptions(10000);
    // The URL form post reads with a time-out of its own.
    net::HttpOptions urlFormOptions = smsHttpOptions(5000);

    static constexpr qint64 MaxAnswerBytes = 1024 * 1024;
    static net::HttpOptions smsHttpOptions(int timeoutMs)
    {
        net::HttpOptions o;
        o.readTimeoutMs = timeoutMs;
        o.totalTimeoutMs = timeoutMs;
        o.maxBodyBytes = MaxAnswerBytes;
        return o;
    }
};
SmsValues &smsValues();
void resetSmsValues();

// "https://" + the host of Deployment.ini [SMS] `hostKey` + `path`; empty without a host. A host
// written with its scheme ("http://127.0.0.1:8080") keeps it.
QString SmsProviderAddress(const QString &hostKey, const QString &path);
QString DefaultUrlPostAddress();
QString GatewayAddress();
QString SoapServiceAddress();
QString SoapDescriptionAddress();
// Deployment.ini [SMS] "Plain HTTP Allowed" is "1".
bool SmsPlainHttpAllowed();

QString DefaultMessageTemplate();
QString DefaultCreditTemplate();

// A template with "[UNAME]", "[PWD]", "[KONU]", "[MESAJ]" and "[TELNO]" replaced at every
// occurrence, each value XML-escaped.
struct SmsTemplateValues {
    QString user, password, konu, message, number;
};
QString FillSmsTemplate(const QString &text, const SmsTemplateValues &values);
// The same with "***" for the password: what the log shows of a body.
QString ShownSmsTemplate(const QString &text, SmsTemplateValues values);

// The gateway's send and credit messages.
QString GatewaySendBody(const QString &user, const QString &company, const QString &password,
                        const QString &message, const QString &number);
QString GatewayCreditBody(const QString &user, const QString &company, const QString &password);
// The text of a gateway code reply ("01" to "16"); empty for any other reply.
QString GatewayCodeText(const QString &reply);

// The credit and the originators of a credit reply: the text before the first line feed, then
// each piece that ends with a line feed (a last piece without one is dropped). Nothing when the
// reply holds no line feed.
struct CreditReply {
    QString credit;
    QStringList originators;
};
std::optional<CreditReply> SplitCreditReply(const QString &reply);

// Which path a send takes: the first that applies.
enum class SmsPath { Soap, UrlForm, XmlPost, Gateway };
SmsPath ChooseSmsPath(const QString &smsFirma, bool urlPostOn, bool xmlPostOn);

// The SOAP send's result as logged: empty for "WP:...", else without "*OK*".
QString SoapSendResultText(const QString &result);

// "SMS" + the whole number of (the time as days since 30.12.1899 × 1000) + ".Txt".
QString SmsRunLogName(const QDateTime &now);
// "Sms_" + dd.mm.yy + ".log".
QString SmsDailyLogName(const QDate &day);

// --- the SOAP service -----------------------------------------------------------------------

// The service's namespace; each SOAP action is it followed by the operation's name.
inline constexpr char kService1Namespace[] = "http://tempuri.org/";

// Where the service is reached: the address, or the description's location with its service
// and port (the endpoint is then the description's address without its query).
struct SoapClient {
    QString url;
    QString wsdlLocation;
    QString service;
    QString port;
    net::HttpOptions options;
    bool plainHttp = false;
    QString endpoint() const;
};

// What a SOAP answer holds: the text of the result element (with that of every element inside
// it), a fault's text, or why it could not be read (the bounded reader's reason).
struct SoapAnswer {
    std::optional<QString> result;
    std::optional<QString> fault;
    QString unreadable;
};
SoapAnswer ReadSoapAnswer(const QByteArray &answer, const QString &resultElement);

// The two operations of Service1Soap that the system calls. A failed exchange, a status other
// than 2xx, a SOAP fault or an answer without its result element throw nv::Error.
class Service1Soap
{
public:
    explicit Service1Soap(std::shared_ptr<SoapClient> client);
    QString sendSingleSMS(const QString &username, const QString &password, const QString &numbers,
                          const QString &message, const QString &origin, const QString &sd,
                          const QString &ed);
    QString getSmsDetailFromID(const QString &username, const QString &password,
                               const QString &msgid);
    const SoapClient &client() const { return *m_client; }

    // The envelope of an operation: its elements in the order given, in the service namespace.
    static QString envelope(const QString &operation,
                            const QList<std::pair<QString, QString>> &elements);

private:
    QString call(const QString &operation, const QList<std::pair<QString, QString>> &elements);
    std::shared_ptr<SoapClient> m_client;
};

// An empty address means the provider's default (the description's when `useWsdl`); without a
// client a new one is made. Throws nv::Error when no address is configured.
std::unique_ptr<Service1Soap> GetService1Soap(bool useWsdl = false, const QString &address = {},
                                              std::shared_ptr<SoapClient> client = {});

} // namespace nv::messaging
