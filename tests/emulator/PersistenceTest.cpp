// The register keeps its state like a device: across restarts, never half-written, a damaged file kept
// aside and reported rather than lost, and one program at a time.

#include "RegisterFixture.h"

#include "FormatTwoState.h"
#include "emulator/StateJson.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include "UnprivilegedUser.h"

#include <unistd.h>
#endif

namespace {

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Persistence = RegisterFixture;

// Starting the program must not wait for a disk: the factory state needs no file until it changes.
TEST_F(Persistence, AFirstStartWritesNothingUntilSomethingChanges) {
    for (const char* method : {"GetDeviceMetrics", "GetECRStatus", "FNGetStatus", "FNGetExpirationTime"})
        EXPECT_ANSWER(Call(method), 0, "Ошибок нет");
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"emulator.lock"}));
    EXPECT_EQ(device->State(), FactoryState(now));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Utf8(device->StateFileNotice()), "");

    AdvanceDays(1);
    Start();
    EXPECT_EQ(device->State(), FactoryState(now)) << "a new drive's validity counts from this start";
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), device->State());
}

// A state in which every value differs from its default and from every other value of its kind, so a
// field that is not saved, not read, or read into another field, changes the state read back.
DeviceState EveryFieldSet(DeviceSeconds now) {
    DeviceState s;
    s.serialNumber = u"00107700001234";
    s.fnSupported = false;
    s.fault = SimulatedFault::PaperOut;
    s.clockOffset = -5 * 3600 - 17;
    s.shift = {true, now - 3600, 41};
    s.usedDriveNumbers = {u"9961000100004321", u"9961000100005555"};
    FiscalDriveState& d = s.fiscalDrive;
    d.serialNumber = u"9961000100007777";
    d.model = FNModel::Months36;
    d.phase = FNPhase::Fiscal;
    d.lastDocumentNumber = 3000000000u;
    d.lastDocumentTime = now - 60;
    d.validUntil = now + 200 * kSecondsPerDay;
    d.reregistrationsLeft = 8;
    d.reregistrationsMade = 4;
    d.lastRegistration =
        RegistrationRecord{Valid::INN12, Valid::RNM12, 36, 20, 3, now - 7200, 2999999000u, 2864434397u};
    d.unconfirmedDocuments = 17;
    d.oldestUnconfirmed = now - 86400;
    d.fiscalizedAt = now - 100 * kSecondsPerDay;
    s.ofdSilent = true;
    s.removedDrives = {
        {NewFiscalDrive(u"9961000100006666", now - 30 * kSecondsPerDay, FNModel::Months15), 3}};
    s.computerTimeSeen = now; // as the register saves it
    TableValues& t = s.tables;
    t.inn = Valid::INN12;
    t.rnm = Valid::RNM12;
    t.taxType = 36;
    t.workMode = 20;
    t.user = u"ООО «Ромашка»";
    t.operatorName = u"Иванова А. П.";
    t.address = u"г. Тверь, ул. Советская, д. 1";
    t.ofdName = u"ОФД «Пример»";
    t.ofdUrl = u"www.ofd.example";
    t.ofdInn = u"7707083893";
    t.taxOfficeUrl = u"www.nalog.gov.ru";
    t.ofdServer = u"k-server.ofd.example";
    t.ofdPort = 21101;
    t.ofdTimeout = 45;
    return s;
}

TEST_F(Persistence, EveryFieldSurvivesSavingAndReading) {
    const DeviceState state = EveryFieldSet(now);
    EXPECT_EQ(StateFromJson(StateToJson(state)), state);

    Stop();
    WriteBytes(StatePath(), StateToJson(state).dump(2));
    Start();
    EXPECT_EQ(Utf8(device->StateFileNotice()), "");
    EXPECT_EQ(device->State(), state);
    ASSERT_EQ(device->SetFault(SimulatedFault::None).Number(), 0); // saved by the register itself
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    Start();
    EXPECT_EQ(device->State(), state);
}

TEST_F(Persistence, AFileOfTheFirstFormatIsReadAsADriveThatOwesTheOFDNothing) {
    ASSERT_EQ(Register().code, 0);
    const DeviceState registered = device->State();
    nlohmann::json old = StateToJson(registered);
    old["format"] = 1;
    old["fiscalDrive"].erase("unconfirmedDocuments");
    old["fiscalDrive"].erase("oldestUnconfirmed");
    // The first format counted re-registrations only.
    old["fiscalDrive"]["reregistrationsMade"] = 0;
    old["fiscalDrive"]["reregistrationsLeft"] = 12;
    Stop();
    WriteBytes(StatePath(), old.dump());
    Start();
    EXPECT_EQ(Utf8(device->StateFileNotice()), "");
    DeviceState expected = registered;
    expected.computerTimeSeen.reset(); // not kept before format 4
    EXPECT_EQ(device->State(), expected);
}

// A file the register of the second format wrote: registered with the OFD, re-registered for reason 4
// (the top of the range), shift 8 open, three documents waiting for the OFD. It loads with the clock at
// the computer's local time, a drive of the default model and no earlier drives, the registration
// counted among its registration reports, and works on.
TEST_F(Persistence, AFileOfTheSecondFormatLoadsWithTheNewFieldsAtTheirDefaults) {
    Stop();
    WriteBytes(StatePath(), kFormatTwoState);
    localOffset = 3 * 3600;
    now = ToDeviceSeconds({2025, 3, 18, 8, 0, 0}); // 11:00 on the computer's local clock
    Start();
    ASSERT_EQ(Utf8(device->StateFileNotice()), "");
    const DeviceState& s = device->State();
    EXPECT_EQ(s.clockOffset, 3 * 3600);
    EXPECT_EQ(s.fiscalDrive.model, FNModel::Months13);
    EXPECT_TRUE(s.usedDriveNumbers.empty());
    EXPECT_EQ(s.fiscalDrive.validUntil, ToDeviceSeconds({2026, 4, 22})) << "the validity it was given stays";
    ASSERT_TRUE(s.fiscalDrive.lastRegistration.has_value());
    EXPECT_EQ(s.fiscalDrive.lastRegistration->reasonCode, 4);
    EXPECT_EQ(s.fiscalDrive.unconfirmedDocuments, 3u);
    EXPECT_EQ(s.shift.lastClosedNumber, 7);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 2) << "the registration and the re-registration";
    EXPECT_EQ(driver->FreeRegistration(), 10);

    const Answer closed = Call("PrintReportWithCleaning");
    ASSERT_EQ(closed.code, 0) << closed.description;
    EXPECT_EQ(driver->DocumentNumber(), 4);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 8);
    EXPECT_EQ(ToTheSecond(driver->Date() + driver->Time()), "2025-03-18T11:00:00");
    const nlohmann::json written = nlohmann::json::parse(Bytes(StatePath()));
    EXPECT_EQ(written.at("format"), kStateFormat);
    EXPECT_EQ(written.at("clockOffset"), 3 * 3600);
    EXPECT_EQ(written.at("fiscalDrive").at("model"), "months13");
    EXPECT_EQ(written.at("fiscalDrive").at("reregistrationsMade"), 2);
    Start();
    EXPECT_EQ(device->State().clockOffset, 3 * 3600) << "kept, now that the file has it";
    EXPECT_EQ(device->State().fiscalDrive.reregistrationsMade, 2) << "counted once, not at every start";
}

// Files before the third format counted re-registrations only: a registered drive's registration is
// added to what it made and taken from what it has left; a drive never registered made none.
TEST(StateFormatTwo, CountersCountTheRegistration) {
    struct Counters {
        int made, left;       // as the second format kept them
        int madeNow, leftNow; // as the register counts them
    };
    const Counters rows[] = {
        {0, 12, 1, 11}, // registered, never re-registered
        {1, 11, 2, 10}, // one re-registration
        {11, 1, 12, 0}, // the last registration report used
        {12, 0, 12, 0}, // one report more than a drive makes: none left, not a damaged file
        {5, 5, 5, 5},   // counters that disagree stay as they are, for the load check to refuse
    };
    for (const Counters& row : rows) {
        SCOPED_TRACE(testing::Message() << row.made << " made, " << row.left << " left");
        nlohmann::json file = nlohmann::json::parse(kFormatTwoState);
        file["fiscalDrive"]["reregistrationsMade"] = row.made;
        file["fiscalDrive"]["reregistrationsLeft"] = row.left;
        const FiscalDriveState drive = StateFromJson(file).fiscalDrive;
        EXPECT_EQ(drive.reregistrationsMade, row.madeNow);
        EXPECT_EQ(drive.reregistrationsLeft, row.leftNow);
    }
    nlohmann::json setup = nlohmann::json::parse(kFormatTwoState);
    setup["fiscalDrive"]["phase"] = "setup";
    setup["fiscalDrive"]["lastRegistration"] = nullptr;
    setup["fiscalDrive"]["reregistrationsMade"] = 0;
    setup["fiscalDrive"]["reregistrationsLeft"] = 12;
    EXPECT_EQ(StateFromJson(setup).fiscalDrive.reregistrationsLeft, 12);
}

// One history, as each format kept it: registered (autonomous), re-registered for reasons 2 and 4, one
// shift opened and closed. Every format this kktreg reads gives the same counters and documents; a
// register that upgrades its file neither gains nor loses a registration report.
nlohmann::json AsFormat(nlohmann::json file, int format) {
    file["format"] = format;
    nlohmann::json& drive = file["fiscalDrive"];
    if (format < 4) {
        for (const char* member : {"ofdSilent", "removedDrives", "computerTimeSeen"})
            file.erase(member);
        drive.erase("fiscalizedAt");
    }
    if (format < 3) {
        for (const char* member : {"clockOffset", "usedDriveNumbers"})
            file.erase(member);
        drive.erase("model");
        // Only re-registrations were counted.
        drive["reregistrationsMade"] = drive["reregistrationsMade"].get<int>() - 1;
        drive["reregistrationsLeft"] = drive["reregistrationsLeft"].get<int>() + 1;
    }
    if (format < 2) {
        drive.erase("unconfirmedDocuments");
        drive.erase("oldestUnconfirmed");
    }
    return file;
}

TEST_F(Persistence, EveryFormatOfOneHistoryGivesTheSameCounters) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(Reregister(2).code, 0);
    ASSERT_EQ(Reregister(4).code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    const nlohmann::json history = nlohmann::json::parse(Bytes(StatePath()));
    for (int format = 1; format <= kStateFormat; ++format) {
        SCOPED_TRACE(format);
        Stop();
        WriteBytes(StatePath(), AsFormat(history, format).dump(2));
        Start();
        EXPECT_EQ(Utf8(device->StateFileNotice()), "");
        EXPECT_ANSWER(Call("FNGetExpirationTime"), 0, "Ошибок нет");
        EXPECT_EQ(driver->RegistrationNumber(), 3) << "the registration and two re-registrations";
        EXPECT_EQ(driver->FreeRegistration(), 9);
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNLifeState(), 0x03);
        EXPECT_EQ(driver->DocumentNumber(), 5);
        ASSERT_EQ(driver->GetECRStatus(), 0);
        EXPECT_EQ(driver->SessionNumber(), 1);

        // Working on, the register writes the present format, and the counters go on from there.
        EXPECT_ANSWER(Reregister(3), 0, "Ошибок нет");
        Start();
        ASSERT_EQ(driver->FNGetExpirationTime(), 0);
        EXPECT_EQ(driver->RegistrationNumber(), 4);
        EXPECT_EQ(driver->FreeRegistration(), 8);
    }
}

// Re-registrations for every reason the page offers that fits a registered drive, each reloaded.
TEST_F(Persistence, AReregistrationForEachReasonIsReloaded) {
    ASSERT_EQ(Register().code, 0);
    for (int32_t reason : {2, 3, 4}) {
        SCOPED_TRACE(reason);
        ASSERT_EQ(Reregister(reason).code, 0);
        const DeviceState saved = device->State();
        Start();
        EXPECT_EQ(Utf8(device->StateFileNotice()), "");
        EXPECT_EQ(device->State(), saved);
    }
}

TEST_F(Persistence, EverythingTheRegisterKnowsSurvivesARestart) {
    ASSERT_EQ(Register(Valid::INN12, Valid::RNM12, 5, 18).code, 0);
    driver->SetTableNumber(18);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(9);
    driver->SetValueOfFieldString(u"г. Тверь, ул. Советская, д. 1");
    ASSERT_EQ(driver->WriteTable(), 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    const DeviceState before = device->State();

    AdvanceDays(2);
    Start();
    EXPECT_EQ(device->State(), before);
    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(Utf8(driver->KKTRegistrationNumber()), Utf8(Valid::RNM12));
    driver->SetTableNumber(18); // a new control starts with empty properties
    driver->SetRowNumber(1);
    driver->SetFieldNumber(9);
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(Utf8(driver->ValueOfFieldString()), "г. Тверь, ул. Советская, д. 1");
    EXPECT_TRUE(reports.empty());
}

TEST_F(Persistence, EveryChangeIsOnDiskAtOnce) {
    ASSERT_EQ(Register().code, 0);
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), device->State());
    ASSERT_EQ(device->SetFNSupported(false).Number(), 0);
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), device->State());
}

// Damage done to the file from outside: each case starts from a good file (a register registered with
// INN 1234567894, autonomous) and breaks it. The detail is how the notice ends: in Russian, naming the
// member or the line and character, never a JSON library's own English text.
struct Damage {
    const char* what;
    std::function<std::string(nlohmann::json good)> make;
    std::string detail;
};

constexpr const char* kUnreadable = "содержимое повреждено: ";

std::string Unreadable(const std::string& what) {
    return kUnreadable + what + ".";
}

// A valid JSON file holding a value the register would never have made.
std::function<std::string(nlohmann::json)> Edited(std::function<void(nlohmann::json&)> edit) {
    return [edit](nlohmann::json good) {
        edit(good);
        return good.dump();
    };
}

const Damage kDamages[] = {
    {"not JSON", [](auto) { return std::string("этот файл не JSON"); },
     Unreadable("ошибка в тексте JSON в строке 1, позиции 1")},
    {"empty file", [](auto) { return std::string(); }, Unreadable("файл пуст")},
    {"blanks and line ends only", [](auto) { return std::string(" \r\n\t\n"); }, Unreadable("файл пуст")},
    // {"format": 4, "serialNumber": "001 — cut after 30 characters, inside a text.
    {"cut off in the middle", [](auto) { return std::string("{\"format\": 4, \"serialNumber\": \"001"); },
     Unreadable("текст JSON обрывается в строке 1, позиции 35")},
    {"a syntax error on line 3, after Cyrillic letters",
     [](auto) { return std::string("{\n  \"format\": 4,\n  \"ФН\": нет\n}"); },
     Unreadable("ошибка в тексте JSON в строке 3, позиции 9")},
    {"a number beyond a double on line 2",
     [](auto) { return std::string("{\"format\": 4,\n \"clockOffset\": 314e1592653}"); },
     Unreadable("число 314e1592653 слишком велико в строке 2, позиции 17")},
    {"an array", [](auto) { return std::string("[1, 2, 3]"); },
     Unreadable("в файле должен быть объект JSON, а в нем массив")},
    {"no format", Edited([](auto& j) { j.erase("format"); }), Unreadable("нет поля format")},
    {"format 0", Edited([](auto& j) { j["format"] = 0; }),
     Unreadable("поле format: формат 0 неизвестен, форматы начинаются с 1")},
    {"a member missing",
     [](auto good) {
         good.erase("tables");
         return good.dump();
     },
     Unreadable("нет поля tables")},
    {"a member of the registration missing",
     Edited([](auto& j) { j["fiscalDrive"]["lastRegistration"].erase("rnm"); }),
     Unreadable("нет поля fiscalDrive.lastRegistration.rnm")},
    {"tables given as a list", Edited([](auto& j) { j["tables"] = nlohmann::json::array(); }),
     Unreadable("поле tables должно быть объектом, а в файле массив")},
    {"a text given as a number", Edited([](auto& j) { j["tables"]["user"] = 42; }),
     Unreadable("поле tables.user должно быть строкой, а в файле целое число")},
    {"a Boolean given as text",
     [](auto good) {
         good["fnSupported"] = "yes";
         return good.dump();
     },
     Unreadable("поле fnSupported должно быть логическим значением (true или false), а в файле строка")},
    {"an unknown life phase",
     [](auto good) {
         good["fiscalDrive"]["phase"] = "opened";
         return good.dump();
     },
     Unreadable("поле fiscalDrive.phase: неизвестное значение «opened», допустимы setup, fiscal, "
                "closedAwaitingOfd, closed")},
    {"an unknown fault of 50 letters", Edited([](auto& j) { j["fault"] = std::string(50, 'x'); }),
     Unreadable("поле fault: неизвестное значение «" + std::string(40, 'x') +
                "…», допустимы none, noLink, paperOut")},
    {"a day that does not exist",
     [](auto good) {
         good["shift"]["openedAt"] = "2025-02-29T10:00:00";
         return good.dump();
     },
     Unreadable("поле shift.openedAt: «2025-02-29T10:00:00» — нет такой даты и времени (нужен вид "
                "2025-03-18T10:15:00)")},
    {"a counter beyond 32 bits",
     [](auto good) {
         good["fiscalDrive"]["lastDocumentNumber"] = 5000000000;
         return good.dump();
     },
     Unreadable("поле fiscalDrive.lastDocumentNumber: число 5000000000 вне диапазона от 0 до 4294967295")},
    {"a negative document number", Edited([](auto& j) { j["fiscalDrive"]["lastDocumentNumber"] = -1; }),
     Unreadable("поле fiscalDrive.lastDocumentNumber: число -1 вне диапазона от 0 до 4294967295")},
    {"a counter with a fraction",
     [](auto good) {
         good["shift"]["lastClosedNumber"] = 1.5;
         return good.dump();
     },
     Unreadable("поле shift.lastClosedNumber должно быть целым числом, а в файле дробное число")},
    // The broken letter is the 21st character of line 2.
    {"bytes that are not UTF-8",
     [](auto) { return std::string("{\"format\": 4,\n \"serialNumber\": \"00\xC3\x28\"}"); },
     Unreadable("ошибка в тексте JSON в строке 2, позиции 21")},
    {"a tax system code of 1000", Edited([](auto& j) { j["tables"]["taxType"] = 1000; }),
     "недопустимое состояние: поле 5 таблицы 18 (система налогообложения): значение 1000 вне диапазона от 0 "
     "до "
     "63."},
    {"an OFD port of 70000", Edited([](auto& j) { j["tables"]["ofdPort"] = 70000; }),
     "недопустимое состояние: поле 2 таблицы 19 (порт сервера ОФД): значение 70000 вне диапазона от 0 до "
     "65535."},
    {"an address of 129 characters", Edited([](auto& j) { j["tables"]["address"] = std::string(129, 'a'); }),
     "недопустимое состояние: поле 9 таблицы 18 (адрес расчетов): длиннее 128 символов."},
    {"a sound state padded with blanks past 1 MiB",
     [](auto good) { return good.dump(2) + std::string(size_t{1} << 20, ' '); },
     "файл больше 1048576 байт, такого состояния у ККТ не бывает."},
    {"an address of 10 MB", Edited([](auto& j) { j["tables"]["address"] = std::string(10 << 20, 'a'); }),
     "файл больше 1048576 байт, такого состояния у ККТ не бывает."},
    {"a user name with U+0000",
     Edited([](auto& j) { j["tables"]["user"] = std::string("ООО") + '\0' + "Ромашка"; }),
     "недопустимое состояние: поле 7 таблицы 18 (пользователь): недопустимый символ U+0000 в позиции 4."},
    {"an operator with U+001B", Edited([](auto& j) { j["tables"]["operator"] = "Иванов\x1b"; }),
     "недопустимое состояние: поле 8 таблицы 18 (оператор): недопустимый символ U+001B в позиции 7."},
    {"33 drives taken out", Edited([](auto& j) {
         j["removedDrives"] = nlohmann::json::array();
         for (int i = 0; i < 33; ++i)
             j["removedDrives"].push_back({{"drive", j["fiscalDrive"]}, {"lastClosedShift", 0}});
     }),
     "недопустимое состояние: снятых ФН больше 32."},
    {"257 numbers of earlier drives", Edited([](auto& j) {
         j["usedDriveNumbers"] = nlohmann::json::array();
         for (int i = 0; i < 257; ++i)
             j["usedDriveNumbers"].push_back(std::to_string(9961000100010000 + i));
     }),
     "недопустимое состояние: номеров прежних ФН больше 256."},
    {"a drive taken out without its shift", Edited([](auto& j) {
         j["removedDrives"] = nlohmann::json::array({{{"drive", j["fiscalDrive"]}}});
     }),
     Unreadable("нет поля removedDrives[0].lastClosedShift")},
    {"an earlier drive number given as a number",
     Edited([](auto& j) { j["usedDriveNumbers"] = nlohmann::json::array({9961000100004322}); }),
     Unreadable("поле usedDriveNumbers[0] должно быть строкой, а в файле целое число")},
    {"an OFD INN of 13 characters", Edited([](auto& j) { j["tables"]["ofdInn"] = "7707083893123"; }),
     "недопустимое состояние: поле 12 таблицы 18 (ИНН ОФД): длиннее 12 символов."},
    {"a drive in set-up that holds a registration",
     Edited([](auto& j) { j["fiscalDrive"]["phase"] = "setup"; }),
     "недопустимое состояние: ФН в фазе настройки хранит данные регистрации."},
    {"a registered drive without its registration",
     Edited([](auto& j) { j["fiscalDrive"]["lastRegistration"] = nullptr; }),
     "недопустимое состояние: ФН в фискальном режиме или после него не хранит данных регистрации."},
    {"a registration with reason code 9",
     Edited([](auto& j) { j["fiscalDrive"]["lastRegistration"]["reasonCode"] = 9; }),
     "недопустимое состояние: код причины перерегистрации 9 вне диапазона от 0 до 4."},
    {"a registration whose INN differs from table 18",
     Edited([](auto& j) { j["tables"]["inn"] = "7707083893"; }),
     "недопустимое состояние: данные регистрации в ФН и в таблице 18 различаются."},
    {"a registration document after the last document",
     Edited([](auto& j) { j["fiscalDrive"]["lastRegistration"]["documentNumber"] = 2; }),
     "недопустимое состояние: номер документа регистрации больше номера последнего документа ФН."},
    {"re-registration counters that add up to more than 12",
     Edited([](auto& j) { j["fiscalDrive"]["reregistrationsLeft"] = 2147483647; }),
     "недопустимое состояние: счетчики перерегистраций ФН должны давать в сумме 12."},
    {"re-registration counters that add up to less than 12",
     Edited([](auto& j) { j["fiscalDrive"]["reregistrationsLeft"] = 5; }),
     "недопустимое состояние: счетчики перерегистраций ФН должны давать в сумме 12."},
    {"a drive number of 15 digits",
     Edited([](auto& j) { j["fiscalDrive"]["serialNumber"] = "996100010000432"; }),
     "недопустимое состояние: номер ФН должен состоять из 16 цифр."},
    {"more unconfirmed documents than documents", Edited([](auto& j) {
         j["fiscalDrive"]["unconfirmedDocuments"] = 2;
         j["fiscalDrive"]["oldestUnconfirmed"] = "2025-03-18T10:15:00";
     }),
     "недопустимое состояние: счетчик неподтвержденных ОФД документов не согласован с документами ФН."},
    {"a drive that has handed everything to the OFD and still has unconfirmed documents", Edited([](auto& j) {
         j["fiscalDrive"]["phase"] = "closed";
         j["fiscalDrive"]["unconfirmedDocuments"] = 1;
         j["fiscalDrive"]["oldestUnconfirmed"] = "2025-03-18T10:15:00";
     }),
     "недопустимое состояние: ФН передал все данные в ОФД, но у него есть неподтвержденные документы."},
    {"a shift open after the last shift number", Edited([](auto& j) {
         j["shift"]["open"] = true;
         j["shift"]["lastClosedNumber"] = 2147483647;
     }),
     "недопустимое состояние: открыта смена после смены 2147483647, ее нельзя закрыть."},
    {"a shift open with no document number left for its report", Edited([](auto& j) {
         j["shift"]["open"] = true;
         j["fiscalDrive"]["lastDocumentNumber"] = 4294967295u;
     }),
     "недопустимое состояние: смена открыта, но у ФН нет номера для отчета о ее закрытии."},
    {"an unknown drive model", Edited([](auto& j) { j["fiscalDrive"]["model"] = "months24"; }),
     Unreadable(
         "поле fiscalDrive.model: неизвестное значение «months24», допустимы months13, months15, months36")},
    {"a clock more than a century off", Edited([](auto& j) { j["clockOffset"] = 3200000000LL * 2; }),
     "недопустимое состояние: часы ККТ отстоят от времени компьютера больше чем на 100 лет."},
    {"an earlier drive number of 15 digits",
     Edited([](auto& j) { j["usedDriveNumbers"] = nlohmann::json::array({"996100010000432"}); }),
     "недопустимое состояние: номер прежнего ФН 996100010000432 не из 16 цифр."},
    {"the present drive among the earlier ones",
     Edited([](auto& j) { j["usedDriveNumbers"] = nlohmann::json::array({"9961000100004321"}); }),
     "недопустимое состояние: номер ФН 9961000100004321 встречается среди ФН этой ККТ дважды."},
    {"earlier drives not as a list", Edited([](auto& j) { j["usedDriveNumbers"] = "9961000100004322"; }),
     Unreadable("поле usedDriveNumbers должно быть массивом, а в файле строка")},
    {"a drive waiting for the OFD with nothing owed",
     Edited([](auto& j) { j["fiscalDrive"]["phase"] = "closedAwaitingOfd"; }),
     "недопустимое состояние: ФН ждет подтверждения ОФД, но неподтвержденных документов нет."},
    {"a negative shift number", Edited([](auto& j) { j["shift"]["lastClosedNumber"] = -1; }),
     "недопустимое состояние: номер последней закрытой смены отрицателен."},
    {"a shift open on a closed drive", Edited([](auto& j) {
         j["fiscalDrive"]["phase"] = "closed";
         j["shift"]["open"] = true;
     }),
     "недопустимое состояние: смена открыта, но ФН не в фискальном режиме."},
};

class DamagedFile : public RegisterFixture, public testing::WithParamInterface<Damage> {};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

std::string NoticeFor(const std::filesystem::path& state, const std::filesystem::path& aside) {
    return "Файл состояния симулятора ККТ не прочитан: " + state.string() + ". Файл сохранен под именем " +
           aside.string() +
           ". Симулятор ККТ начинает работу с заводского состояния: регистрации, смен и настроек ОФД в нем "
           "нет."
           "\n\nПодробности: ";
}

TEST_P(DamagedFile, IsKeptAsideAndReportedAtTheFirstCallAndTheRegisterStartsFromTheFactory) {
    ASSERT_EQ(Register().code, 0);
    Stop();
    const std::string damaged = GetParam().make(nlohmann::json::parse(Bytes(StatePath())));
    WriteBytes(StatePath(), damaged);

    AdvanceDays(1);
    Start();
    const auto aside = folder.Path() / "emulator-state.damaged-1.json";
    EXPECT_EQ(Bytes(aside), damaged);
    EXPECT_EQ(device->State(), FactoryState(now));
    EXPECT_FALSE(std::filesystem::exists(StatePath())) << "the factory state needs no file yet";

    EXPECT_TRUE(reports.empty()) << "told at the first use, not while the program starts";
    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), 0x01);
    EXPECT_ANSWER(Call("GetECRStatus"), 0, "Ошибок нет");
    ASSERT_EQ(reports.size(), 1u) << "told once";
    EXPECT_EQ(reports[0], device->StateFileNotice());
    const std::string notice = Utf8(device->StateFileNotice());
    EXPECT_EQ(notice, NoticeFor(StatePath(), aside) + GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, testing::ValuesIn(kDamages));

// A file that cannot be opened says nothing about its content: a folder in its place, or a file without
// read access. It keeps its place; the register shows the factory state, refuses every change with the
// system's reason and reads the file again at every call, so it works on the file as soon as it opens.
using StatePathAction = std::function<void(const std::filesystem::path& state, const std::string& good)>;

struct Unopenable {
    const char* what;
    StatePathAction make, undo; // undo puts the good file's bytes back where they can be read
    std::string systemText;
    bool needsPermissions; // mode bits, which root passes and Windows does not have
};

const Unopenable kUnopenables[] = {
    {"a folder in its place",
     [](const std::filesystem::path& state, const std::string&) {
         std::filesystem::remove(state);
         std::filesystem::create_directory(state);
     },
     [](const std::filesystem::path& state, const std::string& good) {
         std::filesystem::remove(state);
         WriteBytes(state, good);
     },
#if defined(_WIN32)
     "Access denied.",
#else
     "Is a directory",
#endif
     false},
    {"a file without read access",
     [](const std::filesystem::path& state, const std::string&) {
         std::filesystem::permissions(state, std::filesystem::perms::none);
     },
     [](const std::filesystem::path& state, const std::string&) {
         std::filesystem::permissions(state, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_write);
     },
     "Permission denied", true},
};

class UnopenedFile : public RegisterFixture, public testing::WithParamInterface<Unopenable> {};

void PrintTo(const Unopenable& u, std::ostream* os) {
    *os << u.what;
}

TEST_P(UnopenedFile, KeepsItsPlaceEveryChangeIsRefusedAndItIsReadAgainAtTheNextCall) {
#if defined(_WIN32)
    if (GetParam().needsPermissions)
        GTEST_SKIP() << "Windows has no mode bits that bar reading";
#else
    // Root reads a file without read access: run as the unprivileged user instead.
    std::optional<UnprivilegedUser> unprivileged;
    if (GetParam().needsPermissions && ::geteuid() == 0) {
        Stop();
        unprivileged.emplace(folder.Path());
        if (!unprivileged->Active())
            GTEST_SKIP() << "root reads a file without read access, and cannot run as another user: "
                         << unprivileged->Error();
        Start();
    }
#endif
    ASSERT_EQ(Register().code, 0);
    const DeviceState registered = device->State();
    const std::string good = Bytes(StatePath());
    Stop();
    GetParam().make(StatePath(), good);
    Start();

    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), 0x01) << "the factory state";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(
        Utf8(reports[0]),
        "Файл состояния симулятора ККТ не прочитан: " + StatePath().string() +
            ". Файл не открывается и остается на месте. Пока он не открывается, симулятор ККТ показывает "
            "заводское состояние и отменяет каждое изменение (ошибка 4); при каждом обращении к ККТ файл "
            "читается снова.\n\nПодробности: " +
            GetParam().systemText + ".");
    const std::string refused = "Ошибка записи в память ККТ, операция отменена: файл состояния " +
                                StatePath().string() + " не открывается: " + GetParam().systemText;
    EXPECT_ANSWER(Settings(device->SetFault(SimulatedFault::PaperOut)), 4, refused);
    driver->SetTableNumber(18);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(7);
    driver->SetValueOfFieldString(u"ООО «Ромашка»");
    EXPECT_ANSWER(Call("WriteTable"), 4, refused);
    // The factory state it shows names no user, and the name cannot be written: registration stops at
    // the missing name before anything would be saved.
    nameOwner = false;
    EXPECT_ANSWER(
        Register(), 58,
        "Не задано наименование пользователя (поле 7 таблицы 18): без него отчет о регистрации "
        "невозможен. Заполните поле «Пользователь» на странице «Настройки ОФД» и запишите настройки в "
        "ККТ");
    nameOwner = true;
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"emulator-state.json", "emulator.lock"}))
        << "nothing moved aside or written";
    EXPECT_EQ(reports.size(), 1u) << "told once";

    GetParam().undo(StatePath(), good);
    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), 0x03) << "read again at the next call";
    EXPECT_EQ(device->State(), registered);
    EXPECT_EQ(Utf8(device->StateFileNotice()), "") << "what the user read no longer holds";
    EXPECT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), device->State());

    // Read at last, the state is the register's: the file removed while kktreg runs takes nothing away,
    // and the next change writes it anew.
    const DeviceState read = device->State();
    std::filesystem::remove(StatePath());
    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), 0x03);
    EXPECT_EQ(device->State(), read);
    EXPECT_EQ(reports.size(), 1u) << "nothing new to tell";
    EXPECT_EQ(device->SetFault(SimulatedFault::None).Number(), 0);
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))).fiscalDrive, registered.fiscalDrive);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenedFile, testing::ValuesIn(kUnopenables));

// A newer kktreg used the same folder and wrote a format this one does not know: the file stays as it is
// and the register opens read-only, showing what it understands of the file, so the newer kktreg finds
// its register again.
TEST_F(Persistence, AFileOfALaterFormatIsLeftAsItIsAndTheRegisterOpensReadOnly) {
    ASSERT_EQ(Register().code, 0);
    const DeviceState registered = device->State();
    nlohmann::json later = nlohmann::json::parse(Bytes(StatePath()));
    later["format"] = kStateFormat + 1;
    later["fiscalDrive"]["somethingNew"] = 42;
    const std::string written = later.dump(2);
    Stop();
    WriteBytes(StatePath(), written);
    Start();

    const std::string format = std::to_string(kStateFormat + 1);
    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), 0x03);
    EXPECT_EQ(device->State(), registered);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Utf8(reports[0]), "Файл состояния симулятора ККТ " + StatePath().string() +
                                    " записан более новой версией kktreg (формат " + format +
                                    ", эта версия знает форматы до " + std::to_string(kStateFormat) +
                                    "). Файл остается как есть: симулятор ККТ открыт только для чтения и "
                                    "отменяет каждое изменение (ошибка 4). Чтобы работать с этой ККТ, "
                                    "запустите версию kktreg, которая записала файл.");
    const std::string refused = "Ошибка записи в память ККТ, операция отменена: файл состояния " +
                                StatePath().string() + " записан более новой версией kktreg (формат " +
                                format + "), эта версия его не меняет";
    EXPECT_ANSWER(Settings(device->OpenShift()), 4, refused);
    EXPECT_ANSWER(Settings(device->ResetToFactory()), 4, refused);
    EXPECT_ANSWER(Reregister(2), 4, refused);
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 4, refused);
    EXPECT_EQ(device->State(), registered);
    EXPECT_EQ(Bytes(StatePath()), written);
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"emulator-state.json", "emulator.lock"}));

    // A later file this version cannot read at all still stays, and the register shows the factory.
    later["fiscalDrive"]["phase"] = "somethingNew";
    Stop();
    WriteBytes(StatePath(), later.dump());
    Start();
    EXPECT_EQ(device->State(), FactoryState(now));
    EXPECT_NE(
        Utf8(device->StateFileNotice())
            .find("(ошибка 4). Прочитать состояние из файла эта версия не может и показывает заводское."),
        std::string::npos)
        << Utf8(device->StateFileNotice());
    EXPECT_ANSWER(Settings(device->SetFault(SimulatedFault::PaperOut)), 4, refused);
    EXPECT_EQ(Bytes(StatePath()), later.dump());
}

// Files of a later format whose contents this version cannot take: members it does not know are no
// matter, but a value it cannot read, or a state its load check refuses, is not shown. The register then
// shows the factory state and says so, and the file still stays as the newer kktreg wrote it.
struct LaterFile {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    bool understood; // whether this version shows the state in it
};

const LaterFile kLaterFiles[] = {
    {"a member this version does not know", [](auto& j) { j["fiscalDrive"]["somethingNew"] = 42; }, true},
    {"a life phase this version does not know", [](auto& j) { j["fiscalDrive"]["phase"] = "somethingNew"; },
     false},
    {"a tax system code of 1000", [](auto& j) { j["tables"]["taxType"] = 1000; }, false},
    {"a drive in set-up that holds a registration", [](auto& j) { j["fiscalDrive"]["phase"] = "setup"; },
     false},
};

class LaterFormat : public RegisterFixture, public testing::WithParamInterface<LaterFile> {};

void PrintTo(const LaterFile& f, std::ostream* os) {
    *os << f.what;
}

TEST_P(LaterFormat, ShowsWhatThisVersionCanTakeOrElseTheFactoryStateAndSaysSo) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 5).code, 0);
    const DeviceState registered = device->State();
    nlohmann::json later = nlohmann::json::parse(Bytes(StatePath()));
    later["format"] = kStateFormat + 1;
    GetParam().edit(later);
    const std::string written = later.dump(2);
    Stop();
    WriteBytes(StatePath(), written);
    Start();

    const bool understood = GetParam().understood;
    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), understood ? 0x03 : 0x01);
    driver->SetTableNumber(18);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(5);
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(driver->ValueOfFieldInteger(), understood ? 5 : 0) << "the tax system shown";
    EXPECT_EQ(device->State(), understood ? registered : FactoryState(now));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(
        Utf8(reports[0]),
        "Файл состояния симулятора ККТ " + StatePath().string() +
            " записан более новой версией kktreg (формат " + std::to_string(kStateFormat + 1) +
            ", эта версия знает форматы до " + std::to_string(kStateFormat) +
            "). Файл остается как есть: симулятор ККТ открыт только для чтения и отменяет каждое "
            "изменение (ошибка 4)." +
            (understood ? "" : " Прочитать состояние из файла эта версия не может и показывает заводское.") +
            " Чтобы работать с этой ККТ, запустите версию kktreg, которая записала файл.");
    EXPECT_EQ(Settings(device->SetFault(SimulatedFault::PaperOut)).code, 4);
    EXPECT_EQ(Bytes(StatePath()), written);
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"emulator-state.json", "emulator.lock"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LaterFormat, testing::ValuesIn(kLaterFiles));

TEST_F(Persistence, ASecondDamagedFileDoesNotReplaceTheFirst) {
    for (const char* damage : {"первый", "второй"}) {
        Stop();
        WriteBytes(StatePath(), damage);
        Start();
    }
    EXPECT_EQ(Bytes(folder.Path() / "emulator-state.damaged-1.json"), "первый");
    EXPECT_EQ(Bytes(folder.Path() / "emulator-state.damaged-2.json"), "второй");
}

// A folder already holding damaged files 1 to 1000: the search for a free name ends, the damaged file
// stays where it is, and nothing overwrites it.
TEST_F(Persistence, TheSearchForAFreeNameEndsAndThenTheDamagedFileIsLeftAlone) {
    Stop();
    for (int n = 1; n <= 1000; ++n)
        WriteBytes(folder.Path() / ("emulator-state.damaged-" + std::to_string(n) + ".json"), "");
    WriteBytes(StatePath(), "испорчено");
    Start();
    EXPECT_EQ(Bytes(StatePath()), "испорчено");
    const std::string notice = Utf8(device->StateFileNotice());
    const std::string head = "Файл состояния симулятора ККТ не прочитан: " + StatePath().string() +
                             ". Сохранить его под другим именем не удалось (нет свободного имени), поэтому "
                             "состояние не будет сохраняться, пока файл не убран.";
    EXPECT_EQ(notice.substr(0, head.size()), head);
    EXPECT_ANSWER(Settings(device->SetFault(SimulatedFault::PaperOut)), 4,
                  "Ошибка записи в память ККТ, операция отменена: поврежденный файл состояния " +
                      StatePath().string() + " не убран");
    EXPECT_EQ(Bytes(StatePath()), "испорчено");

    // Removed as the notice asks: the next change is saved, with no restart.
    std::filesystem::remove(StatePath());
    EXPECT_ANSWER(Settings(device->SetFault(SimulatedFault::PaperOut)), 0, "Ошибок нет");
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))).fault, SimulatedFault::PaperOut);
}

// A disk that fills up in the middle of the write: half the bytes go out, then the write fails.
bool HalfWriteThenDiskFull(std::FILE* file, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
    errno = ENOSPC;
    return false;
}

TEST_F(Persistence, AnInterruptedWriteLeavesTheOldStateOnDiskAndInTheRegister) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    const std::string before = Bytes(StatePath());
    const DeviceState stateBefore = device->State();
    const int32_t documentBefore = driver->DocumentNumber();
    Start(HalfWriteThenDiskFull);

    // The temporary file's name ends in eight letters and digits drawn at random.
    const Answer answer = Reregister(2);
    EXPECT_EQ(answer.code, 4);
    const std::string head =
        "Ошибка записи в память ККТ, операция отменена: запись в " + StatePath().string() + ".tmp-";
    const std::string tail = " прервана: No space left on device";
    ASSERT_EQ(answer.description.size(), head.size() + 8 + tail.size()) << answer.description;
    EXPECT_EQ(answer.description.substr(0, head.size()), head);
    EXPECT_EQ(answer.description.substr(head.size() + 8), tail);
    const std::string suffix = answer.description.substr(head.size(), 8);
    EXPECT_TRUE(std::all_of(suffix.begin(), suffix.end(), [](char c) { return std::isalnum(c); })) << suffix;
    EXPECT_EQ(Bytes(StatePath()), before);
    EXPECT_FALSE(std::filesystem::exists(StatePath().string() + ".tmp-" + suffix));
    EXPECT_EQ(device->State(), stateBefore);
    EXPECT_EQ(driver->DocumentNumber(), 0) << "no result of a cancelled call is readable";
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), 0x03);
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), static_cast<uint32_t>(documentBefore));
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1) << "the registration alone";

    Start();
    EXPECT_EQ(device->State(), stateBefore);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Persistence, ReadingNeedsNoWriteAndWorksOnAFullDisk) {
    Start(HalfWriteThenDiskFull);
    for (const char* method : {"GetDeviceMetrics", "GetECRStatus", "FNGetStatus", "FNGetExpirationTime"}) {
        SCOPED_TRACE(method);
        EXPECT_ANSWER(Call(method), 0, "Ошибок нет");
    }
}

// A temporary file of an earlier kktreg, which used one fixed name, left by a crash: the register reads
// the state file, saves beside it under a name of its own and leaves the leftover as it is.
TEST_F(Persistence, ATemporaryFileLeftByACrashIsIgnoredAndLeftAlone) {
    ASSERT_EQ(Register().code, 0);
    const DeviceState saved = device->State();
    Stop();
    const auto temporary = std::filesystem::path(StatePath().string() + ".tmp");
    WriteBytes(temporary, "{\"format\": 1, \"serial");

    Start();
    EXPECT_EQ(device->State(), saved);
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(device->OpenShift().Number(), 0);
    EXPECT_EQ(Bytes(temporary), "{\"format\": 1, \"serial");
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), device->State());
}

class BusyRegister : public RegisterFixture {
public:
    // A second kktreg started while this one runs, on the same data folder.
    std::unique_ptr<SimulatedRegister> second;
    void SetUp() override {
        RegisterFixture::SetUp();
        second = std::make_unique<SimulatedRegister>(Options());
    }
    Answer CallSecond(const char* method) {
        const int32_t code = second->CallMethod(method);
        return {code, Utf8(second->GetProperty(DispId::ResultCodeDescription).AsString())};
    }
};

// The system's answer to the lock, as a stand-in for flock (LockFileEx on Windows) gives it, or as the
// real call gives it on a file it cannot lock: only "would block" means another program holds the
// register; any other failure (a file system without locks, say) is an error of its own with the
// system's text. Either is answered to every call and every change, and the lock is tried again at each.
struct LockRefusal {
    const char* what;
    DeviceLock::LockCall lock; // in place of the lock on the lock file
    int32_t code;
    std::string systemText; // after the lock file's name, for code 6
};

DeviceLock::LockCall Answering(SystemErrorCode error) {
    return [error](DeviceLock::FileHandle) { return error; };
}

#if defined(_WIN32)
const LockRefusal kLockRefusals[] = {
    {"held by another program", Answering(ERROR_LOCK_VIOLATION), 2, ""},
    {"not supported", Answering(ERROR_NOT_SUPPORTED), 6, "Request not supported."},
    {"no locks available", Answering(ERROR_SHARING_BUFFER_EXCEEDED), 6, "Sharing buffer exceeded."},
    // The real call, given a handle that is not open: an error LockFileEx itself returns.
    {"the real lock on a handle that is not open",
     [](DeviceLock::FileHandle) { return DeviceLock::SystemLock(INVALID_HANDLE_VALUE); }, 6,
     "Invalid handle."},
};
#else
const LockRefusal kLockRefusals[] = {
    {"would block", Answering(EWOULDBLOCK), 2, ""},
    {"no locks available", Answering(ENOLCK), 6, "No locks available"},
    {"not supported", Answering(EOPNOTSUPP), 6, "Operation not supported"},
    // The real call, given a descriptor that is not open: an error flock itself returns.
    {"the real lock on a descriptor that is not open",
     [](DeviceLock::FileHandle) { return DeviceLock::SystemLock(-1); }, 6, "Bad file descriptor"},
};
#endif

TEST_F(Persistence, TheLockIsBusyOnlyWhenItWouldBlockAndOtherwiseItsOwnError) {
    ASSERT_EQ(Register().code, 0);
    for (const LockRefusal& refusal : kLockRefusals) {
        SCOPED_TRACE(refusal.what);
        Stop();
        bool refuses = true;
        lockCall = [&](DeviceLock::FileHandle file) {
            return refuses ? refusal.lock(file) : DeviceLock::SystemLock(file);
        };
        Start();
        const std::string expected = refusal.code == 2 ? "ККТ занята другой программой"
                                                       : "Не удалось захватить ККТ: файл блокировки " +
                                                             (folder.Path() / "emulator.lock").string() +
                                                             ": " + refusal.systemText;
        for (const char* method :
             {"ShowProperties", "GetECRStatus", "FNGetStatus", "PrintReportWithCleaning"}) {
            SCOPED_TRACE(method);
            EXPECT_ANSWER(Call(method), refusal.code, expected);
        }
        EXPECT_ANSWER(Settings(device->OpenShift()), refusal.code, expected);
        refuses = false;
        EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
        EXPECT_EQ(driver->FNLifeState(), 0x03) << "the state is read once the lock is had";
    }
    lockCall = {};
}

TEST_F(BusyRegister, EveryCallOfTheSecondProgramIsRefusedAsBusy) {
    int opened = 0;
    ScopedDialogHook dialog([&](EmulatorSettings&) { ++opened; });
    for (const char* method :
         {"ShowProperties", "ReadTable", "WriteTable", "ReadModelParamValue", "GetDeviceMetrics",
          "GetECRStatus", "PrintReportWithCleaning", "FNGetStatus", "FNGetVersion", "FNGetExpirationTime",
          "FNBuildRegistrationReport", "FNBuildReregistrationReport", "FNGetFiscalizationResult",
          "FNCloseFiscalMode"}) {
        SCOPED_TRACE(method);
        EXPECT_ANSWER(CallSecond(method), 2, "ККТ занята другой программой");
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(second->OpenShift().Number(), 2);
    EXPECT_EQ(second->ResetToFactory().Number(), 2);
    EXPECT_EQ(Call("GetECRStatus").code, 0) << "the first program keeps working";
}

Answer CallOn(SimulatedRegister& device, const char* method) {
    const int32_t code = device.CallMethod(method);
    return {code, Utf8(device.GetProperty(DispId::ResultCodeDescription).AsString())};
}

// The lock file removed while kktreg runs (a clean-up tool, a user emptying the folder), and a second
// kktreg started on the same folder: whichever uses the register first after that holds it and the other
// is busy, so only one of them makes document 2 and its work stays on disk. Windows refuses to remove
// the lock file while it is open, so there the first one keeps the register.
TEST_F(Persistence, TheLockFileRemovedUnderARunningRegisterStillLetsOneProgramAtATime) {
    for (const bool firstCallsAgain : {true, false}) {
        SCOPED_TRACE(firstCallsAgain ? "the first calls again before the second starts"
                                     : "the second starts first");
        Stop();
        std::filesystem::remove(StatePath());
        Start();
        ASSERT_EQ(Register().code, 0);
        std::error_code removal;
        std::filesystem::remove(folder.Path() / "emulator.lock", removal);
#if defined(_WIN32)
        EXPECT_TRUE(removal) << "the lock file is open without sharing its deletion";
        const bool firstKeepsIt = true;
#else
        ASSERT_FALSE(removal) << removal.message();
        const bool firstKeepsIt = firstCallsAgain;
#endif
        if (firstCallsAgain)
            EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
        auto second = std::make_unique<SimulatedRegister>(Options());
        SimulatedRegister& holder = firstKeepsIt ? *device : *second;
        SimulatedRegister& other = firstKeepsIt ? *second : *device;

        EXPECT_ANSWER(Settings(holder.OpenShift()), 0, "Ошибок нет");
        EXPECT_ANSWER(CallOn(other, "FNGetStatus"), 2, "ККТ занята другой программой");
        EXPECT_ANSWER(Settings(other.OpenShift()), 2, "ККТ занята другой программой");
        const DeviceState onDisk = StateFromJson(nlohmann::json::parse(Bytes(StatePath())));
        EXPECT_TRUE(onDisk.shift.open);
        EXPECT_EQ(onDisk.fiscalDrive.lastDocumentNumber, 2u);

        // The holder lets go: the other one takes the register and sees the open shift.
        if (firstKeepsIt)
            Stop();
        else
            second.reset();
        SimulatedRegister& last = firstKeepsIt ? *second : *device;
        EXPECT_ANSWER(CallOn(last, "FNGetStatus"), 0, "Ошибок нет");
        EXPECT_EQ(last.State(), onDisk);
        EXPECT_EQ(last.GetProperty(DispId::DocumentNumber).AsInteger(), 2);
        second.reset();
    }
}

TEST_F(BusyRegister, TheSecondProgramGetsTheDeviceWhenTheFirstLetsGoAndSeesItsWork) {
    ASSERT_EQ(Register().code, 0);
    EXPECT_EQ(CallSecond("FNGetStatus").code, 2);
    Stop();
    EXPECT_ANSWER(CallSecond("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(second->GetProperty(DispId::FNLifeState).AsInteger(), 0x03);

    Start();
    EXPECT_ANSWER(Call("FNGetStatus"), 2, "ККТ занята другой программой");
}

} // namespace
