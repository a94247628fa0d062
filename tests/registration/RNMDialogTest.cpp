// The dialog "Сформировать РНМ" as the operator meets it: its design, what each button does with the
// three inputs, what closes it and what comes back, and the serial number read from the register.

#include "RegistrationTest.h"
#include "platform/widgets/DesignFonts.h"

#include <QAccessible>
#include <QLabel>

namespace {

// Tests drive the dialog through Run, which opens it as the page does, and mostly collect what
// they see in local variables that they check after it has closed. Message boxes go to boxes and
// driver calls to fake, so a test can also show that nothing was asked or reported.
class RNMDialogTest : public testing::Test {
protected:
    // Opens the dialog for the INN, lets the operator work in it and gives back what the dialog returned.
    std::u16string Run(const std::u16string& inn, std::function<void(TfmRNM&)> steps) {
        // The operator is set up before the call because the dialog is modal: ShowRNMDialog
        // returns only once the dialog has closed, so the steps have to run inside it.
        RNMDialogOperator hands(std::move(steps));
        const std::u16string rnm = ShowRNMDialog(inn);
        // Without this check, steps that never ran would take their expectations with them
        // unnoticed.
        EXPECT_TRUE(hands.Ran());
        // Steps may end without closing the dialog; Run still returns, and this flag tells the
        // test so. Each Run overwrites it.
        leftOpen = hands.LeftOpen();
        return rnm;
    }
    // Types the three inputs and presses "Сформировать РНМ".
    static void Generate(TfmRNM& dialog, const QString& number, const QString& inn, const QString& serial) {
        // TypeInto replaces what the field held, so an empty argument clears the field.
        TypeInto(&dialog, "edtKKTNumber", number);
        TypeInto(&dialog, "edtINN", inn);
        TypeInto(&dialog, "edtSerial", serial);
        // Mind the names: btnOK is the button "Сформировать РНМ", which fills edtRNM and leaves
        // the dialog open, while btnGenerate is captioned "ОК" and closes it, returning the RNM.
        PressOn(&dialog, "btnOK");
    }
    // topLevelWidgets also lists hidden windows, so this is true only when the dialog has been
    // destroyed, not merely closed.
    static bool NoDialogLeft() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfmRNM*>(widget))
                return false;
        return true;
    }

    RecordingMessageBoxes boxes;
    FakeDriverScope scope;
    // Refers into scope and so has to be declared after it.
    FakeDispatch& fake = scope.Fake();
    bool leftOpen = false;
};

struct Row {
    const char* label;
    QString caption;
    const char* field;
};

// Listed from top to bottom. The design test relies on this order for the positions, and other
// tests for the order in which they read the fields.
const Row kRows[] = {
    {"lblKKTNumber", "Номер ККТ(макс. 10 симв.):", "edtKKTNumber"},
    {"lblINN", "ИНН(макс. 12 симв.):", "edtINN"},
    {"lblSerial", "Зав. номер ККТ(макс. 20 симв.):", "edtSerial"},
    {"lblRNM", "РНМ:", "edtRNM"},
};

TEST_F(RNMDialogTest, DesignIsAFixedDialogWithFourRowsAndThreeButtons) {
    // The dialog is built but never shown here: size, flags and positions come from its
    // construction alone.
    TfmRNM dialog;
    EXPECT_EQ(dialog.windowTitle(), "Сформировать РНМ");
    EXPECT_EQ(dialog.size(), QSize(512, 167));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(dialog.minimumSize(), QSize(512, 167));
    EXPECT_EQ(dialog.maximumSize(), QSize(512, 167));
    EXPECT_TRUE(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(dialog.font().family(), DesignFamily(QStringLiteral("Tahoma")));
    EXPECT_EQ(dialog.font().pixelSize(), 11);

    // Starts below zero so that a first row at 0 would pass; after that each field must lie lower
    // than the one before.
    int previousTop = -1;
    for (const Row& row : kRows) {
        auto* label = ChildOf<QLabel>(&dialog, row.label);
        QLineEdit* field = ChildOf<QLineEdit>(&dialog, row.field);
        // Stops before a missing widget would be dereferenced.
        ASSERT_TRUE(label && field);
        EXPECT_EQ(label->text(), row.caption);
        EXPECT_EQ(label->buddy(), field) << row.field;
        EXPECT_LT(label->geometry().right(), field->x()) << row.field;
        EXPECT_EQ(label->geometry().center().y(), field->geometry().center().y()) << row.field;
        EXPECT_GT(field->y(), previousTop) << row.field;
        previousTop = field->y();
        EXPECT_TRUE(field->text().isEmpty()) << row.field;
        // a screen reader says what the field is
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), row.caption);
    }

    QLineEdit* rnm = ChildOf<QLineEdit>(&dialog, "edtRNM");
    EXPECT_TRUE(rnm->isReadOnly());
    // The result field has the window's colour, which sets it apart from the fields to type in.
    EXPECT_EQ(rnm->palette().color(QPalette::Base), dialog.palette().color(QPalette::Window));
    for (const char* typed : {"edtKKTNumber", "edtINN", "edtSerial"})
        EXPECT_FALSE(ChildOf<QLineEdit>(&dialog, typed)->isReadOnly()) << typed;

    QPushButton* read = ChildOf<QPushButton>(&dialog, "btnReadSerial");
    QLineEdit* serial = ChildOf<QLineEdit>(&dialog, "edtSerial");
    EXPECT_EQ(read->text(), "Прочитать");
    EXPECT_GT(read->x(), serial->geometry().right());
    EXPECT_EQ(read->geometry().center().y(), serial->geometry().center().y());

    // along the bottom, left to right; "ОК" in Cyrillic letters
    const std::pair<const char*, QString> buttons[] = {{"btnOK", "Сформировать РНМ"},
                                                       {"btnGenerate", QString::fromUtf16(u"\u041E\u041A")},
                                                       {"btnCancel", "Отмена"}};
    int previousLeft = -1;
    for (const auto& [name, caption] : buttons) {
        QPushButton* button = ChildOf<QPushButton>(&dialog, name);
        EXPECT_EQ(button->text(), caption) << name;
        EXPECT_GT(button->x(), previousLeft) << name;
        EXPECT_GT(button->y(), rnm->geometry().bottom()) << name;
        previousLeft = button->x();
    }
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter in a field would
    // then press one of them. Both flags have to be off on every button, including any added
    // later.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
}

TEST_F(RNMDialogTest, TabGoesThroughTheFieldsThenOKBeforeGenerate) {
    // The tab order differs from the layout: btnGenerate is reached before btnOK, although it
    // stands to the right of it.
    const QStringList designed = {"edtKKTNumber", "edtINN",      "edtSerial", "btnReadSerial",
                                  "edtRNM",       "btnGenerate", "btnOK",     "btnCancel"};
    QStringList visited;
    Run(u"", [&](TfmRNM& dialog) {
        // Tab moves the focus only in an active window, so the test waits for the activation
        // before the first key.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // the dialog opens with the caret in the register number
        visited << FocusOf(&dialog)->objectName();
        // Counting starts at 1 because the first name was noted before any key: seven presses
        // visit the other seven controls.
        for (int step = 1; step < designed.size(); ++step) {
            QTest::keyClick(FocusOf(&dialog), Qt::Key_Tab);
            visited << FocusOf(&dialog)->objectName();
        }
        PressOn(&dialog, "btnCancel");
    });
    EXPECT_EQ(visited, designed);
}

struct Limit {
    const char* field;
    int characters;
};

TEST_F(RNMDialogTest, TypingStopsAtEachFieldsLimitInUTF16Units) {
    // The 25 characters typed below exceed the largest limit, 20. Counted in UTF-8 bytes, ten
    // would let only five Cyrillic letters through.
    const Limit limits[] = {{"edtKKTNumber", 10}, {"edtINN", 12}, {"edtSerial", 20}};
    Run(u"", [&](TfmRNM& dialog) {
        for (const Limit& limit : limits) {
            // Cyrillic letters are one unit each, like digits
            TypeInto(&dialog, limit.field, QString(25, QChar(u'Я')));
            EXPECT_EQ(TextOf(&dialog, limit.field), QString(limit.characters, QChar(u'Я'))) << limit.field;
            TypeInto(&dialog, limit.field, QStringLiteral("1234567890123456789012345"));
            EXPECT_EQ(TextOf(&dialog, limit.field).size(), limit.characters) << limit.field;
        }
    });
    // No step closes the dialog, so it must still have been open when the typing ended.
    EXPECT_TRUE(leftOpen);
}

TEST_F(RNMDialogTest, OpensWithTheGivenINNWholeAndTheOtherFieldsEmpty) {
    // The last one has 14 characters, two more than the field lets the operator type; an INN
    // handed over by the caller must not be cut to 12.
    for (const std::u16string inn : {u"7707083893", u"", u"12345678901234"}) {
        QStringList texts;
        bool modal = false;
        Run(inn, [&](TfmRNM& dialog) {
            modal = dialog.isModal();
            for (const Row& row : kRows)
                texts << TextOf(&dialog, row.field);
            PressOn(&dialog, "btnCancel");
        });
        EXPECT_TRUE(modal);
        // In the order of kRows: number, INN, serial number, RNM. Only the INN is filled in.
        EXPECT_EQ(texts, QStringList({"", QString::fromStdU16String(inn), "", ""}));
    }
    EXPECT_TRUE(NoDialogLeft());
}

TEST_F(RNMDialogTest, GeneratingKeepsTheDialogOpenAndOKReturnsTheRNM) {
    QString shown;
    bool openAfterGenerating = false;
    const std::u16string rnm = Run(u"1234567894", [&](TfmRNM& dialog) {
        TypeInto(&dialog, "edtKKTNumber", "1234");
        TypeInto(&dialog, "edtSerial", "12345678");
        PressOn(&dialog, "btnOK");
        shown = TextOf(&dialog, "edtRNM");
        openAfterGenerating = dialog.isVisible();
        PressOn(&dialog, "btnGenerate");
    });
    // The register number is filled with zeros to ten digits, 0000001234, and six more digits
    // follow, 057849.
    EXPECT_EQ(shown, "0000001234057849");
    EXPECT_TRUE(openAfterGenerating);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(rnm, u"0000001234057849");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    // generating asks the register nothing
    EXPECT_TRUE(fake.Log.empty());
    EXPECT_TRUE(NoDialogLeft());
}

TEST_F(RNMDialogTest, GeneratingTwiceShowsAndReturnsOnlyTheLatest) {
    QStringList shown;
    const std::u16string rnm = Run(u"", [&](TfmRNM& dialog) {
        Generate(dialog, "1234", "1234567894", "12345678");
        shown << TextOf(&dialog, "edtRNM");
        // With the number left out the first ten digits are zeros. The last six change as well,
        // from 057849 to 042414, though INN and serial number are the same: they depend on the
        // number too.
        Generate(dialog, "", "1234567894", "12345678");
        shown << TextOf(&dialog, "edtRNM");
        PressOn(&dialog, "btnGenerate");
    });
    EXPECT_EQ(shown, QStringList({"0000001234057849", "0000000000042414"}));
    EXPECT_EQ(rnm, u"0000000000042414");
}

// One way to close the dialog, whether an RNM is generated before it, and what ShowRNMDialog must
// then return.
struct Closing {
    const char* how;
    bool generateFirst;
    std::function<void(TfmRNM&)> close;
    std::u16string result;
};

TEST_F(RNMDialogTest, OnlyOKAfterGeneratingReturnsAnRNM) {
    const auto press = [](const char* button) {
        // The name is captured by value; it points to a string literal and stays valid until the
        // step runs inside the dialog.
        return [button](TfmRNM& dialog) { PressOn(&dialog, button); };
    };
    const Closing closings[] = {
        {"ОК after generating", true, press("btnGenerate"), u"0000001234057849"},
        {"ОК before generating", false, press("btnGenerate"), u""},
        {"Отмена after generating", true, press("btnCancel"), u""},
        {"the close box after generating", true, [](TfmRNM& dialog) { dialog.close(); }, u""},
    };
    // Only the first case returns a number. Pressing "ОК" with nothing generated still closes the
    // dialog but gives an empty text, and the other two ways drop the RNM already shown.
    for (const Closing& closing : closings) {
        const std::u16string rnm = Run(u"1234567894", [&](TfmRNM& dialog) {
            if (closing.generateFirst)
                Generate(dialog, "1234", "1234567894", "12345678");
            closing.close(dialog);
        });
        EXPECT_FALSE(leftOpen) << closing.how;
        EXPECT_EQ(rnm, closing.result) << closing.how;
    }
    EXPECT_TRUE(NoDialogLeft());
}

// QDialog by default rejects on Escape, which would close the dialog and lose the RNM.
TEST_F(RNMDialogTest, EscapeNeitherClosesTheDialogNorLosesTheRNM) {
    QStringList focusedAtEscape;
    bool openAfterEscape = true;
    QString rnmAfterEscape;
    const std::u16string rnm = Run(u"1234567894", [&](TfmRNM& dialog) {
        Generate(dialog, "1234", "1234567894", "12345678");
        // A typing field, the read-only field and two buttons take the key in turn, since the
        // focused widget sees it first and could handle it in its own way.
        for (const char* control : {"edtSerial", "edtRNM", "btnCancel", "btnGenerate"}) {
            QWidget* widget = ChildOf<QWidget>(&dialog, control);
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Escape);
            focusedAtEscape << control;
            // Once false it stays false, so a dialog closed by an early key is not forgotten by
            // the later ones.
            openAfterEscape = openAfterEscape && dialog.isVisible();
        }
        rnmAfterEscape = TextOf(&dialog, "edtRNM");
        // the title bar's close box still cancels
        dialog.close();
    });
    // Shows that the loop got through all four controls.
    EXPECT_EQ(focusedAtEscape.size(), 4);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(rnmAfterEscape, "0000001234057849");
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(rnm, u"");
}

struct ButtonKey {
    const char* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool generateFirst;
    // what the press shows: the dialog still open, its RNM, and what the dialog returned
    bool open;
    QString rnmShown;
    std::u16string result;
};

TEST_F(RNMDialogTest, EnterOrSpaceOnAFocusedButtonPressesThatButton) {
    // The btnOK rows do not generate beforehand, so their RNM can only come from the key; they
    // return nothing because the dialog is left open. The other rows need an RNM first, to tell
    // "ОК", which returns it, from "Отмена", which does not. The Enter of the number pad is a key
    // of its own, sent with its modifier.
    const ButtonKey presses[] = {
        {"btnOK", Qt::Key_Return, Qt::NoModifier, false, true, "0000001234057849", u""},
        {"btnOK", Qt::Key_Enter, Qt::KeypadModifier, false, true, "0000001234057849", u""},
        {"btnOK", Qt::Key_Space, Qt::NoModifier, false, true, "0000001234057849", u""},
        {"btnGenerate", Qt::Key_Return, Qt::NoModifier, true, false, "0000001234057849", u"0000001234057849"},
        {"btnGenerate", Qt::Key_Space, Qt::NoModifier, true, false, "0000001234057849", u"0000001234057849"},
        {"btnCancel", Qt::Key_Return, Qt::NoModifier, true, false, "0000001234057849", u""},
        {"btnCancel", Qt::Key_Space, Qt::NoModifier, true, false, "0000001234057849", u""},
    };
    for (const ButtonKey& press : presses) {
        const std::string name =
            std::string(press.button) + " key " + QKeySequence(press.key).toString().toStdString();
        bool open = false;
        QString rnmShown;
        const std::u16string rnm = Run(u"1234567894", [&](TfmRNM& dialog) {
            TypeInto(&dialog, "edtKKTNumber", "1234");
            TypeInto(&dialog, "edtSerial", "12345678");
            if (press.generateFirst)
                PressOn(&dialog, "btnOK");
            QPushButton* button = ChildOf<QPushButton>(&dialog, press.button);
            button->setFocus();
            // A click is a press and a release, and both are needed: Qt's buttons act on Space at
            // the release.
            QTest::keyClick(button, press.key, press.modifiers);
            // The dialog may be closed by now, but it still exists while the steps run, so its
            // fields can be read.
            open = dialog.isVisible();
            rnmShown = TextOf(&dialog, "edtRNM");
        });
        EXPECT_EQ(open, press.open) << name;
        EXPECT_EQ(rnmShown, press.rnmShown) << name;
        EXPECT_EQ(rnm, press.result) << name;
    }
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_TRUE(NoDialogLeft());
}

// Enter on "Прочитать" reads the serial number once a press: held down, the keyboard's auto-repeat
// presses nothing more, as with Space.
TEST_F(RNMDialogTest, EnterOnReadReadsTheSerialNumberOnceAPress) {
    // One row is one physical press of the key, however many key events it produces.
    struct Presses {
        const char* what;
        // False is the real press, true a repetition by the keyboard. The second row sends press,
        // release, press, release, press and a last release, and must still read only once.
        std::vector<bool> autoRepeated; // one key press each, in this order, then the key let go
    };
    const Presses rows[] = {
        {"one Enter", {false}},
        {"Enter held: one press and two auto-repeated ones", {false, true, true}},
    };
    fake.SetValue(DispId::ValueOfFieldString, OleVariant(std::u16string(u"00106700012345")));
    for (const Presses& row : rows) {
        SCOPED_TRACE(row.what);
        // The log belongs to the fixture and would otherwise carry the first row's call into the
        // count of the second.
        fake.Log.clear();
        QString serial;
        Run(u"", [&](TfmRNM& dialog) {
            QPushButton* read = ChildOf<QPushButton>(&dialog, "btnReadSerial");
            read->setFocus();
            for (const bool autoRepeated : row.autoRepeated) {
                // The system repeats a held key as a release and a press, both marked as repeated.
                if (autoRepeated) {
                    // The events are built by hand to carry the auto-repeat mark, which is the
                    // last constructor argument.
                    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                                              QString("\r"), true);
                    QApplication::sendEvent(read, &repeatedRelease);
                }
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"),
                                autoRepeated);
                QApplication::sendEvent(read, &press);
            }
            // The real release at the end is not marked as repeated.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString("\r"));
            QApplication::sendEvent(read, &release);
            serial = TextOf(&dialog, "edtSerial");
        });
        EXPECT_EQ(serial, "00106700012345");
        // Exactly one table read for each row, also where the key was held.
        EXPECT_EQ(fake.Calls(), std::vector<std::string>({"ReadTable"}));
    }
}

TEST_F(RNMDialogTest, EnterInAFieldGeneratesNothingAndClosesNothing) {
    bool openAfterEnter = true;
    // The odd starting value can only disappear if the steps ran and read the field.
    QString rnmAfterEnter = "?";
    Run(u"1234567894", [&](TfmRNM& dialog) {
        // With the INN handed over, all three inputs are valid, so an Enter that generated by
        // mistake would show an RNM and not just a warning.
        TypeInto(&dialog, "edtKKTNumber", "1234");
        TypeInto(&dialog, "edtSerial", "12345678");
        for (const Row& row : kRows) {
            QLineEdit* field = ChildOf<QLineEdit>(&dialog, row.field);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
            openAfterEnter = openAfterEnter && dialog.isVisible();
        }
        rnmAfterEnter = TextOf(&dialog, "edtRNM");
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(rnmAfterEnter, "");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_TRUE(fake.Log.empty());
}

// The first INN differs from the accepted 1234567894 in its last digit only. The ones with 11 and
// 14 digits begin with that accepted INN, so cutting them to ten digits would wrongly let them
// pass. The one with 12 digits has a permitted length and is refused for its digits.
TEST_F(RNMDialogTest, AnInvalidINNShowsTheWarningAndGeneratesNothing) {
    // handed over by the page, so also lengths the field would not let the operator type
    for (const std::u16string inn : {u"1234567895", u"", u"123456789", u"12345678947", u"1234567890470",
                                     u"123456789054", u"12345678941234"}) {
        // Each INN must bring exactly one warning, so the boxes of the one before are cleared.
        boxes.Shown.clear();
        QString rnmAfter = "?";
        bool openAfter = false;
        const std::u16string rnm = Run(inn, [&](TfmRNM& dialog) {
            TypeInto(&dialog, "edtKKTNumber", "1234");
            TypeInto(&dialog, "edtSerial", "12345678");
            PressOn(&dialog, "btnOK");
            rnmAfter = TextOf(&dialog, "edtRNM");
            openAfter = dialog.isVisible();
            // After the refusal "ОК" has nothing to return, and the result is empty.
            PressOn(&dialog, "btnGenerate");
        });
        const std::string name = QString::fromStdU16String(inn).toStdString();
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({kInvalidINNBox})) << name;
        EXPECT_EQ(rnmAfter, "") << name;
        EXPECT_TRUE(openAfter) << name;
        EXPECT_EQ(rnm, u"") << name;
    }
}

TEST_F(RNMDialogTest, AnInvalidINNKeepsTheRNMGeneratedBefore) {
    QString rnmAfter;
    const std::u16string rnm = Run(u"", [&](TfmRNM& dialog) {
        Generate(dialog, "1234", "1234567894", "12345678");
        // The fields now hold other inputs, but the refused INN changes nothing in edtRNM: the RNM
        // for 1234 stays, and "ОК" returns it.
        Generate(dialog, "99", "1234567895", "1");
        rnmAfter = TextOf(&dialog, "edtRNM");
        PressOn(&dialog, "btnGenerate");
    });
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({kInvalidINNBox}));
    EXPECT_EQ(rnmAfter, "0000001234057849");
    EXPECT_EQ(rnm, u"0000001234057849");
}

TEST_F(RNMDialogTest, ANonDigitInTheINNIsTheConversionErrorAndTheDialogStays) {
    QString rnmAfter;
    bool openAfter = false;
    Run(u"", [&](TfmRNM& dialog) {
        Generate(dialog, "1234", "1234567894", "12345678");
        // Ten characters, so the length is not what is wrong. The digits are converted one at a
        // time, and the message names only the x.
        Generate(dialog, "1234", "12345678x4", "12345678");
        rnmAfter = TextOf(&dialog, "edtRNM");
        openAfter = dialog.isVisible();
    });
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("'x' is not a valid integer value.")}));
    EXPECT_EQ(rnmAfter, "0000001234057849");
    EXPECT_TRUE(openAfter);
    EXPECT_TRUE(NoDialogLeft());
}

TEST_F(RNMDialogTest, ReadTakesTheWholeSerialNumberAndTheRNMItsFirstTwenty) {
    // 25 characters, five more than the operator can type. The field shows them all, but the RNM
    // is made from the first twenty.
    fake.SetValue(DispId::ValueOfFieldString, OleVariant(std::u16string(u"0123456789012345678901234")));
    QString serial;
    QString serialAfterTyping;
    const std::u16string rnm = Run(u"1234567894", [&](TfmRNM& dialog) {
        // Typed first, so that the read has a text to replace.
        TypeInto(&dialog, "edtSerial", "12345678");
        TypeInto(&dialog, "edtKKTNumber", "1234");
        PressOn(&dialog, "btnReadSerial");
        serial = TextOf(&dialog, "edtSerial");
        PressOn(&dialog, "btnOK");
        // the typing limit still holds for the operator
        QLineEdit* field = ChildOf<QLineEdit>(&dialog, "edtSerial");
        // The caret goes to the end without selecting; typing over a selection would replace it
        // and say nothing about the limit.
        field->end(false);
        TypeKeys(field, "9");
        serialAfterTyping = field->text();
        PressOn(&dialog, "btnGenerate");
    });
    // The cell is chosen before ReadTable and the value fetched after it. Generating the RNM adds
    // no driver calls, so these five are the whole log.
    EXPECT_EQ(fake.Log,
              std::vector<std::string>({"put TableNumber=18", "put RowNumber=1", "put FieldNumber=1",
                                        "call ReadTable", "get ValueOfFieldString"}));
    EXPECT_EQ(serial, "0123456789012345678901234");
    EXPECT_EQ(serialAfterTyping, "0123456789012345678901234");
    EXPECT_EQ(rnm, u"0000001234048843");
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(RNMDialogTest, ALongSerialNumberShortenedByTheOperatorCannotBeTypedLongAgain) {
    fake.SetValue(DispId::ValueOfFieldString, OleVariant(std::u16string(u"0123456789012345678901234")));
    QStringList shown;
    Run(u"", [&](TfmRNM& dialog) {
        PressOn(&dialog, "btnReadSerial");
        QLineEdit* field = ChildOf<QLineEdit>(&dialog, "edtSerial");
        field->end(false);
        // three characters off the end, then three typed back: the text stays at 22
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        // With 22 characters left the field is still over 20, so none of the three letters is
        // taken.
        TypeKeys(field, "abc");
        shown << field->text();
        // one off the middle; typing there adds nothing either, and the caret stays where it was
        field->setCursorPosition(10);
        QTest::keyClick(field, Qt::Key_Delete);
        TypeKeys(field, "x");
        shown << field->text() << QString::number(field->cursorPosition());
        // pasted over a selection, a text keeps at most the length it had
        field->setSelection(0, 2);
        // The text has 21 characters here. Removing the two selected leaves room for two, so only
        // "AB" of the eight goes in and the length is 21 again.
        field->insert("ABCDEFGH");
        shown << field->text();
    });
    EXPECT_EQ(shown, QStringList(
                         {"0123456789012345678901", "012345678912345678901", "10", "AB2345678912345678901"}));
}

TEST_F(RNMDialogTest, ALongSerialNumberShortenedToTheLimitGetsTheLimitBack) {
    fake.SetValue(DispId::ValueOfFieldString, OleVariant(std::u16string(25, u'7')));
    QString serial;
    Run(u"", [&](TfmRNM& dialog) {
        PressOn(&dialog, "btnReadSerial");
        QLineEdit* field = ChildOf<QLineEdit>(&dialog, "edtSerial");
        field->selectAll();
        // One key over the whole selection takes the text from 25 characters to 1, well under the
        // limit.
        TypeKeys(field, "1");
        // Events queued by that keystroke are handled before the typing goes on, as they would be
        // between an operator's keys.
        QApplication::processEvents();
        TypeKeys(field, QString(30, QChar(u'2')));
        serial = field->text();
    });
    // Of the 30 typed, 19 fit after the "1", which makes 20: the long serial number has left no
    // higher limit behind.
    EXPECT_EQ(serial, "1" + QString(19, QChar(u'2')));
}

TEST_F(RNMDialogTest, AFailingReadShowsTheDriversErrorAndKeepsTheSerialNumber) {
    fake.SetResult("ReadTable", 3);
    fake.SetValue(DispId::ResultCodeDescription, OleVariant(std::u16string(u"Нет связи")));
    // A value is there to be fetched even though the read fails; it must not reach the field.
    fake.SetValue(DispId::ValueOfFieldString, OleVariant(std::u16string(u"не прочитано")));
    QString serial;
    bool openAfter = false;
    const std::u16string rnm = Run(u"1234567894", [&](TfmRNM& dialog) {
        TypeInto(&dialog, "edtKKTNumber", "1234");
        TypeInto(&dialog, "edtSerial", "12345678");
        PressOn(&dialog, "btnReadSerial");
        serial = TextOf(&dialog, "edtSerial");
        openAfter = dialog.isVisible();
        // the dialog still works after the error
        PressOn(&dialog, "btnOK");
        PressOn(&dialog, "btnGenerate");
    });
    // The box shows the result code, 3, followed by the driver's own description of it.
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Ошибка 3, Нет связи.")}));
    EXPECT_EQ(serial, "12345678");
    EXPECT_TRUE(openAfter);
    // The failed read is not repeated.
    EXPECT_EQ(fake.Calls(), std::vector<std::string>({"ReadTable"}));
    EXPECT_EQ(rnm, u"0000001234057849");
    EXPECT_TRUE(NoDialogLeft());
}

TEST_F(RNMDialogTest, ReadWithoutADriverSaysSo) {
    // The driver goes before the dialog opens, so the read button meets the missing driver at its
    // first press.
    FreeDriver();
    QString serial;
    Run(u"", [&](TfmRNM& dialog) {
        TypeInto(&dialog, "edtSerial", "12345678");
        PressOn(&dialog, "btnReadSerial");
        serial = TextOf(&dialog, "edtSerial");
    });
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Драйвер ККТ не загружен.")}));
    // Like a failed read, a missing driver leaves the typed serial number alone.
    EXPECT_EQ(serial, "12345678");
}

} // namespace
