// The Registration page as the operator first meets it: its controls, captions and places, start values,
// the tab order, how it grows, what a screen reader says, and the two codes that follow the ticked boxes.

#include "RegistrationTest.h"

#include <QAccessible>
#include <QLabel>

namespace {

using RegistrationDesignTest = RegistrationPageTest;

// Ties a field to its label; the caption serves twice, as the label's text and as the name a
// screen reader gives the field.
struct LabelledField {
    const char* label;
    QString caption;
    const char* field;
};

// Listed from top to bottom: the test below requires each field to lie lower than the one before
// it.
const LabelledField kFields[] = {
    {"lblINN", "ИНН:", "edtINN"},
    {"lblRNM", "РНМ:", "edtRNM"},
    {"lblTaxSystem", "Код системы налогообложения:", "edtTaxSystem"},
    {"lblWorkMode", "Режим работы:", "edtWorkMode"},
    {"lblReasonCode", "Код причины перерегистрации:", "cbReasonCode"},
};

// The growth test resizes from this 687 by 509, so a new design size has to be changed in both
// places. Font sizes are compared in pixels, because Qt reports a pixel size of -1 for a font that
// was set in points.
TEST_F(RegistrationDesignTest, PageSizeCaptionAndFonts) {
    EXPECT_EQ(page.windowTitle(), "Регистрация ККТ");
    EXPECT_EQ(page.size(), QSize(687, 509));
    EXPECT_EQ(page.font().family(), "Tahoma");
    EXPECT_EQ(page.font().pixelSize(), 11);
    TMemo* memo = Memo();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->font().family(), "Courier New");
    EXPECT_EQ(memo->font().pixelSize(), 15);
}

// Positions in Qt are relative to the parent widget, so the comparisons here and in the tests
// below count on the controls sharing one parent.
TEST_F(RegistrationDesignTest, LabelledFieldsRunDownTheLeftWithTheirCaptions) {
    // Starts below any valid position, so that even a first field at y = 0 would pass.
    int previousTop = -1;
    for (const auto& row : kFields) {
        auto* label = ChildOf<QLabel>(&page, row.label);
        auto* field = ChildOf<QWidget>(&page, row.field);
        // Ends the test when a control was not found, before either pointer is used.
        ASSERT_TRUE(label && field);
        EXPECT_EQ(label->text(), row.caption);
        EXPECT_EQ(label->buddy(), field) << row.field;
        EXPECT_LT(label->geometry().right(), field->x()) << row.field;
        // Compares vertical centres instead of tops, so a label may be lower in height than its
        // field and still sit level with it.
        EXPECT_EQ(label->geometry().center().y(), field->geometry().center().y()) << row.field;
        EXPECT_GT(field->y(), previousTop) << row.field;
        previousTop = field->y();
        // a screen reader says what the field is, the list included
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), row.caption);
    }
    // For the list a screen reader needs more than the name: the chosen entry as its value, and
    // the role of a combo box.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ReasonList())->text(QAccessible::Value), "1. Замена ФН");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ReasonList())->role(), QAccessible::ComboBox);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Memo())->text(QAccessible::Name), "Отчет");

    // right of the INN and RNM fields
    EXPECT_GT(Box("chkCheckINN")->x(), Edit("edtINN")->geometry().right());
    EXPECT_GT(Button("btnGetRNM")->x(), Edit("edtRNM")->geometry().right());
}

// The limits leave room for the longer INN of 12 digits and for an RNM of 20 characters.
TEST_F(RegistrationDesignTest, StartValues) {
    EXPECT_EQ(Edit("edtINN")->text(), "");
    EXPECT_EQ(Edit("edtINN")->maxLength(), 12);
    EXPECT_EQ(Edit("edtRNM")->text(), "");
    EXPECT_EQ(Edit("edtRNM")->maxLength(), 20);
    // Both code fields are only displays: they follow the boxes, start at 0 and take the page's
    // background colour to show that they can't be typed in.
    for (const char* code : {"edtTaxSystem", "edtWorkMode"}) {
        EXPECT_EQ(Edit(code)->text(), "0") << code;
        EXPECT_TRUE(Edit(code)->isReadOnly()) << code;
        EXPECT_EQ(Edit(code)->palette().color(QPalette::Base), page.palette().color(QPalette::Window))
            << code;
    }
    EXPECT_FALSE(Edit("edtINN")->isReadOnly());
    EXPECT_FALSE(Edit("edtRNM")->isReadOnly());
    // Being ticked from the start, this box needs one click to switch the INN check off; the
    // action tests rely on that.
    EXPECT_TRUE(Box("chkCheckINN")->isChecked());
    EXPECT_EQ(Box("chkCheckINN")->text(), "Проверять ИНН");
    EXPECT_EQ(Button("btnGetRNM")->text(), "Сформировать...");

    QComboBox* reasons = ReasonList();
    EXPECT_FALSE(reasons->isEditable());
    QStringList items;
    for (int i = 0; i < reasons->count(); ++i)
        items << reasons->itemText(i);
    // The order is part of the behaviour, not just of the look: the page sends the position plus
    // one as the reason code, so "2. Замена ОФД" at index 1 sends 2. Moving an entry would part
    // its printed number from the code sent.
    EXPECT_EQ(items, QStringList({"1. Замена ФН", "2. Замена ОФД", "3. Изменение реквизитов",
                                  "4. Изменение настроек ККТ"}));
    EXPECT_EQ(reasons->currentIndex(), 0);
    EXPECT_TRUE(Lines().isEmpty());
}

// Column and row are ordinal places counted from 1, not pixels, so the layout may shift as long as
// the grid holds.
struct BoxDesign {
    const char* name;
    QString caption;
    int column;
    int row;
};

// Checks that the boxes sit in the given columns and rows: same column same left, same row same top,
// columns left to right and rows top to bottom.
void ExpectGrid(QWidget* page, const std::vector<BoxDesign>& boxes, int top) {
    // The first box met in a column fixes its left edge and the first in a row fixes its top;
    // later boxes are held to those. With chkTax0 at 1,1 and chkTax1 at 1,2, the second must share
    // the left edge of the first but starts a row of its own.
    std::map<int, int> columnLeft;
    std::map<int, int> rowTop;
    for (const auto& design : boxes) {
        auto* box = ChildOf<QCheckBox>(page, design.name);
        // A fatal assertion needs a function returning void and leaves only this function, so
        // after a missing box the calling test still runs its remaining checks.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), design.caption) << design.name;
        EXPECT_FALSE(box->isChecked()) << design.name;
        // The value in top is the bottom edge of the code field, so every box has to start beneath
        // it.
        EXPECT_GT(box->y(), top) << design.name;
        if (!columnLeft.count(design.column))
            columnLeft[design.column] = box->x();
        if (!rowTop.count(design.row))
            rowTop[design.row] = box->y();
        EXPECT_EQ(box->x(), columnLeft[design.column]) << design.name;
        EXPECT_EQ(box->y(), rowTop[design.row]) << design.name;
    }
    // The map is sorted by column number, so comparing neighbours is enough to prove the whole
    // order from left to right. Stepping to the next entry before the end test requires at least
    // one entry, so the list of boxes must not be empty.
    for (auto it = columnLeft.begin(); std::next(it) != columnLeft.end(); ++it)
        EXPECT_LT(it->second, std::next(it)->second) << "column " << it->first;
    for (auto it = rowTop.begin(); std::next(it) != rowTop.end(); ++it)
        EXPECT_LT(it->second, std::next(it)->second) << "row " << it->first;
}

// The boxes are numbered down each column: 0 and 1 in the first, 2 and 3 in the second, 4 and 5 in
// the third.
TEST_F(RegistrationDesignTest, TaxBoxesInThreeColumnsOfTwoUnderTheirCode) {
    ExpectGrid(&page,
               {{"chkTax0", "ОСН", 1, 1},
                {"chkTax1", "УСН доход", 1, 2},
                {"chkTax2", "УСН доход минус расход", 2, 1},
                {"chkTax3", "ЕНВД", 2, 2},
                {"chkTax4", "ЕСН", 3, 1},
                {"chkTax5", "ПСН", 3, 2}},
               Edit("edtTaxSystem")->geometry().bottom());
    // chkTax1 stands in the bottom row, so its lower edge speaks for the whole group.
    EXPECT_LT(Box("chkTax1")->geometry().bottom(), Edit("edtWorkMode")->y());
}

// Here the numbers do not simply run down the columns: box 4 stands third in the first column,
// below 0 and 1, while the second column holds 2, 3, 5 and 6. The tab order test depends on this
// arrangement.
TEST_F(RegistrationDesignTest, WorkModeBoxesInTwoColumnsUnderTheirCode) {
    ExpectGrid(&page,
               {{"chkWorkMode0", "Шифрование", 1, 1},
                {"chkWorkMode1", "Автономный режим", 1, 2},
                {"chkWorkMode2", "Автоматический режим", 2, 1},
                {"chkWorkMode3", "Применение в сфере услуг", 2, 2},
                {"chkWorkMode4", "Режим БСО", 1, 3},
                {"chkWorkMode5", "Применение плат. агентами (субагентами)", 2, 3},
                {"chkWorkMode6", "Применение банк. агентами (субагентами)", 2, 4}},
               Edit("edtWorkMode")->geometry().bottom());
    // chkWorkMode6 is alone in the fourth row and therefore the lowest box of the group.
    EXPECT_LT(Box("chkWorkMode6")->geometry().bottom(), ReasonList()->y());
}

// All four buttons share one size and one left edge, taken from the first button, and lie to the
// right of the reason list.
TEST_F(RegistrationDesignTest, FourActionButtonsDownTheRightEdgeAndTheMemoAcrossTheBottom) {
    const std::pair<const char*, QString> buttons[] = {
        {"btnFNRegistration", "Регистрация ККТ"},
        {"btnFNReRegistration", "Перерегистрация ККТ"},
        {"btnGetFiscalResult", "Итоги регистрации"},
        {"btnCloseFiscal", "Закрыть фискальный режим"},
    };
    int previousTop = -1;
    for (const auto& [name, caption] : buttons) {
        QPushButton* button = Button(name);
        EXPECT_EQ(button->text(), caption) << name;
        EXPECT_EQ(button->size(), QSize(177, 33)) << name;
        EXPECT_EQ(button->x(), Button("btnFNRegistration")->x()) << name;
        EXPECT_GT(button->x(), ReasonList()->geometry().right()) << name;
        EXPECT_GT(button->y(), previousTop) << name;
        previousTop = button->y();
    }
    EXPECT_LE(Button("btnFNRegistration")->geometry().right(), page.width());
    // The memo has to clear both columns above it: the reason list on the left and the lowest
    // button on the right.
    EXPECT_GT(Memo()->y(), ReasonList()->geometry().bottom());
    EXPECT_GT(Memo()->y(), Button("btnCloseFiscal")->geometry().bottom());
    EXPECT_LE(Memo()->geometry().bottom(), page.height());
}

// Makes the page 200 wider and 100 higher and expects three reactions: fields widen by 200 in
// place, the check box and buttons to their right shift by 200 unchanged in size, and labels and
// boxes stay put. Only the memo also takes up the extra height.
TEST_F(RegistrationDesignTest, GrowingThePageStretchesFieldsAndMemoAndMovesTheRightColumn) {
    const auto geometryOf = [&](const char* name) { return ChildOf<QWidget>(&page, name)->geometry(); };
    const char* stretching[] = {"edtINN", "edtRNM", "edtTaxSystem", "edtWorkMode", "cbReasonCode"};
    const char* moving[] = {"chkCheckINN",         "btnGetRNM",          "btnFNRegistration",
                            "btnFNReRegistration", "btnGetFiscalResult", "btnCloseFiscal"};
    const char* staying[] = {"lblINN", "chkTax0", "chkTax5", "chkWorkMode0", "chkWorkMode6"};
    // Keyed by string, so that equal names find the same entry whichever literal they come from.
    // Every name used after the resize has to be recorded here first: a missing one would silently
    // yield an empty rectangle.
    std::map<std::string, QRect> before;
    for (const char* name :
         {"Memo", "edtINN", "edtRNM", "edtTaxSystem", "edtWorkMode", "cbReasonCode", "chkCheckINN",
          "btnGetRNM", "btnFNRegistration", "btnFNReRegistration", "btnGetFiscalResult", "btnCloseFiscal",
          "lblINN", "chkTax0", "chkTax5", "chkWorkMode0", "chkWorkMode6"})
        before[name] = geometryOf(name);

    page.resize(687 + 200, 509 + 100);

    // Adjusting only the last two values moves the right and bottom edges and keeps the top left
    // corner, which is stretching; translated, used further down, moves the rectangle whole.
    EXPECT_EQ(geometryOf("Memo"), before["Memo"].adjusted(0, 0, 200, 100));
    for (const char* name : stretching)
        EXPECT_EQ(geometryOf(name), before[name].adjusted(0, 0, 200, 0)) << name;
    for (const char* name : moving)
        EXPECT_EQ(geometryOf(name), before[name].translated(200, 0)) << name;
    for (const char* name : staying)
        EXPECT_EQ(geometryOf(name), before[name]) << name;
}

// Within the work modes Tab goes down the first column, 0, 1, 4, and then down the second, 2, 3,
// 5, 6. The read-only code fields are stops as well, and Tab must lead out of the memo to reach
// the INN check.
TEST_F(RegistrationDesignTest, TabOrderTakesTheWorkModesColumnByColumnAndTheINNCheckLast) {
    const QStringList designed = {"edtINN",
                                  "edtRNM",
                                  "btnGetRNM",
                                  "edtTaxSystem",
                                  "chkTax0",
                                  "chkTax1",
                                  "chkTax2",
                                  "chkTax3",
                                  "chkTax4",
                                  "chkTax5",
                                  "edtWorkMode",
                                  "chkWorkMode0",
                                  "chkWorkMode1",
                                  "chkWorkMode4",
                                  "chkWorkMode2",
                                  "chkWorkMode3",
                                  "chkWorkMode5",
                                  "chkWorkMode6",
                                  "cbReasonCode",
                                  "btnFNRegistration",
                                  "btnFNReRegistration",
                                  "btnGetFiscalResult",
                                  "btnCloseFiscal",
                                  "Memo",
                                  "chkCheckINN"};
    page.activateWindow();
    // The application has a focus widget only while one of its windows is active, so without this
    // wait the calls below could get a null pointer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    Edit("edtINN")->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    // The starting field is already recorded, so 24 presses visit the other 24 of the 25 names.
    // Each key goes to whichever widget has the focus at that moment.
    for (int step = 1; step < designed.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, designed);
}

// The clicks are toggles made in turn, not a list of boxes ticked at the end: naming a box twice
// leaves it unticked.
struct MaskCase {
    const char* why;
    std::vector<const char*> clicks;
    QString taxSystem;
    QString workMode;
};

// Box n of a group adds 2 to the power n to that group's code. ЕНВД is box 3 and ПСН box 5, giving
// 8 + 32 = 40, and unticking ЕНВД leaves 32. The groups count separately: chkTax0 and chkTax4 make
// 17 while chkWorkMode6 makes 64.
TEST_F(RegistrationDesignTest, CodesShowTheDecimalMaskOfTheTickedBoxes) {
    const MaskCase cases[] = {
        {"nothing ticked", {}, "0", "0"},
        {"ОСН", {"chkTax0"}, "1", "0"},
        {"УСН доход", {"chkTax1"}, "2", "0"},
        {"УСН доход минус расход", {"chkTax2"}, "4", "0"},
        {"ЕНВД", {"chkTax3"}, "8", "0"},
        {"ЕСН", {"chkTax4"}, "16", "0"},
        {"ПСН", {"chkTax5"}, "32", "0"},
        {"all six tax systems",
         {"chkTax0", "chkTax1", "chkTax2", "chkTax3", "chkTax4", "chkTax5"},
         "63",
         "0"},
        {"ЕНВД and ПСН", {"chkTax3", "chkTax5"}, "40", "0"},
        {"ЕНВД and ПСН, then ЕНВД unticked", {"chkTax3", "chkTax5", "chkTax3"}, "32", "0"},
        {"ticked and unticked again", {"chkTax0", "chkTax0"}, "0", "0"},
        {"Шифрование", {"chkWorkMode0"}, "0", "1"},
        {"Автономный режим", {"chkWorkMode1"}, "0", "2"},
        {"Автоматический режим", {"chkWorkMode2"}, "0", "4"},
        {"Применение в сфере услуг", {"chkWorkMode3"}, "0", "8"},
        {"Режим БСО", {"chkWorkMode4"}, "0", "16"},
        {"плат. агентами", {"chkWorkMode5"}, "0", "32"},
        {"банк. агентами", {"chkWorkMode6"}, "0", "64"},
        {"all seven work modes",
         {"chkWorkMode0", "chkWorkMode1", "chkWorkMode2", "chkWorkMode3", "chkWorkMode4", "chkWorkMode5",
          "chkWorkMode6"},
         "0",
         "127"},
        {"both groups at once", {"chkTax0", "chkWorkMode6", "chkTax4"}, "17", "64"},
    };
    for (const auto& c : cases) {
        // All cases share one page, so the boxes left ticked by the previous case are clicked off
        // first. The INN check is skipped because it belongs to neither code.
        for (QCheckBox* box : page.findChildren<QCheckBox*>())
            if (box->objectName() != "chkCheckINN" && box->isChecked())
                Tick(box->objectName().toLatin1().constData());
        // If the reset did not bring both codes back to 0, the results that follow would mean
        // nothing, so the test ends here.
        ASSERT_EQ(Edit("edtTaxSystem")->text(), "0");
        ASSERT_EQ(Edit("edtWorkMode")->text(), "0");
        for (const char* box : c.clicks)
            Tick(box);
        EXPECT_EQ(Edit("edtTaxSystem")->text(), c.taxSystem) << c.why;
        EXPECT_EQ(Edit("edtWorkMode")->text(), c.workMode) << c.why;
    }
}

// The code has to follow the change of the box and not the mouse: the third tax box is worth 4
// when ticked by keyboard too.
TEST_F(RegistrationDesignTest, TheSpaceKeyTicksLikeAClick) {
    QCheckBox* box = Box("chkTax2");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(Edit("edtTaxSystem")->text(), "4");
}

// Surplus characters are dropped from the end: of 20 digits the first 12 remain. The RNM limit
// counts characters, not encoded bytes, and the field accepts letters, so 25 Cyrillic ones are cut
// to 20.
TEST_F(RegistrationDesignTest, TypingStopsAtTheFieldsLimits) {
    Type("edtINN", "12345678901234567890");
    EXPECT_EQ(Edit("edtINN")->text(), "123456789012");
    Type("edtRNM", QString(25, QChar(u'Я')));
    EXPECT_EQ(Edit("edtRNM")->text(), QString(20, QChar(u'Я')));
}

} // namespace
