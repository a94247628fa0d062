#pragma once
// The register's status as GetECRStatus reports it: its mode and sub-mode with their Russian texts,
// the shift counters, and the sensor and setting flags, all derived from the device state and the clock.

#include "emulator/DeviceState.h"

#include <cstdint>
#include <string>

// The fourteen sensor and setting flags. ECRFlags carries them as one number, bit numbers as in
// SensorFlagBits.
struct SensorFlags {
    bool receiptRibbonIsPresent = false;
    bool journalRibbonIsPresent = false;
    bool slipDocumentIsPresent = false;
    bool slipDocumentIsMoving = false;
    bool pointPosition = false;
    bool receiptRibbonOpticalSensor = false;
    bool journalRibbonOpticalSensor = false;
    bool receiptRibbonLever = false;
    bool journalRibbonLever = false;
    bool lidPositionSensor = false;
    bool isDrawerOpen = false;
    bool presenterIn = false;
    bool presenterOut = false;
    bool quantityPointPosition = false;
};

// Bit numbers of the flags in ECRFlags (this register's own assignment).
namespace SensorFlagBits {
inline constexpr int ReceiptRibbonIsPresent = 0;
inline constexpr int JournalRibbonIsPresent = 1;
inline constexpr int SlipDocumentIsPresent = 2;
inline constexpr int SlipDocumentIsMoving = 3;
inline constexpr int PointPosition = 4;
inline constexpr int ReceiptRibbonOpticalSensor = 5;
inline constexpr int JournalRibbonOpticalSensor = 6;
inline constexpr int ReceiptRibbonLever = 7;
inline constexpr int JournalRibbonLever = 8;
inline constexpr int LidPositionSensor = 9;
inline constexpr int IsDrawerOpen = 10;
inline constexpr int PresenterIn = 11;
inline constexpr int PresenterOut = 12;
inline constexpr int QuantityPointPosition = 13;
} // namespace SensorFlagBits

// The register's modes (this register's own numbering).
namespace DeviceMode {
inline constexpr int32_t ShiftClosed = 1;
inline constexpr int32_t ShiftOpen = 2;
inline constexpr int32_t ShiftOver24Hours = 3;
} // namespace DeviceMode

namespace AdvancedMode {
inline constexpr int32_t PaperPresent = 0;
inline constexpr int32_t PaperOut = 1;
} // namespace AdvancedMode

inline constexpr uint32_t kDocumentCounterWrap = 10000;

struct ECRStatus {
    int32_t mode = 0;
    std::u16string modeDescription;
    int32_t advancedMode = 0;
    std::u16string advancedModeDescription;
    int32_t modeStatus = 0; // no sub-status in this model: always 0
    // Every document is made and closed within one call, so this is the number of the last one made, on
    // the register's own four-digit counter (document 10000 reads 0).
    int32_t openDocumentNumber = 0;
    int32_t sessionNumber = 0;
    std::u16string inn;
    SensorFlags flags;
    int32_t ecrFlags = 0;
};

ECRStatus ReadECRStatus(const DeviceState& state, DeviceSeconds now);
int32_t PackSensorFlags(const SensorFlags& flags);
// A shift open for 24 hours or more must be closed before a new one; the mode says so.
bool ShiftOver24Hours(const ShiftState& shift, DeviceSeconds now);
