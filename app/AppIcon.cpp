/*
 * Wraps each built pixel array in a QImage and copies it into a pixmap of one multi-size icon.
 */
#include "app/AppIcon.h"

#include <QImage>
#include <QPixmap>

QIcon AppIcon() {
    QIcon icon;
    for (const AppIconPixels& pixels : BuiltAppIconPixels())
        icon.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(pixels.argb), pixels.size,
                                                 pixels.size, QImage::Format_ARGB32_Premultiplied)));
    return icon;
}
