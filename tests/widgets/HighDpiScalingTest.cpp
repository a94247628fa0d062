// The program at the system's scale setting, as Windows reports it: a window and what is drawn in it
// scaled by exactly the setting's factor (125 % at 1.25, 150 % at 1.5), not rounded to a whole one.
// The entries run at 96, 120 and 144 dots per inch (100, 125 and 150 %).

#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

// The screen's logical resolution: 96 at 100 %.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

TEST(HighDpiScaling, AWindowAndItsDrawingTakeTheSystemsExactFactor) {
    const int dpi = SystemDpi();
    // The entry's setting has reached the system (KKT_WINE_DPI, where the entry sets one).
    if (qEnvironmentVariableIsSet("KKT_WINE_DPI"))
        ASSERT_EQ(dpi, qEnvironmentVariableIntValue("KKT_WINE_DPI"));
    const qreal factor = dpi / 96.0;
    SCOPED_TRACE("the system at " + std::to_string(dpi) + " dots per inch");
    QLabel window(QStringLiteral("Касса 1234, заводской номер 12345678"));
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.devicePixelRatioF(), factor);
    // The window on the screen, in the screen's pixels.
    RECT client{};
    ASSERT_TRUE(GetClientRect(reinterpret_cast<HWND>(window.winId()), &client));
    EXPECT_EQ(client.right - client.left, qRound(200 * factor));
    EXPECT_EQ(client.bottom - client.top, qRound(100 * factor));
    // What it draws, at that many pixels too.
    const QPixmap drawn = window.grab();
    EXPECT_EQ(drawn.size(), QSize(qRound(200 * factor), qRound(100 * factor)));
}

} // namespace
