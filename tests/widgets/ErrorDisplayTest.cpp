// The default error display and the guard around every event handler: what the operator reads in the
// box, and that the window keeps working after an error.

#include "platform/widgets/ErrorDisplay.h"
#include "QtPrinters.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/AppTitle.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The executable's file name without extension is the application's title.
const QString kTitle = QStringLiteral("test_widgets");

// ShownBox compares member by member, so a test that expects this box checks the kind and the
// title as well as the text.
ShownBox ErrorBox(const QString& text) {
    return {QStringLiteral("error"), kTitle, text};
}

struct FullStopCase {
    QString message;
    QString shown;
};

// The comparison is strict: "Готово." ends in 2Eh itself and gets no second point, while "Ошибка
// 5, " ends in a blank (20h) and stays as it is. An empty message has no last character to compare
// and stays empty.
TEST(ErrorDisplayText, AddsAFullStopWhenTheLastCharacterSortsAfterThePoint) {
    // Characters compare by their code: "!" (21h), ")" (29h), "," (2Ch), "-" (2Dh) and the blank sort
    // before "." (2Eh); "/", digits, ":", "?", letters and Cyrillic after it.
    const FullStopCase cases[] = {
        {QStringLiteral("Ошибка -1, Нет связи"), QStringLiteral("Ошибка -1, Нет связи.")},
        {QStringLiteral("'' is not a valid integer value"),
         QStringLiteral("'' is not a valid integer value.")},
        {QStringLiteral("Ошибка 5"), QStringLiteral("Ошибка 5.")},
        {QStringLiteral("Адрес:"), QStringLiteral("Адрес:.")},
        {QStringLiteral("Продолжить?"), QStringLiteral("Продолжить?.")},
        {QStringLiteral("C:/"), QStringLiteral("C:/.")},
        {QStringLiteral("Готово."), QStringLiteral("Готово.")},
        {QStringLiteral("Внимание!"), QStringLiteral("Внимание!")},
        {QStringLiteral("List index out of bounds (5)"), QStringLiteral("List index out of bounds (5)")},
        {QStringLiteral("Ошибка 5, "), QStringLiteral("Ошибка 5, ")},
        {QStringLiteral("a,"), QStringLiteral("a,")},
        {QStringLiteral("a-"), QStringLiteral("a-")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorDisplayText(c.message), c.shown) << c.message.toStdString();
}

// The expected boxes in this file carry the same title, so renaming the test executable means
// changing kTitle too.
TEST(ApplicationTitle, IsTheExecutablesName) {
    EXPECT_EQ(ApplicationTitle(), kTitle);
}

TEST(RunGuarded, ShowsTheEscapingErrorOnceWithTheTitle) {
    // Declared before the first guarded call, so that the errors are recorded here instead of
    // opening a window.
    RecordingMessageBoxes boxes;
    RunGuarded([] { throw Exception(u"Ошибка -1, Нет связи"); });
    RunGuarded([] { StrToInt(u""); });
    RunGuarded([] { throw std::runtime_error("bad"); });
    // An int carries no message text, so the box shows the fixed "Неизвестная ошибка." instead.
    RunGuarded([] { throw 42; });
    // Nothing is thrown here, so five guarded calls leave four boxes.
    RunGuarded([] {});
    EXPECT_EQ(boxes.Shown, (QList<ShownBox>{ErrorBox(QStringLiteral("Ошибка -1, Нет связи.")),
                                            ErrorBox(QStringLiteral("'' is not a valid integer value.")),
                                            ErrorBox(QStringLiteral("bad.")),
                                            ErrorBox(QStringLiteral("Неизвестная ошибка."))}));
}

TEST(ConnectGuarded, ButtonStaysUsableAfterAnError) {
    RecordingMessageBoxes boxes;
    QPushButton button;
    int clicks = 0;
    ConnectGuarded(&button, &QPushButton::clicked, &button, [&](bool) {
        // Counted before the throw, so the failing click counts too and the second click finds 2
        // and passes.
        ++clicks;
        if (clicks == 1)
            throw Exception(u"Ошибка 2, Команда не поддерживается");
    });
    button.click();
    ASSERT_EQ(boxes.Shown, QList<ShownBox>{ErrorBox(QStringLiteral("Ошибка 2, Команда не поддерживается."))});
    // The connection has to outlive the error: the handler runs again, and the box count stays at
    // 1 because this run does not throw.
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.Shown.size(), 1);
}

TEST(ConnectGuarded, HandlerGetsTheSignalsArguments) {
    RecordingMessageBoxes boxes;
    QSpinBox spin;
    // A spin box starts with the range 0 to 99, which would turn -5 into 0 and the handler would
    // never throw.
    spin.setRange(-100, 100);
    QList<int> values;
    // valueChanged is overloaded in Qt 5, hence the explicit choice of the int signal.
    ConnectGuarded(&spin, qOverload<int>(&QSpinBox::valueChanged), &spin, [&](int value) {
        // Stored before the check, so -5 appears in the list although its call ends in an error.
        values << value;
        if (value < 0)
            throw EConvertError(u"'-5' is not a valid integer value");
    });
    // Each value differs from the one before, since setting an equal value emits no signal; 9
    // shows that the handler still runs after the error.
    spin.setValue(7);
    spin.setValue(-5);
    spin.setValue(9);
    EXPECT_EQ(values, (QList<int>{7, -5, 9}));
    EXPECT_EQ(boxes.Shown, QList<ShownBox>{ErrorBox(QStringLiteral("'-5' is not a valid integer value."))});
}

} // namespace
