// RPR report files: the SQL line, the output type and what the report window reads of the
// template.
#include "fuzz_support.h"
#include "output/legacy/rpr_file.h"
#include "output/text/text_template_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace nv::output;
    const RprFile file = ParseRprLines(DecodeTemplateText(nvfuzz::bytes(data, size)));
    RprTitle(file.templateLines);
    for (const bool everyLine : {false, true})
        for (const QString &field : RprFields(file.templateLines, everyLine))
            RprKindOf(file.templateLines, field);
    RprLayoutName(file.sql);
    IsSblReport(file.sql);
    return 0;
}
