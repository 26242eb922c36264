/*
 * Builds the SMS provider requests and reads their replies. Provider addresses come from the
 * deployment's [SMS] section. Request bodies come from bracket templates or from fixed gateway
 * XML, and gateway codes, credit replies and SOAP answers are parsed into plain values.
 * smsValues() is one settings object shared by every caller, and resetSmsValues() puts it back to
 * defaults. GetService1Soap picks an address and fills a SoapClient. Each Service1Soap operation
 * goes through call(), which builds the envelope, posts it with the client's options and turns
 * every kind of failure into an Error.
 */
#include "messaging/sms_requests.h"

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/net/answer_reader.h"
#include "platform/net/soap.h"

#include <QHash>
#include <QUrl>

namespace nv::messaging
{

namespace
{

// The section name that deploymentValue is asked under for every host and flag in this file.
const QString kSmsSection = QStringLiteral("SMS");

// The keys are the bracketed placeholders of DefaultMessageTemplate and DefaultCreditTemplate
// without their brackets.
QHash<QString, QString> templateValues(const SmsTemplateValues &v)
{
    return {{QStringLiteral("UNAME"), v.user},
            {QStringLiteral("PWD"), v.password},
            {QStringLiteral("KONU"), v.konu},
            {QStringLiteral("MESAJ"), v.message},
            {QStringLiteral("TELNO"), v.number}};
}

// Only `text` goes through net::XmlEscaped; `name` is inserted as written, so callers pass fixed
// element names.
QString element(const char *name, const QString &text)
{
    const QString n = QLatin1String(name);
    return QLatin1Char('<') + n + QLatin1Char('>') + net::XmlEscaped(text) + QStringLiteral("</") +
           n + QLatin1Char('>');
}

} // namespace

// A function-local static, made on first call and kept for the process's life; callers change it
// through the returned reference.
SmsValues &smsValues()
{
    static SmsValues v;
    return v;
}

// Replaces every field with its default, including those set earlier by other callers.
void resetSmsValues()
{
    smsValues() = SmsValues();
}

QString SmsProviderAddress(const QString &hostKey, const QString &path)
{
    const QString host = deploymentValue(kSmsSection, hostKey).trimmed();
    if (host.isEmpty())
        return {};
    const bool withScheme = host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                            host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    QString base = withScheme ? host : QStringLiteral("https://") + host;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + path;
}

QString DefaultUrlPostAddress()
{
    return SmsProviderAddress(QStringLiteral("URL Post Host"),
                              QStringLiteral("/kurecellapiV2/api-center/"));
}

QString GatewayAddress()
{
    return SmsProviderAddress(QStringLiteral("Gateway Host"), QStringLiteral("/com.mobilus"));
}

QString SoapServiceAddress()
{
    return SmsProviderAddress(QStringLiteral("SOAP Host"), QStringLiteral("/service1.asmx"));
}

QString SoapDescriptionAddress()
{
    return SmsProviderAddress(QStringLiteral("SOAP Host"), QStringLiteral("/service1.asmx?wsdl"));
}

bool SmsPlainHttpAllowed()
{
    // Only the exact text "1" turns this on; "true" or " 1" do not.
    return deploymentValue(kSmsSection, QStringLiteral("Plain HTTP Allowed")) == QLatin1String("1");
}

QString DefaultMessageTemplate()
{
    return QStringLiteral(
        "<SMS><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre></oturum><mesaj><baslik>"
        "[KONU]</baslik><metin>[MESAJ]</metin><alicilar>[TELNO]</alicilar></mesaj></SMS>");
}

QString DefaultCreditTemplate()
{
    return QStringLiteral("<RAPOR><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre>"
                          "</oturum></RAPOR>");
}

QString FillSmsTemplate(const QString &text, const SmsTemplateValues &values)
{
    return net::FillXmlTemplate(text, templateValues(values));
}

// `values` is taken by copy, so the caller's password is untouched; the result has "***" in its
// place.
QString ShownSmsTemplate(const QString &text, SmsTemplateValues values)
{
    values.password = QStringLiteral("***");
    return FillSmsTemplate(text, values);
}

QString GatewaySendBody(const QString &user, const QString &company, const QString &password,
                        const QString &message, const QString &number)
{
    // UserName joins user and company with a hyphen ("ali" and "x" give "ali-x"); Action 0 marks a
    // send, while the credit body uses 4. Originator and SDate go empty.
    return QStringLiteral("<MainmsgBody>") + element("UserName", user + u'-' + company) +
           element("PassWord", password) + QStringLiteral("<Action>0</Action>") +
           element("Mesgbody", message) + element("Numbers", number) +
           QStringLiteral("<Originator></Originator><SDate></SDate></MainmsgBody>");
}

QString GatewayCreditBody(const QString &user, const QString &company, const QString &password)
{
    return QStringLiteral("<MainReportRoot>") + element("UserName", user + u'-' + company) +
           element("PassWord", password) + QStringLiteral("<Action>4</Action></MainReportRoot>");
}

QString GatewayCodeText(const QString &reply)
{
    static const char *const texts[] = {
        "Hatalı Kullanıcı Adı/Parola",
        "Yetersiz kredi",
        "Tanımsız Action değeri",
        "Gelen XML Yok",
        "XML Düğümü eksik ve ya hatalı",
        "Tanımsız Originator",
        "MsgId yok",
        "Verilen tarihlerde gönderilmiş rapor yok",
        "Tarih alanları boş hatalı",
        "SMS gönderilemedi",
        "Tanımlanamayan hata!!!",
        "Admin yetkisiyle ulaşılan bir alana Adminden başkası ulaşmaya çalıştı",
        "Rapor istenen User yok",
        "Eksik bilgi girişi.Yeni User oluşturulamadı",
        "Eklenmeye çalışılan User mevcut",
        "User başarıyla eklendi",
    };
    // Only a reply of exactly two digits is a code: "05" gives code 5 and texts[4]. "5", "00" and
    // "17" give an empty text, which means no known code.
    if (reply.size() != 2 || !reply.at(0).isDigit() || !reply.at(1).isDigit())
        return {};
    const int code = reply.toInt();
    // code - 1 because the table starts at code 1.
    return code >= 1 && code <= 16 ? QString::fromUtf8(texts[code - 1]) : QString();
}

std::optional<CreditReply> SplitCreditReply(const QString &reply)
{
    // A reply with no newline is not a credit reply.
    const qsizetype first = reply.indexOf(u'\n');
    if (first < 0)
        return std::nullopt;
    const auto piece = [](QString s) {
        if (s.endsWith(u'\r'))
            s.chop(1);
        return s;
    };
    CreditReply out;
    out.credit = piece(reply.left(first));
    qsizetype from = first + 1;
    // Only lines ended by a newline become originators, and a trailing "\r" is dropped from each
    // line: "12\r\nA\nB" gives credit "12" and originators ["A"], because "B" is never terminated.
    for (qsizetype at = reply.indexOf(u'\n', from); at >= 0; at = reply.indexOf(u'\n', from)) {
        out.originators << piece(reply.mid(from, at - from));
        from = at + 1;
    }
    return out;
}

SmsPath ChooseSmsPath(const QString &smsFirma, bool urlPostOn, bool xmlPostOn)
{
    // The ttmesaj provider takes the SOAP path whatever the two flags say; with both flags on, the
    // URL form wins.
    if (smsFirma == QLatin1String("ttmesaj"))
        return SmsPath::Soap;
    if (urlPostOn)
        return SmsPath::UrlForm;
    if (xmlPostOn)
        return SmsPath::XmlPost;
    return SmsPath::Gateway;
}

QString SoapSendResultText(const QString &result)
{
    // A "WP:" reply gives an empty text. Otherwise every "*OK*" anywhere is removed: "*OK*123"
    // gives "123".
    if (result.startsWith(QLatin1String("WP:")))
        return {};
    return QString(result).remove(QStringLiteral("*OK*"));
}

QString SmsRunLogName(const QDateTime &now)
{
    // Whole days × 1000 plus the day's fraction × 1000, truncated: ms / 86400.
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    // Integer division: noon is 43200000 ms, which gives 500, so day 45000 at noon gives 45000500.
    const qint64 stamp = days * 1000 + now.time().msecsSinceStartOfDay() / 86400;
    return QStringLiteral("SMS") + QString::number(stamp) + QStringLiteral(".Txt");
}

QString SmsDailyLogName(const QDate &day)
{
    // One file per day, with a two-digit year.
    return QStringLiteral("Sms_") + day.toString(QStringLiteral("dd.MM.yy")) +
           QStringLiteral(".log");
}

// --- the SOAP service ---------------------------------------------------------------------------

SoapAnswer ReadSoapAnswer(const QByteArray &answer, const QString &resultElement)
{
    // The reader is bounded by MaxAnswerBytes.
    net::AnswerXml xml(answer, {SmsValues::MaxAnswerBytes});
    SoapAnswer out;
    while (xml.nextElement()) {
        // A Fault element makes `fault` present but empty, so a later faultstring fills it. A
        // faultstring seen before any Fault is ignored, and only the first result element is kept.
        if (xml.name() == QLatin1String("Fault"))
            out.fault = QString();
        else if (out.fault && xml.name() == QLatin1String("faultstring"))
            out.fault = xml.text();
        else if (!out.result && xml.name() == resultElement)
            out.result = xml.text();
    }
    // A read error is recorded alongside whatever fault or result was already read.
    if (xml.hasError())
        out.unreadable = xml.error();
    return out;
}


QString SoapClient::endpoint() const
{
    // A directly set url wins. Otherwise the WSDL location with its query removed is used, so the
    // "?wsdl" description address turns into the service address.
    if (!url.isEmpty())
        return url;
    QUrl u(wsdlLocation);
    u.setQuery(QString());
    return wsdlLocation.isEmpty() ? QString() : u.toString();
}

Service1Soap::Service1Soap(std::shared_ptr<SoapClient> client) : m_client(std::move(client)) {}

QString Service1Soap::envelope(const QString &operation,
                               const QList<std::pair<QString, QString>> &elements)
{
    // The operation element carries the service namespace; each child value is escaped and its
    // name is not.
    QString content = QStringLiteral("    <") + operation + QStringLiteral(" xmlns=\"") +
                      QLatin1String(kService1Namespace) + QStringLiteral("\">\r\n");
    for (const auto &[name, value] : elements)
        content += QStringLiteral("      <") + name + u'>' + net::XmlEscaped(value) +
                   QStringLiteral("</") + name + QStringLiteral(">\r\n");
    content += QStringLiteral("    </") + operation + QStringLiteral(">\r\n");
    return net::SoapEnvelope(content);
}

QString Service1Soap::call(const QString &operation,
                           const QList<std::pair<QString, QString>> &elements)
{
    const QString address = m_client->endpoint();
    net::HttpRequest request;
    request.url = address;
    request.body = envelope(operation, elements).toUtf8();
    request.contentType = "text/xml; charset=utf-8";
    request.headers = {
        {"SOAPAction", '"' + QByteArray(kService1Namespace) + operation.toUtf8() + '"'}};
    const net::HttpReply reply = net::httpRequest(request, m_client->options, m_client->plainHttp);
    // Transport errors come first and carry the address they failed on.
    if (!reply.error.isEmpty())
        throw Error(QLatin1Char('<') + address + QStringLiteral("> ") + reply.error);
    // The result element is the operation name plus "Result", for example sendSingleSMSResult.
    const QString resultElement = operation + QStringLiteral("Result");
    const SoapAnswer answer = ReadSoapAnswer(reply.body, resultElement);
    // A readable fault is reported before the HTTP status, so a 500 with a faultstring shows that
    // text.
    if (answer.fault && answer.unreadable.isEmpty())
        throw Error(QStringLiteral("SOAP Hatası: ") + *answer.fault);
    // A fault that cannot be read whole is shown by why, not by its status.
    if (!answer.fault && (reply.status < 200 || reply.status > 299))
        throw Error(QLatin1Char('<') + address + QStringLiteral("> HTTP ") +
                    QString::number(reply.status));
    // Unreadable answers are refused even when a result was read before the error.
    if (!answer.unreadable.isEmpty())
        throw Error(QStringLiteral("SOAP cevabı okunamadı: ") + answer.unreadable);
    if (!answer.result)
        throw Error(QStringLiteral("SOAP cevabında ") + resultElement + QStringLiteral(" yok."));
    return *answer.result;
}

QString Service1Soap::sendSingleSMS(const QString &username, const QString &password,
                                    const QString &numbers, const QString &message,
                                    const QString &origin, const QString &sd, const QString &ed)
{
    // The elements go in this order, each as a child of the operation element.
    return call(QStringLiteral("sendSingleSMS"), {{QStringLiteral("username"), username},
                                                  {QStringLiteral("password"), password},
                                                  {QStringLiteral("numbers"), numbers},
                                                  {QStringLiteral("message"), message},
                                                  {QStringLiteral("origin"), origin},
                                                  {QStringLiteral("sd"), sd},
                                                  {QStringLiteral("ed"), ed}});
}

QString Service1Soap::getSmsDetailFromID(const QString &username, const QString &password,
                                         const QString &msgid)
{
    return call(QStringLiteral("getSmsDetailFromID"), {{QStringLiteral("username"), username},
                                                       {QStringLiteral("password"), password},
                                                       {QStringLiteral("msgid"), msgid}});
}

std::unique_ptr<Service1Soap> GetService1Soap(bool useWsdl, const QString &address,
                                              std::shared_ptr<SoapClient> client)
{
    QString where = address;
    // A given address wins; otherwise the deployment's SOAP host gives the description or the
    // service address.
    if (where.isEmpty())
        where = useWsdl ? SoapDescriptionAddress() : SoapServiceAddress();
    if (where.isEmpty())
        throw Error(QStringLiteral(
            "SMS servis adresi tanımlı değil (Deployment.ini [SMS] \"SOAP Host\")."));
    // A new client copies the HTTP options from smsValues as they are at this call; a passed-in
    // client keeps its own options and flag.
    if (!client) {
        client = std::make_shared<SoapClient>();
        client->options = smsValues().httpOptions;
        client->plainHttp = SmsPlainHttpAllowed();
    }
    // Only the field for the chosen mode is set; for WSDL mode, endpoint() derives the address
    // from wsdlLocation.
    if (useWsdl) {
        client->wsdlLocation = where;
        client->service = QStringLiteral("Service1");
        client->port = QStringLiteral("Service1Soap");
    } else {
        client->url = where;
    }
    return std::make_unique<Service1Soap>(std::move(client));
}

} // namespace nv::messaging
