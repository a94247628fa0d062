#pragma once
// What the simulated register tells about itself: its model and firmware, and its fiscal drive's
// firmware. All names and numbers are this simulator's own.

#include "emulator/DeviceClock.h"

#include <cstdint>

namespace DeviceIdentity {
inline constexpr char16_t ModelDescription[] = u"Кедр-Ф 02 (симулятор ККТ)";
inline constexpr char16_t SoftVersion[] = u"C.2.4";
inline constexpr int32_t SoftBuild = 3107;
inline constexpr CivilTime SoftDate{2024, 11, 5};
inline constexpr char16_t FNSoftVersion[] = u"КФ-1.07.2";
inline constexpr int32_t FNSoftTypeSerial = 1;
// The model parameter that tells whether the device works with a fiscal drive.
inline constexpr int32_t FNSupportParam = 71;
} // namespace DeviceIdentity
