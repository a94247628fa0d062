// The page's actions against the scripted driver: exactly what each puts, calls and reads, in order;
// the INN test and the question that come first; and where a refusal or a missing driver stops it.

#include "RegistrationTest.h"

namespace {

using Log = std::vector<std::string>;

// Marks a memo line from before the action under test: finding it afterwards means the memo was
// left alone, finding nothing means it was emptied.
const QString kPreviousReport = QStringLiteral(" отчет, который должен остаться");

// Starts each test from a filled page whose INN passes the check, so that any stop comes from what
// the test itself changes.
class RegistrationActionsTest : public RegistrationPageTest {
protected:
    void SetUp() override {
        RegistrationPageTest::SetUp();
        // INN 1234567894, RNM of register 1234 with serial 12345678, ОСН and ЕНВД, Шифрование and
        // Автоматический режим
        Type("edtINN", "1234567894");
        Type("edtRNM", "0000001234057849");
        // The four boxes give the codes the logs below expect: chkTax0 and chkTax3 make 1 + 8 = 9,
        // chkWorkMode0 and chkWorkMode2 make 1 + 4 = 5.
        for (const char* box : {"chkTax0", "chkTax3", "chkWorkMode0", "chkWorkMode2"})
            Tick(box);
        Memo()->AddLine(kPreviousReport);
    }
};

// These four puts, in this order, open both registration and re-registration. They mirror what
// SetUp enters, so the two must change together. The definition has to stay above kActions, whose
// initialiser copies it: objects in one source file are initialised in the order they are defined.
const Log kRegistrationPuts = {"put INN=1234567894", "put KKTRegistrationNumber=0000001234057849",
                               "put TaxType=9", "put WorkMode=5"};

// Takes the first log by value and appends to that copy, so kRegistrationPuts stays intact for its
// second use.
Log Joined(Log first, const Log& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// One button with the question it asks, if it asks one, and the full driver log expected when the
// answer is yes and the call succeeds.
struct Action {
    const char* button;
    std::optional<QString> question;
    Log log;
};

// Only the first two actions put properties before their call. Re-registration adds the reason
// code as a fifth put, which is 1 here because the list stands on its first entry.
const Action kActions[] = {
    {"btnFNRegistration", QStringLiteral("Произвести регистрацию ККТ?"),
     Joined(kRegistrationPuts, {"call FNBuildRegistrationReport", "get DocumentNumber", "get FiscalSign"})},
    {"btnFNReRegistration", QStringLiteral("Произвести перерегистрацию ККТ?"),
     Joined(kRegistrationPuts, {"put RegistrationReasonCode=1", "call FNBuildReregistrationReport",
                                "get DocumentNumber", "get FiscalSign"})},
    {"btnGetFiscalResult",
     std::nullopt,
     {"call FNGetFiscalizationResult", "get INN", "get KKTRegistrationNumber", "get TaxType", "get WorkMode",
      "get Date", "get Time", "get RegistrationReasonCode", "get DocumentNumber", "get FiscalSign"}},
    {"btnCloseFiscal",
     QStringLiteral("Произвести закрытие фискального режима?"),
     {"call FNCloseFiscalMode", "get DocumentNumber", "get FiscalSign"}},
};

// Compares whole logs, so an extra, missing or reordered driver access fails as surely as a wrong
// value.
TEST_F(RegistrationActionsTest, EachActionPutsCallsAndReadsExactlyThisInOrder) {
    for (const Action& action : kActions) {
        fake.Log.clear();
        boxes.Shown.clear();
        // One yes is prepared for every action, even for btnGetFiscalResult, which must finish
        // without showing a box.
        boxes.ConfirmAnswers = {true};
        Press(action.button);
        EXPECT_EQ(fake.Log, action.log) << action.button;
        QList<ShownBox> asked;
        if (action.question)
            asked << Question(*action.question);
        // The exact comparison also proves that a successful action adds no message of its own
        // after the question.
        EXPECT_EQ(boxes.Shown, asked) << action.button;
    }
}

// After a no the memo still holds the old report, so the page may empty it only once the question
// has been answered with yes.
TEST_F(RegistrationActionsTest, CancellingTheQuestionSendsNothingAndKeepsTheReport) {
    for (const Action& action : kActions) {
        if (!action.question)
            continue;
        fake.Log.clear();
        boxes.Shown.clear();
        boxes.ConfirmAnswers = {false};
        Press(action.button);
        EXPECT_TRUE(fake.Log.empty()) << action.button;
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({Question(*action.question)})) << action.button;
        EXPECT_EQ(Lines(), QStringList({kPreviousReport})) << action.button;
    }
}

// The code sent is the zero-based list index plus one: index 0 sends 1 and index 3 sends 4.
TEST_F(RegistrationActionsTest, ReRegistrationSendsThePositionOfTheChosenReason) {
    for (int index = 0; index < 4; ++index) {
        ReasonList()->setCurrentIndex(index);
        fake.Log.clear();
        boxes.ConfirmAnswers = {true};
        Press("btnFNReRegistration");
        // The reason code is the fifth log entry, after the four shared puts. The assertion stops
        // the test before a shorter log is indexed out of range.
        ASSERT_GE(fake.Log.size(), 5u);
        EXPECT_EQ(fake.Log[4], "put RegistrationReasonCode=" + std::to_string(index + 1));
    }
}

// An INN as typed and the boxes it must bring up; since the comparison is exact, the question must
// not be among them.
struct INNCase {
    QString inn;
    QList<ShownBox> shown;
};

TEST_F(RegistrationActionsTest, WithTheINNCheckTickedABadINNStopsBeforeTheQuestion) {
    // 1234567894 ends in the right check digit: the weighted sum of its first nine digits is 279,
    // and 279 mod 11 is 4, so a final 5 fails. Nine and eleven digits are wrong lengths. In
    // 123456789054 the last digit agrees with the eleven before it, but the eleventh should be 4,
    // so only a test of both check digits catches it. The last two cases have a valid length and
    // reach the digit conversion, whose error names the offending character.
    const INNCase cases[] = {
        {"1234567895", {kInvalidINNBox}},
        {"", {kInvalidINNBox}},
        {"123456789", {kInvalidINNBox}},
        {"12345678947", {kInvalidINNBox}},
        {"123456789054", {kInvalidINNBox}},
        {"12345678x4", {ErrorBox("'x' is not a valid integer value.")}},
        {"1234567890Я7", {ErrorBox("'Я' is not a valid integer value.")}},
    };
    for (const char* button : {"btnFNRegistration", "btnFNReRegistration"}) {
        for (const auto& c : cases) {
            Type("edtINN", c.inn);
            fake.Log.clear();
            boxes.Shown.clear();
            // Were the question asked by mistake, this yes would let the action run on and the
            // puts would show up in the log.
            boxes.ConfirmAnswers = {true};
            Press(button);
            EXPECT_EQ(boxes.Shown, c.shown) << button << " " << c.inn.toStdString();
            EXPECT_TRUE(fake.Log.empty()) << button << " " << c.inn.toStdString();
            EXPECT_EQ(Lines(), QStringList({kPreviousReport})) << button << " " << c.inn.toStdString();
        }
    }
}

// Tick works as a click, and the box starts out ticked, so one click switches the check off.
TEST_F(RegistrationActionsTest, WithTheINNCheckUntickedTheINNGoesAsTyped) {
    Tick("chkCheckINN");
    ASSERT_FALSE(Box("chkCheckINN")->isChecked());
    for (const char* button : {"btnFNRegistration", "btnFNReRegistration"}) {
        for (const QString inn : {"12345678947", "", "12345678x4", "1234567895"}) {
            Type("edtINN", inn);
            fake.Log.clear();
            boxes.Shown.clear();
            boxes.ConfirmAnswers = {true};
            Press(button);
            // The single box is the question; neither an INN message nor a driver error may join
            // it.
            EXPECT_EQ(boxes.Shown.size(), 1) << button << " " << inn.toStdString();
            ASSERT_FALSE(fake.Log.empty()) << button << " " << inn.toStdString();
            EXPECT_EQ(fake.Log.front(), "put INN=" + inn.toStdString());
        }
    }
}

// The INN holds a letter that would stop a registration while the check is ticked, as it is here.
// One answer is enough for both presses, because only the closing asks.
TEST_F(RegistrationActionsTest, ClosingAndResultsNeverTestTheINN) {
    Type("edtINN", "12345678x4");
    boxes.ConfirmAnswers = {true};
    Press("btnCloseFiscal");
    Press("btnGetFiscalResult");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Question("Произвести закрытие фискального режима?")}));
    EXPECT_EQ(fake.Calls(), std::vector<std::string>({"FNCloseFiscalMode", "FNGetFiscalizationResult"}));
}

// The second click on each box undoes the one from SetUp, so both codes fall back to 0. The action
// still goes through with them and with an RNM made of letters.
TEST_F(RegistrationActionsTest, NeitherTheRNMNorTheCodesAreTested) {
    Type("edtRNM", "не номер");
    for (const char* box : {"chkTax0", "chkTax3", "chkWorkMode0", "chkWorkMode2"})
        Tick(box);
    boxes.ConfirmAnswers = {true};
    Press("btnFNRegistration");
    EXPECT_EQ(fake.Log, Log({"put INN=1234567894", "put KKTRegistrationNumber=не номер", "put TaxType=0",
                             "put WorkMode=0", "call FNBuildRegistrationReport", "get DocumentNumber",
                             "get FiscalSign"}));
}

// Pairs a button with the driver method it calls, so that exactly this method can be made to
// refuse.
struct Refusal {
    const char* button;
    const char* method;
};

// A refusal comes after the memo has been emptied and the properties put, and neither step is
// undone. The results are not read; the only read after the call fetches the error description.
TEST_F(RegistrationActionsTest, ARefusedCallLeavesTheMemoEmptyAndThePropertiesSet) {
    const Refusal refusals[] = {{"btnFNRegistration", "FNBuildRegistrationReport"},
                                {"btnFNReRegistration", "FNBuildReregistrationReport"},
                                {"btnGetFiscalResult", "FNGetFiscalizationResult"},
                                {"btnCloseFiscal", "FNCloseFiscalMode"}};
    for (const auto& refusal : refusals) {
        FailMethod(refusal.method, 126, u"Неверный ИНН");
        fake.Log.clear();
        boxes.Shown.clear();
        boxes.ConfirmAnswers = {true};
        // The previous round left the memo empty, so a line goes in again; otherwise the check for
        // an empty memo would prove nothing.
        Memo()->AddLine(kPreviousReport);

        Press(refusal.button);

        // Looks at the last box only, since for three of the four actions the question comes
        // before the error.
        EXPECT_EQ(boxes.Shown.back(), ErrorBox("Ошибка 126, Неверный ИНН.")) << refusal.button;
        EXPECT_TRUE(Lines().isEmpty()) << refusal.button;
        // Guards the index below: the size is unsigned, and subtracting 2 from a smaller one would
        // wrap round.
        ASSERT_GE(fake.Log.size(), 2u);
        EXPECT_EQ(fake.Log[fake.Log.size() - 2], "call " + std::string(refusal.method));
        EXPECT_EQ(fake.Log.back(), "get ResultCodeDescription");
        // Puts the method back to success, so each round has one refusing method.
        fake.SetResult(refusal.method, 0);
    }
    // what registration and re-registration set stays set in the driver
    EXPECT_EQ(ToPrintable(fake.Value(DispId::INN)), "1234567894");
    EXPECT_EQ(ToPrintable(fake.Value(DispId::KKTRegistrationNumber)), "0000001234057849");
    EXPECT_EQ(ToPrintable(fake.Value(DispId::TaxType)), "9");
    EXPECT_EQ(ToPrintable(fake.Value(DispId::WorkMode)), "5");
    EXPECT_EQ(ToPrintable(fake.Value(DispId::RegistrationReasonCode)), "1");
}

// Here the call itself fails instead of returning an error code, so the message carries neither a
// code nor a description. The memo is emptied before such a failure as well.
TEST_F(RegistrationActionsTest, AFailingAutomationCallIsShownTooAndTheMemoStaysEmpty) {
    fake.FailMethod("FNGetFiscalizationResult");
    Press("btnGetFiscalResult");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Ошибка вызова метода.")}));
    EXPECT_TRUE(Lines().isEmpty());
}

// The missing driver is noticed after the question but before the memo is emptied, so unlike a
// refused call it leaves the old report standing.
TEST_F(RegistrationActionsTest, WithoutADriverEveryActionSaysSoAfterItsQuestion) {
    FreeDriver();
    for (const Action& action : kActions) {
        boxes.Shown.clear();
        boxes.ConfirmAnswers = {true};
        Press(action.button);
        QList<ShownBox> shown;
        if (action.question)
            shown << Question(*action.question);
        shown << ErrorBox("Драйвер ККТ не загружен.");
        EXPECT_EQ(boxes.Shown, shown) << action.button;
        EXPECT_EQ(Lines(), QStringList({kPreviousReport})) << action.button;
    }
}

// "Сформировать..." hands the page's INN to the dialog and takes back only a generated RNM.
class GetRNMTest : public RegistrationPageTest {
protected:
    // The old RNM is text that no generation could produce, so it shows clearly whether the field
    // was replaced.
    void SetUp() override {
        RegistrationPageTest::SetUp();
        Type("edtINN", "1234567894");
        Type("edtRNM", "прежний РНМ");
    }
    QString innInDialog;
};

// The dialog opens with the page's INN already filled in. In the result the first ten digits are
// register 1234 padded with zeros, and the last six depend on the INN and serial number.
TEST_F(GetRNMTest, TheGeneratedRNMReplacesThePagesRNM) {
    // The operator has to exist before the press, because its steps work the dialog while that
    // press is being handled. btnOK leaves the dialog open, and btnGenerate then ends it.
    RNMDialogOperator hands([&](TfmRNM& dialog) {
        innInDialog = TextOf(&dialog, "edtINN");
        TypeInto(&dialog, "edtKKTNumber", "1234");
        TypeInto(&dialog, "edtSerial", "12345678");
        PressOn(&dialog, "btnOK");
        PressOn(&dialog, "btnGenerate");
    });
    Press("btnGetRNM");
    EXPECT_TRUE(hands.Ran());
    EXPECT_EQ(innInDialog, "1234567894");
    EXPECT_EQ(Edit("edtRNM")->text(), "0000001234057849");
    // Generating an RNM is the page's own work and must not touch the driver.
    EXPECT_TRUE(fake.Log.empty());
}

// The RNM follows the INN typed in the dialog, although the page keeps its own. An empty serial
// number does not prevent generation.
TEST_F(GetRNMTest, AnINNChangedInTheDialogStaysThere) {
    RNMDialogOperator hands([&](TfmRNM& dialog) {
        TypeInto(&dialog, "edtINN", "7707083893");
        TypeInto(&dialog, "edtKKTNumber", "1234");
        PressOn(&dialog, "btnOK");
        PressOn(&dialog, "btnGenerate");
    });
    Press("btnGetRNM");
    EXPECT_EQ(Edit("edtINN")->text(), "1234567894");
    // register 1234, INN 7707083893, no serial number
    EXPECT_EQ(Edit("edtRNM")->text(), "0000001234038988");
}

// Three ways out that bring no RNM back: btnGenerate with nothing generated, and btnCancel or
// closing the window after btnOK has done its work.
TEST_F(GetRNMTest, ADialogClosedWithoutAnRNMLeavesThePagesRNM) {
    const std::function<void(TfmRNM&)> closings[] = {
        [](TfmRNM& dialog) { PressOn(&dialog, "btnGenerate"); },
        [](TfmRNM& dialog) {
            TypeInto(&dialog, "edtKKTNumber", "1234");
            PressOn(&dialog, "btnOK");
            PressOn(&dialog, "btnCancel");
        },
        [](TfmRNM& dialog) {
            TypeInto(&dialog, "edtKKTNumber", "1234");
            PressOn(&dialog, "btnOK");
            dialog.close();
        },
    };
    // Ran guards against a round in which the dialog never opened, since the old RNM would then
    // survive for the wrong reason.
    for (const auto& close : closings) {
        RNMDialogOperator hands(close);
        Press("btnGetRNM");
        EXPECT_TRUE(hands.Ran());
        EXPECT_FALSE(hands.LeftOpen());
        EXPECT_EQ(Edit("edtRNM")->text(), "прежний РНМ");
    }
}

} // namespace
