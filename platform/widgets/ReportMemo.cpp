#include "platform/widgets/ReportMemo.h"

#include <QScrollBar>
#include <QTextBlock>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The caret stays visible and movable in a read-only memo, so the report can be selected and copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::Clear() {
    clear();
    Changed();
}

void TMemo::AddLine(const QString& line) {
    appendPlainText(line);
    Changed();
}

QStringList TMemo::Lines() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    // An empty memo has one empty block but no lines.
    if (lines.size() == 1 && lines.front().isEmpty())
        lines.clear();
    return lines;
}

void TMemo::BeginUpdate() {
    if (FUpdateDepth++ == 0) {
        FChangedInUpdate = false;
        viewport()->setUpdatesEnabled(false);
    }
}

void TMemo::EndUpdate() {
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    viewport()->setUpdatesEnabled(true);
    if (FChangedInUpdate) {
        ++FRedrawCount;
        viewport()->update();
    }
}

void TMemo::CaretToStart() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(0);
}

void TMemo::Changed() {
    if (FUpdateDepth > 0)
        FChangedInUpdate = true;
    else
        ++FRedrawCount;
}
