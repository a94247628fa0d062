#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
# Two stages: the program and all its tests on this machine (build/), then the Windows stage (build-win/):
# the Qt-free core with the adapter for the installed COM control, cross-built with mingw-w64 and
# tested under Wine against a test COM server.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

kkt_install_missing $KKT_BUILD_PACKAGES $KKT_TEST_PACKAGES $KKT_WINDOWS_PACKAGES
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKKT_BUILD_TESTS=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKKT_BUILD_GUI=OFF -DKKT_BUILD_TESTS=ON
cmake --build build-win -j "$jobs"
# A test that hangs under Wine (a crash waiting on a dialog, a stuck server) ends at the timeout.
(cd build-win && ctest --output-on-failure -j "$jobs" --timeout 180)
