/*
 * Sends a file's bytes unfiltered to a CUPS printer as one raw job. Print checks that the printer
 * exists, opens the file, creates a job and streams the file in BlockSize blocks; OnBeforePrint
 * comes first and OnAfterPrint only on success. Every failure goes through `fail`, which records
 * the text and the reason. It then emits the matching error signal when one is connected, or else
 * shows a message if `m_defaultMessage` is set, and Print returns false.
 */
#include "platform/print/tran_prn.h"

#include "platform/ui/prompt.h"

#include <QFile>
#include <QMetaMethod>

#include <cups/cups.h>

namespace nv::print {

namespace {

QString cupsReason()
{
    const char *text = cupsLastErrorString();
    // cupsLastErrorString may give null; the reason is then empty.
    return text ? QString::fromUtf8(text) : QString();
}

// Sets the flag for the scope.
struct Busy
{
    // The destructor clears the flag on each return path of Print, early failures included.
    explicit Busy(bool &flag) : flag(flag) { flag = true; }
    ~Busy() { flag = false; }
    bool &flag;
};

} // namespace

TTranPrn::TTranPrn(QObject *parent) : QObject(parent) {}

// The first switch only picks the signal to test with isSignalConnected; a connected handler takes
// the place of the message box. Returns false so Print can return its result directly.
bool TTranPrn::fail(Fault fault, const QString &text, const QString &reason)
{
    m_errorText = text;
    m_lastError = reason;
    QMetaMethod signal;
    switch (fault) {
    case Fault::OpenPrinter:
        signal = QMetaMethod::fromSignal(&TTranPrn::OnOpenPrinterError);
        break;
    case Fault::OpenFile:
        signal = QMetaMethod::fromSignal(&TTranPrn::OnOpenFileError);
        break;
    case Fault::StartDoc:
        signal = QMetaMethod::fromSignal(&TTranPrn::OnStartDocPrinterError);
        break;
    case Fault::Write:
        signal = QMetaMethod::fromSignal(&TTranPrn::OnWritePrinterError);
        break;
    }
    if (isSignalConnected(signal)) {
        switch (fault) {
        case Fault::OpenPrinter:
            Q_EMIT OnOpenPrinterError(this, text);
            break;
        case Fault::OpenFile:
            Q_EMIT OnOpenFileError(this, text);
            break;
        case Fault::StartDoc:
            Q_EMIT OnStartDocPrinterError(this, text);
            break;
        case Fault::Write:
            Q_EMIT OnWritePrinterError(this, text);
            break;
        }
    } else if (m_defaultMessage) {
        prompt::show(prompt::Kind::Information, text);
    }
    return false;
}

bool TTranPrn::Print()
{
    // A call made while a print is running, e.g. from a slot of one of its signals, returns false
    // without touching the error fields.
    if (m_printing)
        return false;
    Busy busy(m_printing);
    m_errorText.clear();
    m_lastError.clear();
    Q_EMIT OnBeforePrint(this);

    const QByteArray printer = m_printerName.toUtf8();
    // An empty printer name is not looked up and is handled like an unknown printer.
    cups_dest_t *dest =
        printer.isEmpty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (!dest) {
        QString reason = cupsReason();
        // When CUPS has no reason to give, or reports success, the reason names the printer
        // instead.
        if (reason.isEmpty() || cupsLastError() == IPP_STATUS_OK)
            reason = QStringLiteral("Yazıcı bulunamadı: ") + m_printerName;
        return fail(Fault::OpenPrinter, QStringLiteral("Error:OpenPrinter!"), reason);
    }
    // The destination is only checked for existence; the job below addresses the printer by name.
    cupsFreeDests(1, dest);

    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Fault::OpenFile, QStringLiteral("Error:OpenFile!"), file.errorString());

    const QByteArray title = (m_documentName.isEmpty() ? m_fileName : m_documentName).toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0,
                                  nullptr);
    if (job <= 0)
        return fail(Fault::StartDoc, QStringLiteral("Error:StartDocPrinter!"), cupsReason());
    // CUPS_FORMAT_RAW passes the bytes without filtering, and the final 1 marks this as the job's
    // last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(),
                          CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString reason = cupsReason();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return fail(Fault::StartDoc, QStringLiteral("Error:StartDocPrinter!"), reason);
    }

    // Tested once, so a slot connected during the print is not called; when connected, it is
    // emitted once for each byte of a block before that block is sent.
    const bool perByte = isSignalConnected(QMetaMethod::fromSignal(&TTranPrn::OnAfterReadByte));
    while (!file.atEnd()) {
        const QByteArray block = file.read(BlockSize);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        if (perByte)
            for (qsizetype i = 0; i < block.size(); ++i)
                Q_EMIT OnAfterReadByte(this);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, block.constData(), size_t(block.size()))
            != HTTP_STATUS_CONTINUE) {
            const QString reason = cupsReason();
            // The document is finished and the job then cancelled, so the partly sent job does not
            // print.
            cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
            return fail(Fault::Write, QStringLiteral("Error:WritePrinter!"), reason);
        }
    }
    file.close();
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) != IPP_STATUS_OK)
        return fail(Fault::Write, QStringLiteral("Error:EndDocPrinter!"), cupsReason());
    Q_EMIT OnAfterPrint(this);
    return true;
}

} // namespace nv::print
