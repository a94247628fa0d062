#!/usr/bin/env bash
# The Windows stage of test.sh for one architecture (x86_64 or i686): cross-built with mingw-w64 into
# build-win64/ or build-win32/ and tested under Wine in a prefix of that folder. With Qt for Windows
# (KKT_WINDOWS_QT: a folder holding qt-5.15.8-mingw-<arch>.tar.xz, or that tarball unpacked) the whole
# program: kktreg.exe, its Qt tests and page walks against the COM control, the program folder and zip,
# and the program started from the unpacked zip. A stage that finds no Qt fails; KKT_WINDOWS_QT=none
# builds and tests the Qt-free core and the COM adapter alone, for a machine that has no Qt for Windows.
# Usage: scripts/windows-stage.sh x86_64|i686
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:?x86_64 or i686}
case "$arch" in
x86_64) build=build-win64 ;;
i686) build=build-win32 ;;
*) echo "unknown architecture $arch" >&2; exit 2 ;;
esac
jobs="${KKT_JOBS:-$(nproc)}"

qt_name=qt-5.15.8-mingw-$arch
if [ "${KKT_WINDOWS_QT:-}" = none ]; then
    # Only when asked for by name: a stage that found no Qt has not tested the program.
    qt_options=(-DKKT_BUILD_GUI=OFF)
    echo "Windows stage ($build): KKT_WINDOWS_QT=none: the Qt-free core and the COM adapter only, no kktreg.exe"
elif [ -n "${KKT_WINDOWS_QT:-}" ] && [ -f "$KKT_WINDOWS_QT/$qt_name.tar.xz" ]; then
    qt_options=(-DKKT_BUILD_GUI=ON -DKKT_WINDOWS_QT_ARCHIVE="$(realpath "$KKT_WINDOWS_QT/$qt_name.tar.xz")")
elif [ -n "${KKT_WINDOWS_QT:-}" ] && [ -d "$KKT_WINDOWS_QT/$qt_name/lib/cmake/Qt5" ]; then
    qt_options=(-DKKT_BUILD_GUI=ON -DKKT_WINDOWS_QT_DIR="$(realpath "$KKT_WINDOWS_QT/$qt_name")")
else
    echo "Windows stage FAILED ($build): no Qt for Windows: KKT_WINDOWS_QT (${KKT_WINDOWS_QT:-not set}) holds" \
        "no $qt_name.tar.xz nor $qt_name/ (scripts/build-qt-windows.sh $arch makes it). Without Qt, only" \
        "the Qt-free core and the COM adapter are built and tested, with KKT_WINDOWS_QT=none" >&2
    exit 1
fi

# A driver built as a local server works from programs of either bitness: the 32-bit stage, which runs
# second, also uses the 64-bit build's local test server and runs its client against its own.
other_options=(-DKKT_OTHER_WINDOWS_BUILD=)
if [ "$arch" = i686 ]; then
    if [ -f build-win64/tests/com/kkt_test_register_local.exe ] && [ -f build-win64/tests/com/test_com_local.exe ]; then
        other_options=(-DKKT_OTHER_WINDOWS_BUILD="$PWD/build-win64")
    else
        echo "Windows tests ($build): the local server is not used across bitnesses: build-win64 has not been built"
    fi
fi

# Both bitnesses run the whole suite, the widget and page tests against the scripted fake included: the
# 32-bit build has an exception model and a floating-point unit of its own, and faults only it shows.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$arch.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKKT_BUILD_TESTS=ON -DKKT_BUILD_BENCH=OFF -DKKT_BUILD_GUI_TESTS=ON "${qt_options[@]}" "${other_options[@]}"
cmake --build "$build" -j "$jobs"
. cmake/wine-env.sh
if [ "$arch" = i686 ]; then
    # The tests' own prefix, made now so that a 32-bit program can be shown to run in it before the tests:
    # in the mode wine-env.sh chooses, else under the emulator, which the tests then inherit.
    prefix="$PWD/$build/wineprefix"
    make_prefix() {
        sh cmake/wine-prefix.sh "$prefix" || {
            echo "Windows tests FAILED ($build): built, but the Wine prefix for its tests could not be made" >&2
            exit 1
        }
    }
    make_prefix
    chosen=$KKT_WINE_MODE
    if ! kkt_wine_check_32bit "$prefix" && [ "$chosen" != loader32 ]; then
        if [ -x "$kkt_wine_loader32" ]; then
            echo "Windows tests ($build): $KKT_WINE_NO_32BIT; trying Wine's 32-bit loader under an emulator"
            export KKT_WINE_EMULATED="$PWD/cmake/wine-emulated.sh"
            . cmake/wine-env.sh
            make_prefix
            kkt_wine_check_32bit "$prefix" || true
        else
            KKT_WINE_NO_32BIT="$KKT_WINE_NO_32BIT; nor can an emulator run Wine's 32-bit loader, which is not\
 installed ($kkt_wine_loader32, package wine32:i386)"
        fi
    fi
    if [ "$KKT_WINE_MODE" = none ]; then
        # A stage that could not run has not passed.
        echo "Windows tests FAILED ($build): built, but no 32-bit program can run here: $KKT_WINE_NO_32BIT" >&2
        exit 1
    fi
    echo "Windows tests ($build): $(kkt_wine_mode_text)"
fi
# A test that hangs under Wine (a crash waiting on a dialog, a stuck server) ends at the timeout.
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300)
