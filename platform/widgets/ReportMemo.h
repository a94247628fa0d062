#pragma once
// The read-only report memo of the device pages: lines are appended one by one; an update bracket holds
// back redrawing until the report is complete, so a long report redraws once instead of once per line.
// Inside a bracket the lines are only collected, and the memo's text is set in one go when the outermost
// bracket ends: laying the document out once for the whole report is what keeps a report cheap.
// Beside the edit's own "Copy" and "Select All", its context menu offers "Сохранить отчет...", so a
// report can leave the program as a text file (for the tax office's online account, or the register's
// file).
// An empty memo draws nothing in its own font, so the document takes the memo's font only when text or
// the caret first needs it: laying out the empty line at once would load a face of its own before the
// window first paints.

#include <QPlainTextEdit>
#include <QStringList>

class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    void Clear();
    void AddLine(const QString& line);
    // The memo's lines, including those collected in an open bracket.
    QStringList Lines() const;

    // Brackets nest; the memo's text changes and it redraws when the outermost bracket ends.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return FUpdateDepth > 0; }

    // Caret to the start of the text with nothing selected, so the report is read from its top.
    void CaretToStart();

    // The memo's lines as a UTF-8 text file, each line ended, replacing the file whole or leaving it as
    // it was. Raises Exception with the reason when the file cannot be saved.
    void SaveReport(const QString& fileName) const;
    // "Сохранить отчет...": asks for the file in the save dialog, then saves; cancelling saves nothing.
    void SaveReportClick();

    // How many times the memo's text has been redrawn for a change (one per change outside a bracket,
    // one per outermost bracket with changes in it).
    int RedrawCount() const { return FRedrawCount; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QStringList DocumentLines() const;
    void Changed();
    void ApplyPending();
    void ApplyDocumentFont();

    int FUpdateDepth = 0;
    bool FChangedInUpdate = false;
    int FRedrawCount = 0;
    // The memo's font has changed while the document was empty and had no caret showing.
    bool FDocumentFontPending = false;
    // What an open bracket has done to the text so far: whether it cleared the memo, and the lines that
    // follow the memo's text (or replace it, after a clear).
    bool FPendingClear = false;
    QStringList FPendingLines;
};

// Begins an update of the memo's lines and ends it when the scope is left, also through an error.
class MemoUpdate {
public:
    explicit MemoUpdate(TMemo& memo) : FMemo(memo) { FMemo.BeginUpdate(); }
    ~MemoUpdate() { FMemo.EndUpdate(); }
    MemoUpdate(const MemoUpdate&) = delete;
    MemoUpdate& operator=(const MemoUpdate&) = delete;

private:
    TMemo& FMemo;
};
