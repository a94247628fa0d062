// The main window with the program's own backend of a Windows build, the installed control through COM
// (the test COM server): the control's dialog belongs to the main window, as the server sees it, and a
// click on "Закрыть смену" queued by the system while a call into the control handles no messages does
// not run a second time, and the cursor over the window is the wait cursor while such a call lasts. The
// control's own modal dialog, opened inside ShowProperties, takes typing and shows its own cursor, not the
// wait cursor, while the main window waits, also where it opens under a pointer that does not move then;
// closed, the main window takes input again with its cursor. The same for a control that makes its dialog
// ahead, hidden, and only shows it in the call: it takes the mouse's clicks too. A character posted alone
// on the main window during a call reaches none of its edits; and a pointer resting over a part of the
// main window that has a window of its own shows the wait cursor as the rest of the window does.

#include "PropertiesDialog.h"
#include "TestRegisterServer.h"
#include "TestSwitches.h"

#include "app/DefaultBackend.h"
#include "app/DriverCallWaiting.h"
#include "app/MainWindowHandle.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "platform/widgets/AppTitle.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

int Count(const std::string& log, const std::string& line) {
    int found = 0;
    for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1))
        if (at == 0 || log[at - 1] == '\n')
            ++found;
    return found;
}

// The cursor the user sees, as the system shows it.
HCURSOR ShownCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

HCURSOR SystemCursor(LPCWSTR name) {
    return LoadCursorW(nullptr, name);
}

// From a thread other than the window's, which does not handle its messages meanwhile.
bool CursorBecomes(HCURSOR cursor) {
    for (int tries = 0; tries < 1000 && ShownCursor() != cursor; ++tries)
        Sleep(10);
    return ShownCursor() == cursor;
}

// The test server's named events around a call it blocks in: set once the call has entered, and the one
// that lets it return. Made before the click, so the server finds them; closed when the test ends.
struct BlockedCallEvents {
    BlockedCallEvents()
        : entered(CreateEventW(nullptr, FALSE, FALSE, TestRegisterCallEntered().c_str())),
          release(CreateEventW(nullptr, TRUE, FALSE, TestRegisterCallRelease().c_str())) {}
    ~BlockedCallEvents() {
        if (release)
            CloseHandle(release);
        if (entered)
            CloseHandle(entered);
    }
    BlockedCallEvents(const BlockedCallEvents&) = delete;
    BlockedCallEvents& operator=(const BlockedCallEvents&) = delete;

    const HANDLE entered;
    const HANDLE release;
};

// Waits from another thread until the condition holds.
template <typename Condition> bool Becomes(Condition condition) {
    for (int tries = 0; tries < 1000 && !condition(); ++tries)
        Sleep(10);
    return condition();
}

POINT Middle(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Where a dialog centred by the system (the control's) opens: the middle of the work area of the
// screen its owner is on.
QPoint WorkAreaMiddle(HWND owner) {
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &screen);
    return {(screen.rcWork.left + screen.rcWork.right) / 2, (screen.rcWork.top + screen.rcWork.bottom) / 2};
}

// Types text and then presses Enter as the keyboard does: to whichever window has the keyboard focus.
void TypeOnTheKeyboard(const std::wstring& text, bool thenEnter = true) {
    std::vector<INPUT> keys;
    for (const wchar_t typed : text)
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT key{};
            key.type = INPUT_KEYBOARD;
            key.ki.wScan = typed;
            key.ki.dwFlags = KEYEVENTF_UNICODE | up;
            keys.push_back(key);
        }
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
        INPUT enter{};
        enter.type = INPUT_KEYBOARD;
        enter.ki.wVk = VK_RETURN;
        enter.ki.dwFlags = up;
        if (thenEnter)
            keys.push_back(enter);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// The window that has the keyboard focus among those of the thread that made the given one.
HWND KeyboardFocusOfTheThreadOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Moves the pointer to the point and clicks the left button there, as the mouse does: the move and the
// click in one input, so that the click cannot land where the pointer was before.
void ClickWithTheMouse(POINT at) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT click[3]{};
    for (INPUT& each : click) {
        each.type = INPUT_MOUSE;
        each.mi.dx = MulDiv(at.x, 65535, width - 1);
        each.mi.dy = MulDiv(at.y, 65535, height - 1);
        each.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    click[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    click[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, click, sizeof(INPUT));
}

// The program's own delay before the wait cursor, with its watch over calls that handle no messages.
// Held, it runs out only when the test says so, from any thread: the toolkit notices on a clock of its
// own that the pointer has left a window for one that opened under it, and a row that needs the dialog
// open under the pointer before the wait cursor shows cannot leave that to the two clocks.
class HoldableDelay final : public CursorDelay {
public:
    explicit HoldableDelay(std::unique_ptr<CursorDelay> delay) : FDelay(std::move(delay)) {}
    void Hold() { FHeld = true; }
    // Runs out the held delay on the program's thread, and waits until the program has shown the
    // wait cursor.
    bool RunOutAndWait() {
        const int before = FRunOut;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                if (FRanOut)
                    FRanOut();
                ++FRunOut;
            },
            Qt::QueuedConnection);
        return Becomes([&] { return FRunOut > before; });
    }
    void Start(std::function<void()> ranOut) override {
        if (FHeld) {
            FRanOut = std::move(ranOut);
            FDelay->Start([] {});
        } else {
            FDelay->Start(std::move(ranOut));
        }
    }
    void Stop() override {
        FRanOut = nullptr;
        FDelay->Stop();
    }
    bool HasRunOut() const override { return FDelay->HasRunOut(); }
    void WatchCall(const std::vector<std::uintptr_t>& blockedWindows) override {
        FDelay->WatchCall(blockedWindows);
    }
    void EndWatch() override { FDelay->EndWatch(); }
    void ShownByProgram() override { FDelay->ShownByProgram(); }

private:
    std::unique_ptr<CursorDelay> FDelay;
    bool FHeld = false;
    std::function<void()> FRanOut;
    std::atomic<int> FRunOut{0};
};

class ComMainWindow : public testing::Test {
protected:
    void SetUp() override {
        FreeDriver();
        ClearServerSwitches();
        SetDriverBackendFactory(CreateDefaultBackend);
        SetControlOwnerWindow(MainWindowHandle);
    }
    void TearDown() override {
        window.reset();
        FreeDriver();
        SetControlOwnerWindow({});
        ClearServerSwitches();
    }
    void ShowWindow() {
        window = std::make_unique<TfmMain>();
        ASSERT_NE(Driver, nullptr) << boxes.Shown.value(0).text.toStdString();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // "<kind>: <text>" of each box shown, titled as the program's boxes are.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> shown;
        for (const ShownBox& box : boxes.Shown)
            shown.push_back(box.title == ApplicationTitle() ? (box.kind + ": " + box.text).toStdString()
                                                            : "titled " + box.title.toStdString());
        return shown;
    }
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    // Sets `seen` once the main window shows the wait cursor itself, from the timer's ticks, which the
    // control's dialog's own message loop runs; `seen` is read from the test's user thread.
    void WatchForTheWaitCursor(QTimer& watch, std::atomic<bool>& seen) {
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { seen = seen || window->cursor().shape() == Qt::WaitCursor; });
        watch.start();
    }
    // After a call into the control: the main window is enabled, shows its own arrow under the pointer put
    // on the given button, and a click works. The factory-fresh register has no shift open: its refusal is
    // what a working "Закрыть смену" shows.
    void ExpectTheMainWindowTakesInputAgain(QWidget* pointerOver) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(IsWindowEnabled(reinterpret_cast<HWND>(window->winId())));
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
        QCursor::setPos(pointerOver->mapToGlobal(pointerOver->rect().center()));
        const HCURSOR arrow = SystemCursor(IDC_ARROW);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownCursor() == arrow; }, 10000)) << ShownCursor();
        EXPECT_NE(ShownCursor(), SystemCursor(IDC_WAIT));
        QTest::mouseClick(Button("btnCloseSession"), Qt::LeftButton);
        EXPECT_EQ(Boxes(), std::vector<std::string>({"error: Ошибка 10, Смена не открыта."}));
    }
    // The middle of the control's dialog's edit on the screen, from the dialog opened once with
    // "Настройка свойств..." and closed: the system opens it at the same place each time.
    QPoint WhereTheDialogsEditOpens() {
        QPoint found;
        std::thread user([&] {
            HWND dialog = nullptr;
            // Shown once its controls are made and laid out.
            if (!Becomes([&] {
                    return (dialog = FindWindowW(nullptr, KKT_TEST_REGISTER_DIALOG_TITLE)) != nullptr &&
                           IsWindowVisible(dialog);
                }))
                return;
            const POINT middle = Middle(FindWindowExW(dialog, nullptr, L"Edit", nullptr));
            found = {middle.x, middle.y};
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        QTest::mouseClick(Button("btnSettings"), Qt::LeftButton);
        user.join();
        return found;
    }

    RecordingMessageBoxes boxes;
    HoldableDelay* cursorDelay =
        new HoldableDelay(CreateTimerCursorDelay(DriverCallWaiting::kWaitCursorDelayMs));
    DriverCallWaiting waiting{std::unique_ptr<CursorDelay>(cursorDelay)};
    std::unique_ptr<TfmMain> window;
};

TEST_F(ComMainWindow, TheControlsDialogBelongsToTheMainWindow) {
    SetServerSwitch(TestSwitch::DialogOwner, L"1");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* settings = Button("btnSettings");
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);

    const std::string mainWindow = std::to_string(static_cast<std::uintptr_t>(window->winId()));
    EXPECT_EQ(Count(ServerHostLog(), "Dialog owner " + mainWindow), 1) << ServerHostLog();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
}

// A control that asks its site for its window once, while it is being made (in SetClientSite), gets the
// main window too, and its dialog belongs to it: the main window has its native window before it makes
// the control.
TEST_F(ComMainWindow, AControlThatAsksForItsWindowOnlyWhileItIsMadeGetsTheMainWindow) {
    SetServerSwitch(TestSwitch::WindowAtSite, L"1");
    SetServerSwitch(TestSwitch::DialogOwner, L"1");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    const std::string mainWindow = std::to_string(static_cast<std::uintptr_t>(window->winId()));
    EXPECT_EQ(Count(ServerHostLog(), "Site window " + mainWindow), 1) << ServerHostLog();
    QPushButton* settings = Button("btnSettings");
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(Count(ServerHostLog(), "Dialog owner " + mainWindow), 1) << ServerHostLog();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
}

TEST_F(ComMainWindow, ASecondClickOnCloseShiftQueuedDuringABlockingCallDoesNotCloseAgain) {
    SetServerSwitch(TestSwitch::BlockDuring, L"PrintReportWithCleaning");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* closeShift = Button("btnCloseSession");
    ASSERT_NE(closeShift, nullptr);
    const HWND mainWindow = reinterpret_cast<HWND>(window->winId());
    const QPoint at = closeShift->mapTo(window.get(), closeShift->rect().center());

    const BlockedCallEvents call;
    ASSERT_NE(call.entered, nullptr);
    ASSERT_NE(call.release, nullptr);
    // The user clicks again while the call runs; the system queues the click for the window's thread.
    std::thread user([&] {
        WaitForSingleObject(call.entered, INFINITE);
        PostMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x(), at.y()));
        PostMessageW(mainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x(), at.y()));
        SetEvent(call.release);
    });
    QTest::mouseClick(closeShift, Qt::LeftButton);
    user.join();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    // The factory-fresh register has no shift open: the one call's refusal is all the user sees.
    const std::string refusal = "error: Ошибка 10, Смена не открыта.";
    EXPECT_EQ(Count(ServerHostLog(), "Blocked PrintReportWithCleaning"), 1) << ServerHostLog();
    EXPECT_EQ(Boxes(), std::vector<std::string>({refusal}));
    // Once the call is over the button works again.
    QTest::mouseClick(closeShift, Qt::LeftButton);
    EXPECT_EQ(Count(ServerHostLog(), "Blocked PrintReportWithCleaning"), 2) << ServerHostLog();
    EXPECT_EQ(Boxes(), std::vector<std::string>({refusal, refusal}));
}

TEST_F(ComMainWindow, TheWaitCursorShowsWhileABlockingCallLastsAndTheArrowOnceItIsOver) {
    SetServerSwitch(TestSwitch::BlockDuring, L"PrintReportWithCleaning");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* closeShift = Button("btnCloseSession");
    ASSERT_NE(closeShift, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The mouse rests on the button, where the user clicks.
    QCursor::setPos(closeShift->mapToGlobal(closeShift->rect().center()));
    const HCURSOR arrow = SystemCursor(IDC_ARROW);
    const HCURSOR wait = SystemCursor(IDC_WAIT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCursor() == arrow; }, 10000)) << ShownCursor();

    const BlockedCallEvents call;
    ASSERT_NE(call.entered, nullptr);
    ASSERT_NE(call.release, nullptr);
    bool waitShown = false;
    std::thread user([&] {
        WaitForSingleObject(call.entered, INFINITE);
        waitShown = CursorBecomes(wait);
        SetEvent(call.release);
    });
    QTest::mouseClick(closeShift, Qt::LeftButton);
    user.join();
    EXPECT_TRUE(waitShown) << "the cursor stayed " << ShownCursor();
    EXPECT_EQ(Count(ServerHostLog(), "Blocked PrintReportWithCleaning"), 1) << ServerHostLog();
    // Once the windows take input again the wait cursor is gone, and the next move of the mouse finds
    // the button's own arrow.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_NE(ShownCursor(), wait);
    QCursor::setPos(closeShift->mapToGlobal(closeShift->rect().center() + QPoint(1, 1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownCursor() == arrow; }, 10000)) << ShownCursor();
}

TEST_F(ComMainWindow, TheControlsOwnDialogTakesTypingAndKeepsItsCursorWhileTheMainWindowWaits) {
    SetServerSwitch(TestSwitch::ModalDialog, L"1");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* settings = Button("btnSettings");
    ASSERT_NE(settings, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QCursor::setPos(settings->mapToGlobal(settings->rect().center()));
    const HCURSOR arrow = SystemCursor(IDC_ARROW);
    const HWND mainWindow = reinterpret_cast<HWND>(window->winId());

    // The main window shows the wait cursor itself once the delay has run out: the dialog's own message
    // loop runs the program's timers.
    std::atomic<bool> mainWindowWaits{false};
    QTimer watch;
    WatchForTheWaitCursor(watch, mainWindowWaits);
    HWND dialog = nullptr;
    HWND owner = nullptr;
    bool handedOver = false;
    bool arrowOverOk = false;
    bool beamOverEdit = false;
    std::thread user([&] {
        if (!Becomes(
                [&] { return (dialog = FindWindowW(nullptr, KKT_TEST_REGISTER_DIALOG_TITLE)) != nullptr; }))
            return;
        owner = GetWindow(dialog, GW_OWNER);
        handedOver = Becomes([&] { return mainWindowWaits.load(); });
        const HWND ok = GetDlgItem(dialog, IDOK);
        const HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
        const POINT overOk = Middle(ok);
        SetCursorPos(overOk.x, overOk.y);
        arrowOverOk = Becomes([&] { return ShownCursor() == arrow; });
        const POINT overEdit = Middle(edit);
        SetCursorPos(overEdit.x, overEdit.y);
        beamOverEdit = Becomes([&] { return ShownCursor() == SystemCursor(IDC_IBEAM); });
        for (const wchar_t typed : std::wstring(L"Порт 7"))
            PostMessageW(edit, WM_CHAR, typed, 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    });
    QTest::mouseClick(settings, Qt::LeftButton);
    user.join();
    watch.stop();

    ASSERT_NE(dialog, nullptr) << "no dialog titled " << KKT_TEST_REGISTER_DIALOG_TITLE_UTF8;
    EXPECT_EQ(owner, mainWindow);
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(arrowOverOk) << "the cursor over the dialog's button stayed " << ShownCursor();
    EXPECT_TRUE(beamOverEdit) << "the cursor over the dialog's edit stayed " << ShownCursor();
    EXPECT_EQ(Count(ServerHostLog(), "Dialog text Порт 7"), 1) << ServerHostLog();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();

    // The call is over: the main window takes input again, with its own cursor.
    ExpectTheMainWindowTakesInputAgain(settings);
}

// A character that comes alone, with no key press before it (as an input method, an on-screen keyboard or
// another program sends one), posted on the main window while a call into the control handles no
// messages: the system keeps it for the window's thread until the call is over. It reaches no edit,
// although the same character posted after the call does.
TEST_F(ComMainWindow, ACharacterPostedAloneDuringABlockingCallReachesNoEdit) {
    SetServerSwitch(TestSwitch::BlockDuring, L"ReadTable");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    auto* tasks = window->findChild<QTreeWidget*>(QStringLiteral("lvTasks"));
    ASSERT_NE(tasks, nullptr);
    tasks->setCurrentItem(tasks->topLevelItem(2));
    auto* inn = window->findChild<QLineEdit*>(QStringLiteral("edtINN"));
    ASSERT_NE(inn, nullptr);
    ASSERT_TRUE(inn->isVisible());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    inn->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inn->hasFocus(); }, 10000));
    ASSERT_EQ(inn->text(), QString());
    const HWND mainWindow = reinterpret_cast<HWND>(window->winId());

    const BlockedCallEvents call;
    ASSERT_NE(call.entered, nullptr);
    ASSERT_NE(call.release, nullptr);
    std::thread user([&] {
        WaitForSingleObject(call.entered, INFINITE);
        PostMessageW(mainWindow, WM_CHAR, L'7', 1);
        SetEvent(call.release);
    });
    // Register 18's serial number, read as the pages read it: the call the character comes during.
    ReadTableStr(18, 1);
    user.join();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    EXPECT_EQ(Count(ServerHostLog(), "Blocked ReadTable"), 1) << ServerHostLog();
    EXPECT_EQ(inn->text(), QString());
    // The edit still has the keyboard, and takes the same character posted now.
    PostMessageW(mainWindow, WM_CHAR, L'7', 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inn->text() == QStringLiteral("7"); }, 10000))
        << inn->text().toStdString();
}

// The pointer rests over a part of the main window with a window of its own (a native child: the task
// list, whose window is the main window's child, or the "Закрыть смена" button, given one with the page
// and the site around it), where the system finds that child, not the main window, under the pointer.
// While a call into the control works without handling messages the wait cursor shows there, as over the
// rest of the window; once the call is over it is gone.
struct NativeChildCase {
    const char* name;
    const char* child;     // the object name of the widget given a window of its own
    bool withItsAncestors; // else its window is the main window's own child
};

void PrintTo(const NativeChildCase& row, std::ostream* out) {
    *out << row.name;
}

class PointerOverANativeChild : public ComMainWindow, public testing::WithParamInterface<NativeChildCase> {};

TEST_P(PointerOverANativeChild, ShowsTheWaitCursorWhileABlockingCallLasts) {
    const NativeChildCase& row = GetParam();
    SetServerSwitch(TestSwitch::BlockDuring, L"ShowProperties");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* settings = Button("btnSettings");
    ASSERT_NE(settings, nullptr);
    auto* child = window->findChild<QWidget*>(QLatin1String(row.child));
    ASSERT_NE(child, nullptr);
    child->setAttribute(Qt::WA_DontCreateNativeAncestors, !row.withItsAncestors);
    child->setAttribute(Qt::WA_NativeWindow);
    const HWND own = reinterpret_cast<HWND>(child->winId());
    const HWND mainWindow = reinterpret_cast<HWND>(window->winId());
    ASSERT_NE(own, mainWindow);
    ASSERT_EQ(GetParent(own) == mainWindow, !row.withItsAncestors)
        << "the child's window is not placed as the row wants";
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Near the child's lower left corner, on no item of the list.
    const QPoint resting = child->mapToGlobal(QPoint(8, child->height() - 8));
    QCursor::setPos(resting);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return WindowFromPoint({resting.x(), resting.y()}) == own;
        },
        10000))
        << "the pointer is not over the child's own window";
    const HCURSOR wait = SystemCursor(IDC_WAIT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCursor() != wait && ShownCursor() != nullptr; }, 10000));

    const BlockedCallEvents call;
    ASSERT_NE(call.entered, nullptr);
    ASSERT_NE(call.release, nullptr);
    HWND under = nullptr;
    bool waitShown = false;
    std::thread user([&] {
        WaitForSingleObject(call.entered, INFINITE);
        under = WindowFromPoint({resting.x(), resting.y()});
        waitShown = CursorBecomes(wait);
        SetEvent(call.release);
    });
    QTest::mouseClick(settings, Qt::LeftButton);
    user.join();

    ASSERT_EQ(under, own) << "the pointer is not over the child's own window during the call";
    EXPECT_TRUE(waitShown) << "the cursor stayed " << ShownCursor();
    EXPECT_EQ(Count(ServerHostLog(), "Blocked ShowProperties"), 1) << ServerHostLog();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownCursor() != wait; }, 10000)) << "the wait cursor stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PointerOverANativeChild,
    testing::Values(NativeChildCase{"TaskList", "lvTasks", false},
                    NativeChildCase{"ButtonWithThePageAndTheSite", "btnCloseSession", true}),
    [](const testing::TestParamInfo<NativeChildCase>& row) { return std::string(row.param.name); });

// A control that makes its dialog ahead, hidden, when it is made, and shows it in ShowProperties: the
// dialog exists and is hidden when the wait begins. Shown, it takes the mouse's clicks and the keyboard's
// typing, and shows its own cursors, while the main window shows the wait cursor; closed with a click on
// its OK, the main window takes input again.
TEST_F(ComMainWindow, AControlsDialogMadeHiddenAheadTakesClicksAndKeepsItsCursorWhileTheMainWindowWaits) {
    SetServerSwitch(TestSwitch::HiddenDialog, L"1");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* settings = Button("btnSettings");
    ASSERT_NE(settings, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QCursor::setPos(settings->mapToGlobal(settings->rect().center()));
    const HCURSOR arrow = SystemCursor(IDC_ARROW);
    const HWND mainWindow = reinterpret_cast<HWND>(window->winId());
    const HWND dialog = FindWindowW(nullptr, KKT_TEST_REGISTER_DIALOG_TITLE);
    ASSERT_NE(dialog, nullptr) << "the control made no dialog ahead; " << ServerHostLog();
    ASSERT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow);
    EXPECT_EQ(Count(ServerHostLog(), "Dialog made hidden"), 1) << ServerHostLog();

    std::atomic<bool> mainWindowWaits{false};
    QTimer watch;
    WatchForTheWaitCursor(watch, mainWindowWaits);
    bool shown = false;
    bool handedOver = false;
    bool arrowOverOk = false;
    bool beamOverEdit = false;
    bool enabled = false;
    bool closedByTheClick = false;
    const auto useTheDialog = [&] {
        shown = Becomes([&] { return IsWindowVisible(dialog) != FALSE; });
        if (!shown)
            return;
        handedOver = Becomes([&] { return mainWindowWaits.load(); });
        enabled = IsWindowEnabled(dialog) != FALSE;
        const HWND ok = GetDlgItem(dialog, IDOK);
        const HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
        SetCursorPos(Middle(ok).x, Middle(ok).y);
        arrowOverOk = Becomes([&] { return ShownCursor() == arrow; });
        ClickWithTheMouse(Middle(edit));
        beamOverEdit = Becomes([&] { return ShownCursor() == SystemCursor(IDC_IBEAM); });
        // Keys and clicks meant for the dialog must not reach the main window beneath it.
        if (!Becomes([&] { return KeyboardFocusOfTheThreadOf(dialog) == edit; }) || !IsWindowVisible(dialog))
            return;
        // The system hands the keys over before the click that follows them.
        TypeOnTheKeyboard(L"Порт 7", false);
        ClickWithTheMouse(Middle(ok));
        closedByTheClick = Becomes([&] { return !IsWindowVisible(dialog); });
    };
    std::thread user([&] {
        useTheDialog();
        // Whatever failed, the call must end.
        if (shown && IsWindowVisible(dialog))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    QTest::mouseClick(settings, Qt::LeftButton);
    user.join();
    watch.stop();

    ASSERT_TRUE(shown) << "the dialog made ahead was not shown";
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(enabled) << "the dialog is disabled";
    EXPECT_TRUE(arrowOverOk) << "the cursor over the dialog's button stayed " << ShownCursor();
    EXPECT_TRUE(beamOverEdit) << "the cursor over the dialog's edit stayed " << ShownCursor();
    EXPECT_TRUE(closedByTheClick) << "a click on OK did not close the dialog";
    EXPECT_EQ(Count(ServerHostLog(), "Dialog text Порт 7"), 1) << ServerHostLog();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();

    // The call is over: the main window takes input again, with its own cursor.
    ExpectTheMainWindowTakesInputAgain(settings);
}

// The user clicks "Настройка свойств..." and leaves the mouse where it is; the control's dialog opens
// under it, at once or after the control has worked a while without handling the program's messages (the
// wait cursor shows over the main window meanwhile). Once the main window shows the wait cursor, the
// pointer, which has not moved, shows the dialog's own cursor there, its arrow or over its edit the text
// cursor; the dialog takes typing, and when it closes the main window's own cursor is back under the
// pointer.
struct RestingPointerCase {
    const char* name;
    const wchar_t* blockedBeforeTheDialog; // the method the control first works in without messages
    bool restsOverTheEdit;                 // else over the middle of the dialog, on no control
    // The dialog is made ahead, hidden, when the control is made, and only shown in the call
    // (HiddenDialog); else made in the call (ModalDialog).
    bool madeHiddenAhead = false;
};

void PrintTo(const RestingPointerCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogUnderTheRestingPointer : public ComMainWindow,
                                     public testing::WithParamInterface<RestingPointerCase> {};

TEST_P(DialogUnderTheRestingPointer, ShowsTheDialogsOwnCursorThereAndTheMainWindowsOnceItCloses) {
    SetServerSwitch(GetParam().madeHiddenAhead ? TestSwitch::HiddenDialog : TestSwitch::ModalDialog, L"1");
    const bool blocksFirst = GetParam().blockedBeforeTheDialog != nullptr;
    if (blocksFirst)
        SetServerSwitch(TestSwitch::BlockDuring, GetParam().blockedBeforeTheDialog);
    cursorDelay->Hold();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    QPushButton* settings = Button("btnSettings");
    ASSERT_NE(settings, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const HWND mainWindow = reinterpret_cast<HWND>(window->winId());
    // The button lies where the dialog will open, in the middle of the screen, or where its edit will.
    const QPoint resting =
        GetParam().restsOverTheEdit ? WhereTheDialogsEditOpens() : WorkAreaMiddle(mainWindow);
    const auto buttonMiddle = [&] { return settings->mapToGlobal(settings->rect().center()); };
    window->move(window->pos() + resting - buttonMiddle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonMiddle() == resting; }, 10000)) << buttonMiddle().x();
    // The mouse comes to rest on the button from beneath it, so the window sees it arrive.
    QCursor::setPos(settings->mapToGlobal(QPoint(settings->width() / 2, settings->height() + 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->underMouse() && !settings->underMouse(); }, 10000));
    QCursor::setPos(resting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->underMouse(); }, 10000));
    const HCURSOR arrow = SystemCursor(IDC_ARROW);
    const HCURSOR wait = SystemCursor(IDC_WAIT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCursor() == arrow; }, 10000)) << ShownCursor();

    const BlockedCallEvents call;
    ASSERT_NE(call.entered, nullptr);
    ASSERT_NE(call.release, nullptr);
    bool waitBeforeTheDialog = false;
    HWND dialog = nullptr;
    POINT pointer{};
    bool dialogUnderPointer = false;
    bool overTheEdit = false;
    bool delayRanOut = false;
    HCURSOR overTheDialog = nullptr;
    std::thread user([&] {
        if (blocksFirst) {
            WaitForSingleObject(call.entered, INFINITE);
            waitBeforeTheDialog = CursorBecomes(wait);
            SetEvent(call.release);
        }
        if (!Becomes(
                [&] { return (dialog = FindWindowW(nullptr, KKT_TEST_REGISTER_DIALOG_TITLE)) != nullptr; }))
            return;
        GetCursorPos(&pointer);
        // The system shows a dialog once its window is made and laid out.
        dialogUnderPointer =
            Becomes([&] { return GetAncestor(WindowFromPoint(pointer), GA_ROOT) == dialog; });
        overTheEdit = WindowFromPoint(pointer) == FindWindowExW(dialog, nullptr, L"Edit", nullptr);
        // The delay runs out once the dialog is open under the pointer.
        delayRanOut = cursorDelay->RunOutAndWait();
        // The pointer does not move: whatever the dialog shows from here on, it shows until it does.
        Becomes([&] { return ShownCursor() != wait; });
        overTheDialog = ShownCursor();
        // The dialog has the keyboard: what is typed goes into its edit, and Enter presses its OK.
        TypeOnTheKeyboard(L"Порт 7");
        // Closed, it is gone, or hidden for the next time.
        if (!Becomes([&] { return !IsWindowVisible(dialog); }))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    });
    QTest::mouseClick(settings, Qt::LeftButton);
    user.join();

    if (blocksFirst) {
        ASSERT_TRUE(waitBeforeTheDialog) << "the cursor stayed " << ShownCursor();
    }
    ASSERT_NE(dialog, nullptr) << "no dialog titled " << KKT_TEST_REGISTER_DIALOG_TITLE_UTF8;
    ASSERT_EQ(QPoint(pointer.x, pointer.y), resting) << "the pointer moved";
    ASSERT_TRUE(dialogUnderPointer) << "the dialog did not open under the pointer";
    ASSERT_EQ(overTheEdit, GetParam().restsOverTheEdit) << "the pointer is not where the row wants it";
    ASSERT_TRUE(delayRanOut) << "the program did not show the wait cursor";
    EXPECT_NE(overTheDialog, wait) << "the dialog shows the wait cursor";
    EXPECT_EQ(overTheDialog, SystemCursor(overTheEdit ? IDC_IBEAM : IDC_ARROW));
    EXPECT_EQ(Count(ServerHostLog(), "Dialog text Порт 7"), 1) << ServerHostLog();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();

    // The call is over, and the pointer, still at rest, is over the button again with its arrow.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QCursor::pos(), resting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownCursor() == arrow; }, 10000))
        << "the cursor over the main window stayed " << ShownCursor();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DialogUnderTheRestingPointer,
    testing::Values(RestingPointerCase{"OpeningAtOnce", nullptr, false},
                    RestingPointerCase{"OpeningAfterWorkWithoutMessages", L"ShowProperties", false},
                    RestingPointerCase{"OpeningWithItsEditUnderThePointer", nullptr, true},
                    RestingPointerCase{"MadeHiddenAheadOpeningAtOnce", nullptr, false, true},
                    RestingPointerCase{"MadeHiddenAheadWithItsEditUnderThePointer", nullptr, true, true}),
    [](const testing::TestParamInfo<RestingPointerCase>& row) { return std::string(row.param.name); });

} // namespace
