/*
 * Paints the icon in units of a 32 by 32 grid, scaled to the requested size.
 */
#include "app/AppIconDrawing.h"

#include <QPainter>

QImage AppIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are uninitialised.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // The receipt coming out of the top.
    p.setPen(QPen(QColor(90, 90, 90), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10, 2, 12, 14));
    for (int y = 5; y < 14; y += 3)
        p.drawLine(QPointF(12, y), QPointF(20, y));
    // The body with its display and keys.
    p.setPen(QPen(QColor(30, 60, 110), 1));
    p.setBrush(QColor(55, 100, 170));
    // Drawn after the receipt, the body hides its lower end, from y 13 to 16.
    p.drawRoundedRect(QRectF(3, 13, 26, 17), 3, 3);
    p.setBrush(QColor(170, 230, 170));
    p.drawRect(QRectF(6, 16, 20, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Keys start at x 6.5, 11.5, 16.5 and 21.5, in rows at y 22 and 25.5.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(6.5 + col * 5, 22 + row * 3.5, 3.5, 2.2));
    p.end();
    return image;
}
