#!/usr/bin/env bash
# Start-up of kktreg against two floors: a plain Qt window with the widget kinds of the first page, and
# an empty window of kktreg's size. All three run in turns in one private virtual X server, each start
# with a fresh data folder. Prints the first painted frame, the CPU time to it and the peak memory
# (medians of the rounds), then the instructions from start to the idle window counted by callgrind.
#   bench/startup/run.sh [--rounds N] [--callgrind N] [BUILD_DIR]
#   (defaults: 15 rounds, 1 callgrind run of each program, build/; --callgrind 0 counts nothing)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=15
callgrind=1
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds=$2; shift 2 ;;
        --callgrind) callgrind=$2; shift 2 ;;
        *) break ;;
    esac
done
build=${1:-build}

if [ "$callgrind" -gt 0 ] && ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: the instructions are not counted (apt-get install valgrind)" >&2
    callgrind=0
fi
if [ ! -d "$build" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" --target kktreg kkt_floor_widgets kkt_floor_empty

exec xvfb-run -a -s '-noreset -screen 0 1280x1024x24' \
    /usr/bin/python3 bench/startup/measure_startup.py --rounds "$rounds" --callgrind "$callgrind" \
    kktreg="$build/kktreg" \
    -- same-widgets="$build/bench/startup/kkt_floor_widgets" '{size}' \
    -- empty="$build/bench/startup/kkt_floor_empty" '{size}'
