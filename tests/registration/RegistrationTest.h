#pragma once
// What the Registration page and RNM dialog tests share: a scripted driver, recorded message boxes, an
// operator inside the modal RNM dialog, and ways to type, tick, press and read as the operator would.

#include "driver/untDriver.h"
#include "pages/fmuRNM.h"
#include "pages/fmuRegistration.h"
#include "platform/widgets/AppTitle.h"
#include "platform/widgets/ReportMemo.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"
#include "widgets/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

inline void PrintTo(const ShownBox& box, std::ostream* os) {
    *os << box.kind.toStdString() << " \"" << box.title.toStdString() << "\": \"" << box.text.toStdString()
        << '"';
}

inline const QString kSeparator = QStringLiteral(" ------------------------------------------");

// A value line of this page: the name filled with blanks to 28 characters.
inline QString Value(const QString& name, const QString& value) {
    return QStringLiteral(" %1: %2").arg(name, -28).arg(value);
}

inline ShownBox ErrorBox(const QString& text) {
    return {QStringLiteral("error"), ApplicationTitle(), text};
}
inline ShownBox WarningBox(const QString& text) {
    return {QStringLiteral("warning"), QStringLiteral("Внимание"), text};
}
inline ShownBox Question(const QString& text) {
    return {QStringLiteral("confirm"), QStringLiteral("Внимание"), text};
}
inline const ShownBox kInvalidINNBox = WarningBox(QStringLiteral("Введен некорректный ИНН"));

// An OLE date-time built independently of the program's own conversions.
inline TDateTime OleDate(int year, int month, int day) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}
inline TDateTime OleTime(int hour, int minute, int second) {
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

template <class T> T* ChildOf(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Key by key as a keyboard types, Cyrillic letters included (QTest::keyClicks knows only ASCII).
inline void TypeKeys(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// The operator's hands on a form: typing replaces a field's text key by key, ticking clicks the box's
// square, pressing clicks the button.
inline void TypeInto(QWidget* form, const char* edit, const QString& text) {
    QLineEdit* field = ChildOf<QLineEdit>(form, edit);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    TypeKeys(field, text);
}
inline void PressOn(QWidget* form, const char* button) {
    QTest::mouseClick(ChildOf<QPushButton>(form, button), Qt::LeftButton);
}
inline void TickOn(QWidget* form, const char* box) {
    QCheckBox* check = ChildOf<QCheckBox>(form, box);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
}
inline QString TextOf(QWidget* form, const char* edit) {
    return ChildOf<QLineEdit>(form, edit)->text();
}

// Where the keys go: the form's focused control, or the form itself.
inline QWidget* FocusOf(QWidget* form) {
    QWidget* focused = form->focusWidget();
    return focused ? focused : form;
}

// Runs the operator's steps inside the RNM dialog once it is open modally. Steps that leave it open
// are followed by "Отмена", so a failing test never waits on the dialog.
class RNMDialogOperator {
public:
    explicit RNMDialogOperator(std::function<void(TfmRNM&)> steps) : FSteps(std::move(steps)) { Schedule(); }

    bool Ran() const { return FRan; }
    // Whether the steps left the dialog open.
    bool LeftOpen() const { return FLeftOpen; }

private:
    void Schedule() {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<TfmRNM*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++FAttempts < 500)
                    Schedule();
                return;
            }
            FRan = true;
            FSteps(*dialog);
            FLeftOpen = dialog->isVisible();
            if (FLeftOpen)
                dialog->reject();
        });
    }

    std::function<void(TfmRNM&)> FSteps;
    int FAttempts = 0;
    bool FRan = false;
    bool FLeftOpen = false;
};

class RegistrationPageTest : public testing::Test {
protected:
    void SetUp() override {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    QLineEdit* Edit(const char* name) { return ChildOf<QLineEdit>(&page, name); }
    QCheckBox* Box(const char* name) { return ChildOf<QCheckBox>(&page, name); }
    QPushButton* Button(const char* name) { return ChildOf<QPushButton>(&page, name); }
    QComboBox* ReasonList() { return ChildOf<QComboBox>(&page, "cbReasonCode"); }
    TMemo* Memo() { return ChildOf<TMemo>(&page, "Memo"); }
    QStringList Lines() { return Memo()->Lines(); }

    void Type(const char* edit, const QString& text) { TypeInto(&page, edit, text); }
    void Tick(const char* box) { TickOn(&page, box); }
    void Press(const char* button) { PressOn(&page, button); }
    void FailMethod(const std::string& method, int32_t code, const std::u16string& description) {
        fake.SetResult(method, code);
        fake.SetValue(DispId::ResultCodeDescription, OleVariant(description));
    }

    RecordingMessageBoxes boxes;
    FakeDriverScope scope;
    FakeDispatch& fake = scope.Fake();
    TfmRegistration page;
};
