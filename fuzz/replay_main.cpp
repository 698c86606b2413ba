// Runs a harness without libFuzzer: every file named on the command line, and every file inside the
// folders named, is fed once to LLVMFuzzerTestOneInput. CTest runs this over each harness's seeds and
// saved reproducers, so a reader that crashes or hangs on one of them fails the build's tests.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// An input that takes longer than this is reported as a hang.
constexpr unsigned kSecondsPerInput = 25;

char g_current[4096];

void OnAlarm(int)
{
    static const char prefix[] = "\nreplay: input hangs (no result within the time limit): ";
    (void)!write(2, prefix, sizeof prefix - 1);
    (void)!write(2, g_current, strnlen(g_current, sizeof g_current));
    (void)!write(2, "\n", 1);
    std::abort();
}

void Collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& files)
{
    namespace fs = std::filesystem;
    if (fs::is_directory(path)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.empty() && name[0] != '.' && name != "README.md")
                files.push_back(entry.path());
        }
    } else if (fs::exists(path)) {
        files.push_back(path);
    } else {
        std::fprintf(stderr, "replay: %s does not exist\n", path.c_str());
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    // In the order of the arguments (seeds before reproducers), each folder's files by name.
    for (int i = 1; i < argc; ++i) {
        const size_t first = files.size();
        Collect(argv[i], files);
        std::sort(files.begin() + std::ptrdiff_t(first), files.end());
    }
    std::signal(SIGALRM, OnAlarm);
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        std::snprintf(g_current, sizeof g_current, "%s", file.c_str());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        alarm(kSecondsPerInput);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        alarm(0);
    }
    std::fprintf(stderr, "replay: %zu inputs, no crash\n", files.size());
    return 0;
}
