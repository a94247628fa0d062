#include "platform/widgets/PngBitBtn.h"

#include "platform/widgets/QtCompat.h"

#include <QImage>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

TPngBitBtn::TPngBitBtn(QWidget* parent) : QPushButton(parent) {}

void TPngBitBtn::SetGlyph(const QString& fileName) {
    FGlyph = fileName;
    FGlyphLoaded = false;
    if (isVisible())
        LoadGlyph();
}

void TPngBitBtn::showEvent(QShowEvent* event) {
    if (!FGlyphLoaded)
        LoadGlyph();
    QPushButton::showEvent(event);
}

void TPngBitBtn::LoadGlyph() {
    FGlyphLoaded = true;
    if (FGlyph.isEmpty())
        return;
    // Named as PNG, the picture is read by Qt's own reader; left to guess its format, Qt would load
    // every image plugin it has to ask each of them.
    setIcon(QIcon(QPixmap::fromImage(QImage(FGlyph, "PNG"))));
}

void TPngBitBtn::SetMargin(int margin) {
    FMargin = margin;
    update();
}

void TPngBitBtn::SetSpacing(int spacing) {
    FSpacing = spacing;
    update();
}

QRect TPngBitBtn::GlyphRect() const {
    const QSize glyph = iconSize();
    return QRect(QPoint(FMargin, (height() - glyph.height()) / 2), glyph);
}

void TPngBitBtn::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the frame, the pressed look and the focus; glyph and caption are placed here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    // A pressed button shifts its contents as the style does for its own labels.
    QPoint shift;
    if (isDown() || isChecked())
        shift = QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));

    QRect glyph = GlyphRect().translated(shift);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    painter.drawPixmap(glyph.topLeft(), IconPixmapFor(icon(), this, iconSize(), mode));

    QRect caption = rect().translated(shift);
    caption.setLeft(glyph.right() + 1 + FSpacing);
    painter.drawItemText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                         isEnabled(), text(), QPalette::ButtonText);
}
