#pragma once
// The native handle of the program's main window, for a control's dialogs to belong to.

#include <cstdint>

// 0 while there is no main window or it has no native window yet.
std::uintptr_t MainWindowHandle();
