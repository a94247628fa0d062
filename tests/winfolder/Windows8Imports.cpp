// A program that Windows 7 SP1 refuses to start: it imports three functions of Windows 8, each of which
// the Windows 7 import check must name. WaitOnAddress comes from an API set DLL that Windows 7 does not
// have; CreateFile2 is one the headers declare only for Windows 8 and later; GetSystemTimePreciseAsFileTime
// one they declare for every version. The program is only read, never run.
#include <windows.h>

int main(void) {
    static LONG value;
    LONG undesired = 1;
    FILETIME now;
    HANDLE file = CreateFile2(L"NUL", GENERIC_READ, 0, OPEN_EXISTING, nullptr);
    GetSystemTimePreciseAsFileTime(&now);
    WaitOnAddress(&value, &undesired, sizeof value, 0);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return static_cast<int>(now.dwLowDateTime & 1);
}
