// The OFD settings page against the simulated register, made the way the program makes its driver:
// read, change, write and read back; a value the register refuses; a template carried from one
// register's page to the register. The register keeps its state in a temporary data folder.

#include "OFDPageTest.h"

#include "driver/DefaultBackend.h"
#include "driver/untDriver.h"
#include "emulator/EmulatorSettings.h"
#include "emulator/ResultCodes.h"
#include "pages/fmuOFDParams.h"
#include "platform/widgets/AppTitle.h"
#include "platform/widgets/QtText.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class EmulatorOFDTest : public testing::Test {
protected:
    // The data folder must be in the environment before the driver is made, or the register would
    // keep its state outside the temporary folder. The page itself is a fixture member, so it is
    // built before there is a driver and only shown after.
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        SetDriverBackendFactory(CreateDefaultBackend);
        CreateDriver();
        ASSERT_NE(Driver, nullptr);
        // A borrowed view of the driver's own backend, used to look at the register's state
        // directly. It is valid only until FreeDriver().
        settings = dynamic_cast<EmulatorSettings*>(&Driver->Backend());
        ASSERT_NE(settings, nullptr);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    void TearDown() override {
        // The driver goes while the variable still names the temporary folder. The folder itself
        // is removed later, with the fixture's members.
        FreeDriver();
        qputenv("XDG_DATA_HOME", previousDataHome);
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
    // Sets as many rows as there are texts and leaves the rest alone: the ten texts of kShop don't
    // touch the four read-only rows.
    void SetTexts(const QStringList& texts) {
        for (qsizetype row = 0; row < texts.size(); ++row)
            Edit(kEditNames[row])->setText(texts[row]);
    }
    // The register's own values in the order of the page's rows.
    QStringList RegisterTexts() {
        // Read from the emulator's state and not through the page, so a page that wrote and read
        // the same wrong field would still be caught.
        const DeviceState& state = settings->State();
        const TableValues& t = state.tables;
        return {ToQString(t.ofdServer),
                QString::number(t.ofdPort),
                QString::number(t.ofdTimeout),
                ToQString(t.user),
                ToQString(t.operatorName),
                ToQString(t.address),
                ToQString(t.ofdName),
                ToQString(t.ofdUrl),
                ToQString(t.ofdInn),
                ToQString(t.taxOfficeUrl),
                ToQString(state.serialNumber),
                ToQString(t.inn),
                ToQString(t.rnm),
                ToQString(state.fiscalDrive.serialNumber)};
    }
    // The beginning of the page's error text: the code's number, then its description. The tests
    // match it with startsWith, so the page may add details after it.
    static QString Refusal(ResultCode code) {
        return QStringLiteral("Ошибка %1, %2")
            .arg(static_cast<int>(code))
            .arg(ToQString(DescribeResultCode(code)));
    }

    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    // Declared before the page, so it is destroyed after it.
    RecordingMessageBoxes boxes;
    EmulatorSettings* settings = nullptr;
    TfmOFDParams page;
};

// Server ofd.example:7777 with timeout 90 for the shop "Магазин" at ул. Центральная 1.
const QStringList kShop = {"ofd.example",       "7777",  "90",       "Магазин",    "Оператор 1",
                           "ул. Центральная 1", "ОФД 1", "ofd-site", "7707083893", "tax-site"};

TEST_F(EmulatorOFDTest, ReadChangeWriteAndReadBack) {
    Press("btnRead");
    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    EXPECT_EQ(Texts(), RegisterTexts());
    // Without this, the comparison above would also pass if the page and the register were both
    // empty.
    EXPECT_FALSE(Edit("edtKKTSerial")->text().isEmpty());
    // Rows 10 to 13, counted from 0, are the read-only ones that identify the register. A write
    // must leave them as they are, so they complete the ten shop texts to the expected fourteen.
    const QStringList identity = Texts().mid(10);

    SetTexts(kShop);
    Press("btnWrite");
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({{"information", ApplicationTitle(), "Настройки успешно записаны!"}}));
    EXPECT_EQ(RegisterTexts(), kShop + identity);

    // Every row gets a wrong text, the read-only ones too, so the comparison below passes only if
    // the read really fills all fourteen.
    SetTexts(QStringList(14, "прежний текст"));
    // Drops the box of the write, so that the check below speaks for the second read alone.
    boxes.Shown.clear();
    Press("btnRead");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Texts(), kShop + identity);
}

TEST_F(EmulatorOFDTest, APortTheRegisterRefusesShowsItsErrorAndStopsThere) {
    Press("btnRead");
    const QStringList before = RegisterTexts();
    QStringList typed = kShop;
    // The greatest port is 65535. The port is the second row, so only the server has been written
    // when the register refuses it.
    typed[1] = "70000";
    SetTexts(typed);

    Press("btnWrite");

    // Exactly one box: the error must not be followed by the success message.
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown.front().kind, "error");
    EXPECT_TRUE(boxes.Shown.front().text.startsWith(Refusal(ResultCode::ValueOutOfRange)))
        << boxes.Shown.front().text.toStdString();
    EXPECT_TRUE(boxes.Shown.front().text.contains("65535")) << boxes.Shown.front().text.toStdString();
    // the server before it is written, nothing after it
    QStringList expected = before;
    expected[0] = "ofd.example";
    EXPECT_EQ(RegisterTexts(), expected);
}

TEST_F(EmulatorOFDTest, ATooLongOFDINNIsRefusedAfterTheFieldsBeforeIt) {
    Press("btnRead");
    const QStringList before = RegisterTexts();
    QStringList typed = kShop;
    // Thirteen digits in place of ten, at row 8. Rows 0 to 7 are written before the refusal, and
    // rows 8 to 13 must keep what the register had.
    typed[8] = "7707083893000";
    SetTexts(typed);

    Press("btnWrite");

    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown.front().text.startsWith(Refusal(ResultCode::TextTooLong)))
        << boxes.Shown.front().text.toStdString();
    EXPECT_EQ(RegisterTexts(), typed.mid(0, 8) + before.mid(8));
}

TEST_F(EmulatorOFDTest, ATemplateCarriesTheSettingsToTheRegister) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("shop.xml");
    // Nothing has been read yet, so the four read-only rows are empty when the template is saved.
    SetTexts(kShop);
    // Queued before the press, because the file dialog takes its answer from here.
    boxes.FileNames.push_back(path);
    Press("btnSaveFile");

    // the page of the next register: read it, then apply the template
    Press("btnRead");
    // Taken before the template is opened, since opening it empties these rows.
    const QStringList identity = Texts().mid(10);
    boxes.FileNames.push_back(path);
    Press("btnOpenFile");
    // QStringList(4) is four empty texts: the template fills the ten editable rows and clears the
    // identity of the register read before.
    EXPECT_EQ(Texts(), kShop + QStringList(4));
    Press("btnWrite");

    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({{"information", ApplicationTitle(), "Настройки успешно записаны!"}}));
    // The register keeps its identity although the page's last four rows were empty during the
    // write.
    EXPECT_EQ(RegisterTexts(), kShop + identity);
}

} // namespace
