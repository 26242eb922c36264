// The documents dialogs through the list window's "&Belgeler" action on both back ends: the
// folders and masks, adding and deleting with their audit rows, the view styles, the QR code
// and the older TFBelge.
#include "documents/documents_fixture.h"

#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "forms/documents/document_list.h"
#include "forms/documents/qr_code.h"
#include "platform/ui/radio_group.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeView>

namespace nv::forms::doctest {
namespace {

using prompt::Answer;
using prompt::Kind;

// Fixture over DocumentsTest, with helpers that make files, strip paths to names and switch the
// dialog to one common folder.
class StdBelge : public DocumentsTest
{
protected:
    // Each file holds its own name as content. The folder must end in "/" because names are
    // appended to it directly.
    static void touch(const QString &folder, const QStringList &names)
    {
        QDir().mkpath(folder);
        for (const QString &n : names) {
            QFile f(folder + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(n.toUtf8());
        }
    }
    // Reduces paths to bare file names, so lists can be compared without the folder part.
    static QStringList names(const QStringList &paths)
    {
        QStringList out;
        for (const QString &p : paths)
            out.append(QFileInfo(p).fileName());
        return out;
    }
    // Setting this key to "1" makes every record share the BELGELER folder, where a record's files
    // are picked by its key.
    void useCommonFolder()
    {
        core::WriteConfig(QStringLiteral("Belgeler"),
                          QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"),
                          QStringLiteral("1"));
    }
};

TEST_P(StdBelge, OneFolderPerRecordAndTheCommonFolderListedByTheLiteralKey)
{
    // One folder per record: an empty first field is "00"; the settings' defaults are written.
    setKeys({QStringLiteral("")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    // The empty key becomes the "00" folder under BELGELER/FBELGELISTE, and opening the dialog
    // creates that folder.
    EXPECT_TRUE(d->HedefDizin.endsWith(QStringLiteral("/BELGELER/FBELGELISTE/00/")));
    EXPECT_TRUE(QDir(d->HedefDizin).exists());
    // "x" is only the fallback: a key the dialog did not write would come back as "x" and fail the
    // check.
    EXPECT_EQ(core::ReadConfigChecked(QStringLiteral("Belgeler"),
                                      QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"),
                                      QStringLiteral("x")),
              QStringLiteral("0"));
    EXPECT_EQ(core::ReadConfigChecked(QStringLiteral("Belgeler"),
                                      QStringLiteral("Belgeler Klasoru"), QStringLiteral("x")),
              core::AppFolder(QStringLiteral("BELGELER")));
    EXPECT_EQ(d->rgtip->itemIndex(), DocumentList::Details);
    EXPECT_EQ(d->rgtip->toolTip(), d->HedefDizin);
    EXPECT_TRUE(d->BtnPost->isHidden());
    EXPECT_EQ(d->BtnVazgec->text(), QStringLiteral("&Kapat"));
    // The windows are freed and list cleared, so the next openDocuments opens a new list window
    // that reads the changed setting.
    FreeOpenedWindows();
    list.clear();

    useCommonFolder();
    const QString common = core::AppFolder(QStringLiteral("BELGELER"));
    // These names probe the key mask. "123" should list names that start with it, including
    // "1234.doc" and "123-ek.txt", but not "12.txt", "99123.txt", "1a.txt" or the hidden
    // ".123gizli".
    touch(common, {"123.pdf", "123-ek.txt", "1234.doc", "12.txt", "99123.txt", "1*.txt", "1a.txt",
                   ".123gizli"});
    struct Case
    {
        const char *key;
        QStringList listed;
    };
    // The key is taken literally. "1*" matches only the file really named "1*.txt", not "1a.txt"
    // or "12.txt", and "1?" matches nothing because no name contains a "?".
    const Case cases[] = {
        {"123", {"123-ek.txt", "123.pdf", "1234.doc"}},
        {"1*", {"1*.txt"}},
        {"1?", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        setKeys({QString::fromUtf8(c.key)});
        TFStdBelge *w = openDocuments();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->HedefDizin, common);
        ASSERT_TRUE(w->SLV->waitLoaded());
        // The model applies a new mask after its next sort.
        auto shown = [w] {
            QStringList n = names(w->SLV->files());
            n.sort();
            return n;
        };
        // The wait's result is ignored. A listing that never matches is reported by the EXPECT
        // below it, with the names it did show.
        nvtest::waitFor([&] { return shown() == c.listed; }, 3000);
        EXPECT_EQ(shown(), c.listed);
        FreeOpenedWindows();
        list.clear();
    }
}

TEST_P(StdBelge, AddCopiesTheFileAfterItsRowAndAFailedCopyIsReported)
{
    setKeys({QStringLiteral("7")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    // TableName and RecordID become the table and key columns of the LOG row the add writes.
    d->TableName = QStringLiteral("BELGELI");
    d->RecordID = QStringLiteral("7");
    const QString source = home->file(QStringLiteral("kaynak.pdf"));
    home->writeFile(QStringLiteral("kaynak.pdf"), "pdf");
    nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Dosyayı Seçiniz"), source);
    d->BBEkle->click();
    const QString target = d->HedefDizin + QStringLiteral("kaynak.pdf");
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("pdf"));
    ASSERT_FALSE(nvtest::shownPrompts().empty());
    const nvtest::ShownPrompt &asked = nvtest::shownPrompts().back();
    // With no setting, the built-in filter list and the default "*" are what the file dialog is
    // asked with.
    EXPECT_EQ(asked.filter, QStringLiteral("Word Belge (*.doc*);;Excel Belge (*.xls*);;Resim "
                                           "Belge (*.jpg);;Resim Belge (*.png);;Text Belge "
                                           "(*.txt);;PDF (*.pdf)"));
    EXPECT_EQ(asked.value, QStringLiteral("*"));
    // One EKLE row is written, whose text is "BELGE -> " followed by the full target path.
    EXPECT_EQ(auditRows(), (std::vector<AuditRow>{{QStringLiteral("BELGELI"), QStringLiteral("7"),
                                                   QStringLiteral("EKLE"),
                                                   QStringLiteral("BELGE -> ") + target}}));

    // The settings' filter and default extension; a copy that cannot be made (a folder holds
    // the name) shows the copy routine's error after its row.
    core::WriteConfig(QStringLiteral("Belge"), QStringLiteral("Izin Verilen Belge Turleri"),
                      QStringLiteral("Resim|*.jpg"));
    core::WriteConfig(QStringLiteral("Belge"), QStringLiteral("Varsayilan Belge Turu"),
                      QStringLiteral("*.jpg"));
    home->writeFile(QStringLiteral("resim.jpg"), "jpg");
    // A folder already sits at the target name, so the copy fails. The row is still written (two
    // rows), and then the copy error is shown.
    QDir().mkpath(d->HedefDizin + QStringLiteral("resim.jpg"));
    nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Dosyayı Seçiniz"),
                        home->file(QStringLiteral("resim.jpg")));
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Cannot create file"));
    d->BBEkle->click();
    const auto &shown = nvtest::shownPrompts();
    ASSERT_GE(shown.size(), 2u);
    // The last prompt is the copy error, so the one before it is the file dialog. It shows how
    // "Resim|*.jpg" became "Resim (*.jpg)".
    EXPECT_EQ(shown[shown.size() - 2].filter, QStringLiteral("Resim (*.jpg)"));
    EXPECT_EQ(shown[shown.size() - 2].value, QStringLiteral("*.jpg"));
    EXPECT_EQ(auditRows().size(), 2u);
    EXPECT_EQ(auditRows().back().text,
              QStringLiteral("BELGE -> ") + d->HedefDizin + QStringLiteral("resim.jpg"));

    // A cancelled choice copies nothing and writes no row.
    nvtest::expectInput(Kind::OpenFile, QString(), QString(), Answer::Cancel);
    d->BBEkle->click();
    EXPECT_EQ(auditRows().size(), 2u);
}

TEST_P(StdBelge, DeleteAsksForEachSelectedFileAndAFailedDeleteIsSilent)
{
    setKeys({QStringLiteral("5")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    touch(d->HedefDizin, {"a.txt", "b.txt", "c.txt", "d.txt"});
    ASSERT_TRUE(nvtest::waitFor([d] { return d->SLV->files().size() == 4; }));
    const QString dir = d->HedefDizin;
    // Three of the four files are selected. The queued answers Yes, No, Yes are used in that
    // order, so a and c are deleted, b stays and d is untouched.
    d->SLV->selectFiles({dir + "a.txt", dir + "b.txt", dir + "c.txt"});
    const QString question = QString::fromUtf8("Seçilen dosya(lar) silinecektir emin misiniz?");
    nvtest::expectPrompt(Kind::Question, question, Answer::Yes);
    nvtest::expectPrompt(Kind::Question, question, Answer::No);
    nvtest::expectPrompt(Kind::Question, question, Answer::Yes);
    d->BBSil->click();
    int asked = 0;
    for (const nvtest::ShownPrompt &p : nvtest::shownPrompts())
        if (p.text == question) {
            ++asked;
            EXPECT_EQ(p.title, QStringLiteral("Dikkat"));
        }
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(QFile::exists(dir + "a.txt"));
    EXPECT_TRUE(QFile::exists(dir + "b.txt"));
    EXPECT_FALSE(QFile::exists(dir + "c.txt"));
    const std::vector<AuditRow> rows = auditRows();
    // Rows are written only for the files answered Yes, in the order they were asked.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, QStringLiteral("SIL"));
    EXPECT_EQ(rows[0].text, QStringLiteral("BELGE -> ") + dir + "a.txt");
    EXPECT_EQ(rows[1].text, QStringLiteral("BELGE -> ") + dir + "c.txt");

    // The file goes away before the answer: the delete fails without a word, its row written.
    ASSERT_TRUE(nvtest::waitFor([d] { return d->SLV->files().size() == 2; }));
    d->SLV->selectFiles({dir + "d.txt"});
    // Prompts other than the question are passed on to the queued script.
    prompt::Handler scripted = nvtest::scriptedPrompts();
    {
        prompt::ScopedHandler h([&](const prompt::Request &r) {
            if (r.kind != Kind::Question)
                return scripted(r);
            // The handler deletes the file before answering Yes, so the dialog's own delete finds
            // nothing. There is no prompt, yet a third row appears.
            QFile::remove(dir + "d.txt");
            return Answer::Yes;
        });
        d->BBSil->click();
    }
    ASSERT_EQ(auditRows().size(), 3u);
    EXPECT_EQ(auditRows().back().text, QStringLiteral("BELGE -> ") + dir + "d.txt");
}

TEST_P(StdBelge, ViewStylesAndTheFolderAsQrCode)
{
    setKeys({QStringLiteral("9")});
    TFStdBelge *d = openDocuments();
    ASSERT_TRUE(d);
    struct Case
    {
        int item;
        bool tree;
        QListView::ViewMode mode;
    };
    // Radio item 0 shows icons, item 1 a list and item 2 the tree view. The list view's mode is
    // checked only for the first two.
    const Case cases[] = {{0, false, QListView::IconMode},
                          {1, false, QListView::ListMode},
                          {2, true, QListView::ListMode}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        d->rgtip->button(c.item)->click();
        EXPECT_EQ(d->SLV->currentView() == d->SLV->treeView(), c.tree);
        if (!c.tree) {
            EXPECT_EQ(d->SLV->listView()->viewMode(), c.mode);
        }
        // Every style must allow extended selection, which lets several files be deleted at once.
        EXPECT_EQ(d->SLV->currentView()->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    // Without zbarimg on PATH the test skips, after the view style checks have already run.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const QString png = home->file(QStringLiteral("qr.png"));
    // The code image is scaled to 400 by 400 and saved as PNG. zbarimg's raw output must then be
    // exactly the folder path.
    ASSERT_TRUE(d->QrCode->pixmap().toImage().scaled(400, 400).save(png));
    QProcess p;
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), d->HedefDizin);
}

TEST_P(StdBelge, TheOlderDialogAddsAFileWithoutARow)
{
    // The older dialog is made directly by class name, and its folder is set through a Qt property
    // before show creates it.
    auto *d = dynamic_cast<TFBelge *>(CreateForm(QStringLiteral("TFBelge")));
    ASSERT_TRUE(d);
    const QString folder = home->path() + QStringLiteral("eski/");
    d->setProperty("HedefDizin", folder);
    d->show();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(d->SLV->viewStyle(), DocumentList::Details);
    home->writeFile(QStringLiteral("not.txt"), "not");
    nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Dosyayı Seçiniz"),
                        home->file(QStringLiteral("not.txt")));
    d->BBEkle->click();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("not.txt")));
    // TFBelge copies the file but writes no LOG row.
    EXPECT_TRUE(auditRows().empty());
    QPointer<QWidget> alive(d);
    d->BtnVazgec->click();
    // The close deletes the window later, so the QPointer is polled until it turns null.
    EXPECT_TRUE(nvtest::waitFor([&] { return alive.isNull(); }));
}

// Each StdBelge test runs once for every back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, StdBelge, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

TEST(FileFilterOfPairs, PairsBecomeQtFilters)
{
    // Each name|mask pair becomes "name (mask)", and the pairs are joined with ";;".
    EXPECT_EQ(FileFilterOfPairs(QStringLiteral("Word|*.doc*|PDF|*.pdf")),
              QStringLiteral("Word (*.doc*);;PDF (*.pdf)"));
    // A lone name with no mask gives an empty filter.
    EXPECT_EQ(FileFilterOfPairs(QStringLiteral("Yarım")), QString());
    // Masks kept apart by ";" reach the dialog as Qt's list of patterns.
    EXPECT_EQ(FileFilterOfPairs(QStringLiteral("Tablolar|*.xls;*.csv")),
              QStringLiteral("Tablolar (*.xls *.csv)"));
}

} // namespace
} // namespace nv::forms::doctest
