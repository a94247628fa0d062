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
    if (FUpdateDepth > 0) {
        FPendingClear = true;
        FPendingLines.clear();
    } else {
        clear();
    }
    Changed();
}

void TMemo::AddLine(const QString& line) {
    if (FUpdateDepth > 0)
        FPendingLines << line;
    else
        appendPlainText(line);
    Changed();
}

QStringList TMemo::Lines() const {
    if (FUpdateDepth == 0)
        return DocumentLines();
    QStringList lines = FPendingClear ? QStringList() : DocumentLines();
    // An empty line added to an empty memo leaves it empty, as it does outside a bracket.
    if (!lines.isEmpty() || !(FPendingLines.size() == 1 && FPendingLines.front().isEmpty()))
        lines << FPendingLines;
    return lines;
}

QStringList TMemo::DocumentLines() const {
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
        FPendingClear = false;
        FPendingLines.clear();
        viewport()->setUpdatesEnabled(false);
    }
}

void TMemo::EndUpdate() {
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    ApplyPending();
    viewport()->setUpdatesEnabled(true);
    if (FChangedInUpdate) {
        ++FRedrawCount;
        viewport()->update();
    }
}

void TMemo::ApplyPending() {
    // One call for the whole text: the document is laid out once, not once per line.
    if (FPendingClear)
        setPlainText(FPendingLines.join(QLatin1Char('\n')));
    else if (!FPendingLines.isEmpty())
        appendPlainText(FPendingLines.join(QLatin1Char('\n')));
    FPendingClear = false;
    FPendingLines.clear();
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
