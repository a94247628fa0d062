#!/usr/bin/env bash
# Start-up to the first painted frame and peak memory of kktreg against two floors: a plain Qt window
# with the widget kinds of the first page, and an empty window of kktreg's size. All three run in
# turns in one private virtual X server, each start with a fresh data folder.
#   bench/startup/run.sh [--rounds N] [BUILD_DIR]      (defaults: 15 rounds, build/)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=15
if [ "${1:-}" = "--rounds" ]; then
    rounds=$2
    shift 2
fi
build=${1:-build}

if [ ! -d "$build" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" --target kktreg kkt_floor_widgets kkt_floor_empty

exec xvfb-run -a -s '-noreset -screen 0 1280x1024x24' \
    /usr/bin/python3 bench/startup/measure_startup.py --rounds "$rounds" \
    kktreg="$build/kktreg" \
    -- same-widgets="$build/bench/startup/kkt_floor_widgets" '{size}' \
    -- empty="$build/bench/startup/kkt_floor_empty" '{size}'
