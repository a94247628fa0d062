#!/bin/sh
# Runs a Windows program of the cross-build under Wine in the given prefix, with the DLLs of the given
# folder (Qt's bin/, which also holds the compiler's runtime DLLs; "-" for none) on its search path.
# Usage: wine-run.sh <prefix folder> <DLL folder or -> <program.exe> [arguments...]
set -eu
prefix=$1
dlls=$2
shift 2
. "$(dirname "$0")/wine-env.sh"
if [ "$dlls" != - ]; then
    export WINEPATH="$(printf 'Z:%s' "$dlls" | tr / '\\')"
fi
exec env -u DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$KKT_WINE" "$@"
