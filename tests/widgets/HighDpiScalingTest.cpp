// The program at the system's scale setting, as Windows reports it: a window and what is drawn in it
// scaled by exactly the setting's factor (125 % at 1.25, 150 % at 1.5), not rounded to a whole one.
// The entries run at 96, 120 and 144 dots per inch (100, 125 and 150 %).

#include "platform/widgets/QtCompat.h"

#include <QIcon>
#include <QImage>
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
    if (qEnvironmentVariableIsSet("KKT_WINE_DPI")) {
        ASSERT_EQ(dpi, qEnvironmentVariableIntValue("KKT_WINE_DPI"));
    }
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

    // A button's 16-pixel glyph, taken from a larger picture, in as many of the screen's pixels: sharp,
    // not a 16-pixel one stretched.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    const QPixmap glyph =
        IconPixmapFor(QIcon(QPixmap::fromImage(picture)), &window, QSize(16, 16), QIcon::Normal);
    EXPECT_EQ(glyph.size(), QSize(qRound(16 * factor), qRound(16 * factor)));
    EXPECT_EQ(glyph.devicePixelRatio(), factor);
}

} // namespace
