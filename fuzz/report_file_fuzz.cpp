// Layout files: the reader, then the preparation of what it took (no data sources bound).
#include "fuzz_support.h"
#include "platform/error.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_file.h"

using namespace nv::report;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    nvfuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Report report;
    try {
        reportFromXml(report, nvfuzz::bytes(data, size), QStringLiteral("fuzz.FR3"));
    } catch (const nv::Error &) {
        return 0;
    }
    ReportEngine engine(report);
    engine.prepare();
    return 0;
}
