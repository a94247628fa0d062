#!/bin/sh
# The search for the driver by its contract on a registry of a cash PC's size, in a scratch Wine prefix
# of its own (made fresh, the test server registered in it): prints what five searches went through and
# took. A measurement, not a test.
# Usage: bench/driver-search.sh [Windows build folder, build-win64 by default] [classes, 10000 by default]
#                               [every how many has a type library, 10 by default; 0 for none]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-win64}")
count=${2:-10000}
every=${3:-10}
prefix="$build/bench-driver-search-prefix"
rm -rf "$prefix"
sh cmake/wine-prefix.sh "$prefix" "$build/tests/com/kkt_test_register.dll"
. cmake/wine-env.sh
# Under Wine every registry call is a round trip to the Wine server, a process of its own; on an idle
# machine each one waits for a sleeping processor to wake, which Windows, whose registry calls stay in
# its kernel, never does: the program and its server share one processor here (KKT_BENCH_CPU, 0 by
# default), started together.
pin=
if command -v taskset >/dev/null; then
    pin="taskset -c ${KKT_BENCH_CPU:-0}"
fi
WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    $pin "$KKT_WINE" "$build/tests/com/kkt_driver_search_bench.exe" "$count" "$every"
"${WINESERVER:-wineserver}" -k 2>/dev/null || true
