#pragma once
// Where the tests find the source tree and their small fixtures.
#include <string>

namespace testkit {
inline std::string SourceDir() { return QUAVELON_SOURCE_DIR; }
inline std::string DataFile(const std::string& name) { return std::string(QUAVELON_TEST_DATA) + "/" + name; }
} // namespace testkit
