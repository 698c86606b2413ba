#!/usr/bin/env bash
# Configures and builds Quavelon in build/ with Ninja (and ccache when present).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# CMake's Ninja generator does not rerun moc when a globbed folder gains a header after the first
# configure; removing the autogen stamps makes moc look again (it only regenerates what changed).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build --parallel "$(nproc)"
