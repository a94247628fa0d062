#pragma once
// The taxpayer number's check digits and the register's registration number (RNM). Pure functions: the
// Registration page and its RNM dialog use them, and so does the simulated register when it checks what
// it is asked to register, so both always agree.

#include <cstdint>
#include <string>

// The check digit at position n (10, 11 or 12) of an INN: the n-1 characters ahead of it, each read as a
// decimal digit through StrToInt (a non-digit raises EConvertError naming it), weighted by the last n-1
// of 3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8; the sum modulo 11, then modulo 10.
int INNCheckDigit(int n, const std::u16string& inn);

// True for an INN of 10 characters whose 10th is its check digit, or of 12 whose 11th and 12th are. Any
// other length is invalid without reading a character; a non-digit in an INN of 10 or 12 raises
// EConvertError.
bool IsINNValid(const std::u16string& inn);

// Exactly width characters: the text filled with '0' on the left, or its first width characters.
std::u16string ZeroPadLeft(const std::u16string& text, int width);

// CRC-16, most significant bit first, no final XOR, over the low byte of each UTF-16 code unit.
uint16_t CRC16(const std::u16string& text, uint16_t polynomial, uint16_t startValue);

// The 16-character RNM: the register number filled to 10, then the CRC-16 (0x1021, start 0xFFFF) of the
// register number, INN and serial number filled to 10, 12 and 20, in decimal filled to 6.
std::u16string BuildRNM(const std::u16string& registerNumber, const std::u16string& inn,
                        const std::u16string& serialNumber);
