#pragma once
// What every harness sets up once: message boxes are recorded instead of shown (and the record is
// emptied after each input, so a long run does not grow it), and the settings profile is a private
// file that the harness never writes, so a fuzz run leaves the user's settings alone.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test is reported like a crash, so the fuzzer keeps the input.
#define QVFUZZ_CHECK(condition)                                                                              \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace qvfuzz {

void InitHarness();
// Call after each input.
void EndInput();
// A private folder for the files a harness writes (removed at exit).
QString ScratchFolder();
// Writes bytes into a file of the scratch folder under name (replacing it) and returns its path; a
// harness uses it when a reader goes by the file's name or extension.
QString WriteScratchFile(const QString& name, const uint8_t* data, size_t size);

} // namespace qvfuzz
