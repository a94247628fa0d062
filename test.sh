#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
# Three stages: the program and all its tests on this machine (build/); the Windows stage (build-win/):
# the Qt-free core with the adapter for the installed COM control, cross-built with mingw-w64 and
# tested under Wine against a test COM server; and the tests again under the sanitizers, with bounded
# fuzz runs (build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

kkt_install_missing $KKT_BUILD_PACKAGES $KKT_TEST_PACKAGES $KKT_WINDOWS_PACKAGES
kkt_install_missing $KKT_CHECK_PACKAGES
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKKT_BUILD_TESTS=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKKT_BUILD_GUI=OFF -DKKT_BUILD_TESTS=ON
cmake --build build-win -j "$jobs"
# A test that hangs under Wine (a crash waiting on a dialog, a stuck server) ends at the timeout.
(cd build-win && ctest --output-on-failure -j "$jobs" --timeout 180)

# The same tests again, built by clang under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# fuzz targets, each of which runs its committed inputs and a bounded number of new ones (label "fuzz").
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKKT_SANITIZE=ON -DKKT_FUZZ=ON -DKKT_BUILD_BENCH=OFF -DKKT_BUILD_TESTS=ON
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
