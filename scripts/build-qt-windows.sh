#!/usr/bin/env bash
# Builds Qt for Windows for the Windows stage of test.sh, from Debian's own qt6-base source package, the
# version of the build machine's qt6-base-dev (a cross-built Qt runs the build machine's moc, rcc and uic,
# which must be of its version): qtbase with Core, Gui, Widgets, Xml and Test, the windows and offscreen
# platform plugins and the Windows styles; shared DLLs, Release; the compiler's runtime DLLs in bin/.
# About an hour per architecture on 2 cores.
#
#   scripts/build-qt-windows.sh x86_64|i686 [output folder]
#
# leaves qt-<version>-mingw-<arch>.tar.xz in the output folder (default: build-qt-windows/ in this
# repository, ignored by git like the build folders); then `KKT_WINDOWS_QT=<output folder> ./test.sh`.
# Needs: qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64 (or -i686) cmake ninja-build xz-utils, and
# deb-src access to the Debian archive the machine uses (its own apt source list is left as it is).
set -euo pipefail
arch=${1:?x86_64 or i686}
out=$(realpath -m "${2:-$(dirname "$0")/../build-qt-windows}")
case "$arch" in x86_64 | i686) ;; *) echo "x86_64 or i686" >&2; exit 2 ;; esac
version=$(dpkg-query -W -f='${Version}' qt6-base-dev) # e.g. 6.4.2+dfsg-10
upstream=${version%%+*}
name=qt-$upstream-mingw-$arch
work=${WORK:-$(mktemp -d)}
mkdir -p "$out"
cd "$work"

if [ ! -d "qtbase-everywhere-src-$upstream" ]; then
    mkdir -p apt/lists/partial
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
    . /etc/os-release
    echo "deb-src $uri $VERSION_CODENAME main" >apt/src.list
    apt_options=(-o Dir::Etc::SourceList="$PWD/apt/src.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$PWD/apt/lists")
    apt-get "${apt_options[@]}" update -qq
    apt-get "${apt_options[@]}" source --download-only "qt6-base=$version"
    tar xf "qt6-base_${upstream}+dfsg.orig.tar.xz"
fi

cat >"mingw-$arch.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $arch-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER $arch-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER $arch-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$arch-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

# Debian's source leaves out 3rdparty/wintab and 3rdparty/iaccessible2, so tablet events are off; with
# OpenGL off, dynamicgl must be switched off by hand or the windows plugin does not compile.
prefix="$work/$name"
cmake -G Ninja -S "qtbase-everywhere-src-$upstream" -B "build-$arch" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/mingw-$arch.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF
cmake --build "build-$arch" -j "$(nproc)"
cmake --install "build-$arch"
# The compiler's runtime DLLs, which Qt's DLLs load, beside them.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
    file=$("$arch-w64-mingw32-g++-posix" -print-file-name="$dll")
    [ -f "$file" ] && cp "$file" "$prefix/bin/"
done
tar -C "$work" -cJf "$out/$name.tar.xz" "$name"
echo "Qt for Windows ($arch): $out/$name.tar.xz"
