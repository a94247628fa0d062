// The window's icon comes from pixels drawn at build time: they must be the drawing itself, at every
// size a window shows, whatever changed in the drawing since.

#include "app/AppIcon.h"
#include "app/AppIconDrawing.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(AppIcon, EachSizeAWindowShowsIsTheDrawingPixelForPixel) {
    const QIcon icon = AppIcon();
    QList<QSize> expected;
    for (int size : {16, 24, 32, 48, 64})
        expected << QSize(size, size);
    ASSERT_EQ(icon.availableSizes(), expected);
    for (const QSize& size : expected) {
        const QImage shown = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, AppIconImage(size.width())) << size.width() << " px";
    }
}

} // namespace
