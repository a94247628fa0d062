#include "platform/widgets/Anchors.h"

#include <QEvent>
#include <QVariant>

namespace {

constexpr const char* kAnchors = "kkt_anchors";
constexpr const char* kMargins = "kkt_anchor_margins"; // distances to the right and bottom edges
constexpr const char* kAlignClient = "kkt_align_client";
constexpr const char* kWatched = "kkt_anchor_watched";
constexpr const char* kShowWatched = "kkt_align_show_watched";

// One filter per parent; it re-lays its children whenever the parent's size changes.
class AnchorFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parent already has its new size when this event arrives, so RealignChildren can read
        // it from the widget.
        if (event->type() == QEvent::Resize)
            RealignChildren(static_cast<QWidget*>(watched));
        // False lets the event go on to the widget; the filter only watches.
        return false;
    }
};

void Realign(QWidget* control, const QSize& parentSize);

// One filter per align-client control; a control hidden while its parent was resized fills the parent
// again when it is shown.
class ShowFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && control->parentWidget())
            Realign(control, control->parentWidget()->size());
        return false;
    }
};

void WatchShow(QWidget* control) {
    if (control->property(kShowWatched).toBool())
        return;
    // The mark keeps a second call from installing another filter. The filter is a child of the
    // control and is deleted with it.
    control->setProperty(kShowWatched, true);
    control->installEventFilter(new ShowFilter(control));
}

void WatchParent(QWidget* parent) {
    if (parent->property(kWatched).toBool())
        return;
    parent->setProperty(kWatched, true);
    parent->installEventFilter(new AnchorFilter(parent));
}

void Realign(QWidget* control, const QSize& parentSize) {
    // Filling the parent takes precedence over anchors. A hidden control is skipped here and
    // catches up through ShowFilter.
    if (control->property(kAlignClient).toBool()) {
        if (control->isVisibleTo(control->parentWidget()))
            control->setGeometry(0, 0, parentSize.width(), parentSize.height());
        return;
    }
    const QVariant anchors = control->property(kAnchors);
    if (!anchors.isValid())
        return;
    const int a = anchors.toInt();
    const QPoint margins = control->property(kMargins).toPoint();
    QRect r = control->geometry();
    // With x 400 and width 150 in a parent 600 wide the margin is 50; at 700 the edge is 650. Left
    // and right anchors together widen the control to 250, right alone moves it to x 500.
    const int right = parentSize.width() - margins.x();
    const int bottom = parentSize.height() - margins.y();
    if (a & akRight) {
        // QRect::right() is x + width - 1, hence the - 1 in both branches.
        if (a & akLeft)
            r.setRight(right - 1);
        else
            r.moveRight(right - 1);
    }
    if (a & akBottom) {
        if (a & akTop)
            r.setBottom(bottom - 1);
        else
            r.moveBottom(bottom - 1);
    }
    control->setGeometry(r);
}

} // namespace

void SetAnchors(QWidget* control, int anchors) {
    QWidget* parent = control->parentWidget();
    const QRect r = control->geometry();
    control->setProperty(kAnchors, anchors);
    // Margins are fixed at this moment and not updated on later resizes, so repeated resizing does
    // not accumulate drift.
    control->setProperty(kMargins,
                         QPoint(parent->width() - r.x() - r.width(), parent->height() - r.y() - r.height()));
    WatchParent(parent);
}

void SetAlignClient(QWidget* control, bool alignClient) {
    // Switching it off only clears the flag: the geometry stays, the filters remain installed, and
    // recorded anchors apply again at the next resize.
    control->setProperty(kAlignClient, alignClient);
    if (alignClient) {
        WatchParent(control->parentWidget());
        WatchShow(control);
        Realign(control, control->parentWidget()->size());
    }
}

void RealignChildren(QWidget* parent) {
    // Only direct children, since their geometry is relative to this parent; Realign leaves those
    // without settings alone.
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        Realign(child, parent->size());
}
