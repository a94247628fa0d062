#!/bin/sh
# Fails when the licence key of the key file is found in a file of the build folder: its cache
# (CMakeCache.txt), compile_commands.json, the makefiles or ninja files, response files, CMake's logs, the
# configured sources. Searched for whole, and by its longest run of letters and digits, which a key
# escaped for a command line or a C string still shows. Not searched: the generated source that holds the
# key as code units, binary files (the key is in the program, as UTF-16), ctest's own logs (a failed
# test may print the key it expected), and the Wine prefixes and Qt of a Windows build.
# Usage: licence-key-not-in-build.sh <build folder> <key file> <generated source>
set -eu
build=$1
key_file=$2
generated=$(realpath "$3")
key=$(cat "$key_file")
run=$(printf '%s' "$key" | tr -c 'A-Za-z0-9' '\n' | awk 'length > length(longest) { longest = $0 } END { print longest }')
if [ "${#run}" -lt 8 ]; then
    echo "licence-key-not-in-build: the key in $key_file needs a run of 8 letters or digits to search for" >&2
    exit 2
fi
[ -f "$generated" ] || { echo "licence-key-not-in-build: no generated source $generated" >&2; exit 2; }
found=$(grep -rIlF -e "$key" -e "$run" --exclude-dir='wineprefix*' --exclude-dir=Testing \
    --exclude-dir='qt-*-mingw-*' "$build" | while read -r file; do
    [ "$(realpath "$file")" = "$generated" ] || echo "$file"
done)
if [ -n "$found" ]; then
    echo "The licence key is in these files of the build:"
    echo "$found"
    exit 1
fi
echo "The licence key is in no file of $build but its generated source"
