#!/usr/bin/env bash
# Installs what is missing (with the reference tools the tests use), builds everything and runs
# every test. Widget tests run on Qt's offscreen platform. Then the fuzz configuration: compiled by
# clang with the sanitizers, each harness replaying its seeds (scripts/fuzz_check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# On a machine whose compiler cache is empty (a fresh CI machine) ccache would only add its hashing to
# every compile, in both builds.
export QUAVELON_CCACHE=ON
if ! command -v ccache >/dev/null ||
    [ "$(ccache --print-stats 2>/dev/null | awk '$1 == "files_in_cache" { print $2 }')" = "0" ]; then
    QUAVELON_CCACHE=OFF
fi
# Without debug information: it nearly doubles the compile time of many files and slows every link,
# and a test run reports failures by message, not through a debugger.
# The benchmarks are not built: no test runs them (the tools that tests run are built with the tests).
bash scripts/build.sh -DQUAVELON_USE_CCACHE="$QUAVELON_CCACHE" -DQUAVELON_BUILD_TESTS=ON -DQUAVELON_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
export QT_QPA_PLATFORM=offscreen
# The fuzz configuration compiles while the tests run, at a lower priority: many tests wait on sound
# played or recorded at its own pace, and the compiler takes the processor time they leave.
fuzz_log=build/fuzz-build.log
nice -n 15 bash scripts/fuzz_check.sh --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!
trap 'kill "$fuzz_build" 2>/dev/null || true' EXIT
tests_ok=0
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 900) || tests_ok=$?
fuzz_ok=0
wait "$fuzz_build" || fuzz_ok=$?
trap - EXIT
if ((fuzz_ok)); then
    cat "$fuzz_log"
    echo "The fuzz configuration did not build." >&2
fi
((tests_ok == 0 && fuzz_ok == 0)) || exit 1
tail -n 3 "$fuzz_log"
bash scripts/fuzz_check.sh --run-only
