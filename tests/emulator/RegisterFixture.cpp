/*
 * Runs a simulated register for tests in a temporary folder, driven through the typed driver
 * wrapper. Start builds the options, hands the new register to the driver and keeps a bare pointer
 * to it; Stop ends both. The state file in the folder carries the register from one run to the
 * next. Registration helpers fill in the driver's properties and then go through Call, which pairs
 * the result code with its text.
 */
#include "RegisterFixture.h"

#include "emulator/StateJson.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

TempFolder::TempFolder() {
    // create_directory answers false for a name that exists, so a folder made here is this test's alone
    // (mkdtemp's guarantee, also on Windows).
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        FPath = std::filesystem::temp_directory_path() / ("kktreg-emulator-" + std::to_string(random()));
        if (std::filesystem::create_directory(FPath))
            return;
    }
    throw std::runtime_error("no temporary folder");
}

// The error_code overload reports a failed removal instead of throwing, which in a destructor
// would end the test program.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

EmulatorOptions RegisterFixture::Options(StateFile::WriteBytes writeBytes) {
    EmulatorOptions options;
    options.dataFolder = folder.Path();
    // The clock and the offset are read through this at each call, so a test can move them while
    // the register runs; elapsedClock and lockCall are copied, so a change to them takes effect at
    // the next Start.
    options.clock = [this] { return now; };
    options.localOffset = [this] { return localOffset; };
    options.elapsed = elapsedClock;
    options.lockCall = lockCall;
    options.writeBytes = std::move(writeBytes);
    options.report = [this](const std::u16string& text) { reports.push_back(text); };
    return options;
}

void RegisterFixture::Start(StateFile::WriteBytes writeBytes) {
    Stop();
    auto simulated = std::make_unique<SimulatedRegister>(Options(std::move(writeBytes)));
    // The bare pointer is taken before the move empties simulated; it stays valid until the driver
    // goes.
    device = simulated.get();
    driver = std::make_unique<TQuorvel>(std::move(simulated));
}

void RegisterFixture::Stop() {
    driver.reset();
    device = nullptr;
}

Answer RegisterFixture::Call(const char* method) {
    const int32_t code = driver->Backend().CallMethod(method);
    return {code, Utf8(driver->ResultCodeDescription())};
}

void RegisterFixture::NameTheOwner() {
    if (!nameOwner)
        return;
    if (device->State().tables.user.empty())
        WriteText(18, 7, kUserName);
    if (device->State().tables.address.empty())
        WriteText(18, 9, kSettlementAddress);
}

Answer RegisterFixture::Register(const std::u16string& inn, const std::u16string& rnm, int32_t taxType,
                                 int32_t workMode) {
    NameTheOwner();
    driver->SetINN(inn);
    driver->SetKKTRegistrationNumber(rnm);
    driver->SetTaxType(taxType);
    driver->SetWorkMode(workMode);
    return Call("FNBuildRegistrationReport");
}

Answer RegisterFixture::Reregister(int32_t reasonCode, const std::u16string& inn, const std::u16string& rnm,
                                   int32_t taxType, int32_t workMode) {
    NameTheOwner();
    driver->SetINN(inn);
    driver->SetKKTRegistrationNumber(rnm);
    driver->SetTaxType(taxType);
    driver->SetWorkMode(workMode);
    driver->SetRegistrationReasonCode(reasonCode);
    return Call("FNBuildReregistrationReport");
}

void RegisterFixture::WriteText(int32_t table, int32_t field, const std::u16string& text) {
    driver->SetTableNumber(table);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(field);
    driver->SetValueOfFieldString(text);
    // A failed ASSERT leaves only this function, so the caller still goes on to its next step.
    ASSERT_EQ(driver->WriteTable(), 0) << Utf8(driver->ResultCodeDescription());
}

Answer RegisterFixture::RegisterWithOFD(int32_t workMode) {
    WriteText(18, 12, kOFDINN);
    return Register(Valid::INN, Valid::RNM, 1, workMode);
}

void RegisterFixture::RestartWith(const std::function<void(DeviceState&)>& change) {
    // A copy, because Stop destroys the register that device points to.
    DeviceState state = device->State();
    change(state);
    Stop();
    // The temporary stream closes at the end of this statement, so the file is written out before
    // Start reads it.
    std::ofstream(StatePath(), std::ios::binary) << StateToJson(state).dump(2);
    Start();
}
