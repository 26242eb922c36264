// What an SMS provider or the sign-in service answers: the SOAP result and fault as the SMS
// window reads them, the gateway's code and credit replies, and the sign-in's JSON result, all
// through the bounded reader.
#include "fuzz_support.h"
#include "messaging/sms_requests.h"
#include "platform/net/answer_reader.h"

using namespace nv::messaging;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer = nvfuzz::bytes(data, size);
    for (const char *element : {"sendSingleSMSResult", "getSmsDetailFromIDResult"}) {
        const SoapAnswer soap = ReadSoapAnswer(answer, QLatin1String(element));
        if (soap.result)
            SoapSendResultText(*soap.result);
    }
    const QString text = QString::fromUtf8(answer);
    GatewayCodeText(text.trimmed());
    SplitCreditReply(text);

    nv::net::AnswerXml xml(answer);
    while (xml.nextElement()) {
        if (xml.name() == QLatin1String("LoginResult")) {
            nv::net::readAnswerJson(xml.plainText().toUtf8());
            break;
        }
    }
    nv::net::readAnswerJson(answer);
    return 0;
}
