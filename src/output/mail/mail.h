#pragma once
// Sending e-mail over SMTP with the settings of section "MailServer".
#include "platform/net/smtp_client.h"

#include <QString>
#include <QStringList>

namespace nv::output
{

struct MailTlsChoice
{
    int port = 587;
    int kind = -1;           // "SSL Turu": below 0 by port; 0 none, 1 implicit, 2 require, 3 explicit
    bool sslActive = false;  // "Mail Server SSL Aktif"
    bool tlsUse = false;     // "TLS Kullan"
    bool hasUser = false;
    bool plainLoginAllowed = false; // Deployment.ini [Mail] "Plain Login Allowed"
};
// The connection's TLS. A login never goes in the clear: with a user name, none or tried
// becomes required unless plain logins are allowed.
net::SmtpTls MailTlsMode(const MailTlsChoice &c);

// Applies the settings to a new client (the next mail opens a new connection); false when no
// host is set ("Mail Ayarlarınızı Yapınız", an error box that ends the action with
// `raiseOnError`, else an information box).
bool ConfigureSmtp(bool raiseOnError);
// Asks for recipient, copy, subject and text (TFMailForm) into the message.
void ShowMailForm();
// Sends one mail. `recipients` is a comma-separated list; contentKind 1 is HTML; `mailNumber`
// counts the mails of one run from 1, a new connection opening at 1, N + 1, 2N + 1 ... (N the
// setting "Mail Server Max Mail Sayısı"); `bodyLines`, when given, replace `body`. A failure
// shows "Mail Gönderilemedi. Nedeni:" and the reason: an error box that ends the action with
// `raiseOnError`, else an information box and false.
bool SendMail(const QString &recipients, const QString &subject, const QString &body,
              int contentKind, const QString &attachment, int mailNumber, bool raiseOnError,
              const QStringList &bodyLines = {});

} // namespace nv::output
