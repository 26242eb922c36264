/*
 * Keeps one process-wide dialog runner: runModal hands each dialog to it when one is set and
 * otherwise falls back to QDialog::exec.
 */
#include "platform/ui/modal_runner.h"

#include <QDialog>

namespace nv::ui {

namespace {
ModalRunner &runner()
{
    static ModalRunner r;
    return r;
}
} // namespace

ModalRunner setModalRunner(ModalRunner r)
{
    ModalRunner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

int runModal(QDialog *dialog)
{
    if (const ModalRunner &r = runner())
        return r(dialog);
    return dialog->exec();
}

} // namespace nv::ui
