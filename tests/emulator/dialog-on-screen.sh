#!/bin/sh
# The settings dialog's fitting row on a virtual screen of the given size, at the given scale, on the X
# platform with a window manager, which frames the window as a desktop does.
# Usage: dialog-on-screen.sh <test_emulator_dialog> <width>x<height> <scale>
set -eu
exe=$1
screen=$2
scale=$3
exec xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp -noreset" sh -c '
    if command -v openbox >/dev/null; then
        openbox >/dev/null 2>&1 &
        # A window shown before the window manager manages the screen is framed, and exposed, late.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.5
        done
    fi
    QT_SCALE_FACTOR=$2 exec "$1" -platform xcb --gtest_filter=SettingsDialog.FitsTheScreenLessATaskbarWithBothButtonsOnIt
' sh "$exe" "$scale"
