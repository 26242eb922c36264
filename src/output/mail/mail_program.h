#pragma once
// The hand-off of a message to the user's mail program: xdg-email with an argument list,
// started through the prompt seam, never through a shell.
#include <QString>
#include <QStringList>

namespace nv::output
{

// A body longer than this (UTF-8 bytes) goes as an attached text file: the whole command line
// must stay far below the system's limit for one argument.
inline constexpr qsizetype MailBodyArgumentLimit = 64 * 1024;

// Hands the message to the mail program; 0 when it started, -1 when xdg-email is not there.
// Empty recipients are dropped; each other one must be one plain address (letters, digits and
// . _ % + - around one @, no leading "-"), and the attachment's path must hold no quote, comma or
// backslash, else an error names it and says why. The sender is dropped: xdg-email has no
// sender option. A result other than 0 shows "Error sending mail (" result ")." as an error.
int SendMailMapi(const QString &subject, const QString &text, const QString &attachment,
                 const QStringList &recipients, const QString &senderAddress,
                 const QString &senderName);

} // namespace nv::output
