#include "platform/ui/prompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>

namespace nv::prompt {

namespace {
QString g_title = QStringLiteral("Norvani Interface");

std::function<void(const QString &)> &unattendedWriter()
{
    static std::function<void(const QString &)> writer;
    return writer;
}

// Unattended start: no screen, so no one can ever answer a box.
bool nobodyCanAnswer()
{
    return !qobject_cast<QApplication *>(QCoreApplication::instance())
           || QGuiApplication::platformName() == QLatin1String("offscreen");
}

Answer unattended(const QString &title, const Request &r)
{
    const QString line = title + QStringLiteral(": ") + r.text;
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (const auto &writer = unattendedWriter())
        writer(r.text);
    return Answer::Cancel;
}

Answer qtBox(const Request &r)
{
    const QString title = r.title.isEmpty() ? g_title : r.title;
    if (nobodyCanAnswer())
        return unattended(title, r);
    QWidget *parent = QApplication::activeWindow();
    switch (r.kind) {
    case Kind::Information:
        QMessageBox::information(parent, title, r.text);
        return Answer::Ok;
    case Kind::Warning:
        QMessageBox::warning(parent, title, r.text);
        return Answer::Ok;
    case Kind::Error:
        QMessageBox::critical(parent, title, r.text);
        return Answer::Ok;
    case Kind::Question:
        return QMessageBox::question(parent, title, r.text) == QMessageBox::Yes ? Answer::Yes
                                                                                 : Answer::No;
    case Kind::TextInput: {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, r.text, QLineEdit::Normal, r.value, &ok);
        if (!ok)
            return Answer::Cancel;
        if (r.answerText)
            *r.answerText = text;
        return Answer::Ok;
    }
    case Kind::YesNoCancel: {
        const auto b = QMessageBox::question(
            parent, title, r.text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return b == QMessageBox::Yes ? Answer::Yes
               : b == QMessageBox::No ? Answer::No
                                      : Answer::Cancel;
    }
    }
    return Answer::Ok;
}

Handler &current()
{
    static Handler h = qtBox;
    return h;
}
} // namespace

Answer show(const Request &request)
{
    Handler h = current(); // a handler may replace itself while it runs
    return h ? h(request) : Answer::Cancel;
}

Answer show(Kind kind, const QString &text, const QString &title)
{
    Request r;
    r.kind = kind;
    r.title = title;
    r.text = text;
    return show(r);
}

std::optional<QString> askText(const QString &title, const QString &prompt, const QString &value)
{
    QString entered = value;
    Request r;
    r.kind = Kind::TextInput;
    r.title = title;
    r.text = prompt;
    r.value = value;
    r.answerText = &entered;
    if (show(r) != Answer::Ok)
        return std::nullopt;
    return entered;
}

Handler setHandler(Handler h)
{
    Handler old = std::move(current());
    current() = h ? std::move(h) : Handler(qtBox);
    return old;
}

Handler handler()
{
    return current();
}

void setUnattendedWriter(std::function<void(const QString &text)> writer)
{
    unattendedWriter() = std::move(writer);
}

QString applicationTitle()
{
    return g_title;
}

void setApplicationTitle(const QString &title)
{
    g_title = title;
}

} // namespace nv::prompt
