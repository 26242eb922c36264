#pragma once
// The modal seam of the platform's own windows (the grid's page setup and print preview): a
// dialog runs through the runner the program installs (the framework's ShowModal, so tests
// script it); without one it runs with QDialog::exec.
#include <functional>

class QDialog;

namespace nv::ui {

using ModalRunner = std::function<int(QDialog *dialog)>;
// Installs the runner; returns the one it replaces.
ModalRunner setModalRunner(ModalRunner runner);
// Runs the dialog modally and returns its result.
int runModal(QDialog *dialog);

} // namespace nv::ui
