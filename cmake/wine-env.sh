# Sourced by the Wine scripts: which Wine loader runs the programs. Debian's `wine` starts through the
# 32-bit loader whenever wine32 is installed, and that fails outright on a kernel that runs no 32-bit
# programs; there the 64-bit loader runs the 64-bit programs alone. Sets KKT_WINE (the command) and
# KKT_WINE_RUNS_32BIT (yes or no).
if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    KKT_WINE=wine
    KKT_WINE_RUNS_32BIT=yes
elif [ -x /usr/lib/wine/wine64 ]; then
    KKT_WINE=/usr/lib/wine/wine64
    KKT_WINE_RUNS_32BIT=no
    export WINELOADER=/usr/lib/wine/wine64
    [ -x /usr/lib/wine/wineserver64 ] && export WINESERVER=/usr/lib/wine/wineserver64
else
    KKT_WINE=wine
    KKT_WINE_RUNS_32BIT=unknown
fi

# Runs of one prefix take turns. A prefix has one Wine server and one desktop process, and the desktop
# keeps the display of the program that started it: a test without a display (the Qt-free ones) would
# leave the next widget test with no display at all, its windows never shown. So each run holds the
# prefix's lock, and ends its Wine server before letting go. Usage: kkt_wine_take_turn <prefix folder>
kkt_wine_take_turn() {
    exec 9>"$1.lock"
    flock 9
}
kkt_wine_end_server() {
    WINEPREFIX="$1" "${WINESERVER:-wineserver}" -k 2>/dev/null || true
    WINEPREFIX="$1" "${WINESERVER:-wineserver}" -w 2>/dev/null || true
}
