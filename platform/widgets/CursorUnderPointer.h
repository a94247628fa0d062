#pragma once
// The toolkit puts a window's new cursor on the screen at once when it believes the pointer is over that
// window, and it goes on believing so until it sees the pointer go somewhere else. A window it does not
// make, such as the dialog a driver makes with the system's own dialog functions, can open under a
// pointer at rest without the toolkit ever seeing it: the wait cursor set on the waiting window beneath
// then shows over that dialog, and stays there until the pointer moves and the system asks the dialog
// for its cursor. This asks it at once.

#include <cstdint>
#include <vector>

// Asks the window under the pointer to set its own cursor, as the system asks it when the pointer moves
// over it, if that window is one of this thread's and none of the given top-level windows (native
// handles) is its own. Without Win32 it does nothing: there the toolkit sets each window's cursor on the
// window itself, and the window system shows the one under the pointer.
void LetTheWindowUnderThePointerSetItsCursor(const std::vector<std::uintptr_t>& exceptWithin);
