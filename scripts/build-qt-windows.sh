#!/usr/bin/env bash
# Builds Qt for Windows for the Windows stage of test.sh: Qt 5.15.8, the last Qt whose DLLs load on
# Windows 7 SP1 and 8.1 (everything newer it uses, it looks up at run time), from Debian 12's own
# qtbase-opensource-src source package with Debian's patches (upstream backports and security fixes)
# applied: qtbase with Core, Gui, Widgets, Xml and Test, the windows, offscreen and minimal platform
# plugins and the windowsvista style; shared DLLs, Release; the compiler's runtime DLLs in bin/. Qt 5's
# cross build makes its own moc, rcc, uic and qmake for the build machine, installed in bin/ beside the
# DLLs, so no host Qt is needed. About 10 minutes per architecture on 2 cores.
#
#   scripts/build-qt-windows.sh x86_64|i686 [output folder]
#
# leaves qt-5.15.8-mingw-<arch>.tar.xz in the output folder (default: build-qt-windows/ in this
# repository, ignored by git like the build folders); then `KKT_WINDOWS_QT=<output folder> ./test.sh`.
# Needs: g++ make perl python3 g++-mingw-w64-x86-64 (or -i686) xz-utils patch, and deb-src access to the
# Debian archive the machine uses (the script uses a source list of its own; the machine's stays as is).
set -euo pipefail
arch=${1:?x86_64 or i686}
out=$(realpath -m "${2:-$(dirname "$0")/../build-qt-windows}")
case "$arch" in x86_64 | i686) ;; *) echo "x86_64 or i686" >&2; exit 2 ;; esac
upstream=5.15.8
debian_version=$upstream+dfsg-11+deb12u3
src=qtbase-everywhere-src-$upstream
name=qt-$upstream-mingw-$arch
work=${WORK:-$(mktemp -d)}
jobs=${JOBS:-$(nproc)}
mkdir -p "$out"
cd "$work"

if [ ! -f "$src/.debian-patched" ]; then
    mkdir -p apt/lists/partial
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
    . /etc/os-release
    echo "deb-src $uri $VERSION_CODENAME main" >apt/src.list
    apt_options=(-o Dir::Etc::SourceList="$PWD/apt/src.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$PWD/apt/lists")
    apt-get "${apt_options[@]}" update -qq
    apt-get "${apt_options[@]}" source --download-only "qtbase-opensource-src=$debian_version"
    rm -rf "$src" "debian-$debian_version"
    tar xf "qtbase-opensource-src_$upstream+dfsg.orig.tar.xz"
    mkdir "debian-$debian_version"
    tar xf "qtbase-opensource-src_$debian_version.debian.tar.xz" -C "debian-$debian_version"
    # Debian's patch series, in order: the Debian-specific patches touch only Linux, kFreeBSD and Hurd code.
    (cd "$src" && grep -v '^#' "../debian-$debian_version/debian/patches/series" | grep -v '^$' |
        while read -r patch; do patch -p1 -s <"../debian-$debian_version/debian/patches/$patch"; done)
    touch "$src/.debian-patched"
fi

# The win32-g++ mkspec calls ${CROSS_COMPILE}gcc and g++, and Debian's <arch>-w64-mingw32-g++ is the
# win32-thread variant by default: a folder first on PATH names the -posix ones so, for configure's own
# probes as well as for the build (QMAKE_CXX on the configure line would not reach the probes).
posix=$PWD/mingw-posix-$arch
mkdir -p "$posix"
for tool in gcc g++ c++ cpp; do
    ln -sf "/usr/bin/$arch-w64-mingw32-$tool-posix" "$posix/$arch-w64-mingw32-$tool"
done
export PATH="$posix:$PATH"

# Debian's tarball leaves out 3rdparty/wintab and 3rdparty/iaccessible2, so tablet events are off (Qt
# 5.15's windows plugin speaks UI Automation for accessibility).
prefix=$work/$name
rm -rf "build-$arch" "$prefix"
mkdir "build-$arch"
(
    cd "build-$arch"
    "../$src/configure" -opensource -confirm-license -release -shared \
        -prefix "$prefix" -xplatform win32-g++ -device-option CROSS_COMPILE="$arch-w64-mingw32-" \
        -nomake examples -nomake tests -no-compile-examples \
        -no-opengl -no-angle -no-direct2d -no-vulkan -no-dbus -no-icu -no-openssl \
        -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-printer \
        -no-feature-tabletevent \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion
    make -j "$jobs"
    make install
)
# The compiler's runtime DLLs, which Qt's DLLs load, beside them.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
    file=$("$arch-w64-mingw32-g++-posix" -print-file-name="$dll")
    [ -f "$file" ] && cp "$file" "$prefix/bin/"
done
tar -C "$work" -cJf "$out/$name.tar.xz" "$name"
echo "Qt for Windows ($arch): $out/$name.tar.xz"
