# Debian packages the project needs, and a function that installs those that are missing.
# Sourced by run.sh and test.sh.

KKT_BUILD_PACKAGES="cmake g++ make pkg-config qt6-base-dev libxcb1-dev qt6-qpa-plugins nlohmann-json3-dev fonts-liberation2 qt6-translations-l10n"
# The sanitizer build and the fuzz targets (clang with libFuzzer), and the benchmarks.
KKT_CHECK_PACKAGES="clang libclang-rt-dev libbenchmark-dev"
# ccache: test.sh compiles through it, so a second run compiles only what changed.
KKT_TEST_PACKAGES="ccache googletest libgtest-dev libgmock-dev xvfb xauth imagemagick python3-pyatspi python3-xlib at-spi2-core dbus"
# The Windows stage of test.sh: mingw-w64 cross-builds for 64- and 32-bit Windows, tested under 64- and
# 32-bit Wine; the program under Wine driven with xdotool, read back with tesseract, in a Russian locale
# made with localedef from the locales package; widl (mingw-w64-tools) compiles the test control's type
# library; qttranslations5-l10n has Qt 5's Russian texts for the Windows program, which is built on Qt 5.15.
KKT_WINDOWS_PACKAGES="g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools wine wine64 wine32:i386 xdotool tesseract-ocr tesseract-ocr-rus locales qttranslations5-l10n"
# A light window manager, to see the main window framed and placed as on a desktop.
KKT_TEST_PACKAGES="$KKT_TEST_PACKAGES openbox"

kkt_install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    local sudo=()
    [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && sudo=(sudo)
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
            echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
            return 1
        fi
        kkt_install_packages "${missing[@]}"
    fi
    # Wine's 32-bit libraries where wine64's WoW64 mode finds them, on a kernel that starts no 32-bit
    # program; checked on every run, since the kernel, not the packages, decides.
    if [[ " $* " == *" wine32:i386 "* ]]; then
        "${sudo[@]}" "$(dirname "${BASH_SOURCE[0]}")/wine-wow64-libraries.sh"
        # and, for a kernel that runs no 32-bit code at all, the emulator the 32-bit stage runs it under
        "${sudo[@]}" "$(dirname "${BASH_SOURCE[0]}")/wine-emulator.sh"
    fi
}

kkt_install_packages() {
    echo "Installing missing packages: $*"
    local missing=("$@")
    # 32-bit packages (wine32:i386) need their architecture known to dpkg before the package lists are read.
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
