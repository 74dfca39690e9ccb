#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build, the
# game and the tests need, then configures and builds into build/.
# Source it; it defines wuvolo_install, wuvolo_build (everything) and
# wuvolo_build_game (the game and its sample only).

WUVOLO_PACKAGES=(
    # toolchain
    g++ cmake ninja-build pkg-config ccache python3 git
    # sleep, for the test dialog that answers late
    coreutils
    # nm, for the check that the shipped game carries no test hooks
    binutils
    # libraries the game links
    libsdl2-dev liblua5.3-dev libmbedtls-dev libstb-dev libboost-dev zlib1g-dev
    libgl-dev libx11-dev
    # the Unicode character database of the case-mapping generator
    unicode-data
    # the trusted root certificates of level sharing
    ca-certificates
    # the asset packer and the level upload
    liblz4-dev libzip-dev
    # tests and benchmarks; perf for profiling the benchmarks; LOVE, whose
    # time for the drawing benchmark's scene is its yardstick
    libgtest-dev libgmock-dev libbenchmark-dev linux-perf love
    # headless display with Mesa's software OpenGL; SDL's X11 message box
    # needs the X fonts, which the X server only recommends; X input and
    # window lookup for tests
    xvfb xauth libgl1-mesa-dri xfonts-base xdotool x11-utils
    # the free TrueType font the Unicode-text tests draw with and the sample
    # copies as its fonts, licence beside them
    fonts-dejavu-core
    # the screen tests' OCR reader and its English model
    tesseract-ocr tesseract-ocr-eng
    # sound fixtures, TLS test server
    sox vorbis-tools openssl
    # the FUSE file system whose fsync and close fail (test_fileops)
    fuse3 libfuse3-dev
    # unshare and nsenter: the editor's full-disk play-through mounts a tmpfs
    # in a mount namespace of its own
    util-linux
    # mount and umount: the sharing neighbours' tmpfs and its read-only bind
    mount
)

# wuvolo_missing <package...>: prints those of the packages not installed,
# one a line.
wuvolo_missing() {
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            echo "$p"
        fi
    done
}

wuvolo_install() {
    local missing=()
    mapfile -t missing < <(wuvolo_missing "${WUVOLO_PACKAGES[@]}")
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq || return 1
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# wuvolo_configure <build dir> [extra cmake args...]: configures <build dir>
# unless it is configured already.
wuvolo_configure() {
    local dir="$1"
    shift
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" || return 1
    fi
}

wuvolo_jobs() {
    nproc 2>/dev/null || echo 2
}

# wuvolo_build <build dir> [extra cmake args...]: everything, tests and
# benchmarks too.
wuvolo_build() {
    local dir="$1"
    wuvolo_configure "$@" || return 1
    cmake --build "$dir" -j "$(wuvolo_jobs)"
}

# The targets a player needs: the game, the sample it starts on, and the
# screenshot tool of the headless run (tools/run-sample.sh).
WUVOLO_GAME_TARGETS=(wuvolo sample_data sample_assets sample_music xshot)

# wuvolo_build_game <build dir>: only those, no test or benchmark.
wuvolo_build_game() {
    local dir="$1"
    wuvolo_configure "$dir" || return 1
    cmake --build "$dir" -j "$(wuvolo_jobs)" --target "${WUVOLO_GAME_TARGETS[@]}"
}
