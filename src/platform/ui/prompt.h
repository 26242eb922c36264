#pragma once
// Every message box and question passes this one seam. Tests install a scripted handler; the
// exchange link installs one that writes boxes to its log while it runs.
#include <QString>
#include <functional>
#include <optional>

namespace nv::prompt {

// TextInput asks for a text: its answer is Ok with the entered text, or Cancel.
enum class Kind { Information, Warning, Error, Question, YesNoCancel, TextInput };
enum class Answer { Ok, Yes, No, Cancel };

struct Request
{
    Kind kind = Kind::Information;
    QString title;
    QString text;
    // Input kinds: the value the input starts with, and where the handler puts the entered text
    // (it holds the start value until a handler writes; null for other kinds).
    QString value;
    QString *answerText = nullptr;
};

using Handler = std::function<Answer(const Request &)>;

// Shows a prompt through the installed handler (plain Qt boxes by default). Where no screen can
// answer a box (the offscreen platform, or no GUI at all) the default writes it to standard
// error and to the unattended writer, and answers it as a cancel, so that an unattended start
// goes on instead of waiting for ever.
Answer show(const Request &request);
Answer show(Kind kind, const QString &text, const QString &title = {});

// Asks for a text (TextInput): the entered text, or nothing when cancelled.
std::optional<QString> askText(const QString &title, const QString &prompt,
                               const QString &value = {});

// Installs a handler; returns the one it replaces.
Handler setHandler(Handler handler);
Handler handler();

// Where the default handler writes the boxes nobody can answer, beside standard error (the
// program installs the error log).
void setUnattendedWriter(std::function<void(const QString &text)> writer);

// The application title used as the caption of boxes.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// Puts a handler in place for a scope and restores the previous one after it.
class ScopedHandler
{
public:
    explicit ScopedHandler(Handler h) : m_previous(setHandler(std::move(h))) {}
    ~ScopedHandler() { setHandler(std::move(m_previous)); }
    ScopedHandler(const ScopedHandler &) = delete;
    ScopedHandler &operator=(const ScopedHandler &) = delete;

private:
    Handler m_previous;
};

} // namespace nv::prompt
