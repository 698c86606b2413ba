#!/usr/bin/env bash
# The fuzz configuration, as CI checks it: the engine and the interface compiled by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ (clang refuses some code that g++
# accepts, so this keeps the fuzz build working), the libFuzzer harnesses and their replay programs
# linked, and every harness's seeds and reproducers replayed under the sanitizers.
#
# Only what runs here is built: the harnesses, their replays and the two test programs below. The
# tests are run by the normal build (scripts/test.sh); here run the tests that change the sound while
# it plays or records (File > Open, closing a window), and the tour of the whole program (every page in
# two windows with sound playing and recording, bad files, save and reopen, quit while playing), since
# a device thread reading freed memory or a call on a half-destroyed widget shows only here. Building
# the other test programs with clang and the sanitizers would double this stage's compile time on a
# small machine. Line tables only: the sanitizers' reports keep file and line at a fraction of full
# debug information's compile time. ccache makes a rebuild compile only what changed.
#
# Usage: fuzz_check.sh [--build-only | --run-only]; without an option it builds, then runs. The test
# script builds while the normal build's tests run (they mostly wait on sound played or recorded at
# its own pace), then runs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${QUAVELON_JOBS:-$(nproc)}"
mode="${1:-all}"
if [[ "$mode" != --run-only ]]; then
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DQUAVELON_BUILD_FUZZ=ON -DQUAVELON_BUILD_TESTS=ON -DQUAVELON_BUILD_BENCH=OFF \
    -DQUAVELON_USE_CCACHE="${QUAVELON_CCACHE:-ON}" >/dev/null
find build-fuzz -path '*_autogen/timestamp' -delete 2>/dev/null || true
ninja -C build-fuzz -j "$jobs" fuzz fuzz_replay tests_audio_io_ui tests_tour_ui
fi
[[ "$mode" == --build-only ]] && exit 0
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd build-fuzz
# The playback and recording changes: leaks are not looked for here (Qt and the font libraries keep
# caches for the whole process); reads and writes of freed or unowned memory fail the run.
ASAN_OPTIONS="detect_leaks=0" ./tests/tests_audio_io_ui \
    --gtest_filter='DocumentPlaybackTest.FrameStaysOpenWhilePlayingAndCloseStopsThePlayback:DocumentPlaybackTest.OpeningASoundOrClosingTheWindowWhilePlayingStopsTheDeviceFirst:DocumentPlaybackTest.APlayingBlockKeepsItsFrameOpenAndCloseStopsIt:RecordPageTest.FileOpenDuringATakeEndsItBeforeTheSoundIsReplaced'
ASAN_OPTIONS="detect_leaks=0" ./tests/tests_tour_ui
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
ctest -L fuzz --output-on-failure --parallel "$jobs" --timeout 900
