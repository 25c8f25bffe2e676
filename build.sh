#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs, builds, and then either starts the
# standalone app (default) or runs the tests.
#
#   ./build.sh         install, build, start the app
#   ./build.sh test    install, build, run every test (under Xvfb)
#   ./build.sh build   install and build only
set -euo pipefail

mode="${1:-app}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${RUMBLIX_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev nlohmann-json3-dev libstb-dev libfftw3-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxtst-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    xvfb xauth x11-utils xdotool python3 fontconfig-config fonts-dejavu-core
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure() {
    export CCACHE_SLOPPINESS=time_macros
    # Paths inside the project are hashed relative to it, so every clone shares the cache.
    export CCACHE_BASEDIR="$here"
    # The debug-info build (ThreadSanitizer) would otherwise hash the build folder too.
    export CCACHE_NOHASHDIR=1
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
}

# Builds the given targets (everything without any).
build() {
    if [ $# -gt 0 ]; then
        cmake --build "$build_dir" -j "$jobs" --target "$@"
    else
        cmake --build "$build_dir" -j "$jobs"
    fi
}

# Runs the tests the given ctest options select, on a virtual screen. Tests whose
# suites end in "Gui" read the X pointer, which every test on the same screen moves:
# they run after the others, one at a time.
run_tests() {
    local screen=(xvfb-run -a -s "-screen 0 1920x1080x24")
    (cd "$build_dir" &&
        "${screen[@]}" ctest --output-on-failure --no-tests=ignore -j "$jobs" --timeout 600 "$@" -E 'Gui\.' &&
        "${screen[@]}" ctest --output-on-failure --no-tests=ignore --timeout 600 "$@" -R 'Gui\.')
}

install_packages
configure

case "$mode" in
    app)
        build
        exec "$build_dir/Rumblix_artefacts/Release/Standalone/Rumblix"
        ;;
    test)
        # Tier by tier, lowest first: the engine (core and processor), the sound
        # library, then the GUI and the app with everything else that is built.
        build rumblix_engine_tests
        run_tests -L '^engine$'
        build rumblix_library_tests
        run_tests -L '^library$'
        build
        run_tests -LE '^(engine|library)$'

        # The tests that race threads against each other also run under ThreadSanitizer
        # (on a virtual screen too: some of them drive the editor while audio renders),
        # again lowest tier first.
        tsan_dir="${build_dir}-tsan"
        cmake -S "$here" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DRUMBLIX_SANITIZER=thread -DRUMBLIX_BUILD_BENCHMARKS=OFF
        # One build of the three lets their compiles and links share the cores.
        cmake --build "$tsan_dir" -j "$jobs" --target rumblix_tests
        for tier in engine library ui; do
            TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a -s "-screen 0 1920x1080x24" \
                "$tsan_dir/tests/rumblix_${tier}_tests" --gtest_filter='*Concurrent*' --gtest_brief=1
        done
        ;;
    build)
        build
        ;;
    *)
        echo "usage: $0 [app|test|build]" >&2
        exit 2
        ;;
esac
