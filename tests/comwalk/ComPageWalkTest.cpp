// The Connection and OFD settings pages against the program's own backend of a Windows build, the
// installed control through COM: here the test COM server, a factory-fresh simulated register behind
// IDispatch (serial number 00107700001234), so every property and method of the walk crosses COM. The
// assertions are those of the walks against the simulated register made in process; what those read
// from the register's state is taken from the factory state the server starts from.

#include "../connection/ExpectedReports.h"
#include "../ofd/OFDPageTest.h"

#include "support/gui_SimulatedRegisterDriver.h"

namespace {

// What the server's register starts from; its clock is the machine's, so only the parts that do not
// depend on the time are taken from here.
const DeviceState kFactory = FactoryState(0);

class ComPageWalk : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(overCom.Start()); }

    SimulatedRegisterDriver overCom;
    RecordingMessageBoxes boxes;
};

class ComConnectionWalk : public ComPageWalk {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComPageWalk::SetUp());
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    QStringList Report(const char* button) {
        auto* pressed = page.findChild<QPushButton*>(QLatin1String(button));
        EXPECT_NE(pressed, nullptr) << button;
        if (pressed)
            QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
        return page.findChild<TMemo*>(QStringLiteral("Memo"))->Lines();
    }

    TfmConnection page;
};

TEST_F(ComConnectionWalk, RegisterStatusReportOfRegister00107700001234) {
    const QStringList lines = Report("btnGetStatus");
    ASSERT_EQ(lines.size(), 36) << lines.join("\n").toStdString();
    // The date and time crossed COM as an OLE date and are shown in the fixed regional formats.
    EXPECT_EQ(WithClockLinesMasked(lines), ExpectedStatusReport(kFactory));
}

TEST_F(ComConnectionWalk, FiscalDriveReportOfDrive9961000100004321) {
    QStringList lines = Report("btnGetFNStatus");
    ASSERT_EQ(lines.size(), 23) << lines.join("\n").toStdString();
    // The drive's validity runs from the day the server made it.
    EXPECT_TRUE(
        QRegularExpression(R"(^ Срок действия ФН {10}: \d\d\.\d\d\.\d{4}$)").match(lines[19]).hasMatch())
        << lines[19].toStdString();
    lines[19] = ReportValue("Срок действия ФН", "<valid until>");
    EXPECT_EQ(lines, ExpectedNewDriveReport(kFactory, "<valid until>"));
}

class ComOFDWalk : public ComPageWalk {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComPageWalk::SetUp());
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    QLineEdit* Edit(const QString& name) { return page.findChild<QLineEdit*>(name); }
    void Press(const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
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
        for (qsizetype row = 0; row < texts.size(); ++row)
            Edit(kEditNames[row])->setText(texts[row]);
    }

    TfmOFDParams page;
};

TEST_F(ComOFDWalk, ReadWriteAndReadBackRegister00107700001234) {
    Press("btnRead");
    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    const TableValues& t = kFactory.tables;
    const QStringList identity = {"00107700001234", ToQString(t.inn), ToQString(t.rnm), "9961000100004321"};
    EXPECT_EQ(Texts(), QStringList({ToQString(t.ofdServer), "7790", "60", ToQString(t.user),
                                    ToQString(t.operatorName), ToQString(t.address), ToQString(t.ofdName),
                                    ToQString(t.ofdUrl), ToQString(t.ofdInn), ToQString(t.taxOfficeUrl)}) +
                           identity);

    // Server ofd.example:7777 with timeout 90 for the shop "Магазин" at ул. Центральная 1.
    const QStringList shop = {"ofd.example",       "7777",  "90",       "Магазин",    "Оператор 1",
                              "ул. Центральная 1", "ОФД 1", "ofd-site", "7707083893", "tax-site"};
    SetTexts(shop);
    Press("btnWrite");
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({{"information", ApplicationTitle(), "Настройки успешно записаны!"}}));

    QStringList former;
    for (int row = 0; row < 14; ++row)
        former << QStringLiteral("прежний текст");
    SetTexts(former);
    boxes.Shown.clear();
    Press("btnRead");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Texts(), shop + identity);
}

} // namespace
