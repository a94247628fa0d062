#pragma once
// Anchors as the forms' designs give them: a control keeps its distances to the anchored sides of its
// parent while the parent is resized. A control anchored left and right widens with its parent, one
// anchored right only moves with the right edge. Align-client fills the parent, but only while the
// control is visible: a hidden control keeps its own size until it is shown again.

#include <QWidget>

enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr int akAll = akLeft | akTop | akRight | akBottom;

// Records the control's distances to its parent's sides as they are now; call it after the design's
// geometry is set. Later resizes of the parent keep the anchored distances.
void SetAnchors(QWidget* control, int anchors);
// Makes a visible control fill its parent's client area, now and after every resize of the parent.
void SetAlignClient(QWidget* control, bool alignClient);
// Lays out the anchored children of a parent for its current size at once. A resize of a hidden widget
// is reported only when it is shown, so code that resizes a hidden window and reads its children's
// sizes right away calls this.
void RealignChildren(QWidget* parent);
