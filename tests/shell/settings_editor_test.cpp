// The settings editor on both back ends, opened through the opener after the system password
// on a window's settings: the rows it lists for a caption (a prefix, never a pattern), the
// cache around its posts and its close, the database it names, and the secret settings masked
// and stored as hashes.
#include "editor_fixture.h"

#include "core/data/connections.h"
#include "core/data/protected_settings.h"
#include "core/data/sql_helpers.h"
#include "forms/list/settings_filter.h"
#include "forms/opening/form_opener.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/table_view.h"
#include "shell/settings_editor.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::ReadConfig;
using nv::prompt::Kind;
using nv::shell::TFConfig;

namespace {

using ConfigScript = std::function<void(TFConfig *)>;

// Each helper works either on CONFIG directly or on the editor's dataset tDBG, and open runs a
// script inside the modal editor before it closes.
class SettingsEditor : public shelltest::EditorTest
{
protected:
    // Opens the editor on the settings of the window `caption`, as its list tool does.
    void open(const QString &caption, ConfigScript script)
    {
        // The password is typed and checked before the form opens. If the check fails, the ASSERT
        // returns from open before any modal is expected or opened.
        typeSystemPassword();
        ASSERT_TRUE(CheckSystemPassword());
        // The script runs while the FCONFIG dialog is shown modally, so it sees the live dataset.
        // The dialog is rejected afterwards only if the script left it visible, and that is what
        // lets the modal OpenForm call return.
        nvtest::expectModal("FCONFIG", [script](QDialog *d) {
            script(static_cast<TFConfig *>(d));
            if (d->isVisible())
                d->reject();
        });
        // The filter built from the caption decides which rows are listed. The first test pins it
        // down as a case-insensitive prefix in which % and _ are taken literally.
        OpenForm("TFConfig", nullptr, 0, SettingsEditorFilter(caption), true);
    }
    // The program defaults to the running module's code, so a row is listed unless another program
    // is given, as with the POS row in the first test.
    static void addSetting(const QString &section, const QString &key, const QString &value,
                           const QString &program = nv::core::gv().ModuleCode)
    {
        // The row is written straight to the table, so no cache around ReadConfig sees it until
        // that key is read.
        exec("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES (:p,:s,:k,:v)",
             {{"p", program}, {"s", section}, {"k", key}, {"v", value}});
    }
    // Reads VALUESTR from the table itself, past the editor's masking and any cache, so it shows
    // what was really stored (a hash, a protected value or plain text).
    static QString stored(const QString &section, const QString &key)
    {
        return nv::core::SqlLookup("SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR="
                                   + nv::core::SqlQuote(section)
                                   + " AND KEYNAME=" + nv::core::SqlQuote(key));
    }
    // Section/key of every listed row.
    static QStringList listed(TFConfig *w)
    {
        // The cursor is left past the last row, so callers that edit afterwards must locate a row
        // first, as setValue does.
        QStringList out;
        for (w->tDBG->first(); !w->tDBG->eof(); w->tDBG->next())
            out << w->tDBG->fieldByName("SECTIONSTR")->asString() + u'/'
                       + w->tDBG->fieldByName("KEYNAME")->asString();
        // Sorting makes the comparison independent of the grid's order. For example, "Cari
        // Hesap/K" comes before "Cari/K" because a space sorts before '/'.
        out.sort();
        return out;
    }
    // Puts a value into the row of the key and posts it.
    static void setValue(TFConfig *w, const QString &key, const QString &value)
    {
        // This ASSERT only returns from setValue, so the calling script carries on after a failed
        // locate.
        ASSERT_TRUE(w->tDBG->locate("KEYNAME", key));
        w->tDBG->edit();
        w->tDBG->fieldByName("VALUESTR")->setAsString(value);
        // The post is the step at which the editor applies its own handling (cache, masking,
        // hashing), as the later tests show.
        w->tDBG->post();
    }
};

// Nine sections are added under the module and one more under POS. Each case then opens a fresh
// editor and compares the sorted section/key list.
TEST_P(SettingsEditor, ListsTheModulesRowsWhoseSectionBeginsWithTheCaptionAsWritten)
{
    for (const char *section : {"Cari", "Cari Hesap", "Stok", "S%", "S%x", "Sistem_", "Sistem1",
                                "S_x", "Sx"})
        addSetting(QString::fromUtf8(section), "K", "1");
    // This has the same section as the first row but belongs to another program, so it must never
    // appear, even for the caption "Cari".
    addSetting("Cari", "Z", "1", "POS");
    const struct
    {
        const char *caption;
        // Expected rows are sorted, matching the output of listed.
        QStringList rows;
    } cases[] = {
        {"Cari", {"Cari Hesap/K", "Cari/K"}},
        {"cari", {"Cari Hesap/K", "Cari/K"}},
        {"S%", {"S%/K", "S%x/K"}},
        {"S_", {"S_x/K"}},
        {"Sistem_", {"Sistem_/K"}},
        {"Yok", {}},
    };
    // Each case opens and closes its own editor, so one case's filter cannot leak into the next.
    // For example, "S_" lists only "S_x", not "Sx" or "S%", and "Sistem_" excludes "Sistem1".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        QStringList rows;
        open(QString::fromUtf8(c.caption), [&](TFConfig *w) { rows = listed(w); });
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_P(SettingsEditor, ShowsTheFieldsAndTheListsDatabase)
{
    QStringList captions;
    QString database;
    bool ignoresCase = false, bottomShown = false, idReadOnly = false;
    open("Cari", [&](TFConfig *w) {
        // Only visible columns are collected, so the three captions also show that the other
        // columns (such as CONFIGID) are hidden.
        for (nv::grid::GridColumn *c : w->DBG->controller()->visibleColumns())
            captions << c->caption();
        database = w->LDB->text();
        bottomShown = w->GBAlt->isVisible() && w->LDB->isVisible();
        ignoresCase = w->DBG->controller()->filter()->caseInsensitive();
        idReadOnly = w->tDBG->fieldByName("CONFIGID")->readOnly;
    });
    EXPECT_EQ(captions, QStringList({"Bölüm", "Parametre Adı", "Değeri"}));
    // The label must match the name that DatabaseNameOf gives for the open connection. On SQLite
    // this is the file name without its folder.
    EXPECT_EQ(database, nv::core::DatabaseNameOf(*FSDM->DB));
    EXPECT_FALSE(database.isEmpty());
    if (GetParam() == nvtest::Backend::SQLite) {
        EXPECT_EQ(database, QFileInfo(this->database->name()).fileName());
    }
    // Both the bottom group box and its database label must be shown.
    EXPECT_TRUE(bottomShown);
    EXPECT_TRUE(ignoresCase);
    EXPECT_TRUE(idReadOnly);
}

// "Okunan" is read before the editor opens, so it is cached. "Okunmayan" is never read until the
// editor has already posted it.
TEST_P(SettingsEditor, AKeyAlreadyReadChangesAtTheCloseOneNotReadAtOnce)
{
    addSetting("Cari", "Okunan", "1");
    addSetting("Cari", "Okunmayan", "1");
    // This read is what puts Okunan into the cache that the editor later refreshes at its close.
    ASSERT_EQ(ReadConfig("Cari", "Okunan", "0"), "1");
    QString readWhileOpen, notReadWhileOpen;
    open("Cari", [&](TFConfig *w) {
        setValue(w, "Okunan", "2");
        setValue(w, "Okunmayan", "5");
        // While the editor is open, the cached Okunan still gives "1" although "2" has been
        // posted. Okunmayan was never cached, so it gives the posted "5" at once.
        readWhileOpen = ReadConfig("Cari", "Okunan", "0");
        notReadWhileOpen = ReadConfig("Cari", "Okunmayan", "0");
        // A row added here belongs to the program.
        w->tDBG->append();
        // PROGNAME is left unset, so ReadConfig can only find "Yeni" afterwards because the editor
        // fills in the module on post.
        w->tDBG->fieldByName("SECTIONSTR")->setAsString("Cari");
        w->tDBG->fieldByName("KEYNAME")->setAsString("Yeni");
        w->tDBG->fieldByName("VALUESTR")->setAsString("7");
        w->tDBG->post();
    });
    EXPECT_EQ(readWhileOpen, "1");
    EXPECT_EQ(notReadWhileOpen, "5");
    // After the close, the table and the cache agree on the new value.
    EXPECT_EQ(stored("Cari", "Okunan"), "2");
    EXPECT_EQ(ReadConfig("Cari", "Okunan", "0"), "2");
    EXPECT_EQ(ReadConfig("Cari", "Yeni", "0"), "7");
}

// Three Sistem rows are added: a secret one with an old plain value, a secret one that is empty,
// and an ordinary one. The system password row comes from the fixture.
TEST_P(SettingsEditor, SecretRowsAreMaskedAndATypedValueIsStoredAsAHash)
{
    const QString filterKey = QString::fromUtf8("Ek Filitre Şifresi");
    const QString reportKey = QString::fromUtf8("Liste Çıktı Tasarımı");
    addSetting("Sistem", filterKey, "acik1"); // an old value, as typed
    addSetting("Sistem", reportKey, "");
    addSetting("Sistem", "Dil", "TR");
    // This is the hash the fixture stored for the system password. No grid cell may show it, just
    // as none may show the plain "acik1".
    const QString hashBefore = stored("Sistem", shelltest::kSystemKey);
    QMap<QString, QString> shown;
    QStringList cells;
    QString shownAfterPost;
    open("Sistem", [&](TFConfig *w) {
        nv::db::DataSetModel *model = w->DBG->controller()->model();
        // Every cell is read under both the display role and the edit role, so neither what the
        // grid paints nor what an editor would start with leaks a secret.
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                cells << model->index(r, c).data(Qt::DisplayRole).toString();
                cells << model->index(r, c).data(nv::db::DataSetModel::EditTextRole).toString();
            }
        for (w->tDBG->first(); !w->tDBG->eof(); w->tDBG->next())
            shown[w->tDBG->fieldByName("KEYNAME")->asString()] =
                w->tDBG->fieldByName("VALUESTR")->asString();
        // Typed into the grid's cell, posted as the window posts.
        ASSERT_TRUE(w->tDBG->locate("KEYNAME", shelltest::kSystemKey));
        // The value is written through the model with the edit role, as a typed cell would be,
        // rather than through the field.
        const int column = w->tDBG->fieldByName("VALUESTR")->index();
        model->writeCell(model->index(w->tDBG->recNo(), column), "Yeni2",
                         nv::db::DataSetModel::EditTextRole);
        w->tDBG->post();
        // The field still shows the mask right after the post, not the typed "Yeni2".
        shownAfterPost = w->tDBG->fieldByName("VALUESTR")->asString();
        // Clearing a secret stores an empty string rather than a hash of "", which leaves that
        // password unset for the check at the end.
        setValue(w, filterKey, "");
        setValue(w, "Dil", "EN");
    });
    const QString mask = nv::shell::SecretValueMask();
    EXPECT_EQ(shown.value(shelltest::kSystemKey), mask);
    EXPECT_EQ(shown.value(filterKey), mask);
    // An empty secret is shown empty, not masked.
    EXPECT_EQ(shown.value(reportKey), "") << "none set";
    EXPECT_EQ(shown.value("Dil"), "TR");
    EXPECT_FALSE(cells.contains("acik1"));
    EXPECT_FALSE(cells.contains(hashBefore));
    EXPECT_EQ(shownAfterPost, mask);

    const QString hash = stored("Sistem", shelltest::kSystemKey);
    // The new system password must be stored as a hash that verifies against the typed text.
    EXPECT_TRUE(nv::core::IsPasswordHash(hash));
    EXPECT_TRUE(nv::core::VerifyPasswordHash(hash, "Yeni2"));
    EXPECT_EQ(stored("Sistem", filterKey), "") << "no password configured";
    EXPECT_EQ(stored("Sistem", "Dil"), "EN");

    // The new password now passes the check, while the fixture's default one is refused with the
    // "Yetkiniz Yok" prompt.
    typeSystemPassword("Yeni2");
    EXPECT_TRUE(CheckSystemPassword());
    typeSystemPassword();
    nvtest::expectPrompt(Kind::Information, "Yetkiniz Yok");
    EXPECT_FALSE(CheckSystemPassword());
    // None configured: set at the first use, before anything is allowed.
    nvtest::expectInput(Kind::Password, "", "Filtre1");
    nvtest::expectInput(Kind::Password, "", "Filtre1");
    EXPECT_TRUE(CheckKeyPassword(filterKey));
    EXPECT_TRUE(nv::core::VerifyPasswordHash(stored("Sistem", filterKey), "Filtre1"));
}

// Each case sets one VALUESTR condition on the grid's filter while the editor is open, and then
// lists what remains.
TEST_P(SettingsEditor, AFilterOnTheValueNeverListsASecretRow)
{
    const QString filterKey = QString::fromUtf8("Ek Filitre Şifresi");
    addSetting("Sistem", filterKey, "acik1"); // an old value, as typed
    addSetting("Sistem", "Dil", "acik");
    // The hash is taken from the table so the cases can match its full text and its first three
    // characters.
    const QString hash = stored("Sistem", shelltest::kSystemKey);
    ASSERT_TRUE(nv::core::IsPasswordHash(hash));
    using Op = nv::grid::FilterOperator;
    // Each value matches a secret's stored text, in the clear or hashed, and nothing it shows.
    const struct
    {
        Op op;
        QString value;
        // Without a row list, the case checks only the two secret rows below. For example, "%1"
        // matches the stored "acik1", so it must still not bring back the filter key row.
        std::optional<QStringList> rows; // none: only that no secret row is listed
    } cases[] = {
        {Op::Like, "a", QStringList{"Sistem/Dil"}},
        {Op::Equal, "acik1", QStringList{}},
        {Op::Like, hash.left(3), QStringList{}},
        {Op::Equal, hash, QStringList{}},
        {Op::Like, "%1", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QStringList rows;
        open("Sistem", [&](TFConfig *w) {
            // The criteria go to the grid's filter, and listed reads tDBG, so the filter is
            // applied to the dataset itself.
            nv::grid::FilterCriteria criteria;
            criteria.root().addCondition("VALUESTR", c.op, c.value);
            w->DBG->controller()->filter()->setCriteria(criteria);
            rows = listed(w);
        });
        if (c.rows) {
            // For Like "a", only Dil ("acik") is listed, although the secret's stored "acik1"
            // would match too.
            EXPECT_EQ(rows, *c.rows);
        }
        EXPECT_FALSE(rows.contains("Sistem/" + filterKey));
        EXPECT_FALSE(rows.contains("Sistem/" + shelltest::kSystemKey));
    }
}

// The SMS password row is a protected setting. Like a secret it is masked, but it is stored in a
// form that can be read back rather than as a hash.
TEST_P(SettingsEditor, ProtectedRowsAreMaskedAndATypedValueIsStoredProtected)
{
    const QString smsKey = QString::fromUtf8("SMS Şifre");
    // The old value is plain text. It must not appear in any cell even before it is rewritten.
    addSetting("SMS", smsKey, "eski-sms"); // an old value, in the clear
    addSetting("SMS", "SMS Kullanıcı Kodu", "kullanici");
    QMap<QString, QString> shown;
    QStringList cells;
    QString shownAfterPost;
    open("SMS", [&](TFConfig *w) {
        nv::db::DataSetModel *model = w->DBG->controller()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data(Qt::DisplayRole).toString();
        for (w->tDBG->first(); !w->tDBG->eof(); w->tDBG->next())
            shown[w->tDBG->fieldByName("KEYNAME")->asString()] =
                w->tDBG->fieldByName("VALUESTR")->asString();
        // After the post, the field again shows the mask and not "Yeni Şifre 9".
        setValue(w, smsKey, "Yeni Şifre 9");
        shownAfterPost = w->tDBG->fieldByName("VALUESTR")->asString();
        setValue(w, "SMS Kullanıcı Kodu", "yeni-kullanici");
    });
    const QString mask = nv::shell::SecretValueMask();
    EXPECT_EQ(shown.value(smsKey), mask);
    EXPECT_EQ(shown.value("SMS Kullanıcı Kodu"), "kullanici");
    EXPECT_FALSE(cells.contains("eski-sms"));
    EXPECT_EQ(shownAfterPost, mask);

    // Stored protected, not hashed, and read back by the protected settings.
    const QString row = stored("SMS", smsKey);
    EXPECT_TRUE(nv::core::IsProtectedValue(row)) << row.toStdString();
    EXPECT_FALSE(nv::core::IsPasswordHash(row));
    EXPECT_FALSE(row.contains("Yeni"));
    EXPECT_EQ(nv::core::ReadProtectedConfig("SMS", smsKey, {}), QString::fromUtf8("Yeni Şifre 9"));
    // The ordinary SMS row in the same section is stored as typed.
    EXPECT_EQ(stored("SMS", "SMS Kullanıcı Kodu"), "yeni-kullanici");
}

// Every test in the suite runs once per back end in AllBackends, and its name carries the back
// end.
INSTANTIATE_TEST_SUITE_P(Backends, SettingsEditor, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
