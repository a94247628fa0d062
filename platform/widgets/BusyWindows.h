#pragma once
// While the program waits on work that it cannot interrupt (a call into the register's driver), the
// windows open when it began take no mouse, key, wheel, touch or pen input, and once the wait has lasted
// a short while they show the wait cursor. They are blocked, not disabled: a short wait must not flicker
// them grey. Input that arrives meanwhile is dropped, and so is input made during the wait that the
// system or the toolkit delivers only after it, told by its time stamp, so that a second click or tap
// on a button does not run its action again once the wait is over. Windows that open during the wait
// (a dialog of the driver's own, a question, a message box) take input as usual and keep their own
// cursors; each blocked window gets back the cursor it had.

#include "platform/widgets/InputClock.h"
#include "platform/widgets/StaleMessageFilter.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The short delay before the wait cursor. The real one is a timer, which fires only while the thread
// handles events (a call that shows a dialog); a call that does not is watched from another thread,
// and is measured when the next one starts.
class CursorDelay {
public:
    virtual ~CursorDelay() = default;
    virtual void Start(std::function<void()> ranOut) = 0;
    virtual void Stop() = 0;
    virtual bool HasRunOut() const = 0;
    // Around each outermost call, with the native windows that wait: the real delay also watches a call
    // that handles no messages (see WaitCursorWatch), and is told when the program shows the wait cursor
    // itself.
    virtual void WatchCall(const std::vector<std::uintptr_t>& /*blockedWindows*/) {}
    virtual void EndWatch() {}
    virtual void ShownByProgram() {}
};
std::unique_ptr<CursorDelay> CreateTimerCursorDelay(int milliseconds);

class BusyWindows final : public QObject {
public:
    explicit BusyWindows(std::unique_ptr<CursorDelay> delay, InputClock clock = SystemInputClock());
    ~BusyWindows() override;

    // Nested waits count as one; the windows take input again once the event loop runs after the last.
    void Begin();
    void End();
    // Whether input to the windows is being dropped.
    bool IsBlocking() const { return FBlocking; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SavedCursor {
        QPointer<QWidget> widget;
        bool ownCursor; // set on the widget itself, rather than taken from its parent or the default
        QCursor cursor;
    };

    bool IsBlocked(QObject* receiver) const;
    bool MadeDuringTheWait(const QEvent* event) const;
    void ShowWaitCursor();
    void ShowWaitCursorOn(QWidget* widget);
    void Release();

    std::unique_ptr<CursorDelay> FDelay;
    InputClock FClock;
    std::vector<QPointer<QWidget>> FBlocked;
    StaleMessageFilter FMessages;
    std::vector<SavedCursor> FCursors;
    // The input clock when the wait began and when its last call ended.
    std::optional<quint32> FWaitStarted;
    std::optional<quint32> FWaitEnded;
    int FDepth = 0;
    bool FBlocking = false;
    bool FFiltering = false;
    bool FReleasePosted = false;
    bool FCursorShown = false;
};
