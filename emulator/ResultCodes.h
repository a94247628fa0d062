#pragma once
// The result codes of the simulated register and their Russian descriptions. The numbers and texts
// are this register's own; a refusal may add a detail that names the table, field or value concerned.

#include <cstdint>
#include <string>

enum class ResultCode : int32_t {
    Ok = 0,
    // The device and its link
    NoLink = 1,
    DeviceBusy = 2,
    PaperOut = 3,
    StateNotSaved = 4,
    UnknownModelParam = 5,
    DeviceLockFailed = 6,
    // The shift
    ShiftNotOpen = 10,
    ShiftOpen = 11,
    ShiftNumbersExhausted = 12,
    // Tables
    NoSuchTable = 20,
    NoSuchRow = 21,
    NoSuchField = 22,
    FieldReadOnly = 23,
    FieldSetByRegistration = 24,
    TextTooLong = 25,
    ValueOutOfRange = 26,
    InvalidCharacter = 27,
    // The fiscal drive
    FNNotSupported = 30,
    FNNotRegistered = 31,
    FNAlreadyRegistered = 32,
    FNFiscalModeClosed = 33,
    FNExpired = 34,
    NoReregistrationsLeft = 35,
    NoRegistrationData = 36,
    InvalidFNNumber = 37,
    DocumentNumbersExhausted = 38,
    DocumentBeforeLastOne = 39,
    // Registration data
    INNWrongLength = 40,
    INNNotDigits = 41,
    INNWrongCheckDigits = 42,
    RNMWrongLength = 43,
    RNMNotDigits = 44,
    RNMWrongCheckValue = 45,
    NoTaxSystem = 46,
    TaxSystemOutOfRange = 47,
    WorkModeOutOfRange = 48,
    ReasonCodeOutOfRange = 49,
    // What a re-registration may change, and which work modes and settings go together
    FNNotReplaced = 50,
    NeverRegistered = 51,
    INNDiffersFromRegistration = 52,
    RNMDiffersFromRegistration = 53,
    EncryptionInAutonomousMode = 54,
    NoOFDINN = 55,
    FNRegisteredElsewhere = 56,
    FNAlreadyInstalled = 57,
    NoUserName = 58,
    NoSettlementAddress = 59,
    // The OFD
    OFDConfirmationOverdue = 60,
};

// The register's answer to one call: a code, and for some refusals a detail that the description
// carries after a colon.
struct Outcome {
    ResultCode code = ResultCode::Ok;
    std::u16string detail;

    bool Ok() const { return code == ResultCode::Ok; }
    int32_t Number() const { return static_cast<int32_t>(code); }
    // The text that ResultCodeDescription shows for this answer.
    std::u16string Description() const;
};

inline Outcome Refuse(ResultCode code, std::u16string detail = {}) {
    return {code, std::move(detail)};
}

// The fixed text of a code, without any detail.
std::u16string DescribeResultCode(ResultCode code);
