/*
 * Runs every modal window through a hook that waits for the window's own modal loop and then plays
 * the first queued script whose component name matches the window's object name, ignoring case.
 * Each script plays once and leaves the queue before it runs. Each run's name is logged in start
 * order. startModalScripts clears the queue and log and installs the hook before a test;
 * verifyModalScriptsDone reports leftover scripts after it.
 */
#include "modal_script.h"

#include "forms/base/modal.h"
#include "platform/ui/modal_runner.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <exception>
#include <gtest/gtest.h>

namespace nvtest {

namespace {
struct Expected
{
    QString name;
    ModalScript script;
};
std::deque<Expected> g_scripts;
QStringList g_runs;

// Ends a window a script did not end; a close step that keeps it open is passed by.
void endWithCancel(QDialog *window)
{
    // The guard turns null if done deletes the window, so the visibility check below does not
    // touch a freed object.
    QPointer<QDialog> w(window);
    w->done(nv::forms::mrCancel);
    if (w && w->isVisible())
        w->QDialog::done(nv::forms::mrCancel);
}

void play(QDialog *window)
{
    QPointer<QDialog> w(window);
    const QString name = window->objectName();
    g_runs.append(name);
    // The first match in queue order wins, so two scripts for one name play in the order given,
    // even with other names queued between them.
    auto it = std::find_if(g_scripts.begin(), g_scripts.end(), [&](const Expected &e) {
        return e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == g_scripts.end()) {
        ADD_FAILURE() << "modal window " << name.toStdString() << " ran without a script";
        endWithCancel(window);
        return;
    }
    // The entry is taken out before the script runs, so a nested modal run started from inside the
    // script finds the next entry and not this one again.
    const ModalScript script = std::move(it->script);
    g_scripts.erase(it);
    try {
        script(window);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "modal script of " << name.toStdString() << " threw: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "modal script of " << name.toStdString() << " threw";
    }
    // Rechecked through the guard, since the script may have deleted its window.
    if (w && w->isVisible()) {
        ADD_FAILURE() << "modal script of " << name.toStdString() << " left its window open";
        endWithCancel(w);
    }
}
} // namespace

void expectModal(const QString &componentName, ModalScript script)
{
    g_scripts.push_back({componentName, std::move(script)});
}

void expectModal(const QString &componentName, int result)
{
    expectModal(componentName, [result](QDialog *w) { w->done(result); });
}

const QStringList &modalRuns()
{
    return g_runs;
}

void startModalScripts()
{
    g_scripts.clear();
    g_runs.clear();
    // The platform's own windows (the grid's page setup and preview) pass the seam too.
    nv::ui::setModalRunner(&nv::forms::ShowModal);
    nv::forms::setModalRunHook([](QDialog *window) {
        QPointer<QDialog> w(window);
        // A zero timer fires only once the modal loop is turning. With the window as context, the
        // timer is dropped if the window dies first.
        QTimer::singleShot(0, window, [w] {
            if (w)
                play(w);
        });
    });
}

void verifyModalScriptsDone()
{
    for (const Expected &e : g_scripts)
        ADD_FAILURE() << "modal window " << e.name.toStdString() << " was expected and never ran";
    g_scripts.clear();
}

} // namespace nvtest
