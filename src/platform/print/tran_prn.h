#pragma once
// TTranPrn: sends a file to a printer as one raw job (CUPS_FORMAT_RAW), bypassing the driver's
// page layout. Errors go to their event; without a handler, to a plain box when DefaultMessage
// is set. CUPS's reason for the last failure is kept in `lastError`.
//
// The bytes go to the job in blocks and no event is handled while they are written, so no
// input can start a second job on the component mid-job (a Print while one runs is refused).
#include <QObject>
#include <QString>

namespace nv::print {

class TTranPrn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(QString PrinterName READ PrinterName WRITE setPrinterName)
    Q_PROPERTY(QString DocumentName READ DocumentName WRITE setDocumentName)
    Q_PROPERTY(bool DefaultMessage READ DefaultMessage WRITE setDefaultMessage)
    Q_PROPERTY(QString lastError READ lastError)
public:
    explicit TTranPrn(QObject *parent = nullptr);

    QString FileName() const { return m_fileName; }
    void setFileName(const QString &v) { m_fileName = v; }
    QString PrinterName() const { return m_printerName; }
    void setPrinterName(const QString &v) { m_printerName = v; }
    QString DocumentName() const { return m_documentName; }
    void setDocumentName(const QString &v) { m_documentName = v; }
    bool DefaultMessage() const { return m_defaultMessage; }
    void setDefaultMessage(bool v) { m_defaultMessage = v; }

    // The text of the last failure ("Error:OpenPrinter!" ...), empty after a good print.
    QString errorText() const { return m_errorText; }
    // CUPS's reason for the last failure.
    QString lastError() const { return m_lastError; }
    bool isPrinting() const { return m_printing; }

    // Sends FileName to PrinterName; true when the whole file was written and the job ended.
    bool Print();

    // The block size of the writes.
    static constexpr qsizetype BlockSize = 64 * 1024;

Q_SIGNALS:
    void OnBeforePrint(nv::print::TTranPrn *sender);
    void OnAfterPrint(nv::print::TTranPrn *sender);
    void OnAfterReadByte(nv::print::TTranPrn *sender);
    void OnOpenPrinterError(nv::print::TTranPrn *sender, const QString &text);
    void OnOpenFileError(nv::print::TTranPrn *sender, const QString &text);
    void OnStartDocPrinterError(nv::print::TTranPrn *sender, const QString &text);
    void OnWritePrinterError(nv::print::TTranPrn *sender, const QString &text);

private:
    enum class Fault { OpenPrinter, OpenFile, StartDoc, Write };
    bool fail(Fault fault, const QString &text, const QString &reason);

    QString m_fileName;
    QString m_printerName;
    QString m_documentName;
    bool m_defaultMessage = true;
    bool m_printing = false;
    QString m_errorText;
    QString m_lastError;
};

} // namespace nv::print
