// A window shown beside a modal window (the report preview beside the filter window): it takes
// input while the modal windows run, also after the modal window it was shown beside has closed
// while the one under it still runs.
#include "base/test_windows.h"
#include "modal_script.h"
#include "nvtest.h"
#include "window_input.h"

#include "forms/base/modal.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace nv::forms;

namespace {

TEST(BesideModal, AWindowShownBesideAModalOneTakesClicksWhileTheModalWindowsUnderItRun)
{
    testwin::FormsStateGuard state;
    QWidget beside; // a plain top-level window, as the preview is
    auto *button = new QPushButton(QStringLiteral("Excel'e Gönder"), &beside);
    (new QVBoxLayout(&beside))->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    bool ran = false;
    nvtest::runInModalWindow([&](QDialog *outer) {
        nvtest::runInModalWindow([&](QDialog *inner) {
            ShowNonModal(&beside);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&beside));
            nvtest::clickWidget(button);
            EXPECT_EQ(clicks, 1) << "beside the modal window";
            inner->done(mrOk);
        });
        // The modal window it was shown beside is gone; a box of the one under it comes and goes.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Bilgi"),
                        QStringLiteral("Rapor hazır."), QMessageBox::Ok, outer);
        QTimer::singleShot(0, &box, [&box] { box.accept(); });
        box.exec();
        nvtest::clickWidget(button);
        EXPECT_EQ(clicks, 2) << "beside the modal window still running";
        ran = true;
        outer->done(mrOk);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(beside.isVisible()) << "it outlives the modal windows";
    nvtest::clickWidget(button);
    EXPECT_EQ(clicks, 3);
}

} // namespace
