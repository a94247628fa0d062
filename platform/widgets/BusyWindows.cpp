#include "platform/widgets/BusyWindows.h"

#include "platform/widgets/WaitCursorWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

class TimerCursorDelay final : public CursorDelay {
public:
    explicit TimerCursorDelay(int milliseconds) : FMilliseconds(milliseconds), FWatch(milliseconds) {
        FTimer.setSingleShot(true);
        FTimer.setInterval(milliseconds);
    }
    void Start(std::function<void()> ranOut) override {
        QObject::disconnect(FConnection);
        FConnection = QObject::connect(&FTimer, &QTimer::timeout, std::move(ranOut));
        FStarted.start();
        FTimer.start();
    }
    void Stop() override {
        FTimer.stop();
        FStarted.invalidate();
    }
    bool HasRunOut() const override { return FStarted.isValid() && FStarted.hasExpired(FMilliseconds); }
    void WatchCall() override { FWatch.Begin(); }
    void EndWatch() override { FWatch.End(); }
    void ShownByProgram() override { FWatch.HandOver(); }

private:
    int FMilliseconds;
    WaitCursorWatch FWatch;
    QTimer FTimer;
    QElapsedTimer FStarted;
    QMetaObject::Connection FConnection;
};

// What can start an action: a press, a key, a wheel turn, a menu, a shortcut. Releases and moves pass,
// so a widget that saw its press before the wait also sees the release, and a release whose press was
// dropped finds nothing pressed.
bool StartsAnAction(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// A call that handles no messages leaves the presses and keys of its time in the thread's queue, which
// the event loop would deliver once the call is over: they are taken out here, before it runs.
void DropQueuedSystemInput() {
#if defined(Q_OS_WIN)
    static const UINT kStarting[] = {
        WM_KEYDOWN,         WM_SYSKEYDOWN,    WM_LBUTTONDOWN,     WM_LBUTTONDBLCLK,   WM_RBUTTONDOWN,
        WM_RBUTTONDBLCLK,   WM_MBUTTONDOWN,   WM_MBUTTONDBLCLK,   WM_XBUTTONDOWN,     WM_XBUTTONDBLCLK,
        WM_MOUSEWHEEL,      WM_MOUSEHWHEEL,   WM_NCLBUTTONDOWN,   WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDOWN,
        WM_NCRBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONDBLCLK, WM_NCXBUTTONDOWN,   WM_NCXBUTTONDBLCLK};
    MSG message;
    for (const UINT type : kStarting)
        while (PeekMessageW(&message, nullptr, type, type, PM_REMOVE | PM_NOYIELD)) {
        }
#endif
}

} // namespace

std::unique_ptr<CursorDelay> CreateTimerCursorDelay(int milliseconds) {
    return std::make_unique<TimerCursorDelay>(milliseconds);
}

BusyWindows::BusyWindows(std::unique_ptr<CursorDelay> delay) : FDelay(std::move(delay)) {}

BusyWindows::~BusyWindows() {
    if (FBlocking)
        Release();
}

void BusyWindows::Begin() {
    ++FDepth;
    if (FBlocking) {
        // The calls of one handler follow each other without the event loop in between: together they
        // can last long although none of them did.
        if (FDelay->HasRunOut())
            ShowWaitCursor();
    } else {
        FBlocking = true;
        FBlocked.clear();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                FBlocked.emplace_back(window);
        qApp->installEventFilter(this);
        FDelay->Start([this] { ShowWaitCursor(); });
    }
    if (FDepth == 1 && !FCursorShown)
        FDelay->WatchCall();
}

void BusyWindows::End() {
    if (FDepth == 0)
        return;
    if (--FDepth > 0)
        return;
    FDelay->EndWatch();
    DropQueuedSystemInput();
    // Input already on its way through the toolkit is delivered ahead of this, and dropped; the windows
    // take input again once the event loop comes back to it. Another call before then keeps them blocked.
    if (FReleasePosted)
        return;
    FReleasePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FReleasePosted = false;
            if (FDepth == 0 && FBlocking)
                Release();
        },
        Qt::QueuedConnection);
}

void BusyWindows::ShowWaitCursor() {
    if (FCursorShown || !FBlocking)
        return;
    FCursorShown = true;
    FDelay->ShownByProgram();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyWindows::Release() {
    FBlocking = false;
    qApp->removeEventFilter(this);
    FDelay->Stop();
    FBlocked.clear();
    if (FCursorShown) {
        FCursorShown = false;
        QApplication::restoreOverrideCursor();
    }
}

bool BusyWindows::IsBlocked(QObject* receiver) const {
    QWidget* window = nullptr;
    if (receiver->isWidgetType())
        window = static_cast<QWidget*>(receiver)->window();
    else if (receiver->isWindowType())
        for (const QPointer<QWidget>& blocked : FBlocked)
            if (blocked && blocked->windowHandle() == receiver)
                return true;
    if (!window)
        return false;
    for (const QPointer<QWidget>& blocked : FBlocked)
        if (blocked == window)
            return true;
    return false;
}

bool BusyWindows::eventFilter(QObject* watched, QEvent* event) {
    if (FBlocking && StartsAnAction(event->type()) && IsBlocked(watched))
        return true;
    return QObject::eventFilter(watched, event);
}
