// Opens the fuzzer's bytes as a file with every WAVE reader. Complements the field-level harness:
// here the mutations reach the bytes between and inside the chunk headers.
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "memory_file.h"
#include "wave_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});
    qvfuzz::ReadWaveEveryWay(file->Path(), true);
    qvfuzz::EndInput();
    return 0;
}
