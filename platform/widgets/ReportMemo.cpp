#include "platform/widgets/ReportMemo.h"

#include "platform/widgets/AtomicSave.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/MessageBoxes.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QString kSaveReport = QStringLiteral("Сохранить отчет...");

// A text file reads as lines on the system it is saved on; Windows' own editors want both characters.
#if defined(Q_OS_WIN)
const QByteArray kLineEnd = "\r\n";
#else
const QByteArray kLineEnd = "\n";
#endif

FileDialogOptions ReportDialog() {
    FileDialogOptions options;
    options.defaultSuffix = QStringLiteral("txt");
    options.nameFilters = QStringList{QStringLiteral("*.txt"), QStringLiteral("*.*")};
    options.initialDirectory = QStringLiteral(".");
    options.confirmOverwrite = true;
    return options;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The caret stays visible and movable in a read-only memo, so the report can be selected and copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Text put in by any way at all, this memo's or the edit's own, is laid out in the memo's font.
    connect(document(), &QTextDocument::contentsChange, this, &TMemo::ApplyDocumentFont);
}

void TMemo::changeEvent(QEvent* event) {
    const bool fontChange =
        event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange;
    if (fontChange && document()->isEmpty() && !hasFocus()) {
        // The edit's own handling would only hand the font to the document, which lays out its empty
        // line in it at once; that waits for the first text or the caret.
        QAbstractScrollArea::changeEvent(event);
        FDocumentFontPending = true;
        return;
    }
    if (fontChange)
        FDocumentFontPending = false;
    QPlainTextEdit::changeEvent(event);
}

void TMemo::focusInEvent(QFocusEvent* event) {
    // The caret is as tall as a line of the memo's font.
    ApplyDocumentFont();
    QPlainTextEdit::focusInEvent(event);
}

void TMemo::ApplyDocumentFont() {
    if (!FDocumentFontPending)
        return;
    FDocumentFontPending = false;
    document()->setDefaultFont(font());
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
    if (FUpdateDepth > 0) {
        FPendingLines << line;
    } else {
        // Ahead of the text, which is then laid out once, in the memo's font (the document's signal
        // comes only after a first layout in the old one).
        ApplyDocumentFont();
        appendPlainText(line);
    }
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
    if (FPendingClear || !FPendingLines.isEmpty())
        ApplyDocumentFont();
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

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* save = menu->addAction(kSaveReport);
    save->setObjectName(QStringLiteral("actSaveReport"));
    // An empty memo has no report to save.
    save->setEnabled(!Lines().isEmpty());
    ConnectGuarded(save, &QAction::triggered, this, [this](bool) { SaveReportClick(); });
    menu->popup(event->globalPos());
}

void TMemo::SaveReportClick() {
    if (const auto fileName = MessageBoxes::SaveFileName(ReportDialog()))
        SaveReport(*fileName);
}

void TMemo::SaveReport(const QString& fileName) const {
    QByteArray bytes;
    for (const QString& line : Lines())
        bytes += line.toUtf8() + kLineEnd;
    SaveFileAtomically(fileName, bytes);
}
