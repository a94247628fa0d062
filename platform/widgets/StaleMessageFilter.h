#pragma once
// On Windows, what the user pressed, typed, turned or touched on a waiting window while a call handled
// no messages stays in the thread's queue and is delivered once the call is over. Qt stamps the mouse
// events it makes of such messages with the time it reads them, after the call, so their age can only
// be told from the message itself: its time (GetMessageTime's, GetTickCount's clock) is compared with
// the call's, before Qt sees the message. Messages that end or follow a press (button and pointer
// releases, moves, key releases) pass, so that nothing stays pressed. Elsewhere it drops nothing: the
// toolkit's own events carry the system's time there (see BusyWindows).

#include "platform/widgets/InputClock.h"
#include "platform/widgets/QtCompat.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <optional>
#include <vector>

class StaleMessageFilter final : public QAbstractNativeEventFilter {
public:
    // A wait begins, for these top-level windows (native handles), at this time of the message clock.
    void WaitBegan(const std::vector<std::uintptr_t>& windows, std::optional<quint32> now);
    // Its last call ended.
    void WaitEnded(std::optional<quint32> now);
    // Whether a message (a Windows MSG) was made on a waiting window during the wait and starts an action.
    bool IsStale(const void* message) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, NativeEventResult* result) override;

    // The message clock now: GetTickCount's; none without Win32.
    static std::optional<quint32> Now();

private:
    std::vector<std::uintptr_t> FWindows;
    std::optional<quint32> FStarted;
    std::optional<quint32> FEnded;
};
