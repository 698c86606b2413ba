#pragma once
// Where the tests find the source tree and their small fixtures.
#include <string>

namespace testkit {
inline std::string SourceDir() { return QUAVELON_SOURCE_DIR; }
inline std::string DataFile(const std::string& name)
{
    // Appended piece by piece: GCC 12 warns (wrongly) about array bounds on a chain of string + char*.
    std::string path = QUAVELON_TEST_DATA;
    path += '/';
    path += name;
    return path;
}
} // namespace testkit
