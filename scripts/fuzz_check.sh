#!/usr/bin/env bash
# The fuzz configuration, as CI checks it: everything compiled by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (clang refuses some code that g++ accepts, so this keeps
# the fuzz build working), the libFuzzer harnesses and their replay programs linked, and every
# harness's seeds and reproducers replayed under the sanitizers.
#
# Only what the check needs is built: the engine and interface libraries (so clang compiles all the
# program's code) and the fuzz programs. The tests are compiled, linked and run by the normal build
# (scripts/test.sh), not here. Line tables only: the sanitizers' reports keep file and line at a
# fraction of full debug information's compile time. ccache makes a rebuild compile only what
# changed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${QUAVELON_JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DQUAVELON_BUILD_FUZZ=ON -DQUAVELON_BUILD_TESTS=ON -DQUAVELON_BUILD_BENCH=OFF >/dev/null
find build-fuzz -path '*_autogen/timestamp' -delete 2>/dev/null || true
# The harnesses and replay programs link the engine and interface libraries, so building them
# compiles every object of the program.
ninja -C build-fuzz -j "$jobs" fuzz fuzz_replay
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd build-fuzz
ctest -L fuzz --output-on-failure --parallel "$jobs" --timeout 900
