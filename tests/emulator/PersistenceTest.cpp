// The register keeps its state like a device: across restarts, never half-written, a damaged file kept
// aside and reported rather than lost, and one program at a time.

#include "RegisterFixture.h"

#include "emulator/StateJson.h"

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Persistence = RegisterFixture;

TEST_F(Persistence, AFirstStartWritesTheFactoryState) {
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"emulator-state.json", "emulator.lock"}));
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), FactoryState(now));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Utf8(device->StateFileNotice()), "");
}

TEST_F(Persistence, EverythingTheRegisterKnowsSurvivesARestart) {
    ASSERT_EQ(Register(Valid::INN12, Valid::RNM12, 5, 17).code, 0);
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

// Damage done to the file from outside: each case starts from a good file and breaks it.
struct Damage {
    const char* what;
    std::function<std::string(nlohmann::json good)> make;
};

const Damage kDamages[] = {
    {"not JSON", [](auto) { return std::string("этот файл не JSON"); }},
    {"empty file", [](auto) { return std::string(); }},
    {"cut off in the middle", [](auto good) { return good.dump().substr(0, good.dump().size() / 2); }},
    {"an array", [](auto) { return std::string("[1, 2, 3]"); }},
    {"a member missing",
     [](auto good) {
         good.erase("tables");
         return good.dump();
     }},
    {"a Boolean given as text",
     [](auto good) {
         good["fnSupported"] = "yes";
         return good.dump();
     }},
    {"an unknown life phase",
     [](auto good) {
         good["fiscalDrive"]["phase"] = "opened";
         return good.dump();
     }},
    {"a day that does not exist",
     [](auto good) {
         good["shift"]["openedAt"] = "2025-02-29T10:00:00";
         return good.dump();
     }},
    {"a counter beyond 32 bits",
     [](auto good) {
         good["fiscalDrive"]["lastDocumentNumber"] = 5000000000;
         return good.dump();
     }},
    {"a counter with a fraction",
     [](auto good) {
         good["shift"]["lastClosedNumber"] = 1.5;
         return good.dump();
     }},
    {"a later format",
     [](auto good) {
         good["format"] = 2;
         return good.dump();
     }},
    {"bytes that are not UTF-8",
     [](auto good) {
         good["tables"]["user"] = "@@";
         std::string bytes = good.dump();
         bytes.replace(bytes.find("@@"), 2, "\xC3\x28");
         return bytes;
     }},
};

class DamagedFile : public RegisterFixture, public testing::WithParamInterface<Damage> {};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

TEST_P(DamagedFile, IsKeptAsideAndReportedAndTheRegisterStartsFromTheFactory) {
    ASSERT_EQ(Register().code, 0);
    Stop();
    const std::string damaged = GetParam().make(nlohmann::json::parse(Bytes(StatePath())));
    WriteBytes(StatePath(), damaged);

    AdvanceDays(1);
    Start();
    const auto aside = folder.Path() / "emulator-state.damaged-1.json";
    EXPECT_EQ(Bytes(aside), damaged);
    EXPECT_EQ(device->State(), FactoryState(now));
    EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(StatePath()))), FactoryState(now));

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], device->StateFileNotice());
    const std::string notice = Utf8(device->StateFileNotice());
    const std::string head = "Файл состояния симулятора ККТ " + StatePath().string() + " не прочитан (";
    const std::string tail =
        "Файл сохранен под именем " + aside.string() + ", симулятор начал работу с заводского состояния.";
    EXPECT_EQ(notice.substr(0, head.size()), head);
    ASSERT_GE(notice.size(), tail.size());
    EXPECT_EQ(notice.substr(notice.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, testing::ValuesIn(kDamages));

TEST_F(Persistence, AFileThatCannotBeReadIsKeptAsideToo) {
    Stop();
    std::filesystem::remove(StatePath());
    std::filesystem::create_directory(StatePath()); // reading a folder fails, also for root
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "emulator-state.damaged-1.json"));
    EXPECT_EQ(Utf8(device->StateFileNotice()),
              "Файл состояния симулятора ККТ " + StatePath().string() + " не прочитан (файл не читается). " +
                  "Файл сохранен под именем " + (folder.Path() / "emulator-state.damaged-1.json").string() +
                  ", симулятор начал работу с заводского состояния.");
    EXPECT_EQ(device->State(), FactoryState(now));
}

TEST_F(Persistence, ASecondDamagedFileDoesNotReplaceTheFirst) {
    for (const char* damage : {"первый", "второй"}) {
        Stop();
        WriteBytes(StatePath(), damage);
        Start();
    }
    EXPECT_EQ(Bytes(folder.Path() / "emulator-state.damaged-1.json"), "первый");
    EXPECT_EQ(Bytes(folder.Path() / "emulator-state.damaged-2.json"), "второй");
}

// A disk that fills up in the middle of the write: half the bytes go out, then the write fails.
bool HalfWriteThenDiskFull(std::FILE* file, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
    errno = ENOSPC;
    return false;
}

TEST_F(Persistence, AnInterruptedWriteLeavesTheOldStateOnDiskAndInTheRegister) {
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    const std::string before = Bytes(StatePath());
    const DeviceState stateBefore = device->State();
    const int32_t documentBefore = driver->DocumentNumber();
    Start(HalfWriteThenDiskFull);

    const std::string temporary = StatePath().string() + ".tmp";
    EXPECT_ANSWER(Register(), 4,
                  "Ошибка записи в память ККТ, операция отменена: запись в " + temporary +
                      " прервана: No space left on device");
    EXPECT_EQ(Bytes(StatePath()), before);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(device->State(), stateBefore);
    EXPECT_EQ(driver->DocumentNumber(), 0) << "no result of a cancelled call is readable";
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), 0x01);
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), static_cast<uint32_t>(documentBefore));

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

TEST_F(Persistence, ATemporaryFileLeftByACrashIsIgnoredAndReplaced) {
    ASSERT_EQ(Register().code, 0);
    const DeviceState saved = device->State();
    Stop();
    const auto temporary = std::filesystem::path(StatePath().string() + ".tmp");
    WriteBytes(temporary, "{\"format\": 1, \"serial");

    Start();
    EXPECT_EQ(device->State(), saved);
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(device->OpenShift().Number(), 0);
    EXPECT_FALSE(std::filesystem::exists(temporary));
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
