#include "core/data/password_store.h"
#include "core/data/report_connection.h"
#include "forms/base/form_registry.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace nvtest {
void registerPromptListener();
}
// Linked only into the test programs of the libraries that have it.
namespace nv::messaging {
__attribute__((weak)) void RegisterMessaging();
}
namespace nv::reporting {
__attribute__((weak)) void RegisterReporting();
}

int main(int argc, char **argv)
{
    // Offscreen unless a screenshot run under Xvfb asks for another platform.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("NV_TEST_QPA_PLATFORM")
                                   ? qgetenv("NV_TEST_QPA_PLATFORM")
                                   : QByteArray("offscreen"));
    QApplication app(argc, argv);
    nv::forms::RegisterFormsWindows();
    nv::core::InstallReportQueryCheck();
    if (&nv::messaging::RegisterMessaging)
        nv::messaging::RegisterMessaging();
    if (&nv::reporting::RegisterReporting)
        nv::reporting::RegisterReporting();
    // Hashes at the lowest cost the library takes; the store's own test asks for the real one.
    nv::core::SetPasswordCostForTests({1, 8, 1});
    ::testing::InitGoogleTest(&argc, argv);
    nvtest::registerPromptListener();
    return RUN_ALL_TESTS();
}
