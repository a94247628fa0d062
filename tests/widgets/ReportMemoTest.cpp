// The report memo: its lines, the update bracket that redraws once, and the caret after a report.

#include "platform/widgets/ReportMemo.h"
#include "QtPrinters.h"
#include "platform/widgets/DesignFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Blanks at either end of a line and a line with no text at all must come back from Lines() as
// they were added, so nothing on the way may trim or skip them.
TEST(TMemo, LinesAreWhatWasAddedUnchanged) {
    TMemo memo;
    EXPECT_TRUE(memo.Lines().isEmpty());
    memo.AddLine(QStringLiteral(" ------------------------------------------"));
    memo.AddLine(QStringLiteral(" Режим: "));
    memo.AddLine(QString());
    memo.AddLine(QStringLiteral(" Модель                    : ККТ"));
    EXPECT_EQ(memo.Lines(), (QStringList{QStringLiteral(" ------------------------------------------"),
                                         QStringLiteral(" Режим: "), QString(),
                                         QStringLiteral(" Модель                    : ККТ")}));
    // Once cleared, the memo starts from nothing: the next line must be the only one, with no
    // empty line left in front of it by the emptied document.
    memo.Clear();
    EXPECT_TRUE(memo.Lines().isEmpty());
    memo.AddLine(QStringLiteral(" x"));
    EXPECT_EQ(memo.Lines(), QStringList{QStringLiteral(" x")});
    EXPECT_TRUE(memo.isReadOnly());
}

TEST(TMemo, ReportInOneBracketRedrawsOnce) {
    TMemo memo;
    memo.AddLine(QStringLiteral("old"));
    // The line above was added outside a bracket and has had its own redraw, so the count is taken
    // after it and the checks below compare with this value, not with zero.
    const int before = memo.RedrawCount();
    {
        MemoUpdate update(memo);
        EXPECT_TRUE(memo.InUpdate());
        EXPECT_FALSE(memo.viewport()->updatesEnabled());
        memo.Clear();
        for (int i = 0; i < 30; ++i)
            memo.AddLine(QStringLiteral(" line %1").arg(i));
        // Clear and 30 lines are 31 changes, yet the count stands still here. MemoUpdate's
        // destructor ends the bracket, so the single redraw can be checked only after the closing
        // brace.
        EXPECT_EQ(memo.RedrawCount(), before);
    }
    EXPECT_EQ(memo.RedrawCount(), before + 1);
    EXPECT_FALSE(memo.InUpdate());
    EXPECT_TRUE(memo.viewport()->updatesEnabled());
    EXPECT_EQ(memo.Lines().size(), 30);
}

TEST(TMemo, LinesOutsideABracketRedrawEach) {
    TMemo memo;
    const int before = memo.RedrawCount();
    for (int i = 0; i < 5; ++i)
        memo.AddLine(QStringLiteral(" line"));
    EXPECT_EQ(memo.RedrawCount(), before + 5);
}

TEST(TMemo, NestedBracketsRedrawAtTheOutermostEnd) {
    TMemo memo;
    const int before = memo.RedrawCount();
    memo.BeginUpdate();
    memo.BeginUpdate();
    memo.AddLine(QStringLiteral("a"));
    // The brackets are counted: this end takes the depth from 2 to 1, so "a" stays pending and the
    // memo is still in an update. The second end takes it to 0, and "a" and "b" share one redraw.
    memo.EndUpdate();
    EXPECT_EQ(memo.RedrawCount(), before);
    EXPECT_TRUE(memo.InUpdate());
    memo.AddLine(QStringLiteral("b"));
    memo.EndUpdate();
    EXPECT_EQ(memo.RedrawCount(), before + 1);
    memo.EndUpdate(); // one end too many changes nothing
    EXPECT_FALSE(memo.InUpdate());
    // An end too many must not push the depth below zero or leave a bracket half open: this line
    // counts as outside any bracket and redraws at once, which makes the second redraw.
    memo.AddLine(QStringLiteral("c"));
    EXPECT_EQ(memo.RedrawCount(), before + 2);
}

TEST(TMemo, BracketWithoutChangesDoesNotRedraw) {
    TMemo memo;
    const int before = memo.RedrawCount();
    { MemoUpdate update(memo); }
    // What calls for the redraw is a change made inside the bracket, not the bracket's end by
    // itself.
    EXPECT_EQ(memo.RedrawCount(), before);
}

TEST(TMemo, BracketEndsWhenTheReportFails) {
    TMemo memo;
    const int before = memo.RedrawCount();
    try {
        MemoUpdate update(memo);
        memo.Clear();
        memo.AddLine(QStringLiteral(" first"));
        // Unwinding destroys the MemoUpdate before the handler is entered, so the bracket ends
        // although the report was cut short. Without that the viewport would keep its updates off
        // and the memo would show nothing new.
        throw std::runtime_error("driver error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(memo.InUpdate());
    EXPECT_TRUE(memo.viewport()->updatesEnabled());
    EXPECT_EQ(memo.RedrawCount(), before + 1);
    // What was added before the failure is kept and shown, and the old text is not brought back.
    EXPECT_EQ(memo.Lines(), QStringList{QStringLiteral(" first")});
}

// Inside a bracket the lines are collected and set when it ends; the memo's lines read the same all along.
TEST(TMemo, BracketShowsItsLinesWhileOpenAndSetsThemWhenItEnds) {
    TMemo memo;
    memo.AddLine(QStringLiteral(" old 1"));
    memo.AddLine(QStringLiteral(" old 2"));
    {
        MemoUpdate update(memo);
        memo.AddLine(QStringLiteral(" appended"));
        // Lines() has to put the collected line after the two already in the document, so code
        // that reads the memo inside a bracket gets three lines while the document still has two
        // blocks.
        EXPECT_EQ(memo.Lines(), (QStringList{" old 1", " old 2", " appended"}));
        EXPECT_EQ(memo.document()->blockCount(), 2); // not yet in the text
    }
    EXPECT_EQ(memo.Lines(), (QStringList{" old 1", " old 2", " appended"}));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral(" old 1\n old 2\n appended"));

    {
        MemoUpdate update(memo);
        memo.Clear();
        // Clear takes effect on Lines() at once, even though the bracket is still open.
        EXPECT_TRUE(memo.Lines().isEmpty());
        memo.AddLine(QStringLiteral(" new"));
        memo.AddLine(QString());
        memo.AddLine(QStringLiteral(" last"));
        EXPECT_EQ(memo.Lines(), (QStringList{" new", "", " last"}));
    }
    EXPECT_EQ(memo.Lines(), (QStringList{" new", "", " last"}));

    {
        MemoUpdate update(memo);
        // Nothing is collected here, but the clearing is itself a change: the bracket's end must
        // empty the text and not pass for a bracket in which nothing happened.
        memo.Clear();
    }
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_TRUE(memo.toPlainText().isEmpty());
}

TEST(TMemo, CaretToStartLeavesNothingSelectedAndShowsTheTop) {
    TMemo memo;
    memo.resize(200, 80);
    memo.show();
    for (int i = 0; i < 200; ++i)
        memo.AddLine(QStringLiteral(" line %1").arg(i));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(30);
    // KeepAnchor moves the caret alone, so the anchor stays at 30 and the characters from 30 to
    // 120 are selected.
    cursor.setPosition(120, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
    // Without a view that has really scrolled down, the check for 0 at the end would prove
    // nothing.
    ASSERT_GT(memo.verticalScrollBar()->value(), 0);

    memo.CaretToStart();
    EXPECT_EQ(memo.textCursor().position(), 0);
    EXPECT_EQ(memo.textCursor().anchor(), 0);
    EXPECT_FALSE(memo.textCursor().hasSelection());
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
}

TEST(TMemo, ABracketedReportLongerThanTheMemoShowsItsTopOnceTheEventsAreHandled) {
    TMemo memo;
    memo.resize(200, 80);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    // The second round replaces a long report that is already shown, where the first fills an
    // empty memo.
    for (int report = 0; report < 2; ++report) {
        memo.BeginUpdate();
        memo.Clear();
        for (int i = 0; i < 60; ++i)
            memo.AddLine(QStringLiteral(" line %1").arg(i));
        memo.EndUpdate();
        // This comes after EndUpdate because the new text is set only when the bracket ends;
        // earlier, the caret would move in the old text.
        memo.CaretToStart();
        // Running the event loop lets any scrolling or layout left for later happen before the
        // position is checked.
        QTest::qWait(50);
        EXPECT_EQ(memo.verticalScrollBar()->value(), 0) << "report " << report;
        EXPECT_EQ(memo.textCursor().position(), 0);
    }
}

// The memo hands its font to the document only when text or the caret needs it. Whatever way that
// happens, the memo must look as an edit given the font at once: the same line height, the same caret.
TEST(TMemo, TextAndCaretAreInTheMemosFontHoweverTheyArrive) {
    const QFont memoFont = DesignFont(QStringLiteral("Courier New"), 15);
    const QFont otherFont = DesignFont(QStringLiteral("Courier New"), 22);
    // The caret shows in the edit that has the focus, in a window of its own.
    const auto focusIn = [](QPlainTextEdit& edit) {
        edit.show();
        // A widget has the focus only while its window is the active one, so activation is awaited
        // before setFocus.
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit.hasFocus());
    };
    struct Story {
        const char* name;
        // Each action takes the base class, so the same steps run on a plain edit and on the memo.
        // The calls used are not virtual: on the memo they run the edit's own code, not AddLine.
        std::function<void(QPlainTextEdit&)> act;
    };
    const Story stories[] = {
        {"a line added", [](QPlainTextEdit& edit) { edit.appendPlainText(QStringLiteral(" Режим: ")); }},
        {"text set by the edit itself",
         [](QPlainTextEdit& edit) { edit.setPlainText(QStringLiteral("x\ny")); }},
        {"the caret shown in the empty memo", focusIn},
        {"a second font while still empty, then a line",
         [&](QPlainTextEdit& edit) {
             edit.setFont(otherFont);
             edit.appendPlainText(QStringLiteral("x"));
         }},
        {"a line, then a second font",
         [&](QPlainTextEdit& edit) {
             edit.appendPlainText(QStringLiteral("x"));
             edit.setFont(otherFont);
         }},
        {"the caret shown, then a second font",
         [&](QPlainTextEdit& edit) {
             // Showing the caret has already made the memo hand over its first font, so the second
             // must reach the document as well.
             focusIn(edit);
             edit.setFont(otherFont);
         }},
    };
    for (const Story& story : stories) {
        QPlainTextEdit plain;
        plain.setFont(memoFont);
        TMemo memo;
        memo.setFont(memoFont);
        // The plain edit gives the expected values, since the heights depend on the fonts the
        // machine has.
        story.act(plain);
        story.act(memo);
        EXPECT_EQ(memo.document()->defaultFont(), plain.document()->defaultFont()) << story.name;
        // The memo keeps its scroll bar, so only heights compare.
        const auto lineHeight = [](const QPlainTextEdit& edit) {
            return edit.document()
                ->documentLayout()
                ->blockBoundingRect(edit.document()->firstBlock())
                .height();
        };
        EXPECT_EQ(lineHeight(memo), lineHeight(plain)) << story.name;
        EXPECT_EQ(memo.cursorRect().height(), plain.cursorRect().height()) << story.name;
    }
}

// A font as a text document keeps it: Qt 5's also lists the family among the font's families, which
// Qt 6 does for every font.
QFont AsTheDocumentKeepsIt(QFont font) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The font came by value, so the caller's stays as it was. For "Courier New" the list becomes
    // that one name; without it the comparison with the document's font would fail on Qt 5.
    font.setFamilies({font.family()});
#endif
    return font;
}

TEST(TMemo, ALineAddedByTheMemoIsInItsFont) {
    const QFont memoFont = DesignFont(QStringLiteral("Courier New"), 15);
    QPlainTextEdit plain;
    plain.setFont(memoFont);
    plain.appendPlainText(QStringLiteral(" x"));
    TMemo added;
    added.setFont(memoFont);
    added.AddLine(QStringLiteral(" x"));
    TMemo bracketed;
    bracketed.setFont(memoFont);
    {
        MemoUpdate update(bracketed);
        // This line reaches the document by the other way, set at the bracket's end and not at
        // once, and must get the same font.
        bracketed.AddLine(QStringLiteral(" x"));
    }
    const auto lineHeight = [](const QPlainTextEdit& edit) {
        return edit.document()->documentLayout()->blockBoundingRect(edit.document()->firstBlock()).height();
    };
    EXPECT_EQ(lineHeight(added), lineHeight(plain));
    EXPECT_EQ(lineHeight(bracketed), lineHeight(plain));
    // Two different fonts can share a line height, so the font itself is compared too.
    EXPECT_EQ(added.document()->defaultFont(), AsTheDocumentKeepsIt(memoFont));
    EXPECT_EQ(bracketed.document()->defaultFont(), AsTheDocumentKeepsIt(memoFont));
}

} // namespace
