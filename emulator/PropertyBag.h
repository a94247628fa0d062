#pragma once
// The driver control's properties: what the caller puts before a call and what a call leaves to be
// read after it. Only the contract's dispatch identifiers exist, each with its kind; anything else is
// an automation error, as the real control's dispatch interface would answer.

#include "driver/QuorvelLib_TLB.h"

#include <cstdint>
#include <map>
#include <string>

class PropertyBag {
public:
    // Raises EOleException for an identifier the contract does not name.
    OleVariant Get(int32_t dispId) const;
    // Raises EOleException for an unknown identifier or a value whose kind does not fit the property.
    void Put(int32_t dispId, const OleVariant& value);

    // Typed reads and writes for the register's own methods; the kinds are right by construction.
    int32_t Int(int32_t dispId) const { return Get(dispId).AsInteger(); }
    std::u16string Str(int32_t dispId) const { return Get(dispId).AsString(); }
    void SetInt(int32_t dispId, int32_t value) { Put(dispId, OleVariant(value)); }
    void SetUInt(int32_t dispId, uint32_t value) { Put(dispId, OleVariant(static_cast<int32_t>(value))); }
    void SetStr(int32_t dispId, const std::u16string& value) { Put(dispId, OleVariant(value)); }
    void SetBool(int32_t dispId, bool value) { Put(dispId, OleVariant::Boolean(value)); }
    void SetDate(int32_t dispId, TDateTime value) { Put(dispId, OleVariant::Date(value)); }

private:
    std::map<int32_t, OleVariant> FValues;
};
