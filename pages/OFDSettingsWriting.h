#pragma once
// Writing the editable OFD settings to the register so that a refusal leaves it as it was: the current
// values are read first, and when the register refuses one field the fields already written get their
// earlier values back. A failed exchange stops at once, since every further write would only wait out
// the driver's time-out; the message then says which fields hold the new value, which the old one, and
// which nobody knows.

#include <cstdint>
#include <string>
#include <vector>

struct SettingsField {
    // The field as the page's caption names it, for the messages.
    std::u16string name;
    int32_t table = 0;
    int32_t field = 0;
    bool integer = false;
};

// A field's value: the text of a string field, the number of an integer field.
struct SettingsValue {
    std::u16string text;
    int32_t number = 0;
};

// Writes values[i] to fields[i] in order. Raises Exception whose message is the driver's error followed
// by what became of each field; returns only when every field was written.
void WriteSettingsUndoingRefusal(const std::vector<SettingsField>& fields,
                                 const std::vector<SettingsValue>& values);
