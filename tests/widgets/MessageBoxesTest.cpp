// The program's own message boxes as the operator sees them, with the test seam switched off: Qt's real
// modal box is looked at while it is open and answered with a key or a click, as a person would.

#include "platform/widgets/MessageBoxes.h"
#include "QtPrinters.h"
#include "platform/runtime/Exception.h"
#include "platform/widgets/AppTitle.h"
#include "platform/widgets/ErrorDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What the operator sees in the box.
struct SeenBox {
    // NoIcon is also the icon expected of the plain success box, so these defaults can't tell an
    // unseen box from a seen one; BoxWatcher::Seen() does that.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttons; // left to right
    QString defaultButton;
    QString escapeButton;
    bool modal = false;
};

// How the operator answers: a key pressed where the focus is, or a click on the button with that text.
struct Answer {
    const char* name;
    // When a key is set it is pressed and the click text is ignored; without one, the button is
    // found by that text.
    std::optional<Qt::Key> key;
    QString click;
};

// Qt has separate codes for the main Return key and the keypad's Enter, so both are tried.
const Answer kReturn = {"Return", Qt::Key_Return, {}};
const Answer kEnter = {"Enter on the keypad", Qt::Key_Enter, {}};
const Answer kEscape = {"Escape", Qt::Key_Escape, {}};
const Answer kSpace = {"Space", Qt::Key_Space, {}};
const Answer kClickOK = {"a click on ОК", std::nullopt, QStringLiteral("ОК")};
const Answer kClickCancel = {"a click on Отмена", std::nullopt, QStringLiteral("Отмена")};

// A box may have no default or escape button; the null pointer then reads as an empty text, which
// fails a comparison instead of crashing.
QString TextOf(QAbstractButton* button) {
    return button ? button->text() : QString();
}

// Looks at the box once it is open, then answers. A box the answer did not close is closed, and said so.
class BoxWatcher {
public:
    // Make the watcher before the call that opens the box: that call does not return until the box
    // is answered, and the timer set here fires while it waits.
    explicit BoxWatcher(Answer answer) : FAnswer(std::move(answer)) { Schedule(); }

    bool Seen() const { return FSeen; }
    bool StayedOpen() const { return FStayedOpen; }
    const SeenBox& Box() const { return FBox; }

private:
    // Looks again on each pass of the event loop until a message box is the active modal widget.
    // Another kind of modal widget counts as a miss too. The 500th miss ends the search and leaves
    // Seen() false.
    void Schedule() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (++FAttempts < 500)
                    Schedule();
                return;
            }
            box->activateWindow();
            // Keys go to the box's focused widget, so the box has to be the active window before
            // it is examined and answered.
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            // Everything is read before the answer, because a successful answer closes the box.
            Look(*box);
            Act(*box);
            // Still visible here means that the answer did not work. Closing the box by hand lets
            // the waiting call return, so the test reports a failure instead of hanging.
            FStayedOpen = box->isVisible();
            if (FStayedOpen)
                box->done(0);
        });
    }
    void Look(QMessageBox& box) {
        FSeen = true;
        FBox.icon = box.icon();
        FBox.title = box.windowTitle();
        FBox.text = box.text();
        QList<QAbstractButton*> buttons = box.buttons();
        // The button order on screen depends on the platform's layout and need not be that of
        // buttons(), so the buttons are sorted by their global x position.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton* button : buttons)
            FBox.buttons << button->text();
        FBox.defaultButton = TextOf(box.defaultButton());
        // the button Qt's own layout makes default when none was set
        for (QAbstractButton* button : box.buttons())
            if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
                FBox.defaultButton = push->text();
        FBox.escapeButton = TextOf(box.escapeButton());
        FBox.modal = box.isModal();
    }
    void Act(QMessageBox& box) {
        if (FAnswer.key) {
            // The key is sent to the widget named here, not to wherever the focus happens to be,
            // so the focus is looked up first. The box itself takes the key when nothing in it has
            // the focus.
            QWidget* focused = box.focusWidget() ? box.focusWidget() : &box;
            QTest::keyClick(focused, *FAnswer.key);
            return;
        }
        // If no button has the wanted text, nothing is clicked, the box stays open and
        // StayedOpen() reports it.
        for (QAbstractButton* button : box.buttons())
            if (button->text() == FAnswer.click)
                QTest::mouseClick(button, Qt::LeftButton);
    }

    Answer FAnswer;
    int FAttempts = 0;
    bool FSeen = false;
    bool FStayedOpen = false;
    SeenBox FBox;
};

class MessageBoxesTest : public testing::Test {
protected:
    // With a seam in place the calls would not reach Qt's real box, and the watcher would have
    // nothing to find.
    void SetUp() override { MessageBoxes::SetSeam(nullptr); }
};

// One box with a single ОК: every way of answering closes it.
struct SingleButtonCase {
    const char* kind;
    // Opens the box and returns only after it has been closed.
    std::function<void()> show;
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

TEST_F(MessageBoxesTest, BoxesWithOneButtonShowTheirIconTitleAndCloseOnEveryAnswer) {
    // Warning() is expected to show the Critical icon under its own title, not the application's.
    // The first case goes through RunGuarded, so its text gains a full stop on the way to the box.
    const SingleButtonCase cases[] = {
        {"the default error display", [] { RunGuarded([] { throw Exception(u"Ошибка 3, Нет связи"); }); },
         QMessageBox::Critical, ApplicationTitle(), QStringLiteral("Ошибка 3, Нет связи.")},
        {"an operator's input error",
         [] { MessageBoxes::Warning(QStringLiteral("Введен некорректный ИНН")); }, QMessageBox::Critical,
         QStringLiteral("Внимание"), QStringLiteral("Введен некорректный ИНН")},
        {"the plain success box", [] { MessageBoxes::Information(QStringLiteral("Параметры записаны")); },
         QMessageBox::NoIcon, ApplicationTitle(), QStringLiteral("Параметры записаны")},
    };
    for (const auto& c : cases) {
        for (const Answer& answer : {kReturn, kEnter, kEscape, kSpace, kClickOK}) {
            // A watcher answers a single box, so each of the 3 × 5 combinations gets a new one.
            BoxWatcher watcher(answer);
            c.show();
            // Without a seen box the fields below would hold only their defaults, so the test
            // stops here.
            ASSERT_TRUE(watcher.Seen()) << c.kind;
            EXPECT_FALSE(watcher.StayedOpen()) << c.kind << ", " << answer.name;
            const SeenBox& box = watcher.Box();
            EXPECT_EQ(box.icon, c.icon) << c.kind;
            EXPECT_EQ(box.title, c.title) << c.kind;
            EXPECT_EQ(box.text, c.text) << c.kind;
            EXPECT_EQ(box.buttons, QStringList({"ОК"})) << c.kind;
            EXPECT_EQ(box.defaultButton, "ОК") << c.kind;
            EXPECT_EQ(box.escapeButton, "ОК") << c.kind;
            EXPECT_TRUE(box.modal) << c.kind;
        }
    }
}

struct QuestionCase {
    Answer answer;
    bool confirmed;
};

// "Отмена" is the default button as well as the escape button, so any of the four keys declines.
// An operator who presses a key out of habit can't start a registration.
TEST_F(MessageBoxesTest, TheQuestionGoesAheadOnlyOnAClickOnOK) {
    const QuestionCase cases[] = {
        {kReturn, false}, {kEnter, false},       {kEscape, false},
        {kSpace, false},  {kClickCancel, false}, {kClickOK, true},
    };
    for (const auto& c : cases) {
        BoxWatcher watcher(c.answer);
        const bool confirmed = MessageBoxes::Confirm(QStringLiteral("Произвести регистрацию ККТ?"));
        ASSERT_TRUE(watcher.Seen());
        EXPECT_FALSE(watcher.StayedOpen()) << c.answer.name;
        EXPECT_EQ(confirmed, c.confirmed) << c.answer.name;
        const SeenBox& box = watcher.Box();
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.title, "Внимание");
        EXPECT_EQ(box.text, "Произвести регистрацию ККТ?");
        EXPECT_EQ(box.buttons, QStringList({"ОК", "Отмена"}));
        EXPECT_EQ(box.defaultButton, "Отмена");
        EXPECT_EQ(box.escapeButton, "Отмена");
        EXPECT_TRUE(box.modal);
    }
}

// The title bar's close box, once the modal box is open.
void CloseTheModalBox(int attempts = 500) {
    // Retries through zero timers, counting down from 500 to 0, which makes 501 looks at most
    // before it gives up.
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
    else if (attempts > 0)
        QTimer::singleShot(0, [attempts] { CloseTheModalBox(attempts - 1); });
}

TEST_F(MessageBoxesTest, ClosingTheQuestionFromItsTitleBarAnswersCancel) {
    // Scheduled before Confirm(), which blocks until the box is gone. Closing a message box from
    // its title bar counts as its escape button, here "Отмена", so the answer must be false.
    QTimer::singleShot(0, [] { CloseTheModalBox(); });
    EXPECT_FALSE(MessageBoxes::Confirm(QStringLiteral("Произвести закрытие фискального режима?")));
}

} // namespace
