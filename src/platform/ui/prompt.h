#pragma once
// Every message box, question and input prompt passes this one seam. A request carries its
// texts untranslated: only the message box translates what it shows. Tests install a scripted
// handler; the program installs the framework's message box (forms/message_box.h); the
// exchange link installs one that writes boxes to its log while it runs. Without a handler the
// platform's plain dialogs answer (`platformAnswer`).
//
// Kinds and their answers:
// - Information, Warning, Error: Ok (Cancel when the box was closed by Esc or the title bar);
// - Question: Yes, No, or Cancel (Esc, the title bar, or the Cancel button `canCancel` adds);
// - YesNoCancel: the platform's box with the three buttons, shown as given (never translated);
// - TextInput, Password: Ok with the entered text, or Cancel;
// - OpenFile, SaveFile: Ok with the chosen file name, or Cancel; `text` is the dialog's caption,
//   `value` the file or folder it starts at, `filter` Qt's "Texts (*.txt);;All (*)".
// - StartProgram: starts `program` with `arguments`, never through a shell; Ok when it started,
//   else Cancel. With `handedOver`, the platform's start watches the program: an exit with an
//   error later shows a Warning naming what it was handed (a hand-off that failed).
// - Printer: the printer setup dialog over CUPS's destinations; Ok with `printer` filled (name,
//   orientation, copies, page range), or Cancel;
// - Font: the font dialog (fixed-pitch families only with `fixedPitchOnly`); Ok with `font`
//   filled, or Cancel.
// An input's answer goes to `answerText`, which holds the start value until the handler writes.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class QPrinter;

namespace nv::prompt {

enum class Kind {
    Information, Warning, Error, Question, YesNoCancel, TextInput, Password, OpenFile, SaveFile,
    StartProgram, Printer, Font,
};
enum class Answer { Ok, Yes, No, Cancel };

// The printer setup dialog's choice; pages 0 to 0 mean all pages.
struct PrinterChoice
{
    QString printerName;
    // "Print to File": the PDF file chosen instead of a printer (empty: the printer).
    QString outputFile;
    bool landscape = false;
    int copies = 1;
    int fromPage = 0;
    int toPage = 0;
};

// The font dialog's choice.
struct FontChoice
{
    QString family;
    int pointSize = 9;
    bool bold = false;
    bool italic = false;
};

struct Request
{
    Kind kind = Kind::Information;
    QString title;
    // Untranslated; with `formatted` the "%s"/"%d" pattern that `args` fill.
    QString text;
    QVariantList args;
    bool formatted = false;
    // A question with a Cancel button.
    bool canCancel = false;
    // Input kinds: the start value; file kinds: the filter.
    QString value;
    QString filter;
    QString *answerText = nullptr;
    // TextInput: an empty answer is refused (the framework asks in its AskText window).
    bool required = false;
    // StartProgram: the program and its arguments, each handed on as it is.
    QString program;
    QStringList arguments;
    // StartProgram: the folder the program starts in (empty: the process's own).
    QString workingFolder;
    // StartProgram: what the program is handed (a file, an address). When set, a program that
    // ends with an error is told as a warning that names it.
    QString handedOver;
    // Printer, Font: the start values, which the handler replaces with the choice on Ok.
    PrinterChoice *printer = nullptr;
    FontChoice *font = nullptr;
    bool fixedPitchOnly = false;

    // The text as shown before translation: `text`, filled with `args` when formatted. A
    // pattern its arguments cannot fill stays as written, so the message is never lost.
    QString formattedText() const;
    bool isMessage() const;
    bool isInput() const;
};

using Handler = std::function<Answer(const Request &)>;

// Shows a prompt through the installed handler.
Answer show(const Request &request);
Answer show(Kind kind, const QString &text, const QString &title = {});
// The platform's plain dialogs, which stand behind every kind the installed handler does not
// show itself. They show the texts as they come. Where no screen can answer a box (the
// offscreen platform, or no GUI at all) they write it to standard error and to the unattended
// writer and answer it as a cancel, so that an unattended start goes on instead of waiting for
// ever.
Answer platformAnswer(const Request &request);
// Whether a screen can answer a box (a GUI application on a platform other than offscreen).
bool screenCanAnswer();
// Where the platform's dialogs write the boxes nobody can answer, beside standard error (the
// program installs the error log).
void setUnattendedWriter(std::function<void(const QString &text)> writer);

// Qt's form of a file filter in the "Texts|*.txt|All|*.*" form ("Texts (*.txt);;All (*.*)");
// a filter without "|" as it is.
QString qtFileFilter(const QString &filter);
// Where a file dialog starts for the prompt's value: an absolute path as it is, anything else
// (a bare file name, nothing) in the program folder.
QString fileDialogStart(const QString &value);

// Input prompts: the entered text or chosen file, or nothing when cancelled.
std::optional<QString> askText(const QString &title, const QString &prompt,
                               const QString &value = {});
std::optional<QString> askPassword(const QString &title, const QString &prompt);
std::optional<QString> askOpenFile(const QString &caption, const QString &filter,
                                   const QString &start = {});
std::optional<QString> askSaveFile(const QString &caption, const QString &filter,
                                   const QString &start = {});
// Any input request (`answerText` is set here).
std::optional<QString> askInput(Request request);

// Starts a program with its arguments (StartProgram); true when it started. `handedOver`
// names what the program is handed, for the warning when it fails (see Request).
bool startProgram(const QString &program, const QStringList &arguments,
                  const QString &workingFolder = {}, const QString &handedOver = {});
// The warning's text for a hand-off whose program ended with `exitCode` and `errorText`.
QString handOffFailedText(const QString &handedOver, const QString &program, int exitCode,
                          const QString &errorText);

// The printer setup dialog and the font dialog; `choice` holds the start values and, when true
// is returned, the user's choice.
bool askPrinter(PrinterChoice &choice, const QString &title = {});
// Points a printer at the choice: its PDF file when one was chosen, else its printer (when named).
void setPrinterOf(QPrinter &printer, const PrinterChoice &choice);
bool askFont(FontChoice &choice, bool fixedPitchOnly, const QString &title = {});

// Installs a handler (null: the platform's dialogs); returns the one it replaces.
Handler setHandler(Handler handler);
Handler handler();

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
