// The page as the operator meets it: fourteen captioned rows, four buttons with their glyphs, the tab
// order, what a screen reader says of each field, how the edits widen with the page, and the two file
// dialogs.

#include "OFDPageTest.h"
#include "platform/widgets/DesignFonts.h"

#include "platform/widgets/PngBitBtn.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <limits>

namespace {

// The expected look of one row. Only the top of the edit is given; the label's height on the page
// is checked against the edit.
struct RowDesign {
    const char* label;
    const char* edit;
    QString caption;
    int top;
    bool readOnly;
};

// The order counts: the tab order test expects focus to follow it. The first step is 27 pixels and
// the later ones 25, so the tops can't be computed from the row number alone.
const RowDesign kRows[] = {
    {"lblOFDServer", "edtOFDServer", "Сервер ОФД (URL):", 7, false},
    {"lblOFDPort", "edtOFDPort", "Порт сервера ОФД:", 34, false},
    {"lblOFDTimeout", "edtOFDTimeout", "Тамймаут чтения:", 59, false},
    {"lblUser", "edtUser", "Пользователь:", 84, false},
    {"lblOperator", "edtOperator", "Оператор:", 109, false},
    {"lblAddress", "edtAddress", "Адрес:", 134, false},
    {"lblOFDName", "edtOFDName", "Имя ОФД:", 159, false},
    {"lblOFDUrl", "edtOFDUrl", "URL ОФД:", 184, false},
    {"lblINNOFD", "edtINNOFD", "ИНН ОФД:", 209, false},
    {"lblTaxOfficeURL", "edtTaxOfficeURL", "URL налог. органа:", 234, false},
    {"lblKKTSerial", "edtKKTSerial", "Зав. номер ККТ", 259, true},
    {"lblINN", "edtINN", "ИНН:", 284, true},
    {"lblRNM", "edtRNM", "РНМ:", 309, true},
    {"lblFNSerial", "edtFNSerial", "Зав. номер ФН:", 334, true},
};

// A button with a glyph must be a TPngBitBtn, and one without must not be.
struct ButtonDesign {
    const char* name;
    QString caption;
    QRect geometry;
    bool glyph;
};

// Listed in tab order, which goes on from the last edit.
const ButtonDesign kButtons[] = {
    {"btnOpenFile", "Открыть шаблон...", QRect(8, 361, 177, 33), true},
    {"btnSaveFile", "Сохранить шаблон...", QRect(191, 361, 177, 33), true},
    {"btnRead", "Прочитать настройки из ККТ", QRect(8, 400, 177, 33), false},
    {"btnWrite", "Записать настройки  в ККТ", QRect(191, 400, 177, 33), false},
};

using OFDDesignTest = OFDPageTest;

TEST_F(OFDDesignTest, PageHasItsTitleSizeAndFont) {
    EXPECT_EQ(page.windowTitle(), "Настройки ОФД");
    EXPECT_EQ(page.size(), QSize(564, 441));
    // Asked of DesignFamily and not written as a plain name, so the test follows whatever family
    // that function gives for the design's font.
    EXPECT_EQ(page.font().family(), DesignFamily(QStringLiteral("Tahoma")));
    EXPECT_EQ(page.font().pixelSize(), 11);
}

TEST_F(OFDDesignTest, EachRowHasItsCaptionBesideItsEdit) {
    for (const auto& row : kRows) {
        auto* label = page.findChild<QLabel*>(QLatin1String(row.label));
        QLineEdit* edit = Edit(row.edit);
        ASSERT_NE(label, nullptr) << row.label;
        ASSERT_NE(edit, nullptr) << row.edit;
        EXPECT_EQ(label->text(), row.caption) << row.label;
        EXPECT_EQ(label->x(), 8) << row.label;
        EXPECT_LE(label->geometry().right(), edit->x()) << row.label;
        // the caption's text stands on the middle of its edit
        EXPECT_EQ(label->geometry().center().y(), edit->geometry().center().y()) << row.label;
        // Equal centres only place the label's box; the text stands in the middle of it only with
        // this alignment.
        EXPECT_TRUE(label->alignment() & Qt::AlignVCenter) << row.label;
        // The edit ends at 112 + 448 = 560, which leaves a margin of 4 on the page of 564.
        EXPECT_EQ(edit->geometry(), QRect(112, row.top, 448, 21)) << row.edit;
        EXPECT_EQ(edit->isReadOnly(), row.readOnly) << row.edit;
        // no length limit at all, not even Qt's default of 32767
        EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max()) << row.edit;
        EXPECT_TRUE(edit->text().isEmpty()) << row.edit;
    }
}

TEST_F(OFDDesignTest, ReadOnlyEditsArePaintedInTheButtonFaceColour) {
    const QColor buttonFace = page.palette().color(QPalette::Button);
    const QColor window = page.palette().color(QPalette::Base);
    // If the style gave both roles the same colour, the comparisons below could not tell a
    // read-only edit from an editable one.
    ASSERT_NE(buttonFace, window);
    for (const auto& row : kRows) {
        const QColor base = Edit(row.edit)->palette().color(QPalette::Base);
        EXPECT_EQ(base, row.readOnly ? buttonFace : window) << row.edit;
        // what is painted, not only what is set: a pixel inside the edit, away from its frame and text
        const QImage picture = Edit(row.edit)->grab().toImage();
        // For an edit of 448 by 21, without screen scaling, this is the pixel (442, 10).
        EXPECT_EQ(picture.pixelColor(picture.width() - 6, picture.height() / 2), base) << row.edit;
    }
}

TEST_F(OFDDesignTest, AScreenReaderNamesEachEditByItsCaption) {
    for (const auto& row : kRows) {
        // Qt keeps and frees the interface, so the test must not delete it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Edit(row.edit));
        ASSERT_NE(accessible, nullptr) << row.edit;
        EXPECT_EQ(accessible->text(QAccessible::Name), row.caption) << row.edit;
    }
}

TEST_F(OFDDesignTest, ButtonsHaveTheirCaptionsPlacesAndGlyphs) {
    for (const auto& design : kButtons) {
        QPushButton* button = Button(design.name);
        ASSERT_NE(button, nullptr) << design.name;
        EXPECT_EQ(button->text(), design.caption) << design.name;
        EXPECT_EQ(button->geometry(), design.geometry) << design.name;
        auto* glyphButton = qobject_cast<TPngBitBtn*>(button);
        // Compared both ways, so a missing glyph button fails as well as an unexpected one.
        EXPECT_EQ(glyphButton != nullptr, design.glyph) << design.name;
        if (!glyphButton)
            continue;
        EXPECT_EQ(glyphButton->iconSize(), QSize(24, 24)) << design.name;
        // The glyph is centred in the button's height: (33 - 24) / 2 gives 4, rounded down.
        EXPECT_EQ(glyphButton->GlyphRect(), QRect(10, 4, 24, 24)) << design.name;
        // the glyph is a real picture of that size, not an empty icon
        const QImage glyph = glyphButton->icon().pixmap(24, 24).toImage();
        EXPECT_EQ(glyph.size(), QSize(24, 24)) << design.name;
        // One pixel near the middle that isn't fully transparent is enough to tell a drawn picture
        // from a blank one of the right size.
        EXPECT_GT(glyph.pixelColor(12, 14).alpha(), 0) << design.name;
    }
}

// The main window builds this page hidden before its first frame: the glyphs are read only when the
// page is first shown, so the start reads no picture and loads no image plugin.
TEST(OFDGlyphs, AreReadWhenThePageIsFirstShown) {
    // A page of its own, because the fixture's SetUp has already shown its page and the glyphs
    // would be there.
    TfmOFDParams page;
    auto* open = page.findChild<TPngBitBtn*>("btnOpenFile");
    auto* save = page.findChild<TPngBitBtn*>("btnSaveFile");
    ASSERT_TRUE(open && save);
    EXPECT_TRUE(open->icon().isNull());
    EXPECT_TRUE(save->icon().isNull());
    // The show event is delivered before show() returns, so the icons can be checked without
    // waiting for the window.
    page.show();
    EXPECT_EQ(open->icon().pixmap(24, 24).size(), QSize(24, 24));
    EXPECT_EQ(save->icon().pixmap(24, 24).size(), QSize(24, 24));
    // Catches both buttons being given the same picture.
    EXPECT_NE(open->icon().pixmap(24, 24).toImage(), save->icon().pixmap(24, 24).toImage());
}

TEST_F(OFDDesignTest, GlyphIsPaintedTenPixelsFromTheLeftEdge) {
    for (const char* name : {"btnOpenFile", "btnSaveFile"}) {
        auto* button = qobject_cast<TPngBitBtn*>(Button(name));
        ASSERT_NE(button, nullptr) << name;
        const QImage glyph = button->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage painted = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // an opaque pixel of the glyph shows at its place on the button
        for (const QPoint at : {QPoint(12, 14), QPoint(6, 18)}) {
            // Only an opaque pixel appears unchanged; a translucent one would be blended with the
            // button's face. If a glyph is redrawn and this fails, choose other points.
            ASSERT_EQ(glyph.pixelColor(at).alpha(), 255) << name;
            // The offset is the corner of GlyphRect(): the glyph's pixel (12, 14) is expected at
            // (22, 18) on the button.
            EXPECT_EQ(painted.pixelColor(at + QPoint(10, 4)), glyph.pixelColor(at)) << name;
        }
    }
}

TEST_F(OFDDesignTest, TabGoesThroughTheEditsInRowOrderThenTheButtons) {
    QStringList designed;
    for (const auto& row : kRows)
        designed << row.edit;
    for (const auto& button : kButtons)
        designed << button.name;

    page.activateWindow();
    // Without an active window no widget has the focus, and the calls on focusWidget() below would
    // go through a null pointer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    Edit("edtOFDServer")->setFocus();
    // The first edit is counted before any key press, so seventeen Tabs visit all eighteen
    // controls.
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (qsizetype step = 1; step < designed.size(); ++step) {
        // Each key goes to the widget that has the focus now, as a user's would. Read-only edits
        // must take their turn too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, designed);
}

TEST_F(OFDDesignTest, EditsWidenWithThePageAndButtonsStay) {
    // The page grows by 800 - 564 = 236, and so does each edit: 448 + 236 = 684, with the right
    // margin still 4. The extra height moves nothing.
    page.resize(800, 500);
    for (const auto& row : kRows)
        EXPECT_EQ(Edit(row.edit)->geometry(), QRect(112, row.top, 684, 21)) << row.edit;
    for (const auto& design : kButtons)
        EXPECT_EQ(Button(design.name)->geometry(), design.geometry) << design.name;
}

TEST_F(OFDDesignTest, FileDialogsOfferXmlFilesFromTheCurrentFolder) {
    // both dialogs cancelled: nothing else happens
    SetTexts(OldTexts());
    // No file name is queued, and that is what makes both dialogs count as cancelled.
    Press("btnOpenFile");
    Press("btnSaveFile");

    // Stops the test here if a dialog is missing, since both are reached by index below.
    ASSERT_EQ(boxes.FileDialogs.size(), 2);
    for (const FileDialogOptions& options : boxes.FileDialogs) {
        EXPECT_EQ(options.defaultSuffix, "xml");
        EXPECT_EQ(options.nameFilters, QStringList({"*.xml", "*.*"}));
        EXPECT_EQ(options.initialDirectory, ".");
    }
    // The dialogs are in the order of the presses: 0 opens and 1 saves. Only saving can replace a
    // file, so only it asks.
    EXPECT_FALSE(boxes.FileDialogs[0].confirmOverwrite);
    EXPECT_TRUE(boxes.FileDialogs[1].confirmOverwrite);
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Texts(), OldTexts());
    // The fake logged no call, so neither button turned to the register.
    EXPECT_TRUE(fake.Log.empty());
}

} // namespace
