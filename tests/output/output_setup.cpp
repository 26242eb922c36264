// What the program body installs at start-up for the output side, installed once for these
// tests too.
#include "output/export/excel_export.h"
#include "output/text/report_output.h"

#include <gtest/gtest.h>

namespace
{

class OutputHooks : public ::testing::Environment
{
public:
    void SetUp() override
    {
        nv::output::InstallExcelExport();
        nv::output::InstallReportOutput();
    }
};

[[maybe_unused]] const ::testing::Environment *const hooks =
    ::testing::AddGlobalTestEnvironment(new OutputHooks);

} // namespace
