#!/bin/sh
# The settings dialog's fitting row in the Windows program under Wine at a display resolution of the
# given dots per inch (120: 125 %), in a prefix of its own, since the resolution is the prefix's setting
# for every program in it. The tests' display is 1024x768: at 125 % as high as 1366x768.
# Usage: dialog-under-wine.sh <prefix folder> <test_emulator_dialog.exe> <dpi>
set -eu
prefix=$1
exe=$2
dpi=$3
here=$(dirname "$0")
sh "$here/../../cmake/wine-prefix.sh" "$prefix"
(
    . "$here/../../cmake/wine-env.sh"
    export WINEPREFIX="$prefix" WINEDEBUG=-all
    "$KKT_WINE" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    "${WINESERVER:-wineserver}" -w
)
KKT_WINE_X=1 exec sh "$here/../../cmake/wine-test.sh" "$prefix" "$exe" \
    --gtest_filter=SettingsDialog.FitsTheScreenLessATaskbarWithBothButtonsOnIt
