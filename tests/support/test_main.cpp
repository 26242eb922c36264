#include "forms/form_registry.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace nvtest {
void registerPromptListener();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nv::forms::RegisterFormsWindows();
    ::testing::InitGoogleTest(&argc, argv);
    nvtest::registerPromptListener();
    return RUN_ALL_TESTS();
}
