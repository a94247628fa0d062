#pragma once
// Everything the simulated register remembers between calls and between runs of the program: its
// identity, the shift, the fiscal drive with its registration, and the values of tables 18 and 19.
// Driver properties are not part of it: they belong to the control, not to the device.

#include "emulator/DeviceClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Life phase of the fiscal drive. The codes are the phase bits the drive reports: bit 0 set-up done,
// bit 1 fiscal mode opened, bit 2 fiscal mode closed, bit 3 all fiscal data handed to the OFD. A closed
// drive stays in ClosedAwaitingOFD until the OFD has confirmed every document it made.
enum class FNPhase : int32_t { Setup = 0x01, Fiscal = 0x03, ClosedAwaitingOFD = 0x07, Closed = 0x0F };

inline bool FiscalModeClosed(FNPhase phase) {
    return phase == FNPhase::ClosedAwaitingOFD || phase == FNPhase::Closed;
}

// Bits of the work mode that change what the register asks and does.
namespace WorkModeBits {
inline constexpr int32_t Encryption = 0x01;
inline constexpr int32_t Autonomous = 0x02; // no OFD link: documents are kept, never sent
} // namespace WorkModeBits

// A fault the settings dialog makes the register show. NoLink refuses every call; PaperOut refuses
// every call that prints a document, while status requests answer and show the empty paper roll.
enum class SimulatedFault { None, NoLink, PaperOut };

// Fiscal drives are made with key validity periods of 13, 15 or 36 months; the model decides how long a
// drive stays valid after its installation and again after its registration.
enum class FNModel : int32_t { Months13 = 13, Months15 = 15, Months36 = 36 };
inline constexpr FNModel kFNModels[] = {FNModel::Months13, FNModel::Months15, FNModel::Months36};
// The model of a drive nobody chose: the register's own factory drive, and drives of files written before
// drives had models (13 months comes closest to the fixed 400 days they were valid for).
inline constexpr FNModel kDefaultFNModel = FNModel::Months13;

// The last registration or re-registration, as the fiscal drive keeps it.
struct RegistrationRecord {
    std::u16string inn;
    std::u16string rnm;
    int32_t taxType = 0;
    int32_t workMode = 0;
    int32_t reasonCode = 0; // 0 for the first registration
    DeviceSeconds time = 0;
    uint32_t documentNumber = 0;
    uint32_t fiscalSign = 0;

    bool operator==(const RegistrationRecord&) const = default;
};

struct FiscalDriveState {
    std::u16string serialNumber;
    FNModel model = kDefaultFNModel;
    FNPhase phase = FNPhase::Setup;
    uint32_t lastDocumentNumber = 0;
    std::optional<DeviceSeconds> lastDocumentTime; // none until the drive has made a document
    DeviceSeconds validUntil = 0;                  // the last day the drive is valid, at 00:00
    // Registration reports: the registration and every re-registration count alike.
    int32_t reregistrationsLeft = 0;
    int32_t reregistrationsMade = 0;
    std::optional<RegistrationRecord> lastRegistration;
    // Documents sent to the OFD and not confirmed yet, and when the oldest of them was made.
    uint32_t unconfirmedDocuments = 0;
    std::optional<DeviceSeconds> oldestUnconfirmed;
    // When the fiscal mode began (the drive's first document): its key validity counts from here, and no
    // document of the drive is older. None while the drive is in its set-up phase.
    std::optional<DeviceSeconds> fiscalizedAt;

    bool operator==(const FiscalDriveState&) const = default;
};

// A drive taken out of the register keeps everything it holds, the number of its last closed shift
// included, so that it can go back in to finish sending to the OFD or to be read.
struct RemovedDrive {
    FiscalDriveState drive;
    int32_t lastClosedShift = 0;

    bool operator==(const RemovedDrive&) const = default;
};

// Shift numbers belong to the fiscal drive: a new drive numbers its shifts from 1 again.
struct ShiftState {
    bool open = false;
    DeviceSeconds openedAt = 0; // on the register's clock, which also counts the shift's 24 hours
    int32_t lastClosedNumber = 0;

    bool operator==(const ShiftState&) const = default;
};

// Row 1 of tables 18 and 19, apart from the two serial numbers, which belong to the device and the drive.
struct TableValues {
    // Table 18, set by registration only
    std::u16string inn;
    std::u16string rnm;
    int32_t taxType = 0;
    int32_t workMode = 0;
    // Table 18, written by the engineer
    std::u16string user;
    std::u16string operatorName;
    std::u16string address;
    std::u16string ofdName;
    std::u16string ofdUrl;
    std::u16string ofdInn;
    std::u16string taxOfficeUrl;
    // Table 19
    std::u16string ofdServer;
    int32_t ofdPort = 0;
    int32_t ofdTimeout = 0;

    bool operator==(const TableValues&) const = default;
};

struct DeviceState {
    std::u16string serialNumber;
    bool fnSupported = true;
    SimulatedFault fault = SimulatedFault::None;
    // The register keeps its own clock: its time is the computer's UTC time plus this many seconds, so a
    // time zone or summer time change on the computer does not move it.
    int64_t clockOffset = 0;
    ShiftState shift;
    FiscalDriveState fiscalDrive;
    // The trainer's fault "the OFD does not answer": documents keep waiting for its confirmation.
    bool ofdSilent = false;
    // Drives taken out of this register, each as it was when taken out.
    std::vector<RemovedDrive> removedDrives;
    // Numbers of drives taken out before the register kept their contents (state files of formats 1 to
    // 3): what they hold is unknown, so none of them goes in again.
    std::vector<std::u16string> usedDriveNumbers;
    TableValues tables;
    // The computer's UTC time at the last change saved: a computer clock found behind it at the next
    // start has been set back, and the register's clock does not follow it.
    std::optional<DeviceSeconds> computerTimeSeen;

    bool operator==(const DeviceState&) const = default;
};

// The register as it leaves the factory, with a new fiscal drive of the given model in its set-up phase;
// its clock runs that many seconds ahead of UTC (the computer's time zone when it is first started).
DeviceState FactoryState(DeviceSeconds now, FNModel model = kDefaultFNModel, int64_t clockOffset = 0);
// A new fiscal drive with the given number, installed now.
FiscalDriveState NewFiscalDrive(std::u16string serialNumber, DeviceSeconds now,
                                FNModel model = kDefaultFNModel);
// The last valid day (at 00:00) of a drive of this model whose validity starts at the given moment: the
// same day of the month so many months later, or the month's last day when it has no such day.
DeviceSeconds ValidUntil(FNModel model, DeviceSeconds start);

// How many drives taken out the register keeps with all they hold, and how many numbers of earlier drives
// it keeps besides, as a register keeps a bounded archive; beyond them the oldest are forgotten.
inline constexpr size_t kMaxRemovedDrives = 32;
inline constexpr size_t kMaxUsedDriveNumbers = 256;

// How many registration reports a drive takes in its life: the registration counts as the first of them.
inline constexpr int32_t kReregistrationsPerDrive = 12;
// The drive numbers its documents with 32 bits and the register its shifts with a signed 32-bit number;
// at the last number the next document or shift is refused, never wrapped.
inline constexpr uint32_t kLastDocumentNumber = 0xFFFFFFFFu;
inline constexpr int32_t kLastShiftNumber = 0x7FFFFFFF;
// From this document number on, the drive's archive counts as 90 % full.
inline constexpr uint32_t kArchiveAlmostFullAt = kLastDocumentNumber / 10 * 9;
// A document the OFD has not confirmed for this many days makes the drive warn that its reply is overdue.
inline constexpr int32_t kOFDReplyOverdueDays = 5;
// A document the OFD has not confirmed for this many days stops the drive: it makes no fiscal document
// until the OFD's replies arrive.
inline constexpr int32_t kOFDBlockDays = 30;
// How long the settings dialog may make the OFD keep silent.
inline constexpr int32_t kMaxOFDSilentDays = 3650;
// While the link to the OFD works, the OFD confirms the waiting documents once the newest of them has
// waited this long: the register sends them together and each new document joins the next exchange.
inline constexpr DeviceSeconds kOFDReplySeconds = 60;
// A step of the computer's clock larger than this, against the time that has really passed, is a clock
// set by hand (or by a time server), not time passing; the register's own clock does not follow it.
inline constexpr DeviceSeconds kClockJumpSeconds = 60;
// How far the register's clock may be set from the computer's UTC time: a century either way keeps every
// date the register shows within four-digit years.
inline constexpr int64_t kMaxClockOffset = int64_t{100} * 366 * 86400;
