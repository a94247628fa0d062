#pragma once
// What every Connection page test needs: a scripted driver, recorded message boxes, the page shown on
// screen, and ways to press its buttons and read its memo as the operator would.

#include "driver/untDriver.h"
#include "pages/fmuConnection.h"
#include "platform/widgets/AppTitle.h"
#include "platform/widgets/ReportMemo.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QDate>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// An OLE date-time built independently of the program's own conversions.
inline TDateTime OleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

inline TDateTime OleTime(int hour, int minute, int second) {
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

inline const QString kSeparator = QStringLiteral(" ------------------------------------------");

// A driver method that fails during a report, and how much of the report stays.
struct FailurePoint {
    const char* method;
    int32_t code;
    std::u16string description;
    QString message; // as the error display shows it
    qsizetype linesLeft;
};

class ConnectionPageTest : public testing::Test {
protected:
    void SetUp() override {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    TMemo* Memo() { return page.findChild<TMemo*>(QStringLiteral("Memo")); }
    QStringList Lines() { return Memo()->Lines(); }
    QPushButton* Button(const char* name) { return page.findChild<QPushButton*>(QLatin1String(name)); }
    void Press(const char* name) {
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void FailMethod(const std::string& method, int32_t code, const std::u16string& description) {
        fake.SetResult(method, code);
        fake.SetValue(DispId::ResultCodeDescription, OleVariant(description));
    }
    // The default error display as the operator sees it.
    static ShownBox ErrorBox(const QString& text) {
        return {QStringLiteral("error"), ApplicationTitle(), text};
    }
    // Presses the button with the failure's method failing: the report keeps exactly its first lines up to
    // the failure, one error box shows the driver's message, the memo redraws once and the bracket is done.
    void ExpectReportStopsAt(const FailurePoint& failure, const char* button, const QStringList& report);

    RecordingMessageBoxes boxes;
    FakeDriverScope scope;
    FakeDispatch& fake = scope.Fake();
    TfmConnection page;
};

// Whether the lines hold the run as consecutive lines, with the report shown when they do not.
inline testing::AssertionResult ContainsRun(const QStringList& lines, const QStringList& run) {
    for (qsizetype start = 0; start + run.size() <= lines.size(); ++start)
        if (lines.mid(start, run.size()) == run)
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the run\n  " << run.join("\n  ").toStdString()
                                       << "\nis not in the report\n  " << lines.join("\n  ").toStdString();
}

// After a report, whatever its end: the bracket closed, the caret at the very start, nothing selected.
inline testing::AssertionResult ReportFinished(TMemo* memo) {
    if (memo->InUpdate())
        return testing::AssertionFailure() << "the memo is still inside an update bracket";
    if (memo->textCursor().position() != 0 || memo->textCursor().hasSelection())
        return testing::AssertionFailure() << "caret at " << memo->textCursor().position();
    return testing::AssertionSuccess();
}

inline void ConnectionPageTest::ExpectReportStopsAt(const FailurePoint& failure, const char* button,
                                                    const QStringList& report) {
    FailMethod(failure.method, failure.code, failure.description);
    Memo()->AddLine(QStringLiteral("предыдущий отчет"));
    const int redraws = Memo()->RedrawCount();

    Press(button);

    EXPECT_EQ(Lines(), report.mid(0, failure.linesLeft));
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(failure.message)}));
    EXPECT_EQ(fake.Calls().back(), failure.method);
    EXPECT_EQ(Memo()->RedrawCount(), redraws + 1);
    EXPECT_TRUE(ReportFinished(Memo()));
}
