#pragma once
// A simulated register in a folder of its own, with a clock the test sets, reached through the typed
// driver wrapper the pages use. Nothing touches the user's real data folder.

#include "emulator/DeviceClock.h"
#include "emulator/SimulatedRegister.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

inline std::string Utf8(const std::u16string& text) {
    return ToUtf8(text);
}

// A date-time as the program tells one from another: to the second, as its reports show it, here in the
// form "2025-03-18T11:00:00". A date and a time added up may differ from the same moment made otherwise
// in the last bits of the double, which the program never compares.
inline std::string ToTheSecond(TDateTime value) {
    const OleDateParts parts = SplitOleDate(value);
    return ToIsoText(parts.days * kSecondsPerDay + parts.msOfDay / 1000);
}

// A file's whole contents, and a file made to hold exactly the given bytes.
inline std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A valid registration for the factory serial number 00107700001234.
namespace Valid {
inline const std::u16string INN = u"1234567894";
inline const std::u16string RNM = u"0000001234013426";
inline const std::u16string INN12 = u"123456789047";
inline const std::u16string RNM12 = u"0000000077033266";
} // namespace Valid

// The work mode the fixture registers with unless a test says otherwise: autonomous, so a registration
// needs no OFD settings and owes the OFD no document.
inline constexpr int32_t kAutonomous = WorkModeBits::Autonomous;
// The user and the settlement address a registration report names (table 18 fields 7 and 9).
inline const std::u16string kUserName = u"ООО «Ромашка»";
inline const std::u16string kSettlementAddress = u"г. Москва, ул. Тверская, д. 1";
// The OFD's INN an engineer writes into table 18 field 12 before registering with an OFD.
inline const std::u16string kOFDINN = u"7707083893";

// What a call or a dialog action answered: the code and the text the engineer would read.
struct Answer {
    int32_t code = 0;
    std::string description;
};

// Public, so that tables of steps can act on it.
class RegisterFixture : public testing::Test {
public:
    TempFolder folder;
    // The computer's UTC clock; with the computer's local offset 0 the register's clock starts equal to it.
    DeviceSeconds now = ToDeviceSeconds({2025, 3, 18, 10, 15, 0});
    int64_t localOffset = 0;
    // The time that has really passed; empty: the computer's clock, so moving `now` is time passing.
    DeviceClock elapsedClock;
    DeviceLock::LockCall lockCall;       // empty: the OS lock
    std::vector<std::u16string> reports; // notices the register gave besides its dialog
    // Whether Register and Reregister first write the user and the address where table 18 lacks them.
    bool nameOwner = true;
    SimulatedRegister* device = nullptr; // owned by driver
    std::unique_ptr<TQuorvel> driver;

    void SetUp() override { Start(); }

    // (Re)starts the register on the same folder, as a new run of the program would.
    void Start(StateFile::WriteBytes writeBytes = {});
    void Stop();
    EmulatorOptions Options(StateFile::WriteBytes writeBytes = {});
    std::filesystem::path StatePath() const { return folder.Path() / "emulator-state.json"; }

    Answer Call(const char* method);
    Answer Settings(const Outcome& outcome) const { return {outcome.Number(), Utf8(outcome.Description())}; }
    Answer Register(const std::u16string& inn = Valid::INN, const std::u16string& rnm = Valid::RNM,
                    int32_t taxType = 1, int32_t workMode = kAutonomous);
    Answer Reregister(int32_t reasonCode, const std::u16string& inn = Valid::INN,
                      const std::u16string& rnm = Valid::RNM, int32_t taxType = 1,
                      int32_t workMode = kAutonomous);
    void AdvanceDays(int days) { now += days * kSecondsPerDay; }
    // Writes a text field of row 1 and expects the register to take it.
    void WriteText(int32_t table, int32_t field, const std::u16string& text);
    // Stops the register, writes its present state changed by the test into the state file, as an edit
    // from outside would, and starts it again on that file.
    void RestartWith(const std::function<void(DeviceState&)>& change);
    // Writes the user and the settlement address into table 18 unless a test wants them empty.
    void NameTheOwner();
    // Registers with the OFD (not autonomous): the OFD's INN first, then the registration.
    Answer RegisterWithOFD(int32_t workMode = 0);
};

#define EXPECT_ANSWER(answer, expectedCode, expectedDescription)                                             \
    do {                                                                                                     \
        const Answer answered_ = (answer);                                                                   \
        EXPECT_EQ(answered_.code, expectedCode);                                                             \
        EXPECT_EQ(answered_.description, expectedDescription);                                               \
    } while (false)

// Installs a settings dialog hook for one test and removes it, and the notice hook, even when the test
// fails.
class ScopedDialogHook {
public:
    explicit ScopedDialogHook(SettingsDialogHook hook) { SetEmulatorSettingsDialogHook(std::move(hook)); }
    ~ScopedDialogHook() {
        SetEmulatorSettingsDialogHook({});
        SetEmulatorNoticeHook({}); // installed together with the dialog by the GUI
    }
    ScopedDialogHook(const ScopedDialogHook&) = delete;
    ScopedDialogHook& operator=(const ScopedDialogHook&) = delete;
};
