#include "output/mail/mail_program.h"

#include "core/data/sql_helpers.h"
#include "output/print/dos_print.h"
#include "platform/error.h"
#include "platform/ui/prompt.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace nv::output
{

namespace {

QString withoutLineEnds(QString s)
{
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

// One plain address: the mail program's helper decodes backslash sequences in addresses and
// attachment paths and joins them with quotes and commas, so only these characters pass.
bool isOneAddress(const QString &a)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._%+][A-Za-z0-9._%+-]*@[A-Za-z0-9.-]+$"));
    return re.match(a).hasMatch();
}

// An attachment path the helper passes on as it is: no quote, comma or backslash.
void checkAttachment(const QString &path)
{
    for (const QChar c : {u'\'', u'"', u',', u'\\'})
        if (path.contains(c))
            throw Error(QStringLiteral("Ek dosya yolu posta programına verilemez (tırnak, virgül "
                                       "ya da ters bölü var) : ")
                        + path);
}

// The error box, and the result handed back to the caller.
int failed(int result)
{
    prompt::show(prompt::Kind::Error, QStringLiteral("Error sending mail (") + QString::number(result)
                                          + QStringLiteral(")."));
    return result;
}

} // namespace

int SendMailMapi(const QString &subject, const QString &text, const QString &attachment,
                 const QStringList &recipients, const QString &senderAddress,
                 const QString &senderName)
{
    Q_UNUSED(senderAddress);
    Q_UNUSED(senderName);
    QStringList addresses;
    for (const QString &r : recipients) {
        const QString a = withoutLineEnds(r).trimmed();
        if (a.isEmpty())
            continue;
        if (!isOneAddress(a))
            throw Error(QStringLiteral("Geçersiz e-posta adresi (posta programına yalnız harf, "
                                       "rakam ve . _ % + - ile tek @ verilir) : ")
                        + a);
        addresses << a;
    }
    const QString attached = withoutLineEnds(attachment);
    if (!attached.isEmpty())
        checkAttachment(attached);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return failed(-1);

    QStringList args{QStringLiteral("--utf8")};
    const QString s = withoutLineEnds(subject);
    if (!s.isEmpty())
        args << QStringLiteral("--subject") << s;
    if (text.toUtf8().size() > MailBodyArgumentLimit) {
        const QString file = CreateNumberedFile(core::AppFolder(QStringLiteral("Temp")),
                                                QStringLiteral("Mail"), QStringLiteral(".txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
            throw Error(QStringLiteral("Dosya yazılamadı: ") + file);
        f.close();
        checkAttachment(file);
        args << QStringLiteral("--attach") << file;
    } else if (!text.isEmpty()) {
        args << QStringLiteral("--body") << text;
    }
    if (!attached.isEmpty())
        args << QStringLiteral("--attach") << attached;
    args << addresses;
    // The mail program is handed the attachment (or the message): a failure later names it.
    const QString handed = attachment.isEmpty()
                               ? QStringLiteral("E-posta: ") + addresses.join(QStringLiteral(", "))
                               : withoutLineEnds(attachment);
    if (!prompt::startProgram(program, args, {}, handed))
        return failed(1);
    return 0;
}

} // namespace nv::output
