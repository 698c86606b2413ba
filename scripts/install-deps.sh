#!/usr/bin/env bash
# Installs every Debian package that Quavelon's build, program and tests use.
# Usage: scripts/install-deps.sh [--test]
#   without options: what is needed to build and run the program
#   --test:          also the reference tools the tests and benchmarks call
# Idempotent: it only calls apt-get when a package is missing, and is quiet otherwise.
set -euo pipefail

BUILD_PACKAGES=(
    cmake ninja-build ccache g++ pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
    libgl-dev libxkbcommon-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
    libespeak-ng-dev espeak-ng-data
    portaudio19-dev
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
    libcdio-dev
    libssl-dev libcurl4-openssl-dev
    libxlsxwriter-dev
    zlib1g-dev
    libfluidsynth-dev timgm6mb-soundfont
    # What the program runs as peers at run time: the speech recogniser behind the Align page's
    # Segment (with its English model) and the Python that runs its adapter script.
    pocketsphinx pocketsphinx-en-us python3
)
# Peer tools of the interoperability tests (xmllint, ffmpeg, sox, praat, LibreOffice, a D-Bus
# session), and clang with its libFuzzer and sanitizer runtimes for the fuzz harnesses
# (-fsanitize=fuzzer,address; Debian 12's clang is 14); LLVM's linker, which links the few hundred
# test, fuzz and replay programs several times faster than the GNU linker (the build uses it when found).
TEST_PACKAGES=(
    sox libsox-fmt-base praat espeak-ng ffmpeg libxml2-utils
    xvfb xauth imagemagick dbus-daemon
    libreoffice-writer-nogui
    libreoffice-calc-nogui
    clang libclang-rt-14-dev llvm lld
    openssl python3-pyftpdlib
    unzip
    poppler-utils
    python3-mido
    python3-numpy
)

want=("${BUILD_PACKAGES[@]}")
if [[ "${1:-}" == "--test" ]]; then
    want+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    run=()
    if [[ $(id -u) -ne 0 ]]; then run=(sudo -E); fi
    export DEBIAN_FRONTEND=noninteractive
    "${run[@]}" apt-get update -qq </dev/null
    "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
fi
