#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
# Three stages: the program and all its tests on this machine (build/); the Windows stages (build-win64/,
# build-win32/): kktreg.exe cross-built with mingw-w64 for each bitness, its tests and the program itself
# run under Wine against a test COM server, and the folder a user downloads, zipped; and the tests again
# under the sanitizers, with bounded fuzz runs (build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

kkt_install_missing $KKT_BUILD_PACKAGES $KKT_TEST_PACKAGES $KKT_WINDOWS_PACKAGES
kkt_install_missing $KKT_CHECK_PACKAGES
jobs="$(nproc)"
# Four builds of mostly the same sources: ccache keeps what was compiled, so a second run, or a clone in
# another folder, compiles only what changed: the base folder makes the paths the compiler is given
# relative, and cmake/KktDebugPaths.cmake keeps the checkout's folder out of the debug information.
# CMake takes the launcher from these variables when a build folder is first configured.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKKT_BUILD_TESTS=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The Windows stages, 64- and 32-bit (scripts/windows-stage.sh): the whole program with Qt for Windows
# 5.15 from KKT_WINDOWS_QT (.ci/run points it at ../shared/toolchains); a stage that finds none fails
# (KKT_WINDOWS_QT=none: the Qt-free core alone).
if [ -z "${KKT_WINDOWS_QT:-}" ] && [ -d ../shared/toolchains ]; then
    export KKT_WINDOWS_QT=../shared/toolchains
fi
scripts/windows-stage.sh x86_64
# A failure of the 32-bit stage's tests lets the sanitizer stage still run, and the run fails at its end.
# Where no 32-bit program can run, that stage fails, and says why in one line.
stage32=0
scripts/windows-stage.sh i686 || stage32=$?

# The same tests again, built by clang under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# fuzz targets, each of which runs its committed inputs and a bounded number of new ones (label "fuzz").
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKKT_SANITIZE=ON -DKKT_FUZZ=ON -DKKT_BUILD_BENCH=OFF -DKKT_BUILD_TESTS=ON
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
if [ "$stage32" -ne 0 ]; then
    echo "test.sh: FAILED: the 32-bit Windows stage (see its line above)" >&2
    exit 1
fi
