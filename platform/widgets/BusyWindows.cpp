#include "platform/widgets/BusyWindows.h"

#include "platform/widgets/CursorUnderPointer.h"
#include "platform/widgets/QtCompat.h"
#include "platform/widgets/WaitCursorWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputEvent>
#include <QTimer>
#include <QWindow>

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
    void WatchCall(const std::vector<std::uintptr_t>& blockedWindows) override {
        FWatch.Begin(blockedWindows);
    }
    void EndWatch() override { FWatch.End(); }
    void ShownByProgram() override { FWatch.HandOver(); }

private:
    int FMilliseconds;
    WaitCursorWatch FWatch;
    QTimer FTimer;
    QElapsedTimer FStarted;
    QMetaObject::Connection FConnection;
};

// What can start an action: a press, a key, a wheel turn, a touch, a pen put down, a menu, a shortcut,
// closing a window. Releases and moves pass, so a widget that saw its press before the wait also sees
// the release, and a release whose press was dropped finds nothing pressed.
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
    case QEvent::NativeGesture:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<CursorDelay> CreateTimerCursorDelay(int milliseconds) {
    return std::make_unique<TimerCursorDelay>(milliseconds);
}

BusyWindows::BusyWindows(std::unique_ptr<CursorDelay> delay, InputClock clock)
    : FDelay(std::move(delay)), FClock(std::move(clock)) {}

BusyWindows::~BusyWindows() {
    if (FBlocking)
        Release();
    if (FFiltering) {
        qApp->removeNativeEventFilter(&FMessages);
        qApp->removeEventFilter(this);
    }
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
        FWaitStarted = FClock();
        FWaitEnded.reset();
        FBlocked.clear();
        std::vector<std::uintptr_t> native;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) {
                FBlocked.emplace_back(window);
                if (window->internalWinId())
                    native.push_back(static_cast<std::uintptr_t>(window->internalWinId()));
            }
        FMessages.WaitBegan(native, StaleMessageFilter::Now());
        // The filters stay: input made during this wait may still be on its way once it is over.
        if (!FFiltering) {
            qApp->installEventFilter(this);
            qApp->installNativeEventFilter(&FMessages);
            FFiltering = true;
        }
        FDelay->Start([this] { ShowWaitCursor(); });
    }
    if (FDepth == 1 && !FCursorShown) {
        std::vector<std::uintptr_t> windows;
        for (const QPointer<QWidget>& window : FBlocked)
            if (window && window->internalWinId())
                windows.push_back(static_cast<std::uintptr_t>(window->internalWinId()));
        FDelay->WatchCall(windows);
    }
}

void BusyWindows::End() {
    if (FDepth == 0)
        return;
    if (--FDepth > 0)
        return;
    FWaitEnded = FClock();
    FMessages.WaitEnded(StaleMessageFilter::Now());
    FDelay->EndWatch();
    // Input already on its way through the toolkit is delivered ahead of this, and dropped; the windows
    // take input again once the event loop comes back to it. Another call before then keeps them blocked.
    // What the system still holds for them, made during the call, is dropped by its time stamp.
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
    // On the blocked windows alone: an application-wide cursor would also cover the windows that open
    // during the wait, the driver's own dialog among them, and make it look hung.
    std::vector<std::uintptr_t> native;
    for (const QPointer<QWidget>& window : FBlocked) {
        if (!window)
            continue;
        ShowWaitCursorOn(window);
        // A control with a cursor of its own (an edit's text cursor) would show it through the window's.
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->window() == window && child->testAttribute(Qt::WA_SetCursor))
                ShowWaitCursorOn(child);
        if (window->internalWinId())
            native.push_back(static_cast<std::uintptr_t>(window->internalWinId()));
    }
    // The toolkit may have put the wait cursor on the screen over a dialog that opened under the pointer
    // at rest (see CursorUnderPointer): that dialog sets its own again.
    LetTheWindowUnderThePointerSetItsCursor(native);
}

void BusyWindows::ShowWaitCursorOn(QWidget* widget) {
    FCursors.push_back({widget, widget->testAttribute(Qt::WA_SetCursor), widget->cursor()});
    widget->setCursor(Qt::WaitCursor);
}

void BusyWindows::Release() {
    FBlocking = false;
    FDelay->Stop();
    if (!FCursorShown)
        return;
    FCursorShown = false;
    for (auto saved = FCursors.rbegin(); saved != FCursors.rend(); ++saved) {
        if (!saved->widget)
            continue;
        if (saved->ownCursor)
            saved->widget->setCursor(saved->cursor);
        else
            saved->widget->unsetCursor();
    }
    FCursors.clear();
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

bool BusyWindows::MadeDuringTheWait(const QEvent* event) const {
    if (!IsInputEvent(event) || !FWaitStarted || !FWaitEnded)
        return false;
    return StampedWithin(static_cast<const QInputEvent*>(event)->timestamp(), *FWaitStarted, *FWaitEnded);
}

bool BusyWindows::eventFilter(QObject* watched, QEvent* event) {
    // During the wait and until the event loop comes back, whatever reaches a blocked window; after it,
    // what the system kept for them meanwhile, whichever device it came from.
    if (StartsAnAction(event->type()) && IsBlocked(watched) && (FBlocking || MadeDuringTheWait(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
