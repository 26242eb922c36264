// The simple dialog: rights on its save button and data-aware controls on both back ends, the
// caption list, Enter, its buttons' modal results, closing, and the help window.
#include "lang_fixture.h"
#include "modal_script.h"
#include "nvtest.h"
#include "base/test_windows.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/simple_form.h"
#include "lang/dictionary.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"
#include "platform/text/codec.h"
#include "platform/ui/data_aware.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>
#include <memory>

using namespace nv::forms;
using nv::core::gv;

namespace {

// The designed caption; the rights tests also use it as their key.
const QString kCaption = QString::fromUtf8("Şifre Değiştirme");

// A dialog with plain and data-aware controls and a data grid.
class TFSimpleTest : public TFSimple
{
    Q_OBJECT
public:
    // The five controls are laid out in Panel3, and that layout order is the Enter order checked
    // in EnterMovesOnExceptInADataGrid.
    explicit TFSimpleTest(const QString &caption = kCaption)
    {
        setObjectName(QStringLiteral("FSIMPLETEST"));
        setWindowTitle(caption);
        Edit1 = new QLineEdit(Panel3);
        Edit2 = new QLineEdit(Panel3);
        Bound = new nv::grid::DBEdit(Panel3);
        Check = new QCheckBox(Panel3);
        // Marks the plain QCheckBox as data-aware, so rights disable it like the DBEdit: check is
        // false in kRefused.
        nv::ui::markDataAware(Check, QStringLiteral("DBCheckBox"));
        Grid = new nv::grid::DBGrid(Panel3);
        auto *l = new QVBoxLayout(Panel3);
        for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                           static_cast<QWidget *>(Bound), static_cast<QWidget *>(Check),
                           static_cast<QWidget *>(Grid)})
            l->addWidget(w);
    }
    // Runs the base handler first. When refuseSave is set, the modal result goes back to mrNone
    // and the dialog stays open, as in the last case of ButtonsEndAModalRunWithTheirResult.
    void BtnPostClick() override
    {
        TFSimple::BtnPostClick();
        if (refuseSave)
            setModalResult(mrNone);
    }

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    nv::grid::DBEdit *Bound;
    QCheckBox *Check;
    nv::grid::DBGrid *Grid;
    bool refuseSave = false;
};

// What the rights left enabled, in one line to compare.
struct Enabled
{
    bool save, cancel, bound, check, grid, gridEditing, plain;
    bool operator==(const Enabled &) const = default;
};
// Lets gtest print both sides of a failed Enabled comparison.
void PrintTo(const Enabled &e, std::ostream *os)
{
    *os << "save " << e.save << " cancel " << e.cancel << " bound " << e.bound << " check "
        << e.check << " grid " << e.grid << " editing " << e.gridEditing << " plain " << e.plain;
}
Enabled enabledOf(const TFSimpleTest &d)
{
    // plain stands for Edit1 only, a control that rights never touch.
    return {d.BtnPost->isEnabled(), d.BtnVazgec->isEnabled(), d.Bound->isEnabled(),
            d.Check->isEnabled(),   d.Grid->isEnabled(),
            d.Grid->testOption(nv::grid::DBGrid::Editing), d.Edit1->isEnabled()};
}
const Enabled kAll{true, true, true, true, true, true, true};
// Refused rights turn off save, the bound edit, the check box and grid editing. Cancel, the grid
// itself and plain edits stay enabled.
const Enabled kRefused{false, true, false, false, true, false, true};

class SimpleRights : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Collects every status text, such as the "User : ... Form : ..." line shown when rights
        // are refused.
        nv::core::hooks().showStatus = [this](const QString &t) { status << t; };
    }
    void TearDown() override
    {
        // The hook is cleared before the base teardown, so it cannot call back into a destroyed
        // fixture.
        nv::core::hooks().showStatus = nullptr;
        ModuleTest::TearDown();
    }
    void grant(const QString &group, const QString &form, bool ekle) const
    {
        // Adds a rights row with LISTE always true and EKLE as given, for the group and form
        // caption.
        nv::core::FSDM->DB->execute(
            QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE) VALUES (:K,:F,TRUE,%1)")
                .arg(ekle ? "TRUE" : "FALSE"),
            {{"K", group}, {"F", form}});
    }
    // The dialog shown once (non-modal) and kept.
    std::unique_ptr<TFSimpleTest> shown(const QString &caption = kCaption)
    {
        std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>(caption));
        // Setting Modal makes closing keep the form; the returned unique_ptr frees it.
        d->Modal = true; // kept when closed
        d->show();
        return d;
    }
    QStringList status;
    testwin::FormsStateGuard forms;
};

TEST_P(SimpleRights, WithTheDefaultSettingNoRightsApply)
{
    // Level 0, which refuses once the setting is on, changes nothing here.
    gv().UserLevel = 0;
    for (bool save : {false, true}) {
        std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>());
        d->BtnPost->setEnabled(save);
        d->show();
        EXPECT_EQ(d->BtnPost->isEnabled(), save) << "as the dialog left it";
        EXPECT_TRUE(d->Bound->isEnabled());
        EXPECT_TRUE(d->Grid->testOption(nv::grid::DBGrid::Editing));
    }
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(nvtest::shownPrompts().size(), 0u);
}

TEST_P(SimpleRights, WithoutARowTheUserLevelDecides)
{
    nv::core::WriteConfig("Sipmle Formlar", "Yetkilendirme", "1");
    gv().UserLevel = 0;
    std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>());
    // Cancel is disabled on purpose: the refused rights turn it back on, as kRefused shows.
    d->BtnVazgec->setEnabled(false);
    d->show();
    EXPECT_EQ(enabledOf(*d), kRefused);
    ASSERT_FALSE(status.isEmpty());
    // With no FSDM->User set, the status line carries an empty user and the caption twice.
    EXPECT_EQ(status.last(), "User :     Form : " + kCaption + "  ve  " + kCaption + " Menu ");
    // Shown again with a level: everything back.
    d->hide();
    // Rights are applied again on each show, so level 1 brings back every control.
    gv().UserLevel = 1;
    d->show();
    EXPECT_EQ(enabledOf(*d), kAll);
}

TEST_P(SimpleRights, ARowDecidesUnderTheDesignedCaptionInAnyCase)
{
    nv::core::WriteConfig("Sipmle Formlar", "Yetkilendirme", "1");
    nv::core::FSDM->UserG = "KAT";
    // The row is stored upper-cased, yet it still matches the mixed-case caption. Its EKLE true
    // allows level 0, while EKLE false refuses even level 5.
    grant("KAT", QString::fromUtf8("ŞİFRE DEĞİŞTİRME"), true);
    grant("KAT", QString::fromUtf8("Kullanıcılar"), false);
    struct Case
    {
        QString caption;
        int level;
        Enabled expected;
    } cases[] = {
        {kCaption, 0, kAll},                          // EKLE true, level 0
        {QString::fromUtf8("Kullanıcılar"), 5, kRefused}, // EKLE false, level 5
        {QString::fromUtf8("Kullanicilar"), 0, kRefused}, // no row: the ASCII key is another
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        gv().UserLevel = c.level;
        std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>(c.caption));
        // A caption changed after the design does not change the key.
        d->setWindowTitle(QStringLiteral("Başka başlık"));
        d->show();
        EXPECT_EQ(enabledOf(*d), c.expected);
    }
}

TEST_P(SimpleRights, RightsThatCannotBeReadAreRefused)
{
    nv::core::WriteConfig("Sipmle Formlar", "Yetkilendirme", "1");
    gv().UserLevel = 5;
    nv::core::FSDM->DB->execute("DROP TABLE USERD");
    // Queues an error prompt for the failed read, in addition to refusing.
    nvtest::expectPrompt(nv::prompt::Kind::Error, QString());
    auto d = shown();
    EXPECT_EQ(enabledOf(*d), kRefused);
}

TEST_P(SimpleRights, WithTheRightsCheckOffNothingApplies)
{
    nv::core::WriteConfig("Sipmle Formlar", "Yetkilendirme", "1");
    gv().RightsCheckOn = false;
    gv().UserLevel = 0;
    auto d = shown();
    EXPECT_EQ(enabledOf(*d), kAll);
    EXPECT_TRUE(status.isEmpty());
}

TEST_P(SimpleRights, TheCaptionListGetsNoDuplicateInAnyCaseOrCodePage)
{
    // The caption list in the home folder.
    const QString file = home->file("Users.Cfg");
    shown();
    EXPECT_FALSE(QFile::exists(file)) << "off by default";

    nv::core::WriteConfig("Sistem", QString::fromUtf8("Form Adı Kaydet Modu"), "1");
    shown();
    // The upper-case form of kCaption counts as the same caption, so the list holds one UTF-8 line
    // ending in CRLF.
    shown(QString::fromUtf8("ŞİFRE DEĞİŞTİRME"));
    EXPECT_EQ(home->readFile("Users.Cfg"), (kCaption + "\r\n").toUtf8());

    // An older list in the Windows code page.
    const QString old = QString::fromUtf8("Kullanıcılar\r\nŞİFRE DEĞİŞTİRME\r\n");
    home->writeFile("Users.Cfg", nv::codec::encode(old, 1254));
    shown();
    // The caption is already there, so the code-page file is left byte for byte.
    EXPECT_EQ(home->readFile("Users.Cfg"), nv::codec::encode(old, 1254)) << "left as it was";
    shown(QString::fromUtf8("Çıkış"));
    // A new caption rewrites the list in UTF-8, with the old entries followed by the new one.
    EXPECT_EQ(QString::fromUtf8(home->readFile("Users.Cfg")),
              old + QString::fromUtf8("Çıkış\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SimpleRights, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// The header in another language, shown twice: translated from the Turkish caption each time,
// never learned in its translation.
class SimpleLang : public langtest::LangTest
{
};

TEST_P(SimpleLang, TheHeaderIsTranslatedFromTheTurkishCaption)
{
    // The dictionary row is keyed by the caption in upper-case ASCII.
    addRow("", 0, "SIFRE DEGISTIRME", "Change Password");
    nv::lang::SozlukYukle();
    std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>());
    d->Modal = true;
    // The second show must again translate from the Turkish caption and not from "Change
    // Password".
    for (int show = 1; show <= 2; ++show) {
        SCOPED_TRACE(show);
        d->show();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Change Password"));
        EXPECT_EQ(d->Panel2->text(), QStringLiteral("Change Password"));
        d->hide();
    }
    afterEvent();
    // After the event, the English header was not learned as a new word.
    EXPECT_FALSE(wordKeys().contains("CHANGE PASSWORD"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SimpleLang, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- the window without a database -----------------------------------------------------------

class SimpleDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nv::core::resetValues();
        // Records every widget whose tab is removed; a modal run must record none.
        formHooks().removeFormTab = [this](QWidget *w) { removed << w; };
    }
    void TearDown() override { nv::core::resetValues(); }
    testwin::FormsStateGuard forms;
    QList<QWidget *> removed;
};

TEST_F(SimpleDialog, EnterMovesOnExceptInADataGrid)
{
    std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>());
    d->Modal = true;
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->Edit1->setFocus();
    QTest::keyClick(d->Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->Edit2);
    // Keypad Enter moves on like Return.
    QTest::keyClick(d->Edit2, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), d->Bound);
    d->Grid->setFocus();
    // Inside a data grid Return stays put.
    QTest::keyClick(d->Grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->Grid);
    EXPECT_FALSE(d->BtnPost->focusPolicy() & Qt::TabFocus) << "no tab stop";
}

TEST_F(SimpleDialog, ButtonsEndAModalRunWithTheirResult)
{
    struct Case
    {
        const char *press;
        bool refuseSave;
        int result;
    } cases[] = {
        {"BtnPost", false, mrOk},
        {"BtnVazgec", false, mrCancel},
        {"Esc", false, mrCancel},
        {"BtnPost", true, mrCancel}, // the handler keeps it open; Cancel ends it
    };
    // For each case, a press ends the modal run with that button's result. With refuseSave set,
    // BtnPost leaves the dialog open, and the script's Cancel then gives mrCancel.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>());
        d->Modal = true;
        d->refuseSave = c.refuseSave;
        bool stayed = false;
        nvtest::expectModal(QStringLiteral("FSIMPLETEST"), [&](QDialog *w) {
            auto *s = static_cast<TFSimpleTest *>(w);
            if (qstrcmp(c.press, "Esc") == 0) {
                QTest::keyClick(s, Qt::Key_Escape);
                return;
            }
            // Finds the button by the object name given in press.
            s->findChild<QPushButton *>(c.press)->click();
            stayed = s->isVisible();
            if (stayed)
                s->BtnVazgec->click();
        });
        EXPECT_EQ(ShowModal(d.get()), c.result);
        EXPECT_EQ(stayed, c.refuseSave);
        EXPECT_FALSE(d->isBeingDestroyed()) << "a modal dialog is kept for its opener";
        EXPECT_TRUE(removed.isEmpty());
    }
}

TEST_F(SimpleDialog, ANonModalCloseRemovesTheTabAndFrees)
{
    QPointer<TFSimpleTest> d(MakeForm<TFSimpleTest>());
    // The form must be its own OpenerFields, because that is where Modal is set; a missing one
    // stops the test.
    ASSERT_EQ(asOpenerFields(d.data()), static_cast<OpenerFields *>(d.data()))
        << "the opener sets Modal";
    d->show();
    // Closed while not modal: its tab is removed and it is scheduled for deletion.
    d->close();
    ASSERT_FALSE(removed.isEmpty());
    EXPECT_EQ(removed.first(), d.data());
    // Runs the pending deferred deletes, after which the QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST_F(SimpleDialog, TheHeaderShowsTheCaption)
{
    std::unique_ptr<TFSimpleTest> d(MakeForm<TFSimpleTest>());
    d->Modal = true;
    d->setWindowTitle(QString::fromUtf8("Yazıcı Ayarları"));
    d->show();
    EXPECT_EQ(d->Panel2->text(), QString::fromUtf8("Yazıcı Ayarları"));
    // Both header panels keep a height of 41.
    EXPECT_EQ(d->Panel2->height(), 41);
    EXPECT_EQ(d->Panel1->height(), 41);
    EXPECT_FALSE(d->btnStartDesign->isVisible());
}

// A help window stand-in: its label names the page to show.
class TFHelp : public TFormML
{
    Q_OBJECT
public:
    explicit TFHelp(QWidget *parent = nullptr) : TFormML(parent)
    {
        // This text is replaced by the name of the page to show.
        LDosya = new QLabel(QStringLiteral("DosyaAdı"), this);
        LDosya->setObjectName(QStringLiteral("LDosya"));
    }
    QLabel *LDosya;
};

TEST_F(SimpleDialog, HelpShowsTheDialogsPageWhenAHelpWindowIsRegistered)
{
    // The test main registers the program's own help window.
    UnregisterFormClass(QStringLiteral("TFHelp"));
    auto d = std::make_unique<TFSimpleTest>();
    d->SBHelp->click();
    EXPECT_EQ(FindForm(QStringLiteral("FHelp")), nullptr);
    RegisterFormClass<TFHelp>(QStringLiteral("TFHelp"));
    d->SBHelp->click();
    // A second click reuses the open window instead of making another.
    d->SBHelp->click(); // one window
    QWidget *help = FindForm(QStringLiteral("FHelp"));
    // Unregistered before the assertions, so a failed one cannot leave the class registered.
    UnregisterFormClass(QStringLiteral("TFHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The page named is the dialog's object name.
    EXPECT_EQ(help->findChild<QLabel *>("LDosya")->text(), QStringLiteral("FSIMPLETEST"));
    // Freeing the help window takes it out of FindForm.
    FreeForm(help);
    EXPECT_EQ(FindForm(QStringLiteral("FHelp")), nullptr);
}

} // namespace

#include "simple_form_test.moc"
