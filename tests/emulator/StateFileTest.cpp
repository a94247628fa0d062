// The state file on its own: the temporary file of a save is made new beside the state file and never
// writes through whatever already stands at its name, and the largest state the register can make stays
// far below the size from which a file is taken for a damaged one.

#include "emulator/StateFile.h"
#include "RegisterFixture.h"
#include "emulator/FiscalDriveMethods.h"
#include "emulator/RegistrationChecks.h"
#include "emulator/StateCheck.h"
#include "emulator/StateJson.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

const DeviceSeconds kNow = ToDeviceSeconds({2025, 3, 18, 10, 15, 0});

// Draws the given suffixes in turn, the last one again and again.
StateFile::TemporarySuffix Drawing(std::vector<std::string> suffixes) {
    auto next = std::make_shared<size_t>(0);
    return [suffixes, next] { return suffixes[std::min((*next)++, suffixes.size() - 1)]; };
}

class StateSave : public testing::Test {
public:
    TempFolder folder;
    std::filesystem::path state = folder.Path() / "emulator-state.json";
    // Another file of the user's, which a link planted beside the state file points to.
    std::filesystem::path victim = folder.Path() / "victim.txt";
    DeviceState saved = FactoryState(kNow);

    void SetUp() override { WriteBytes(victim, "untouched"); }

    void ExpectSaved(StateFile& file) {
        std::u16string reason;
        ASSERT_TRUE(file.Save(saved, reason)) << Utf8(reason);
        EXPECT_EQ(Utf8(reason), "");
        EXPECT_EQ(std::filesystem::symlink_status(state).type(), std::filesystem::file_type::regular);
        EXPECT_EQ(StateFromJson(nlohmann::json::parse(Bytes(state))), saved);
        EXPECT_EQ(Bytes(victim), "untouched");
    }
};

#if !defined(_WIN32)
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The name an earlier kktreg always used, and names a program might guess at: a link at any of them is
// left as it is, and nothing is written where it points, nor created where a dangling one points.
TEST_F(StateSave, ALinkAtTheOldFixedNameOrALikelyNameIsNeverFollowed) {
    const std::vector<std::string> planted = {".tmp",          ".tmp-00000000", ".tmp-aaaaaaaa",
                                              ".tmp-AAAAAAAA", ".tmp-XXXXXXXX", ".tmp-zzzzzzzz"};
    for (const std::string& name : planted)
        std::filesystem::create_symlink(victim, state.string() + name);
    const auto dangling = folder.Path() / "made-through-a-link";
    std::filesystem::create_symlink(dangling, state.string() + ".tmp-99999999");
    const std::set<std::string> before = Names(folder.Path());

    StateFile file(state);
    ExpectSaved(file);
    ExpectSaved(file); // a second save, over the first
    for (const std::string& name : planted) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::is_symlink(state.string() + name));
        EXPECT_EQ(std::filesystem::read_symlink(state.string() + name), victim);
    }
    EXPECT_FALSE(std::filesystem::exists(dangling));
    std::set<std::string> after = Names(folder.Path());
    EXPECT_EQ(after.erase("emulator-state.json"), 1u);
    EXPECT_EQ(after, before) << "no temporary file is left behind";
}
#endif

// Whatever stands at the first name drawn ("taken00") stays as it is, and the save goes to the next name.
struct Planted {
    const char* what;
    std::function<void(const std::filesystem::path& at, const std::filesystem::path& victim)> plant;
};

const Planted kPlanted[] = {
    {"a file", [](const auto& at, const auto&) { WriteBytes(at, "untouched"); }},
    {"a folder", [](const auto& at, const auto&) { std::filesystem::create_directory(at); }},
#if !defined(_WIN32)
    {"a link to another file",
     [](const auto& at, const auto& victim) { std::filesystem::create_symlink(victim, at); }},
    {"a hard link to another file",
     [](const auto& at, const auto& victim) { std::filesystem::create_hard_link(victim, at); }},
    {"a link to a name that does not exist",
     [](const auto& at, const auto& victim) {
         std::filesystem::create_symlink(victim.string() + "-new", at);
     }},
#endif
};

TEST_F(StateSave, ANameThatIsTakenIsSkippedWhateverStandsThere) {
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        const auto taken = std::filesystem::path(state.string() + ".tmp-taken00");
        std::filesystem::remove_all(taken);
        p.plant(taken, victim);
        const auto kind = std::filesystem::symlink_status(taken).type();

        StateFile file(state, {}, Drawing({"taken00", "free000"}));
        ExpectSaved(file);
        EXPECT_EQ(std::filesystem::symlink_status(taken).type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(Bytes(taken), "untouched");
        }
        EXPECT_FALSE(std::filesystem::exists(victim.string() + "-new"));
        EXPECT_FALSE(std::filesystem::exists(state.string() + ".tmp-free000")) << "renamed into the state";
    }
}

TEST_F(StateSave, WhenEveryNameDrawnIsTakenNothingIsWritten) {
    WriteBytes(state, "the state before");
    WriteBytes(state.string() + ".tmp-taken00", "untouched");
    StateFile file(state, {}, Drawing({"taken00"}));
    std::u16string reason;
    EXPECT_FALSE(file.Save(saved, reason));
    EXPECT_EQ(Utf8(reason),
              "не удалось создать временный файл рядом с " + state.string() + ": 100 имен подряд уже заняты");
    EXPECT_EQ(Bytes(state), "the state before");
    EXPECT_EQ(Bytes(state.string() + ".tmp-taken00"), "untouched");
}

// The largest state the register can make: a 20-digit serial number, every text field at its length in
// letters of three UTF-8 bytes, a drive registered with the largest codes, 32 drives taken out with
// what they hold and the largest counters, and 256 numbers of earlier drives.
DeviceState LargestSoundState() {
    DeviceState s = FactoryState(kNow, FNModel::Months36, -kMaxClockOffset);
    s.serialNumber = u"12345678901234567890";
    const auto longest = [](size_t length) { return std::u16string(length, u'晴'); };
    s.tables.user = longest(64);
    s.tables.operatorName = longest(64);
    s.tables.address = longest(128);
    s.tables.ofdName = longest(64);
    s.tables.ofdUrl = longest(64);
    s.tables.ofdInn = longest(12);
    s.tables.taxOfficeUrl = longest(64);
    s.tables.ofdServer = longest(64);
    s.tables.ofdPort = 65535;
    s.tables.ofdTimeout = 600;
    PropertyBag p;
    const std::u16string inn = u"123456789047";
    p.SetStr(DispId::INN, inn);
    p.SetStr(DispId::KKTRegistrationNumber, u"9999999999" + RNMCheckPart(u"9999999999", inn, s.serialNumber));
    p.SetInt(DispId::TaxType, 63);
    p.SetInt(DispId::WorkMode, 126); // every mode but encryption, which autonomous mode excludes
    RegisterCall call{s, p, kNow};
    EXPECT_EQ(Utf8(FiscalDriveMethods::FNBuildRegistrationReport(call).Description()), "Ошибок нет");
    s.shift.lastClosedNumber = 2147483647;
    for (size_t i = 0; i < kMaxRemovedDrives; ++i) {
        RemovedDrive removed{s.fiscalDrive, 2147483647};
        removed.drive.serialNumber = FromUtf8(std::to_string(9999999999999900 + i));
        removed.drive.lastDocumentNumber = 4294967295u;
        removed.drive.lastDocumentTime = kNow;
        removed.drive.phase = FNPhase::Closed;
        removed.drive.lastRegistration->documentNumber = 4294967294u;
        removed.drive.lastRegistration->fiscalSign = 4294967295u;
        s.removedDrives.push_back(removed);
    }
    for (size_t i = 0; i < kMaxUsedDriveNumbers; ++i)
        s.usedDriveNumbers.push_back(FromUtf8(std::to_string(8888888888880000 + i)));
    s.computerTimeSeen = kNow;
    return s;
}

TEST(StateFileSize, TheLargestSoundStateLoadsFarBelowTheCap) {
    TempFolder folder;
    const DeviceState largest = LargestSoundState();
    ASSERT_EQ(Utf8(StateProblem(largest)), "");
    StateFile file(folder.Path() / "emulator-state.json");
    std::u16string reason;
    ASSERT_TRUE(file.Save(largest, reason)) << Utf8(reason);
    const auto size = std::filesystem::file_size(folder.Path() / "emulator-state.json");
    EXPECT_LT(size, kMaxStateFileBytes / 4) << size << " bytes";
    const StateFile::Loaded loaded = file.Load();
    EXPECT_EQ(Utf8(loaded.notice), "");
    ASSERT_TRUE(loaded.state);
    EXPECT_EQ(*loaded.state, largest);
}

// The cap itself: a sound file of exactly the cap loads; one byte more is damaged.
TEST(StateFileSize, AFileOfTheCapLoadsAndOneByteMoreIsDamaged) {
    TempFolder folder;
    const auto path = folder.Path() / "emulator-state.json";
    const std::string sound = StateToJson(FactoryState(kNow)).dump(2);
    for (const size_t size : {kMaxStateFileBytes, kMaxStateFileBytes + 1}) {
        SCOPED_TRACE(size);
        WriteBytes(path, sound + std::string(size - sound.size(), '\n'));
        StateFile file(path);
        const StateFile::Loaded loaded = file.Load();
        EXPECT_EQ(loaded.state.has_value(), size == kMaxStateFileBytes);
        EXPECT_EQ(std::filesystem::exists(folder.Path() / "emulator-state.damaged-1.json"),
                  size > kMaxStateFileBytes);
        if (size > kMaxStateFileBytes) {
            const std::string notice = Utf8(loaded.notice);
            const std::string tail =
                "Подробности: файл больше 1048576 байт, такого состояния у ККТ не бывает.";
            ASSERT_GE(notice.size(), tail.size());
            EXPECT_EQ(notice.substr(notice.size() - tail.size()), tail);
        }
    }
}

} // namespace
