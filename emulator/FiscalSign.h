#pragma once
// The fiscal sign of a document: a 32-bit value the drive derives from the document, so the same
// document always carries the same sign and the signs spread over the whole 32-bit range (half of them
// are 2^31 or above, which the reports must show unsigned).

#include "emulator/DeviceClock.h"

#include <cstdint>
#include <string>

enum class DocumentKind : uint8_t {
    Registration = 1,
    ShiftOpening = 2,
    ShiftClosing = 8,
    FiscalModeClosing = 16,
    Reregistration = 11,
};

struct FiscalDocument {
    std::u16string driveNumber;
    DocumentKind kind = DocumentKind::Registration;
    uint32_t number = 0;
    DeviceSeconds time = 0;
    std::u16string payload; // e.g. INN and RNM of a registration
};

uint32_t FiscalSignOf(const FiscalDocument& document);
