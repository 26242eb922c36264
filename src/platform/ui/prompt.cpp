/*
 * Routes message, input, file, printer, font and program-start requests through one replaceable
 * handler, which shows Qt dialogs by default. The helpers build a Request and point it at where
 * the answer goes (a text, a printer choice or a font choice). They read that answer back only
 * after Ok. With no screen that can answer, every request except a program start is written to
 * standard error and to an optional writer and answered Cancel. Linking this file also makes the
 * guard report its errors as error boxes.
 */
#include "platform/ui/prompt.h"

#include "platform/app_folder.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <cstdio>

namespace nv::prompt {

namespace {
// Title for requests that bring none; setApplicationTitle changes it.
QString g_title = QStringLiteral("Norvani Interface");

std::function<void(const QString &)> &unattendedWriter()
{
    static std::function<void(const QString &)> writer;
    return writer;
}

// Writes "<application>: <title>: <text>" to standard error, passes the text alone to the writer
// if one is set, and answers Cancel, so callers see that no choice was made.
Answer unattended(const QString &title, const Request &r)
{
    const QString text = r.formattedText();
    const QString line = title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (const auto &writer = unattendedWriter())
        writer(text);
    return Answer::Cancel;
}

// A dismissed dialog leaves the target untouched; an accepted one writes the text only when the
// request carries a target.
Answer inputAnswer(const Request &r, bool ok, const QString &text)
{
    if (!ok)
        return Answer::Cancel;
    if (r.answerText)
        *r.answerText = text;
    return Answer::Ok;
}

// Seeds a QPrinter from the choice and copies the user's settings back only when the dialog is
// accepted, so a cancelled dialog leaves the choice as it was. outputFile is filled only for PDF
// output and is cleared otherwise.
Answer printerDialog(const Request &r, QWidget *parent)
{
    PrinterChoice *choice = r.printer;
    if (!choice)
        return Answer::Cancel;
    QPrinter printer;
    if (!choice->printerName.isEmpty())
        printer.setPrinterName(choice->printerName);
    printer.setPageOrientation(choice->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(choice->copies);
    // A fromPage of 0 or below sets no page range.
    if (choice->fromPage > 0)
        printer.setFromTo(choice->fromPage, choice->toPage);
    QPrintDialog dialog(&printer, parent);
    if (!r.title.isEmpty())
        dialog.setWindowTitle(r.title);
    if (dialog.exec() != QDialog::Accepted)
        return Answer::Cancel;
    choice->printerName = printer.printerName();
    choice->outputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                       : QString();
    choice->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    choice->copies = printer.copyCount();
    choice->fromPage = printer.fromPage();
    choice->toPage = printer.toPage();
    return Answer::Ok;
}

Answer fontDialog(const Request &r, QWidget *parent)
{
    FontChoice *choice = r.font;
    if (!choice)
        return Answer::Cancel;
    // A size of 0 or less starts the dialog at 9 points.
    QFont start(choice->family, choice->pointSize > 0 ? choice->pointSize : 9);
    start.setBold(choice->bold);
    start.setItalic(choice->italic);
    QFontDialog::FontDialogOptions options;
    if (r.fixedPitchOnly)
        options |= QFontDialog::MonospacedFonts;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, start, parent, r.title, options);
    if (!ok)
        return Answer::Cancel;
    choice->family = font.family();
    choice->pointSize = font.pointSize();
    choice->bold = font.bold();
    choice->italic = font.italic();
    return Answer::Ok;
}

// A hand-off: the program runs as a child whose end is watched; an error exit is told. One still
// running when the application quits is left running (never killed by its QProcess).
Answer startWatched(const Request &r)
{
    // Parented to the application so it outlives this call; the finished slot deletes it later,
    // and a failed start deletes it at once.
    auto *p = new QProcess(QCoreApplication::instance());
    p->setProgram(r.program);
    p->setArguments(r.arguments);
    p->setWorkingDirectory(r.workingFolder);
    // Standard output is discarded, while standard error is kept for the failure message.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start();
    if (!p->waitForStarted()) {
        delete p;
        return Answer::Cancel;
    }
    // Copied into the slot by value, because the slot runs after this call has returned.
    const QString handed = r.handedOver;
    const QString program = r.program;
    QObject::connect(p, &QProcess::finished, p,
                     [p, handed, program](int code, QProcess::ExitStatus status) {
                         const QString err = QString::fromLocal8Bit(p->readAllStandardError());
                         p->deleteLater();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         // A crash has no usable exit code, so -1 is passed, which
                         // handOffFailedText words as cut short.
                         show(Kind::Warning, handOffFailedText(handed, program,
                                                               status == QProcess::NormalExit
                                                                   ? code
                                                                   : -1,
                                                               err));
                     });
    // Unparenting on quit keeps the application's teardown from deleting the QProcess, whose
    // destructor would kill a child that is still running.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, p,
                     [p] { p->setParent(nullptr); });
    return Answer::Ok;
}

Answer qtBox(const Request &r)
{
    // Program starts come before the screen check, so they run even unattended. With a handed-over
    // name the child is watched for a failed exit; otherwise it is started detached and only a
    // failed start answers Cancel.
    if (r.kind == Kind::StartProgram) {
        if (r.program.isEmpty())
            return Answer::Cancel;
        if (!r.handedOver.isEmpty())
            return startWatched(r);
        return QProcess::startDetached(r.program, r.arguments, r.workingFolder) ? Answer::Ok
                                                                                : Answer::Cancel;
    }
    const QString title = r.title.isEmpty() ? g_title : r.title;
    if (!screenCanAnswer())
        return unattended(title, r);
    const QString text = r.formattedText();
    // The active window, which may be null, parents the dialogs.
    QWidget *parent = QApplication::activeWindow();
    bool ok = false;
    switch (r.kind) {
    case Kind::Information:
        QMessageBox::information(parent, title, text);
        return Answer::Ok;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text);
        return Answer::Ok;
    case Kind::Error:
        QMessageBox::critical(parent, title, text);
        return Answer::Ok;
    case Kind::Question:
    case Kind::YesNoCancel: {
        // A Question offers Cancel only when the request allows it, while YesNoCancel always does;
        // any result other than Yes or No maps to Cancel.
        const bool withCancel = r.kind == Kind::YesNoCancel || r.canCancel;
        const auto buttons = withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                        : QMessageBox::Yes | QMessageBox::No;
        const auto b = QMessageBox::question(parent, title, text, buttons);
        return b == QMessageBox::Yes ? Answer::Yes
               : b == QMessageBox::No ? Answer::No
                                      : Answer::Cancel;
    }
    case Kind::TextInput:
    case Kind::Password: {
        const auto echo = r.kind == Kind::Password ? QLineEdit::Password : QLineEdit::Normal;
        const QString entered = QInputDialog::getText(parent, title, text, echo, r.value, &ok);
        return inputAnswer(r, ok, entered);
    }
    case Kind::OpenFile:
    case Kind::SaveFile: {
        // The text becomes the caption, or the title when the text is empty; an empty file name,
        // as on cancel, counts as no answer.
        const QString caption = text.isEmpty() ? title : text;
        const QString filter = qtFileFilter(r.filter);
        const QString file =
            r.kind == Kind::SaveFile
                ? QFileDialog::getSaveFileName(parent, caption, fileDialogStart(r.value), filter)
                : QFileDialog::getOpenFileName(parent, caption, fileDialogStart(r.value), filter);
        return inputAnswer(r, !file.isEmpty(), file);
    }
    case Kind::Printer:
        return printerDialog(r, parent);
    case Kind::Font:
        return fontDialog(r, parent);
    case Kind::StartProgram:
        break; // started above
    }
    return Answer::Cancel;
}

Handler &current()
{
    // Starts as the Qt handler; setHandler puts it back when given an empty handler.
    static Handler h = qtBox;
    return h;
}
} // namespace

// An absolute path is used as it is; anything else, an empty value included, is appended to
// programFolder().
QString fileDialogStart(const QString &value)
{
    if (QDir::isAbsolutePath(value))
        return value;
    return programFolder() + value;
}

// A filter with no '|' passes unchanged. Otherwise it is read as description|patterns pairs:
// "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)". A description that already
// holds the space-separated patterns in brackets is kept as it is, and a last part without
// patterns is dropped.
QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        if (description.contains(u'(' + patterns + u')'))
            out << description;
        else
            out << description + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// When formatPattern throws, as on a missing argument, the raw text is shown rather than the
// prompt failing.
QString Request::formattedText() const
{
    if (!formatted)
        return text;
    try {
        return fmt::formatPattern(text, args);
    } catch (const std::exception &) {
        return text;
    }
}

bool Request::isMessage() const
{
    return kind == Kind::Information || kind == Kind::Warning || kind == Kind::Error
           || kind == Kind::Question;
}

bool Request::isInput() const
{
    return kind == Kind::TextInput || kind == Kind::Password || kind == Kind::OpenFile
           || kind == Kind::SaveFile;
}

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

// Bypasses the installed handler and calls the Qt dialogs directly, so a replacement handler can
// pass requests on to them.
Answer platformAnswer(const Request &request)
{
    return qtBox(request);
}

// Unattended start: no screen, so no one can ever answer a box.
bool screenCanAnswer()
{
    // True only under a QApplication on a real platform; a QCoreApplication or the offscreen
    // platform counts as unattended.
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QGuiApplication::platformName() != QLatin1String("offscreen");
}

void setUnattendedWriter(std::function<void(const QString &text)> writer)
{
    unattendedWriter() = std::move(writer);
}

// The request is taken by value so answerText can point at a local variable. That variable starts
// as the request's value and is returned only when the answer is Ok.
std::optional<QString> askInput(Request request)
{
    QString entered = request.value;
    request.answerText = &entered;
    if (show(request) != Answer::Ok)
        return std::nullopt;
    return entered;
}

std::optional<QString> askText(const QString &title, const QString &prompt, const QString &value)
{
    Request r;
    r.kind = Kind::TextInput;
    r.title = title;
    r.text = prompt;
    r.value = value;
    return askInput(r);
}

std::optional<QString> askPassword(const QString &title, const QString &prompt)
{
    Request r;
    r.kind = Kind::Password;
    r.title = title;
    r.text = prompt;
    return askInput(r);
}

namespace {
void showHandlerError(const QString &text)
{
    show(Kind::Error, text);
}

// Every program that links this seam gets the guard's errors as error boxes.
[[maybe_unused]] const bool g_guardReporterSet = (setGuardReporter(&showHandlerError), true);

std::optional<QString> askFile(Kind kind, const QString &caption, const QString &filter,
                               const QString &start)
{
    Request r;
    r.kind = kind;
    r.text = caption;
    r.filter = filter;
    r.value = start;
    // A chosen file is never empty: an empty answer is no choice.
    std::optional<QString> file = askInput(r);
    if (file && file->isEmpty())
        return std::nullopt;
    return file;
}
} // namespace

std::optional<QString> askOpenFile(const QString &caption, const QString &filter,
                                   const QString &start)
{
    return askFile(Kind::OpenFile, caption, filter, start);
}

std::optional<QString> askSaveFile(const QString &caption, const QString &filter,
                                   const QString &start)
{
    return askFile(Kind::SaveFile, caption, filter, start);
}

bool startProgram(const QString &program, const QStringList &arguments,
                  const QString &workingFolder, const QString &handedOver)
{
    Request r;
    r.kind = Kind::StartProgram;
    // The program also becomes the request text, which is what unattended output and replacement
    // handlers get from formattedText.
    r.text = program;
    r.program = program;
    r.arguments = arguments;
    r.workingFolder = workingFolder;
    r.handedOver = handedOver;
    return show(r) == Answer::Ok;
}

// A PDF output file wins over a printer name; with neither set, the printer keeps its own
// defaults.
void setPrinterOf(QPrinter &printer, const PrinterChoice &choice)
{
    if (!choice.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.outputFile);
    } else if (!choice.printerName.isEmpty()) {
        printer.setPrinterName(choice.printerName);
    }
}

// Handed-over "rapor.pdf", program "opener", exit code 3 and error output whose last line is "no
// handler" give "Açılamadı: rapor.pdf\nopener hata ile bitti (çıkış kodu 3): no handler". A
// negative code gives the cut-short wording, and the last line is capped at 300 characters.
QString handOffFailedText(const QString &handedOver, const QString &program, int exitCode,
                          const QString &errorText)
{
    QString text = QStringLiteral("Açılamadı: ") + handedOver + QStringLiteral("\n") + program
                   + (exitCode >= 0 ? QStringLiteral(" hata ile bitti (çıkış kodu %1)").arg(exitCode)
                                    : QStringLiteral(" yarıda kesildi"));
    // The program's last words say why (a desktop opener lists every handler it tried first).
    const QStringList lines = errorText.trimmed().split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        text += QStringLiteral(": ") + lines.last().trimmed().left(300);
    return text;
}

bool askPrinter(PrinterChoice &choice, const QString &title)
{
    Request r;
    r.kind = Kind::Printer;
    r.title = title;
    r.text = choice.printerName;
    r.printer = &choice;
    return show(r) == Answer::Ok;
}

bool askFont(FontChoice &choice, bool fixedPitchOnly, const QString &title)
{
    Request r;
    r.kind = Kind::Font;
    r.title = title;
    r.text = choice.family;
    r.font = &choice;
    r.fixedPitchOnly = fixedPitchOnly;
    return show(r) == Answer::Ok;
}

// An empty handler restores the Qt dialogs; the handler it replaces is returned so it can be put
// back.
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

QString applicationTitle()
{
    return g_title;
}

void setApplicationTitle(const QString &title)
{
    g_title = title;
}

} // namespace nv::prompt
