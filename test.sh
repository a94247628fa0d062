#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

kkt_install_missing $KKT_BUILD_PACKAGES $KKT_TEST_PACKAGES
kkt_install_missing $KKT_CHECK_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKKT_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j "$(nproc)"

# The same tests again, built by clang under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# fuzz targets, each of which runs its committed inputs and a bounded number of new ones (label "fuzz").
cd ..
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKKT_SANITIZE=ON -DKKT_FUZZ=ON -DKKT_BUILD_BENCH=OFF -DKKT_BUILD_TESTS=ON
cmake --build build-sanitize -j "$(nproc)"
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)")
