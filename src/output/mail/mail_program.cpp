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

// One address: something@something, no blanks, separators or option dash.
bool isOneAddress(const QString &a)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s,;<>\"'()@-][^\\s,;<>\"'()@]*@[^\\s,;<>\"'()@]+$"));
    return re.match(a).hasMatch();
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
            throw Error(QStringLiteral("Geçersiz e-posta adresi : ") + a);
        addresses << a;
    }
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
        args << QStringLiteral("--attach") << file;
    } else if (!text.isEmpty()) {
        args << QStringLiteral("--body") << text;
    }
    if (!attachment.isEmpty())
        args << QStringLiteral("--attach") << withoutLineEnds(attachment);
    args << addresses;
    if (!prompt::startProgram(program, args))
        return failed(1);
    return 0;
}

} // namespace nv::output
