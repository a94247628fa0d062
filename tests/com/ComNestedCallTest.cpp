// A second driver sequence that a window message starts while a call into the control is still running
// (the control's own dialog handles the thread's messages) is refused, and the running call completes.

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

#include <windows.h>

namespace {

std::string gNested;

// The second handler: what a button pressed during the control's dialog would do.
LRESULT CALLBACK NestedHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP)
        return DefWindowProcW(window, message, wParam, lParam);
    gNested = MessageOf([] { ReadTableStr(18, 1); });
    return 0;
}

TEST_F(SwitchedDriver, ADriverCallStartedWhileAnotherRunsIsRefused) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = NestedHandler;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KktNestedCallTest";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    SetServerSwitch(TestSwitch::PumpDuring, L"GetECRStatus");
    CreateDriver();
    gNested = "<not run>";
    PostMessageW(window, WM_APP, 0, 0);
    EXPECT_EQ(Driver->GetECRStatus(), 0);
    EXPECT_EQ(gNested, "Драйвер ККТ ещё выполняет предыдущую команду: дождитесь её завершения и повторите");
    // Once the call is over, the same sequence runs.
    EXPECT_EQ(ReadTableStr(18, 1), u"00107700001234");
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace
