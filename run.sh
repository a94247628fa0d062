#!/usr/bin/env bash
# Installs what is missing, builds, and starts kktreg against the simulated register.
set -euo pipefail
cd "$(dirname "$0")"

# A desktop program needs a display: say so at once, not after installing and building for minutes.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "kktreg is a desktop program and there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Start it from a desktop session, or under a virtual one (package xvfb): xvfb-run -a ./run.sh" >&2
    exit 2
fi

. scripts/packages.sh
kkt_install_missing $KKT_BUILD_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKKT_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)" --target kktreg
exec ./build/kktreg
