#pragma once
// A push button with a PNG glyph at a fixed distance from its left edge and the caption right after
// it, instead of Qt's icon and text centred together. The glyph is the button's icon at its icon size.
// The glyph's picture is read the first time the button is shown: a page that is built but not yet
// shown reads no picture, and reading a picture can load Qt's image plugins as well.

#include <QPushButton>

class TPngBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int spacing READ Spacing WRITE SetSpacing)
public:
    explicit TPngBitBtn(QWidget* parent = nullptr);

    // Distance of the glyph from the left edge, in pixels.
    int Margin() const { return FMargin; }
    void SetMargin(int margin);
    // Distance between the glyph and the caption, in pixels.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int spacing);

    // The PNG file (or resource) of the glyph; it becomes the button's icon when the button is first
    // shown, or at once when it is visible already.
    QString Glyph() const { return FGlyph; }
    void SetGlyph(const QString& fileName);

    // Where the glyph is drawn, in the button's coordinates, when the button is up.
    QRect GlyphRect() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadGlyph();

    QString FGlyph;
    bool FGlyphLoaded = false;
    int FMargin = 10;
    int FSpacing = 4;
};
