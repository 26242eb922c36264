// The filter frame's default values.
#include "fuzz_support.h"
#include "reporting/routines/default_value.h"

// Entry point the fuzzer calls once before any input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Silences Qt messages.
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const nv::reporting::DefaultValue v = nv::reporting::EvaluateDefaultValue(nvfuzz::text(data, size));
    // DefaultValueText is reached only when evaluation left the error empty, so it never sees a
    // failed value.
    if (v.error.isEmpty())
        nv::reporting::DefaultValueText(v.value);
    return 0;
}
