# Sourced by the Wine scripts: which Wine runs the programs, and how it runs 32-bit ones.
#   KKT_WINE              the command that runs a Windows program of either bitness
#   KKT_WINE_MODE         loader32: Debian's 32-bit loader starts, and `wine` runs 32-bit programs with it;
#                         wow64: the kernel starts no 32-bit Linux program (some virtual machines), and
#                         wine64 runs 32-bit programs in its WoW64 mode (32-bit code in the process's
#                         compatibility segment, every system call through the 64-bit side), with the
#                         32-bit libraries that scripts/wine-wow64-libraries.sh links in;
#                         emulated: the kernel runs no 32-bit code in either way, and wine-emulated.sh
#                         runs Wine's 32-bit loader under a user-mode emulator of the 32-bit processor;
#                         chosen only where KKT_WINE_EMULATED names that script, as the 32-bit stage
#                         does when neither of the others runs a 32-bit program;
#                         none: 64-bit programs only, and KKT_WINE_NO_32BIT says why.
# Choosing is cheap (no prefix, no program started); kkt_wine_check_32bit proves in a prefix that a 32-bit
# program really runs.
kkt_wine_loader32=/usr/lib/wine/wine
kkt_wine_loader64=/usr/lib/wine/wine64
# Where wine64 looks for the 32-bit libraries: beside its own, in its library folder.
kkt_wine_wow64_libraries=/usr/lib/x86_64-linux-gnu/wine/i386-windows
KKT_WINE_NO_32BIT=
if [ -x "$kkt_wine_loader32" ] && "$kkt_wine_loader32" --version >/dev/null 2>&1; then
    KKT_WINE=wine
    KKT_WINE_MODE=loader32
elif [ -n "${KKT_WINE_EMULATED:-}" ] && [ -x "$kkt_wine_loader32" ] && [ -x "$kkt_wine_loader64" ]; then
    KKT_WINE=$KKT_WINE_EMULATED
    KKT_WINE_MODE=emulated
elif [ -x "$kkt_wine_loader64" ]; then
    KKT_WINE=$kkt_wine_loader64
    export WINELOADER=$kkt_wine_loader64
    [ -x /usr/lib/wine/wineserver64 ] && export WINESERVER=/usr/lib/wine/wineserver64
    if [ -e "$kkt_wine_wow64_libraries/kernel32.dll" ]; then
        KKT_WINE_MODE=wow64
    else
        KKT_WINE_MODE=none
        KKT_WINE_NO_32BIT="the kernel starts no 32-bit program ($kkt_wine_loader32 does not start), and the\
 32-bit Wine libraries are not in $kkt_wine_wow64_libraries for wine64's WoW64 mode (scripts/wine-wow64-libraries.sh\
 links them, as root)"
    fi
else
    KKT_WINE=wine
    KKT_WINE_MODE=none
    KKT_WINE_NO_32BIT="no Wine loader is installed ($kkt_wine_loader32, $kkt_wine_loader64)"
fi

# The mode in words, for the one line a stage says about it.
kkt_wine_mode_text() {
    case "$KKT_WINE_MODE" in
    loader32) echo "32-bit programs run through Wine's 32-bit loader" ;;
    wow64) echo "32-bit programs run through wine64 in its WoW64 mode (this kernel starts no 32-bit program)" ;;
    emulated) echo "32-bit programs run through Wine's 32-bit loader under qemu-i386, a user-mode emulator" \
        "(this kernel runs no 32-bit code, neither in a 32-bit program nor in wine64's WoW64 mode)" ;;
    *) echo "no 32-bit program can run: $KKT_WINE_NO_32BIT" ;;
    esac
}

# Proves that a 32-bit program runs in the given prefix (made by wine-prefix.sh): Wine's own 32-bit
# command interpreter must print a word. Where it cannot, says why in KKT_WINE_NO_32BIT and fails. A kernel
# may start no 32-bit Linux program and still refuse 32-bit code in a 64-bit process, which only running
# some shows. Usage: kkt_wine_check_32bit <prefix folder>
kkt_wine_check_32bit() {
    [ "$KKT_WINE_MODE" != none ] || return 1
    local said
    said=$(env -u DISPLAY WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        "$KKT_WINE" 'C:\windows\syswow64\cmd.exe' /c echo kkt-32-bit-runs 2>&1) || true
    kkt_wine_end_server "$1"
    case "$said" in
    *kkt-32-bit-runs*) return 0 ;;
    esac
    said=$(printf '%s\n' "$said" | grep -v '^\s*$' | tail -n 2 | tr '\n' ' ')
    if [ "$KKT_WINE_MODE" = emulated ]; then
        KKT_WINE_NO_32BIT="the kernel runs no 32-bit code, and Wine's 32-bit loader under the emulator ran no 32-bit\
 program either (Wine said: ${said:-nothing})"
    elif [ "$KKT_WINE_MODE" = wow64 ]; then
        KKT_WINE_NO_32BIT="the kernel starts no 32-bit program ($kkt_wine_loader32 does not start), and wine64's\
 WoW64 mode ran no 32-bit program either (Wine said: ${said:-nothing}); a kernel without a 32-bit code segment,\
 as on some virtual machines, runs 32-bit code in neither mode"
    else
        KKT_WINE_NO_32BIT="Wine's 32-bit loader starts, but no 32-bit program ran in the prefix $1 (Wine said:\
 ${said:-nothing})"
    fi
    KKT_WINE_MODE=none
    return 1
}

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

# The Windows the prefix reports (wine-prefix.sh makes a prefix per version): KKT_WINE_WINDOWS is win10
# (the default: pointer messages, as Windows 8 and later send them) or win7, where Qt is also told to take
# the input path of a system without pointer messages (mouse and keys as WM_MOUSE* and key messages, touch
# as WM_TOUCH), as on Windows 7 itself. Wine hands no QT_* variable of Linux on to a Windows program, so
# that the machine's own Qt settings stay out of it; WINEQT_QPA_PLATFORM reaches it as QT_QPA_PLATFORM.
KKT_WINE_WINDOWS=${KKT_WINE_WINDOWS:-win10}
case "$KKT_WINE_WINDOWS" in
win10) ;;
win7) export WINEQT_QPA_PLATFORM=windows:nowmpointer ;;
*)
    echo "KKT_WINE_WINDOWS is win10 or win7, not $KKT_WINE_WINDOWS" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
