// A new user's first registration against the simulated register, through the window's widgets only:
// the RNM generated in the dialog from the register's own serial number, registration, its results,
// a re-registration for a change of settings, closing the fiscal mode, and the Connection page's drive
// report afterwards. Numbers the register assigns are read from its own reports, never assumed. The
// register keeps its state in a temporary data folder, never in the user's.

#include "RegistrationTest.h"

#include "pages/fmuConnection.h"
#include "support/gui_SimulatedRegisterDriver.h"

#include <QRegularExpression>

namespace {

const QString kINN = QStringLiteral("7707083893");
const QRegularExpression kNumber(QStringLiteral("^\\d+$"));

// The value of the line that names it, in a report whose names are filled to the width.
QString ValueIn(const QStringList& lines, const QString& name, int width) {
    const QString head = QStringLiteral(" %1: ").arg(name, -width);
    for (const QString& line : lines)
        if (line.startsWith(head))
            return line.mid(head.size());
    ADD_FAILURE() << "no line " << head.toStdString() << " in\n" << lines.join("\n").toStdString();
    return {};
}

class EmulatorRegistrationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(simulated.Start());
        connection.show();
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    QStringList Lines(QWidget* form) { return ChildOf<TMemo>(form, "Memo")->Lines(); }
    // Presses an action button and answers its question with OK; only the question may show.
    QStringList Act(const char* button) {
        boxes.Shown.clear();
        boxes.ConfirmAnswers = {true};
        PressOn(&page, button);
        for (const ShownBox& box : boxes.Shown)
            EXPECT_EQ(box.kind, "confirm") << button << ": " << box.text.toStdString();
        return Lines(&page);
    }
    QStringList ConnectionReport(const char* button) {
        boxes.Shown.clear();
        PressOn(&connection, button);
        EXPECT_TRUE(boxes.Shown.isEmpty()) << button;
        return Lines(&connection);
    }
    QString LastDocumentNumber() {
        return ValueIn(ConnectionReport("btnGetFNStatus"), "Номер последнего ФД", 26);
    }
    // A document report: its bare title, the separator, the document's number and fiscal sign.
    void ExpectDocumentReport(const QStringList& lines, const QString& title, const QString& documentName) {
        ASSERT_EQ(lines.size(), 4) << lines.join("\n").toStdString();
        EXPECT_EQ(lines[0], title);
        EXPECT_EQ(lines[1], kSeparator);
        EXPECT_TRUE(kNumber.match(ValueIn(lines, documentName, 28)).hasMatch()) << lines[2].toStdString();
        EXPECT_TRUE(kNumber.match(ValueIn(lines, "Фискальный признак", 28)).hasMatch())
            << lines[3].toStdString();
    }
    // The registration data the drive reports; the date and time are those of its last document.
    void ExpectResults(const QString& rnm, const QString& tax, const QString& workMode, const QString& reason,
                       const QStringList& documentReport, const QString& documentName) {
        const QStringList lines = Act("btnGetFiscalResult");
        ASSERT_EQ(lines.size(), 11) << lines.join("\n").toStdString();
        EXPECT_EQ(lines[0], " Итоги регистрации");
        EXPECT_EQ(lines[1], kSeparator);
        EXPECT_EQ(lines[2], Value("ИНН", kINN));
        EXPECT_EQ(lines[3], Value("Рег. номер ККТ", rnm));
        EXPECT_EQ(lines[4], Value("Код Сист. налогообложения", tax));
        EXPECT_EQ(lines[5], Value("Режим работы", workMode));
        EXPECT_EQ(lines[8], Value("Код причины перерегистрации", reason));
        EXPECT_EQ(lines[9], Value("Номер ФД", ValueIn(documentReport, documentName, 28)));
        EXPECT_EQ(lines[10], Value("Фискальный признак", ValueIn(documentReport, "Фискальный признак", 28)));
        const QString driveDateTime = ValueIn(ConnectionReport("btnGetFNStatus"), "Дата и время ФН", 26);
        EXPECT_EQ(driveDateTime, ValueIn(lines, "Дата", 28) + " " + ValueIn(lines, "Время", 28));
    }

    SimulatedRegisterDriver simulated;
    RecordingMessageBoxes boxes;
    TfmConnection connection;
    TfmRegistration page;
};

TEST_F(EmulatorRegistrationTest, RegisterReadResultsReRegisterAndCloseTheFiscalMode) {
    const QString serialNumber = ValueIn(ConnectionReport("btnGetStatus"), "Заводской номер", 26);
    ASSERT_FALSE(serialNumber.isEmpty());

    // The RNM from register number 1234, the INN typed on the page and the serial number read.
    TypeInto(&page, "edtINN", kINN);
    QString serialInDialog;
    QString rnmInDialog;
    RNMDialogOperator hands([&](TfmRNM& dialog) {
        TypeInto(&dialog, "edtKKTNumber", "1234");
        PressOn(&dialog, "btnReadSerial");
        serialInDialog = TextOf(&dialog, "edtSerial");
        PressOn(&dialog, "btnOK");
        rnmInDialog = TextOf(&dialog, "edtRNM");
        PressOn(&dialog, "btnGenerate");
    });
    PressOn(&page, "btnGetRNM");
    ASSERT_TRUE(hands.Ran());
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(serialInDialog, serialNumber);
    const QString rnm = TextOf(&page, "edtRNM");
    EXPECT_EQ(rnm, rnmInDialog);
    EXPECT_EQ(rnm, QString::fromStdU16String(
                       BuildRNM(u"1234", kINN.toStdU16String(), serialNumber.toStdU16String())));

    // ОСН and УСН доход; the autonomous mode, which needs no OFD settings
    for (const char* box : {"chkTax0", "chkTax1", "chkWorkMode1"})
        TickOn(&page, box);
    // The registration report names the user and the settlement address: without them the register
    // refuses and says which field is missing.
    boxes.Shown.clear();
    boxes.ConfirmAnswers = {true};
    PressOn(&page, "btnFNRegistration");
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Shown[1].kind, "error");
    EXPECT_EQ(boxes.Shown[1].text, "Ошибка 58, Не задано наименование пользователя (поле 7 таблицы 18): без "
                                   "него отчет о регистрации невозможен. Заполните поле «Пользователь» на "
                                   "странице «Настройки ОФД» и запишите настройки в ККТ.");
    WriteTableStr(18, 7, u"ООО «Ромашка»");
    WriteTableStr(18, 9, u"г. Москва, ул. Тверская, д. 1");
    const QStringList registration = Act("btnFNRegistration");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Question("Произвести регистрацию ККТ?")}));
    ExpectDocumentReport(registration, "Регистрация ККТ", "Номер ФД");
    EXPECT_EQ(LastDocumentNumber(), ValueIn(registration, "Номер ФД", 28));
    EXPECT_EQ(ValueIn(ConnectionReport("btnGetFNStatus"), "  Открыт фискальный режим", 26), "[да]");
    ExpectResults(rnm, "3", "2", "0", registration, "Номер ФД");

    // A change of settings: Автоматический режим as well, reason 4.
    QComboBox* reasons = ChildOf<QComboBox>(&page, "cbReasonCode");
    reasons->setFocus();
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(reasons, Qt::Key_Down);
    ASSERT_EQ(reasons->currentText(), "4. Изменение настроек ККТ");
    TickOn(&page, "chkWorkMode2");
    const QStringList reRegistration = Act("btnFNReRegistration");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Question("Произвести перерегистрацию ККТ?")}));
    ExpectDocumentReport(reRegistration, "Перерегистрация ККТ", "Номер ФД");
    EXPECT_NE(ValueIn(reRegistration, "Номер ФД", 28), ValueIn(registration, "Номер ФД", 28));
    EXPECT_EQ(LastDocumentNumber(), ValueIn(reRegistration, "Номер ФД", 28));
    // The drive counts its registration among these reports, so one re-registration makes two.
    EXPECT_EQ(ValueIn(ConnectionReport("btnGetFNStatus"), "Выполнено отчетов о перерегистрации", 26), "2");
    ExpectResults(rnm, "3", "6", "4", reRegistration, "Номер ФД");

    const QStringList closing = Act("btnCloseFiscal");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Question("Произвести закрытие фискального режима?")}));
    ExpectDocumentReport(closing, "Закрытие фискального режима", "Номер фискального документа");
    EXPECT_EQ(LastDocumentNumber(), ValueIn(closing, "Номер фискального документа", 28));

    const QStringList drive = ConnectionReport("btnGetFNStatus");
    EXPECT_EQ(ValueIn(drive, "  Закрыт фискальный режим", 26), "[да]");
}

} // namespace
