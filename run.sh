#!/usr/bin/env bash
# Installs what is missing, builds, and starts kktreg against the simulated register.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

kkt_install_missing $KKT_BUILD_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKKT_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)" --target kktreg

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "kktreg is a desktop program and there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Start it from a desktop session, or under a virtual one: xvfb-run -a ./build/kktreg" >&2
    exit 2
fi
exec ./build/kktreg
