/*
 * Turns report lines into a paged DOS print file and sends it as a raw job. PrintDosFile calls
 * MakeDosPrintFile, which pages the lines through walk and then runs DosPrintBytes and
 * WriteDosPrintFile. SendPrintFile then sends the file through the module-wide TranPrn1 to the
 * printer picked in the FDosCikti window. PrintAdisyon follows the same path with the bill rule of
 * PageBillLines and may cut the bytes at each form feed into separate jobs. The paging settings
 * are read again on every call, and every file is written to Temp.
 */
#include "output/print/dos_print.h"

#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "forms/prompts/wait_window.h"
#include "output/print/dos_printer_window.h"
#include "output/values/output_state.h"
#include "output/print/printer_codes.h"
#include "output/print/text_cells.h"
#include "platform/error.h"
#include "platform/print/prn_combo_box.h"
#include "platform/print/tran_prn.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace nv::output
{

namespace {

const QChar FF(12);
const QChar SI(15);
const QString kPrinter = QStringLiteral("Printer");

bool isTitleRule(const QString &line)
{
    return line.contains(QLatin1String("-- --")) || line.contains(QLatin1String("--  --"));
}

// The walk of steps 5 and 6: titles searched where none are given, a break where `breakAt`
// says, FF and `afterFormFeed` on the line, the titles inserted after it.
void walk(QStringList &lines, QString title1, QString title2, const DosPaging &paging,
          const std::function<bool(qsizetype)> &breakAt, const QString &afterFormFeed)
{
    // With no lines there is no SI, no break and no final FF line.
    if (lines.isEmpty())
        return;
    // A given first title stops the search even when title2 is empty; only an empty title1 lets
    // the rule lines choose both titles.
    bool search = title1.isEmpty();
    if (paging.condensed)
        lines[0] += SI;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // i runs over the list as it grows, so inserted title lines are scanned and count toward
        // later breaks. The test i > 2 keeps the title search off the first three lines.
        if (search && i > 2 && isTitleRule(lines[i])) {
            title1 = lines[i - 1];
            title2 = lines[i];
            search = false;
        }
        // Neither the first nor the last line takes a break, so the file never ends with a break
        // and its inserted titles.
        if (i > 0 && i < lines.size() - 1 && breakAt(i)) {
            lines[i] += FF + afterFormFeed;
            if (!title1.isEmpty() || !title2.isEmpty()) {
                lines.insert(i + 1, title1);
                lines.insert(i + 2, title2);
            }
        }
    }
    if (paging.finalFormFeed)
        lines << QString(FF);
}

// Any text that is not a whole number after trimming, the empty text included, gives the fallback.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

bool on(const QString &key, const QString &def)
{
    // Only a value of exactly "1" counts as on.
    return core::ReadPcConfig(kPrinter, key, def) == QLatin1String("1");
}

void showPrintFailure(const print::TTranPrn &p)
{
    QString text = p.errorText();
    // The component's last error is added on its own line under its error text.
    if (!p.lastError().isEmpty())
        text += QStringLiteral("\n") + p.lastError();
    core::ShowWarning(text);
}

QString chosenPrinter()
{
    // A QPointer reads null once the window is gone, and then the printer name is empty.
    TFDosCikti *w = outputState().FDosCikti;
    return w ? w->PCB->currentText() : QString();
}

} // namespace

void PageDosLines(QStringList &lines, const QString &title1, const QString &title2,
                  const DosPaging &paging)
{
    const int n = paging.pageLength;
    // With N = 55, breaks fall at indexes 54, 108, 162 and so on, counted in the list that already
    // holds the titles inserted at earlier breaks.
    walk(lines, title1, title2, paging,
         [n](qsizetype i) { return n >= 2 && i % (n - 1) == 0; }, QString());
}

void PageBillLines(QStringList &lines, const QString &title1, const QString &title2,
                   const DosPaging &paging, int firstPage, const QString &pageCommand)
{
    const int n = paging.pageLength;
    int k = 0;
    walk(lines, title1, title2, paging,
         [&](qsizetype i) {
             // k is 0 until the first break, so that break lands at index M. After it k is 15, and
             // a break needs i + 15 to be a multiple of M - 15. With M = 40 the breaks fall at 40,
             // 60, 85, 110. The test firstPage <= 15 also keeps M - 15 above zero for the modulo.
             if (n < 2 || firstPage <= 15 || (i + k) % (firstPage - k) != 0)
                 return false;
             k = 15;
             return true;
         },
         pageCommand);
}

DosPaging DosPagingSettings()
{
    DosPaging p;
    p.condensed = on(QStringLiteral("DOS Çıktısında Dar Yazı Komutu Gönder"), QStringLiteral("1"));
    // A stored value that is not a number gives 0, which turns page breaks off instead of falling
    // back to 55.
    p.pageLength = numberOr(
        core::ReadPcConfig(kPrinter, QStringLiteral("DOS Çıktı Satır Sayısı"), QStringLiteral("55")),
        0);
    p.finalFormFeed = on(QStringLiteral("Sayfa Sonu Komutu Gonder"), QStringLiteral("1"));
    return p;
}

QByteArray DosPrintBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += ToOemPrintBytes(l);
        out += "\r\n";
    }
    return out;
}

QString CreateNumberedFile(const QString &folder, const QString &prefix, const QString &suffix)
{
    QDir().mkpath(folder);
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (int n = 0; n < 1000; ++n) {
        const QString path = base + prefix + QString::number(n) + suffix;
        QFile f(path);
        // The open truncates, so an existing file of that number that can be written is taken and
        // emptied. The search moves to the next number only when the open fails.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return path;
    }
    // Reached only after all numbers from 0 to 999 failed to open.
    throw Error(QStringLiteral("Yazdırma dosyası oluşturulamadı: ") + QDir::toNativeSeparators(base));
}

QString WriteDosPrintFile(const QString &folder, const QByteArray &bytes)
{
    const QString path = CreateNumberedFile(folder, QStringLiteral("Dokum"), QStringLiteral(".Txt"));
    QFile f(path);
    // The file is opened a second time to write the bytes, and a short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Yazdırma dosyası yazılamadı: ") + QDir::toNativeSeparators(path));
    return path;
}

QString MakeDosPrintFile(QStringList &lines, const QString &title1, const QString &title2)
{
    if (lines.isEmpty())
        return {};
    PageDosLines(lines, title1, title2, DosPagingSettings());
    return WriteDosPrintFile(core::AppFolder(QStringLiteral("Temp")), DosPrintBytes(lines));
}

bool SendPrintFile(const QString &file, const QString &printer)
{
    print::TTranPrn &p = TranPrn1();
    // While a job is still running on the shared component, this returns false and shows nothing.
    if (p.isPrinting())
        return false;
    p.setFileName(file);
    p.setPrinterName(printer);
    // The busy cursor covers the whole Print call and is hidden again before any failure is shown.
    forms::ShowBusyCursor();
    const bool ok = p.Print();
    forms::HideBusy();
    if (!ok)
        showPrintFailure(p);
    return ok;
}

bool PrintDosFile(QStringList &lines, const QString &title1, const QString &title2)
{
    const QString file = MakeDosPrintFile(lines, title1, title2);
    if (file.isEmpty())
        return false;
    return SendPrintFile(file, chosenPrinter());
}

QString ParsePrinterCodes(const QString &codes)
{
    bool failed = false;
    QString out = DecodePrinterCodes(codes, failed);
    // The message is shown, but the decoded text is still returned.
    if (failed)
        core::ShowMsg(QStringLiteral("Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"));
    // The blanks that took the group's place are no part of the command.
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QString ParsePrinterCodes()
{
    return ParsePrinterCodes(QStringLiteral("<027099048004>"));
}

bool PrintAdisyon(QStringList &lines, const QString &title1, const QString &title2)
{
    if (lines.isEmpty())
        return false;
    // The bill file goes to Temp too: the program writes nothing into system folders.
    const QString folder = core::AppFolder(QStringLiteral("Temp"));
    // The default is 40 both when the key is unset and when its value is not a number.
    const int firstPage = numberOr(
        core::ReadConfig(QStringLiteral("Adisyon Basimi"),
                         QStringLiteral("1.Sayfada Adisyon kalemleri sayisi"), QStringLiteral("40")),
        40);
    PageBillLines(lines, title1, title2, DosPagingSettings(), firstPage, ParsePrinterCodes());
    const QByteArray bytes = DosPrintBytes(lines);
    const QString printer = chosenPrinter();
    // Any value other than "1" prints the whole bill as one job.
    if (core::ReadConfig(QStringLiteral("Adisyon"), QStringLiteral("Uzun Adisyonlari 2 sayfada bas"),
                         QStringLiteral("1"))
        != QLatin1String("1"))
        return SendPrintFile(WriteDosPrintFile(folder, bytes), printer);

    QByteArray rest = bytes;
    bool all = true;
    for (int part = 0; !rest.isEmpty(); ++part) {
        const qsizetype ff = rest.indexOf('\x0c');
        // Without a form feed of its own, the text after the last one is a last part, unless it
        // holds nothing but line ends.
        if (ff < 0 && QByteArray(rest).replace("\r", "").replace("\n", "").isEmpty())
            break;
        if (part > 0)
            core::ShowMsg(QStringLiteral("2. Adisyonu Taktiktan Sonra TAMAM a basiniz..."));
        // Each piece keeps its own FF at the end.
        QByteArray piece = ff < 0 ? rest : rest.left(ff + 1);
        rest = ff < 0 ? QByteArray() : rest.mid(ff + 1);
        if (part > 0) {
            // A later piece starts with what followed the FF on its line, the page command, up to
            // its CR LF. The eleven blank lines go straight after that line, ahead of the titles.
            const qsizetype eol = piece.indexOf("\r\n");
            const qsizetype at = eol < 0 ? piece.size() : eol + 2;
            piece.insert(at, QByteArray("\r\n").repeated(11));
        }
        // The first failed part ends the loop, and the later parts are not printed.
        all = SendPrintFile(WriteDosPrintFile(folder, piece), printer) && all;
        if (!all)
            return false;
    }
    return all;
}

} // namespace nv::output
