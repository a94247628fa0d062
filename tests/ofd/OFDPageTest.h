#pragma once
// What every OFD settings page test needs: a scripted driver whose n-th table call can be made to fail,
// recorded message boxes and file dialogs, the page on screen, and its edits and buttons by name.

#include "driver/DefaultBackend.h"
#include "driver/untDriver.h"
#include "pages/fmuOFDParams.h"
#include "platform/widgets/AppTitle.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <utility>

// Readable failure output for what the tests compare.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const ShownBox& box, std::ostream* os) {
    *os << box.kind.toStdString() << " box \"" << box.title.toStdString() << "\": \""
        << box.text.toStdString() << '"';
}

// The fourteen edits in row order; the first ten are the editable ones.
inline const QStringList kEditNames = {
    "edtOFDServer", "edtOFDPort", "edtOFDTimeout", "edtUser",     "edtOperator",
    "edtAddress",   "edtOFDName", "edtOFDUrl",     "edtINNOFD",   "edtTaxOfficeURL",
    "edtKKTSerial", "edtINN",     "edtRNM",        "edtFNSerial",
};

// Texts that no read or load would produce, to see which edits a failure left alone.
inline QStringList OldTexts() {
    QStringList texts;
    for (int row = 1; row <= 14; ++row)
        texts << QStringLiteral("прежний текст %1").arg(row);
    return texts;
}

// The scripted fake, where additionally the n-th call of a method (counted from 1) answers a result
// code of its own: a read or write that fails part way.
class CountingFake : public FakeDispatch {
public:
    std::map<std::pair<std::string, int>, int32_t> FailingCalls;

    // How often the method was called since the fake was made, whatever became of the log.
    int Count(const std::string& method) const {
        const auto it = FCounts.find(method);
        return it == FCounts.end() ? 0 : it->second;
    }

    int32_t CallMethod(std::string_view name) override {
        const std::string method(name);
        const int occurrence = ++FCounts[method];
        const int32_t scripted = FakeDispatch::CallMethod(name);
        const auto failing = FailingCalls.find({method, occurrence});
        return failing == FailingCalls.end() ? scripted : failing->second;
    }

private:
    std::map<std::string, int> FCounts;
};

class CountingFakeScope {
public:
    CountingFakeScope() {
        FreeDriver();
        SetDriverBackendFactory([this] {
            auto fake = std::make_unique<CountingFake>();
            FFake = fake.get();
            return fake;
        });
        CreateDriver();
    }
    ~CountingFakeScope() {
        FreeDriver();
        SetDriverBackendFactory(CreateDefaultBackend);
    }
    CountingFakeScope(const CountingFakeScope&) = delete;
    CountingFakeScope& operator=(const CountingFakeScope&) = delete;

    CountingFake& Fake() { return *FFake; }

private:
    CountingFake* FFake = nullptr;
};

class OFDPageTest : public testing::Test {
protected:
    void SetUp() override {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    QLineEdit* Edit(const QString& name) { return page.findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return page.findChild<QPushButton*>(QLatin1String(name)); }
    void Press(const char* name) {
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList Texts() {
        QStringList texts;
        for (const QString& name : kEditNames)
            texts << Edit(name)->text();
        return texts;
    }
    void SetTexts(const QStringList& texts) {
        for (qsizetype row = 0; row < kEditNames.size(); ++row)
            Edit(kEditNames[row])->setText(texts.value(row));
    }
    // The n-th call of the method answers the code, and the driver describes the code so.
    void FailCall(const std::string& method, int occurrence, int32_t code,
                  const std::u16string& description) {
        fake.FailingCalls[{method, occurrence}] = code;
        fake.SetValue(DispId::ResultCodeDescription, OleVariant(description));
    }
    // The default error display as the operator sees it.
    static ShownBox ErrorBox(const QString& text) {
        return {QStringLiteral("error"), ApplicationTitle(), text};
    }
    static ShownBox SuccessBox() {
        return {QStringLiteral("information"), ApplicationTitle(),
                QStringLiteral("Настройки успешно записаны!")};
    }

    RecordingMessageBoxes boxes;
    CountingFakeScope scope;
    CountingFake& fake = scope.Fake();
    TfmOFDParams page;
};
