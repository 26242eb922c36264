#pragma once
// The modal seam: every modal run of a framework window passes here. The window is parented to
// the active window when it has no parent, and the run hook sees it just before its modal loop
// starts (tests install one that plays the window's modal script inside the loop).
#include <functional>

class QDialog;
class QWidget;

namespace nv::forms {

// The platform's modal results; windows also use 10 (a report choice that ends the print)
// and 99 (a record picked in a list window).
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrRecordPicked = 99,
};

// Runs the window modally and returns its modal result. The caller frees the window.
int ShowModal(QDialog *window);
// ShowModal, then frees the window (FreeForm) unless it is already being destroyed.
int ShowModalAndFree(QDialog *window);

using ModalRunHook = std::function<void(QDialog *window)>;
// Installs the hook; returns the one it replaces.
ModalRunHook setModalRunHook(ModalRunHook hook);
// How many modal runs of the seam are under way (nested runs count each).
int modalDepth();

enum class WindowShow { Normal, Maximized, Forward };
// Shows a window that is not run modally, usable beside the modal window of the moment: a
// top-level window becomes that modal window's transient (not its child), so the modal run does
// not block it and its life does not end with the modal window's. Forward brings a window that
// is already open to the front (restoring it when minimised).
void ShowNonModal(QWidget *window, WindowShow how = WindowShow::Normal);

} // namespace nv::forms
