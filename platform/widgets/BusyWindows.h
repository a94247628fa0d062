#pragma once
// While the program waits on work that it cannot interrupt (a call into the register's driver), its
// windows take no mouse or key input, and once the wait has lasted a short while they show the wait
// cursor. They are blocked, not disabled: a short wait must not flicker them grey. Input that arrives
// meanwhile is dropped, also what the system queued while the thread handled no messages, so that a
// second click on a button does not run its action again once the wait is over. Windows that open
// during the wait (a dialog of the driver's own) take input as usual.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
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
    // Around each outermost call: the real delay also watches a call that handles no messages (see
    // WaitCursorWatch), and is told when the program shows the wait cursor itself.
    virtual void WatchCall() {}
    virtual void EndWatch() {}
    virtual void ShownByProgram() {}
};
std::unique_ptr<CursorDelay> CreateTimerCursorDelay(int milliseconds);

class BusyWindows final : public QObject {
public:
    explicit BusyWindows(std::unique_ptr<CursorDelay> delay);
    ~BusyWindows() override;

    // Nested waits count as one; the windows take input again once the event loop runs after the last.
    void Begin();
    void End();
    // Whether input to the windows is being dropped.
    bool IsBlocking() const { return FBlocking; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsBlocked(QObject* receiver) const;
    void ShowWaitCursor();
    void Release();

    std::unique_ptr<CursorDelay> FDelay;
    std::vector<QPointer<QWidget>> FBlocked;
    int FDepth = 0;
    bool FBlocking = false;
    bool FReleasePosted = false;
    bool FCursorShown = false;
};
