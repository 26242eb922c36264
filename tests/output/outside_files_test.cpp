// The readers of files that come from outside (layouts, INI files, text templates, RPR files,
// help pages): a device, a FIFO, a folder or a file past its kind's size is refused at once
// with its name; a good file still reads.
#include "forms/tools/help_window.h"
#include "output/legacy/rpr_file.h"
#include "output/text/text_template_file.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/outside_file.h"
#include "platform/report/report_file.h"
#include "watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// One row per reader under test: each is fed four bad paths that it must refuse by throwing, then
// a good file whose read value must match.
struct Reader
{
    // Used as the trace label, in the watchdog names and as the stem of the good and large file
    // names, e.g. "INI.good" and "INI.large".
    const char *kind;
    // The size cap for this kind; the large file is made one byte past it, so only the size check
    // can refuse it.
    qint64 limit;
    QByteArray good;
    // Reads the file and gives what it found, for the good file.
    std::function<QString(const QString &path)> read;
    // What `read` must return for the good file; the INI row expects "deger" from section "Bolum",
    // key "Anahtar".
    QString goodRead;
};

// Builds a one-page report named "Sayfa" and serializes it, so the layout reader's lambda can read
// the first page's name back.
QByteArray goodLayout()
{
    nv::report::Report r;
    r.addPage(QStringLiteral("Sayfa"));
    return nv::report::reportToXml(r);
}

TEST(OutsideFiles, EveryReaderRefusesDevicesFifosFoldersAndLargeFilesAtOnceWithTheirName)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    // A named pipe: opening it for reading blocks while no writer exists, so a reader that opened
    // it before checking would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "BORU").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(d + "KLASOR"));
    const Reader readers[] = {
        {"layout", nv::MaxLayoutFileBytes, goodLayout(),
         [](const QString &path) {
             nv::report::Report r;
             nv::report::loadReport(r, path);
             // Reached only when loading succeeds; for the bad paths `loadReport` must throw
             // before `pages()` is touched.
             return r.pages().front()->name;
         },
         "Sayfa"},
        {"INI", nv::MaxIniFileBytes, "[Bolum]\r\nAnahtar=deger\r\n",
         [](const QString &path) {
             return nv::ini::IniFile(path).readString("Bolum", "Anahtar");
         },
         "deger"},
        {"template", nv::MaxTemplateFileBytes, "BASLIK\r\n[AD     ]\r\n",
         [](const QString &path) {
             // An empty optional becomes an empty list, so the lambda always returns a string; on
             // a bad path any return counts as a failure.
             return nv::output::ReadTemplateFile(path).value_or(QStringList()).join(u'|');
         },
         "BASLIK|[AD     ]"},
        {"RPR", nv::MaxTemplateFileBytes, "SELECT AD FROM T\r\nLISTE\r\n",
         [](const QString &path) {
             return nv::output::ReadRprLines(path).value_or(QStringList()).join(u'|');
         },
         "SELECT AD FROM T|LISTE"},
        {"help", nv::MaxHelpFileBytes, "Yardım metni",
         [](const QString &path) {
             QTextEdit editor;
             nv::forms::LoadHelpFile(&editor, path);
             return editor.toPlainText();
         },
         QStringLiteral("Yardım metni")},
    };
    // Each reader is run against the same four bad paths, so a new reader row is checked against
    // every kind of refusal.
    for (const Reader &reader : readers) {
        SCOPED_TRACE(reader.kind);
        const QString good = d + QString::fromLatin1(reader.kind) + ".good";
        const QString large = d + QString::fromLatin1(reader.kind) + ".large";
        {
            QFile f(good);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reader.good);
            QFile l(large);
            ASSERT_TRUE(l.open(QIODevice::WriteOnly));
            // Grows the file to limit + 1 bytes of zeros.
            ASSERT_TRUE(l.resize(reader.limit + 1));
        }
        // /dev/zero never reaches an end, the FIFO blocks, the folder is not a file and the large
        // file is one byte too big.
        for (const QString &path : {QStringLiteral("/dev/zero"), d + "BORU", d + "KLASOR", large}) {
            SCOPED_TRACE(path.toStdString());
            // A named 30-second watchdog guards each attempt, so a reader that blocks names its
            // kind and path.
            const nvtest::Watchdog watchdog(std::string(reader.kind) + " " + path.toStdString(),
                                            std::chrono::seconds(30));
            try {
                reader.read(path);
                // Reached only if `read` returned without throwing.
                ADD_FAILURE() << "read";
            } catch (const nv::Error &e) {
                // The error must name the exact path it was given, not just the kind of fault.
                EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            }
        }
        const nvtest::Watchdog watchdog(std::string(reader.kind) + " good",
                                        std::chrono::seconds(30));
        EXPECT_EQ(reader.read(good), reader.goodRead);
    }
}

} // namespace
