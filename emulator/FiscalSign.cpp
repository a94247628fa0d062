#include "emulator/FiscalSign.h"

namespace {

// FNV-1a folds every byte of the document into the value...
class Fnv1a {
public:
    void Byte(uint8_t byte) {
        FHash ^= byte;
        FHash *= 16777619u;
    }
    void Integer(uint64_t value) {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Text(const std::u16string& text) {
        Integer(text.size());
        for (char16_t unit : text) {
            Byte(static_cast<uint8_t>(unit));
            Byte(static_cast<uint8_t>(unit >> 8));
        }
    }
    uint32_t Value() const { return FHash; }

private:
    uint32_t FHash = 2166136261u;
};

// ...and a final mix spreads documents that differ only in their last bits (consecutive numbers) over
// the whole range.
uint32_t Avalanche(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

} // namespace

uint32_t FiscalSignOf(const FiscalDocument& document) {
    Fnv1a hash;
    hash.Text(document.driveNumber);
    hash.Byte(static_cast<uint8_t>(document.kind));
    hash.Integer(document.number);
    hash.Integer(static_cast<uint64_t>(document.time));
    hash.Text(document.payload);
    return Avalanche(hash.Value());
}
