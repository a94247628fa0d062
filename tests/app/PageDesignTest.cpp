// The two pages not shown first build their controls the first time they are shown. The operator must
// not be able to tell: such a page comes up exactly as a page built with the window would, with the
// same controls, places, texts, fonts, colours, names for screen readers and tab order, and the window
// keeps the size and minimum size the designs give it.

#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuRegistration.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A missing interface gives "-" and not an empty string, so it cannot pass for a control whose
// name or description is merely empty.
QString Text(QAccessibleInterface* accessible, QAccessible::Text kind) {
    return accessible ? accessible->text(kind) : QStringLiteral("-");
}

// One line for a control: what it is, where, how it looks and what a screen reader says of it.
QString Describe(QWidget* widget) {
    // The properties are gathered as text so that two controls can be compared with one EXPECT_EQ,
    // and a failure prints both lines with the part that differs.
    QStringList parts;
    parts << QString::fromLatin1(widget->metaObject()->className()) << widget->objectName();
    const QRect r = widget->geometry();
    parts << QStringLiteral("at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    parts << (widget->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
          << (widget->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
          << QStringLiteral("focus %1").arg(int(widget->focusPolicy())) << widget->windowTitle()
          << widget->font().toString() << widget->toolTip();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight})
        parts << widget->palette().color(QPalette::Active, role).name();
    // What follows depends on the kind of control: each cast gives null for the other kinds, which
    // then add nothing to the line.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        parts << edit->text() << QString::number(edit->maxLength()) << QString::number(edit->isReadOnly());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        parts << button->text() << QString::number(button->isChecked())
              << QString::number(button->icon().isNull());
    if (auto* label = qobject_cast<QLabel*>(widget))
        parts << label->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        parts << memo->toPlainText() << QString::number(memo->isReadOnly());
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            parts << list->itemText(i);
        parts << QString::number(list->currentIndex());
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // Both texts go in through one arg call, which fills its places in a single pass. With two
    // calls, a "%4" inside the control's name would be taken for the place of the description.
    parts << QStringLiteral("reader: %1 %2 \"%3\" \"%4\"")
                 .arg(accessible ? int(accessible->role()) : -1)
                 .arg(accessible ? int(accessible->state().invisible) : -1)
                 .arg(Text(accessible, QAccessible::Name), Text(accessible, QAccessible::Description));
    return parts.join(QStringLiteral(" | "));
}

qsizetype ControlCount(const QWidget& page) {
    // findChildren() goes down through all levels, so widgets that Qt makes inside a control, such
    // as a memo's viewport, are counted too.
    return page.findChildren<QWidget*>().size();
}

QStringList DescribePage(QWidget* page) {
    QStringList lines{Describe(page)};
    // The controls come in the order of their parents' child lists, so comparing two pages line by
    // line also compares the order of their controls.
    for (QWidget* control : page->findChildren<QWidget*>())
        lines << Describe(control);
    return lines;
}

// The controls the Tab key visits from the task list on, and Shift+Tab back from there.
QStringList TabWalk(TfmMain& window, int steps) {
    auto* tasks = window.findChild<QTreeWidget*>("lvTasks");
    tasks->setFocus();
    QStringList walk;
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // The focus returns to the task list before each direction, so the walk back starts there
        // and not where the walk forward ended.
        tasks->setFocus();
        for (int i = 0; i < steps; ++i) {
            // The key goes to whichever widget has the focus now, since the step before moved it.
            // For 30 steps the result has 60 names, the first 30 forward and the rest backward.
            QTest::keyClick(window.focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            walk << window.focusWidget()->objectName();
        }
    }
    return walk;
}

// How a page came up: its controls and the Tab walk, in a window whose hidden pages were built as told.
struct PageView {
    QStringList controls;
    // Two lines for each combo box: its list view and the window that holds the view.
    QStringList popups;
    QStringList tabs;
    QSize windowSize;
    QSize minimumSize;
};

struct ShowCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* what;
    int page;
    QSize enlargeBefore; // by how much the window grows before the page is first shown
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const ShowCase& row, std::ostream* out) {
    *out << row.what;
}

class PageDesignTest : public testing::TestWithParam<ShowCase> {
protected:
    // Builds a window of its own, brings up the row's page in it and returns what was seen. The
    // window is gone on return, so two calls never have their windows open together.
    PageView FirstShown(PageDesign hiddenPages, const ShowCase& row) {
        TfmMain window(nullptr, hiddenPages);
        PageView view;
        // Both sizes are read before the window is shown, when waiting pages have no controls yet,
        // so they show what the window made of the outlines alone.
        view.windowSize = window.size();
        view.minimumSize = window.minimumSize();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A row with {} holds a default QSize, -1 x -1, which counts as empty, so the window keeps
        // its size. With {100, 60} it grows while the page is still hidden.
        if (!row.enlargeBefore.isEmpty()) {
            window.resize(window.size() + row.enlargeBefore);
            QTest::qWait(0);
        }
        auto* tasks = window.findChild<QTreeWidget*>("lvTasks");
        tasks->setCurrentItem(tasks->topLevelItem(row.page));
        QTest::qWait(0);
        TParamPage* page = window.Pages()->Items(row.page);
        // A drop-down list is made the first time it is needed; opened once, it must look the same.
        for (QComboBox* list : page->findChildren<QComboBox*>()) {
            list->showPopup();
            view.popups << Describe(list->view()) << Describe(list->view()->window());
            list->hidePopup();
        }
        // Described after the lists were opened and closed, so widgets made by the opening are in
        // the result for both ways of building.
        view.controls = DescribePage(page);
        view.tabs = TabWalk(window, 30);
        return view;
    }

    RecordingMessageBoxes boxes;
    FakeDriverScope driver;
};

TEST_P(PageDesignTest, APageBuiltWhenFirstShownComesUpAsOneBuiltWithTheWindow) {
    const ShowCase& row = GetParam();
    // The page built along with the window is the measure; the one built on first show has to
    // match it in everything PageView holds.
    const PageView built = FirstShown(PageDesign::Now, row);
    const PageView waited = FirstShown(PageDesign::WhenFirstShown, row);
    EXPECT_EQ(waited.windowSize, built.windowSize);
    EXPECT_EQ(waited.minimumSize, built.minimumSize);
    // Stops on a different count, since the loop below uses one list's length to index both.
    // Comparing control by control then names just the ones that differ.
    ASSERT_EQ(waited.controls.size(), built.controls.size());
    for (qsizetype i = 0; i < built.controls.size(); ++i)
        EXPECT_EQ(waited.controls[i], built.controls[i]);
    EXPECT_EQ(waited.popups, built.popups);
    EXPECT_EQ(waited.tabs, built.tabs);
}

INSTANTIATE_TEST_SUITE_P(FirstShow, PageDesignTest,
                         testing::Values(ShowCase{"OFDSettings", 1, {}}, ShowCase{"Registration", 2, {}},
                                         ShowCase{"OFDSettingsAfterEnlarging", 1, {100, 60}},
                                         ShowCase{"RegistrationAfterEnlarging", 2, {100, 60}}),
                         [](const testing::TestParamInfo<ShowCase>& info) {
                             return std::string(info.param.what);
                         });

class PageOutlineTest : public testing::Test {
protected:
    // Checks that the outline a page carries before it is built says the same as its finished
    // design. TPage must have a static Outline and a constructor that takes a parent and a
    // PageDesign.
    template <class TPage> void ExpectOutlineOfDesign() {
        // Built at once by the default constructor, so its name, title and size are those of the
        // real design.
        TPage built;
        EXPECT_EQ(built.objectName(), QString::fromUtf8(TPage::Outline.objectName));
        EXPECT_EQ(built.windowTitle(), QString::fromUtf8(TPage::Outline.caption));
        EXPECT_EQ(built.size(), TPage::Outline.size);

        TPage waiting(nullptr, PageDesign::WhenFirstShown);
        EXPECT_FALSE(waiting.DesignBuilt());
        EXPECT_TRUE(ControlCount(waiting) == 0);
        EXPECT_EQ(waiting.objectName(), built.objectName());
        EXPECT_EQ(waiting.windowTitle(), built.windowTitle());
        EXPECT_EQ(waiting.size(), built.size());
        // Hiding a page that was never shown must not count as a first show and build it.
        waiting.hide();
        EXPECT_FALSE(waiting.DesignBuilt());
        waiting.BuildDesign();
        EXPECT_TRUE(waiting.DesignBuilt());
        EXPECT_EQ(ControlCount(waiting), ControlCount(built));
        // A second build would double every control.
        waiting.BuildDesign();
        EXPECT_EQ(ControlCount(waiting), ControlCount(built));
    }
};

TEST_F(PageOutlineTest, OFDSettingsOutlineIsItsDesigns) {
    ExpectOutlineOfDesign<TfmOFDParams>();
}

TEST_F(PageOutlineTest, RegistrationOutlineIsItsDesigns) {
    ExpectOutlineOfDesign<TfmRegistration>();
}

class WaitingPagesTest : public testing::Test {
protected:
    RecordingMessageBoxes boxes;
    FakeDriverScope driver;
};

TEST_F(WaitingPagesTest, OnlyThePagesShownHaveTheirControls) {
    TfmMain window;
    auto built = [&] {
        QList<bool> flags;
        for (int i = 0; i < window.Pages()->Count(); ++i)
            flags << window.Pages()->Items(i)->DesignBuilt();
        return flags;
    };
    // The connection page is built along with the window; the other two wait. Showing the window
    // then builds nothing more.
    EXPECT_EQ(built(), QList<bool>({true, false, false}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(built(), QList<bool>({true, false, false}));
    auto* tasks = window.findChild<QTreeWidget*>("lvTasks");
    // Goes from the first page straight to the last, which must leave the skipped middle page
    // unbuilt.
    tasks->setCurrentItem(tasks->topLevelItem(2));
    EXPECT_EQ(built(), QList<bool>({true, false, true}));
    tasks->setCurrentItem(tasks->topLevelItem(1));
    EXPECT_EQ(built(), QList<bool>({true, true, true}));
}

// The pages go after the driver, in their list's order, whether or not they were ever shown.
TEST_F(WaitingPagesTest, PagesAreDestroyedInOrderAfterTheDriverIsReleased) {
    // With 0 only the first page has been built, with 2 the first and the last. The middle page is
    // never shown, so its destruction without controls is covered both times.
    for (const int shown : {0, 2}) {
        // Declared outside the inner block because it is filled while the window is being
        // destroyed at that block's end.
        QStringList journal;
        {
            TfmMain window;
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            auto* tasks = window.findChild<QTreeWidget*>("lvTasks");
            tasks->setCurrentItem(tasks->topLevelItem(shown));
            for (int i = 0; i < window.Pages()->Count(); ++i) {
                TParamPage* page = window.Pages()->Items(i);
                // The name is copied now because destroyed is emitted from QObject's destructor,
                // when the page's own parts are already gone.
                QObject::connect(page, &QObject::destroyed, [&journal, name = page->objectName()] {
                    // Driver is read at the moment the page dies: null by then means the window
                    // has released it first.
                    journal << name + (Driver ? " before the driver" : " after the driver");
                });
            }
        }
        EXPECT_EQ(journal, QStringList({"TfmConnection after the driver", "TfmOFDParams after the driver",
                                        "TfmRegistration after the driver"}))
            << "page " << shown << " shown";
    }
}

} // namespace
