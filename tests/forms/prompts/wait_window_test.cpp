// The wait window and the busy cursor, and the schema routines that show and close the window
// through the data module's hooks.
#include "prompts/look_and_feel_fixture.h"

#include "core/data/schema_upkeep.h"
#include "core/data/sql_helpers.h"
#include "platform/text/translate.h"
#include "forms/base/form_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

using namespace nv::forms;
using nv::core::FSDM;

namespace {

// True while any application override cursor is set, whatever its shape.
bool cursorOverridden()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

class WaitWindowTest : public ::testing::Test
{
protected:
    // The translator is cleared so that a translating test cannot change the texts of later tests.
    void TearDown() override { nv::core::setTranslator({}); }
    lftest::LayerScope scope;
};

TEST_F(WaitWindowTest, SetWaitTextBeforeShowDoesNothing)
{
    // SetWaitText never creates the window, so with none shown it does nothing.
    SetWaitText("Hazırlanıyor");
    EXPECT_EQ(WaitWindow(), nullptr);
}

TEST_F(WaitWindowTest, ShowTranslatesReusesTheWindowAndSetTextKeepsItsText)
{
    // ShowWaitWindow passes its text through the translator, while SetWaitText puts its text in
    // unchanged ("Adım 2").
    nv::core::setTranslator([](const QString &t) { return "EN:" + t; });
    ShowWaitWindow("Kontrol ediliyor");
    QPointer<TFBekle> first = WaitWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "FBekle");
    EXPECT_EQ(first->windowTitle(), QString::fromUtf8("Lütfen Bekleyiniz..."));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->Lmsg->text(), "EN:Kontrol ediliyor");
    EXPECT_FALSE(first->Image1->pixmap().isNull());

    // A second show reuses the same window. The QPointer would have turned null had the first
    // window been freed.
    ShowWaitWindow("Yine");
    EXPECT_EQ(WaitWindow(), first.data());
    EXPECT_EQ(first->Lmsg->text(), "EN:Yine");
    SetWaitText("Adım 2");
    EXPECT_EQ(first->Lmsg->text(), QString::fromUtf8("Adım 2"));

    // After two shows exactly one top-level FBekle exists.
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += w->objectName() == "FBekle";
    EXPECT_EQ(windows, 1);
}

TEST_F(WaitWindowTest, TheWindowIsRegisteredForHarvestingItsTexts)
{
    // ConstructForm makes a TFBekle by its class name without running the create step, so the
    // title and the "..." placeholder are the texts it offers for harvesting.
    const std::unique_ptr<TFormML> w = ConstructForm("TFBekle");
    ASSERT_TRUE(qobject_cast<TFBekle *>(w.get()));
    EXPECT_FALSE(w->createStepDone());
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Lütfen Bekleyiniz..."));
    EXPECT_EQ(static_cast<TFBekle *>(w.get())->Lmsg->text(), "...");
}

TEST_F(WaitWindowTest, HidingFreesTheWindowRestoresTheCursorAndClosesTheLoadingWindow)
{
    int loadingClosed = 0;
    // The counter shows that HideWaitWindow calls the loading-window closer on every call, with or
    // without a window.
    setLoadingWindowCloser([&] { ++loadingClosed; });
    ShowBusyCursor("Bekleyin");
    ShowWaitWindow("Kontrol");
    QPointer<TFBekle> w = WaitWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(cursorOverridden());

    HideWaitWindow();
    // Hiding deletes the window, so the QPointer becomes null, and it also ends the busy state set
    // by ShowBusyCursor.
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(WaitWindow(), nullptr);
    EXPECT_FALSE(cursorOverridden());
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(loadingClosed, 1);

    // Without a window the cursor and the loading window are still seen to.
    HideWaitWindow();
    EXPECT_EQ(loadingClosed, 2);
}

TEST_F(WaitWindowTest, TheBusyCursorIsOneStateAndLeavesAnSqlWaitScopeAlone)
{
    // Two shows give one busy state, so a single HideBusy removes it and no override cursor is
    // left stacked.
    ShowBusyCursor();
    ShowBusyCursor();
    EXPECT_TRUE(IsBusy());
    HideBusy();
    EXPECT_FALSE(cursorOverridden()) << "a second show added nothing";

    ShowBusyCursor();
    {
        // An SqlWaitCursor keeps its own cursor while it lives. HideBusy does not remove it, and
        // it goes when the scope ends.
        nv::core::SqlWaitCursor scope;
        HideBusy();
        EXPECT_TRUE(cursorOverridden()) << "the running scope keeps its cursor";
    }
    EXPECT_FALSE(cursorOverridden());

    {
        // A busy state started inside a scope still holds after the scope's cursor is gone, until
        // HideBusy.
        nv::core::SqlWaitCursor scope;
        ShowBusyCursor();
    }
    EXPECT_TRUE(cursorOverridden()) << "the busy state outlives the scope";
    HideBusy();
    EXPECT_FALSE(cursorOverridden());
}

// --- the schema routines through the hooks, on both back ends ----------------------------------

class SchemaWaitTest : public lftest::LayerModuleTest
{
protected:
    // The wait window's text, or "<closed>".
    static QString waitText()
    {
        const TFBekle *w = WaitWindow();
        // Returns "<closed>" when no window exists, so an open window and a closed one never
        // compare equal.
        return w ? w->Lmsg->text() : QStringLiteral("<closed>");
    }
};

TEST_P(SchemaWaitTest, TheSchemaRoutinesShowAndCloseTheWaitWindow)
{
    using namespace nv::core;
    // A view is left to its caller with the window open.
    ASSERT_EQ(CreateSqlView("1", "VBEKLE", " SELECT KODU FROM DOVIZ "), VersionedResult::Created);
    EXPECT_EQ(waitText(), "VBEKLE is being created...");

    // A function closes it at its end.
    SqlFunctionText f;
    // The function gives both a PostgreSQL body and a native callable with its argument count.
    f.postgres = "() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$";
    f.native = [](const QVariantList &) { return QVariant(1); };
    f.argumentCount = 0;
    EXPECT_EQ(CreateSqlFunction("1", "FBEKLE", f), VersionedResult::Created);
    EXPECT_EQ(waitText(), "<closed>");

    // A procedure is left to its caller too (PostgreSQL makes it; SQLite has none).
    const VersionedResult p = CreateSqlProcedure("1", "PBEKLE", "() LANGUAGE sql AS $$ $$");
    if (GetParam() == nvtest::Backend::PostgreSQL) {
        EXPECT_EQ(p, VersionedResult::Created);
        EXPECT_EQ(waitText(), "PBEKLE is being created...");
    } else {
        EXPECT_EQ(p, VersionedResult::NotNeeded);
    }
    // The window left open by the view and the procedure is closed here, before the table check.
    HideWaitWindow();

    // A table check shows the table; the module routine closes the window at its end.
    TableCatalog catalog{"TFDMBEKLE", {{"BEKLE", {{"KODU", nv::db::FieldKind::Integer}}, {}, {}}}};
    std::vector<QString> seen;
    // The hook is wrapped so the window's text is recorded at the moment CheckTableModule shows it
    // through hooks().showWait.
    hooks().showWait = [&seen](const QString &text) {
        ShowWaitWindow(text);
        seen.push_back(waitText());
    };
    const UpkeepOutcome out = CheckTableModule(catalog);
    EXPECT_TRUE(out.ok()) << out.errors.join("\n").toStdString();
    // The table check shows the window once, with the table's name, and closes it before
    // returning, after which the table exists.
    EXPECT_EQ(seen, std::vector<QString>{"BEKLE is checked now..."});
    EXPECT_EQ(waitText(), "<closed>");
    EXPECT_TRUE(TableExists("BEKLE"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaWaitTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
