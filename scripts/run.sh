#!/usr/bin/env bash
# Installs what is missing, builds Quavelon and starts it on the bundled demo sound.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DQUAVELON_BUILD_TESTS=OFF -DQUAVELON_BUILD_BENCH=OFF
exec ./build/quavelon resources/demo.wav "$@"
