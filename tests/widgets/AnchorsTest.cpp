// Anchors and align-client: where a control ends up when its parent is resized.

#include "platform/widgets/Anchors.h"
#include "QtPrinters.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A visible window with a 400x300 parent inside it, so resizes of the parent are delivered at once.
class AnchorsTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        // The window owns the parent and deletes it, so the test needs no cleanup. Created before
        // the window is shown, it becomes visible together with it.
        parent = new QWidget(&window);
        parent->setGeometry(0, 0, 400, 300);
        window.show();
    }

    QWidget window;
    QWidget* parent = nullptr;
};

struct AnchorCase {
    const char* what;
    int anchors;
    QRect after; // the control starts at (10, 20) 100x30; the parent grows from 400x300 to 500x380
};

TEST_F(AnchorsTest, ControlKeepsItsDistancesToTheAnchoredSides) {
    // The parent grows by 100 in width and 80 in height. A control held on one far side moves by
    // that much (x 10 + 100 = 110, y 20 + 80 = 100); one held on both sides stretches instead
    // (width 100 + 100 = 200, height 30 + 80 = 110).
    const AnchorCase cases[] = {
        {"left top", akLeft | akTop, QRect(10, 20, 100, 30)},
        {"left right", akLeft | akTop | akRight, QRect(10, 20, 200, 30)},
        {"right only", akTop | akRight, QRect(110, 20, 100, 30)},
        {"top bottom", akLeft | akTop | akBottom, QRect(10, 20, 100, 110)},
        {"bottom only", akLeft | akBottom, QRect(10, 100, 100, 30)},
        {"right bottom", akRight | akBottom, QRect(110, 100, 100, 30)},
        {"all", akAll, QRect(10, 20, 200, 110)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parent->resize(400, 300);
        auto* control = new QWidget(parent);
        control->setGeometry(10, 20, 100, 30);
        // The window is already visible, and a child added to a visible parent stays hidden until
        // it is shown itself.
        control->show();
        // Comes after the geometry and at the parent's starting size, since these distances to the
        // sides are the ones expected to hold.
        SetAnchors(control, c.anchors);
        parent->resize(500, 380);
        EXPECT_EQ(control->geometry(), c.after);
        parent->resize(400, 300);
        EXPECT_EQ(control->geometry(), QRect(10, 20, 100, 30)) << "back to the design size";
        delete control;
    }
}

// Qt holds back the resize event of a hidden widget until it is shown, so the layout has to be
// asked for. The parent grows by 50 each way, which makes the control 150x80.
TEST_F(AnchorsTest, RealignChildrenLaysOutAHiddenParentAtOnce) {
    parent->hide();
    auto* control = new QWidget(parent);
    control->setGeometry(10, 20, 100, 30);
    SetAnchors(control, akAll);
    parent->resize(450, 350);
    RealignChildren(parent);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 150, 80));
}

TEST_F(AnchorsTest, AlignClientFillsTheParentWhileVisible) {
    auto* page = new QWidget(parent);
    page->setGeometry(5, 5, 50, 50);
    page->show();
    SetAlignClient(page, true);
    // The page fills the parent as soon as the alignment is set, with no resize needed.
    EXPECT_EQ(page->geometry(), QRect(0, 0, 400, 300));
    parent->resize(520, 410);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 520, 410));
}

TEST_F(AnchorsTest, HiddenAlignClientKeepsItsSizeAndFillsWhenShown) {
    auto* page = new QWidget(parent);
    page->setGeometry(0, 0, 657, 431);
    page->hide();
    SetAlignClient(page, true);
    // Setting the alignment on a hidden page leaves its size alone, even though it is larger than
    // the parent.
    EXPECT_EQ(page->size(), QSize(657, 431));
    parent->resize(500, 380);
    EXPECT_EQ(page->size(), QSize(657, 431));

    page->show();
    EXPECT_EQ(page->geometry(), QRect(0, 0, 500, 380));

    // The second round shows that filling happens on a later show too, and that a size given while
    // hidden lasts only until then.
    page->hide();
    page->resize(100, 100);
    parent->resize(600, 450);
    EXPECT_EQ(page->size(), QSize(100, 100));
    page->show();
    EXPECT_EQ(page->geometry(), QRect(0, 0, 600, 450));
}

TEST_F(AnchorsTest, AlignClientOffLeavesTheControlAlone) {
    auto* page = new QWidget(parent);
    page->show();
    SetAlignClient(page, true);
    SetAlignClient(page, false);
    // The geometry is set after the alignment is switched off, so a leftover reaction to the
    // resize below would overwrite it.
    page->setGeometry(1, 2, 30, 40);
    parent->resize(480, 320);
    EXPECT_EQ(page->geometry(), QRect(1, 2, 30, 40));
}

} // namespace
