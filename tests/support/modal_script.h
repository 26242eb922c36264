#pragma once
// Modal scripts: every modal run of a framework window (forms/modal.h) plays the next script
// given for the window's component name, inside the window's modal loop. The script works the
// window with QTest and ends it with a result (done). A run without a script, or a script that
// leaves its window open, fails the test and ends the window with Cancel; a script whose window
// never ran fails the test at its end. Scripts may run further modal windows (nested runs).
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

namespace nvtest {

using ModalScript = std::function<void(QDialog *window)>;

void expectModal(const QString &componentName, ModalScript script);
// A script that ends the window with the result at once.
void expectModal(const QString &componentName, int result);
// The component names of the modal runs of this test, in the order they started.
const QStringList &modalRuns();

// Installs the run hook (and the platform windows' modal runner) and forgets the scripts (the
// listener calls these around each test).
void startModalScripts();
// Fails the test for each script whose window never ran, and forgets them.
void verifyModalScriptsDone();

} // namespace nvtest
