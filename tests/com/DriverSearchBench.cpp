// How long the search for the driver by its contract takes on a registry as full as a cash PC's: run by
// bench/driver-search.sh in a scratch Wine prefix where the test server is registered, never as a test
// (a time is no pass or fail). Registers <count> classes of its own (10 000 by default), every tenth (or
// every <n>th) with a type library, the libraries 100 copies of the test server's file (whose library
// holds none of these classes), then searches five times and prints what each search went through and
// took.

#include "driver/com/DriverSearch.h"

#include "TestRegisterServer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLibraries = 100;

void SetDefault(const std::wstring& key, const std::wstring& value) {
    RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// {4B7D0000-1C2E-4A5F-8B6D-<number>}: the bench's own numbering.
std::wstring Guid(unsigned group, unsigned number) {
    wchar_t text[64];
    std::swprintf(text, 64, L"{4B7D%04X-1C2E-4A5F-8B6D-%012X}", group, number);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Every how many classes one has a type library; 0: none, to see what going through the registry
    // alone takes.
    const int withLibrary = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::wstring server = DefaultValue(
        L"CLSID\\" + std::wstring(KKT_TEST_REGISTER_CLSID_TEXT) + L"\\InprocServer32", RegistryView::Own);
    if (server.empty()) {
        std::printf("the test server is not registered in this prefix\n");
        return 1;
    }
    wchar_t temp[MAX_PATH];
    const std::wstring folder = std::wstring(temp, GetTempPathW(MAX_PATH, temp)) + L"kktreg-search-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int j = 0; j < kLibraries; ++j) {
        const std::wstring file = folder + L"\\library" + std::to_wstring(j) + L".dll";
        CopyFileW(server.c_str(), file.c_str(), FALSE);
        SetDefault(L"TypeLib\\" + Guid(1, j) + L"\\1.0\\0\\" + (sizeof(void*) == 8 ? L"win64" : L"win32"),
                   file);
    }
    for (int i = 0; i < count; ++i) {
        const std::wstring key = L"CLSID\\" + Guid(0, i);
        SetDefault(key, L"kktreg search bench class");
        SetDefault(key + L"\\InprocServer32", folder + L"\\server" + std::to_wstring(i) + L".dll");
        SetDefault(key + L"\\ProgID", L"KktRegBench.Class" + std::to_wstring(i));
        if (withLibrary > 0 && i % withLibrary == 0)
            SetDefault(key + L"\\TypeLib", Guid(1, (i / withLibrary) % kLibraries));
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        DriverSearchCounts counts;
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        QueryPerformanceCounter(&start);
        const std::vector<FoundDriver> found = FindDriversByContract(&counts);
        QueryPerformanceCounter(&end);
        const double milliseconds = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                    static_cast<double>(frequency.QuadPart);
        times.push_back(milliseconds);
        std::printf(
            "search %d: %.1f ms; %zu classes in both views, %zu with a type library, %zu libraries read, "
            "%zu found\n",
            run + 1, milliseconds, counts.classes, counts.classesWithLibrary, counts.librariesLoaded,
            found.size());
    }
    std::sort(times.begin(), times.end());
    std::printf("%d classes of the bench's own: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", count,
                times[times.size() / 2], times.front(), times.back());

    for (int i = 0; i < count; ++i)
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + Guid(0, i)).c_str());
    for (int j = 0; j < kLibraries; ++j) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"TypeLib\\" + Guid(1, j)).c_str());
        DeleteFileW((folder + L"\\library" + std::to_wstring(j) + L".dll").c_str());
    }
    RemoveDirectoryW(folder.c_str());
    return 0;
}
