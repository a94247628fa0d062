#pragma once
// What the register checks in the data of a registration or re-registration before the fiscal drive
// accepts it. Each check answers with the refusal that tells the engineer which value is wrong.

#include "emulator/ResultCodes.h"

#include <cstdint>
#include <string>

// 10 or 12 digits whose check digits are right.
Outcome CheckINN(const std::u16string& inn);
// 16 digits whose last six are the CRC-16 check value of the first ten, the INN and the register's
// serial number, each filled with zeros on the left (to 10, 12 and 20 characters).
Outcome CheckRNM(const std::u16string& rnm, const std::u16string& inn, const std::u16string& serialNumber);
// A non-empty set of the six tax systems.
Outcome CheckTaxSystem(int32_t taxType);
// Any set of the seven work modes, none included.
Outcome CheckWorkMode(int32_t workMode);
// A reason code of a re-registration, 1 to 4.
Outcome CheckReasonCode(int32_t reasonCode);

// The check part the register expects after the given first ten digits of an RNM.
std::u16string RNMCheckPart(const std::u16string& registerNumber, const std::u16string& inn,
                            const std::u16string& serialNumber);
