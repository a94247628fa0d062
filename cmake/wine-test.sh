#!/bin/sh
# Runs one GoogleTest executable under Wine and passes only when it plainly passed. Wine can lose a
# crashed program's exit code, so the exit code alone is not trusted: the run also needs GoogleTest's
# final "[  PASSED  ]" line with no "[  FAILED  ]" line, no report of an unhandled exception or page
# fault, and an XML result file that records no failure.
# Usage: wine-test.sh <prefix folder> <test.exe> [arguments...]
# KKT_WINE_DLL_PATH, if set, is a folder of DLLs the program loads (Qt's bin/ in a build against Qt);
# KKT_WINE_X, if set, runs it on a display of its own (Xvfb);
# KKT_WINE_DPI, if set, is the screen's resolution for the run (Windows' scale setting: 120 at 125 %),
# set in the prefix first: only for a prefix that such runs have to themselves.
set -u
prefix=$1
exe=$(realpath "$2")
shift 2
. "$(dirname "$0")/wine-env.sh"
# Named by process, since several ctest entries may run one executable side by side.
result="${exe%.exe}.$$.xml"
log="${exe%.exe}.$$.txt"
trap 'rm -f "$result" "$log"' EXIT

# A Unix path as Wine sees it on its Z: drive, without starting Wine to ask.
windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}
if [ -n "${KKT_WINE_DLL_PATH:-}" ]; then
    export WINEPATH="$(windows_path "$KKT_WINE_DLL_PATH")"
fi

# The program's own arguments last, after those of Wine and the result file.
wine_arguments="WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml="
if [ -n "${KKT_WINE_X:-}" ]; then
    # Widget tests wait for their windows to be shown and painted, which Wine does only on a display.
    # With a window manager: without one Wine waits up to two seconds for each hidden window to be
    # withdrawn, which makes every test that closes a window two seconds longer.
    set -- xvfb-run -a -s "-noreset -nolisten tcp -screen 0 1024x768x24" \
        sh -c 'if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & fi; exec "$@"' sh \
        env $wine_arguments "$KKT_WINE" "$exe" --gtest_output="xml:$(windows_path "$result")" "$@"
else
    set -- env -u DISPLAY $wine_arguments "$KKT_WINE" "$exe" --gtest_output="xml:$(windows_path "$result")" "$@"
fi
kkt_wine_take_turn "$prefix"
if [ -n "${KKT_WINE_DPI:-}" ]; then
    dpi_settings="$prefix.dpi.reg"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$KKT_WINE_DPI" \
        >"$dpi_settings"
    env -u DISPLAY $wine_arguments "$KKT_WINE" regedit /S "$(windows_path "$dpi_settings")"
    kkt_wine_end_server "$prefix"
fi
"$@" >"$log" 2>&1
code=$?
kkt_wine_end_server "$prefix"
cat "$log"

fail() {
    echo "wine-test: FAILED: $*"
    exit 1
}
[ "$code" -eq 0 ] || fail "exit code $code"
grep -Eiq 'terminate called|abnormal program termination' "$log" && fail "the program crashed (see the report above)"
# A crash of one of the Wine session's own services (they print into the output of the program that
# started the session) is told apart by its address, which lies in a Wine program's image.
if grep -Eiq 'unhandled exception|unhandled page fault|page fault on|wine: .*(crash|exception)' "$log"; then
    if origin=$(python3 "$(dirname "$0")/wine-crash-origin.py" "$log"); then
        echo "wine-test: not counted: $origin"
    else
        fail "the program crashed (see the report above)"
    fi
fi
grep -Eq '^\[  FAILED  \]' "$log" && fail "a test failed"
grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' "$log" || fail "no final \"[  PASSED  ]\" line: the program ended early"
[ -s "$result" ] || fail "no XML result $result: the program ended early"
grep -Eq '<testsuites [^>]*failures="0"' "$result" && grep -Eq '<testsuites [^>]*errors="0"' "$result" ||
    fail "the XML result records failures or errors"
exit 0
