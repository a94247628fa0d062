#pragma once
// A finger on a Windows 7 touch screen arrives as WM_TOUCH, with a handle to one record per point of
// contact: only the records say whether a point went down, moved or came up. They are read once the
// message is out of the queue (GetTouchInputInfo), and the handle is closed by whoever takes the
// message in its place (CloseTouchInputHandle): the toolkit for a message it handles, the program for
// one it drops before the toolkit sees it. Behind an interface, since Wine has no touch input at all
// (its GetTouchInputInfo always fails) and a test cannot make a handle that holds records.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TouchRecord {
    std::uint32_t id;    // the point of contact, from its going down to its coming up
    std::uint32_t flags; // the system's TOUCHEVENTF_* bits: down, move, up, and more
};

class TouchRecords {
public:
    virtual ~TouchRecords() = default;
    // The `count` records of a WM_TOUCH message's handle; none when the system cannot read them (a
    // handle already closed, or none at all).
    virtual std::optional<std::vector<TouchRecord>> Read(std::uintptr_t handle, unsigned count) const = 0;
    virtual void Close(std::uintptr_t handle) = 0;
};

// The system's records; without Win32, none are ever read.
std::unique_ptr<TouchRecords> SystemTouchRecords();
