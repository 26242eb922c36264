#pragma once
// The small routines of the data module: file prompts, GUIDs, the program's version, the
// computer name, the e-invoice working mode and the timing trace.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace nv::core {

// The file prompts (save file, open file) with the title as caption: `filter` in the
// "Text|*.txt|All|*.*" form; the chosen file, or empty when cancelled.
QString KayitDosyasiSec(const QString &filter, const QString &title);
QString AcilacakDosyaSec(const QString &filter, const QString &title);
// A "Text|*.txt|All|*.*" filter as Qt's "Text (*.txt);;All (*.*)".
QString QtFileFilter(const QString &filter);

// A new GUID in upper case without braces.
QString YeniGuidStr();
// The program's version, four numbers joined with "."; raises when the build has none.
QString ExeVersiyonu();
// A version text as four numbers: "2.5" gives "2.5.0.0"; raises when it is no version of at
// most four numbers.
QString FourPartVersion(const QString &version);
// The computer name (at most 256 characters), empty when it cannot be read.
QString BilgisayarAdi();

// E-invoice working mode for the run: 0 none, 1 integrator, 2 portal, 3 direct integration.
enum class EInvoiceMode { None = 0, Integrator = 1, Portal = 2, DirectIntegration = 3 };
void ReadEInvoiceMode();
EInvoiceMode CurrentEInvoiceMode();

// The timing trace: a debugging aid that is off for the whole run.
void TimingTraceAdd(const QString &text, int kind);
void TimingTraceSql(const QString &text);
// The trace lines so far (empty while the trace is off).
QStringList TimingTraceLines();
// One timing line: the text padded to 30, "~", both times, the duration and the time lost
// since `sincePrevious` ("hh:nn:ss.zzz").
QString TimingTraceLine(const QString &text, const QDateTime &previous, const QDateTime &current,
                        qint64 sincePreviousMs);

} // namespace nv::core
