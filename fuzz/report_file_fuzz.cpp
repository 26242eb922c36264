// Layout files: the reader, then the preparation of what it took (no data sources bound).
#include "fuzz_gui.h"
#include "platform/error.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_file.h"

using namespace nv::report;

#if defined(__clang__)
// Fontconfig's caches, which Qt's font database keeps for the life of the process, are still
// held at exit: no leak of a run.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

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
