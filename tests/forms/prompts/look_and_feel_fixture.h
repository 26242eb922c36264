#pragma once
// What the look-and-feel tests share: a scope that installs the layer's hooks and puts back
// what the layer changed, a main window with its status bar, and the data module on either
// back end.
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/prompts/hint_balloon.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/wait_window.h"
#include "nvtest.h"
#include "platform/ui/status_bar.h"
#include "qt_print.h"

#include <QMainWindow>
#include <QSqlQuery>

#include <memory>
#include <optional>

namespace lftest {

class LayerScope
{
public:
    LayerScope() : m_hooks(nv::core::hooks()) { nv::forms::InstallLookAndFeel(); }
    ~LayerScope()
    {
        nv::forms::HideWaitWindow();
        nv::forms::HintTimerTimer();
        nv::forms::resetLookAndFeel();
        nv::forms::setLanguageNameSource({});
        nv::forms::setLoadingWindowCloser({});
        nv::core::hooks() = m_hooks;
    }
    LayerScope(const LayerScope &) = delete;
    LayerScope &operator=(const LayerScope &) = delete;

private:
    nv::core::DataModuleHooks m_hooks;
};

// A window named `name` with the status bar "SB" of `panels` panels.
inline std::unique_ptr<QMainWindow> mainWindow(const QString &name = QStringLiteral("FMain"),
                                               int panels = 2)
{
    auto w = std::make_unique<QMainWindow>();
    w->setObjectName(name);
    auto *bar = new nv::ui::StatusBar(w.get());
    bar->setObjectName(QStringLiteral("SB"));
    for (int i = 0; i < panels; ++i)
        bar->addPanel(i + 1 < panels ? 200 : -1);
    w->setStatusBar(bar);
    return w;
}

inline nv::ui::StatusBar *statusBar(QWidget *window)
{
    return window->findChild<nv::ui::StatusBar *>(QStringLiteral("SB"));
}

// The data module on each back end with the layer installed after the start; the user "ALI"
// is signed in.
class LayerModuleTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scope = std::make_unique<LayerScope>();
        nv::core::FSDM->User = QStringLiteral("ALI");
    }
    void TearDown() override
    {
        scope.reset();
        ModuleTest::TearDown();
    }
    // A CONFIG row of the program as the table holds it (no cache).
    std::optional<QString> configRow(const QString &section, const QString &key)
    {
        QSqlQuery q = nv::core::FSDM->DB->runQuery(
            "SELECT VALUESTR FROM CONFIG WHERE PROGNAME = :P AND SECTIONSTR = :S AND "
            "KEYNAME = :K",
            {{"P", nv::core::gv().ModuleCode}, {"S", section}, {"K", key}}, true);
        if (!q.next())
            return std::nullopt;
        return q.value(0).toString();
    }

    std::unique_ptr<LayerScope> scope;
};

} // namespace lftest
