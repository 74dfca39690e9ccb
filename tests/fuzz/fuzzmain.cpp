// The main of one fuzz target: libFuzzer hands every input to the entry the
// target is built for (FUZZ_ENTRY, set by tests/fuzz/CMakeLists.txt). The
// log is dropped unless WUVOLO_FUZZ_LOG is set: a line per input would
// drown the fuzzer's own report.
#include "fuzzreaders.h"
#include "quillog.h"

#include <cstdlib>

namespace
{
void drop_log(const char *, size_t) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (std::getenv("WUVOLO_FUZZ_LOG") == nullptr)
        _quillog::set_sink(drop_log);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FUZZ_ENTRY(data, size);
    return 0;
}
