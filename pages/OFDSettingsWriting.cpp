/*
 * Writes a set of settings to the register's tables field by field and, when the register refuses
 * one, writes the earlier values back. WriteSettingsUndoingRefusal reads the current values first,
 * then sends each row through Write, which turns the driver's result into a WriteAnswer. A refusal
 * leads to Restore, while a failed exchange ends the writing without it. Both paths keep the held
 * vector up to date, and WhatEachFieldHolds turns it into the end of the exception's text. Fields,
 * values, earlier values and held states are parallel vectors indexed by row.
 */
#include "pages/OFDSettingsWriting.h"

#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"

#include <cassert>

namespace {

// What the register holds in a field once the writing has ended.
enum class Held { Old, New, Unknown };

// Has three outcomes: written, refused (both flags false), or exchange failed. Callers must tell
// the last two apart, because only after a refusal is the old value taken to be still in place.
struct WriteAnswer {
    bool written = false;
    // The exchange failed: the register may or may not have taken the value.
    bool exchangeFailed = false;
    std::u16string error;
};

// Fills only the member that matches the field's type. A failed read is not caught here, so it
// reaches the caller before anything is written.
SettingsValue ReadCurrent(const SettingsField& field) {
    SettingsValue value;
    if (field.integer)
        value.number = ReadTableInt(field.table, field.field);
    else
        value.text = ReadTableStr(field.table, field.field);
    return value;
}

WriteAnswer Write(const SettingsField& field, const SettingsValue& value) {
    int32_t code = 0;
    try {
        code = field.integer ? WriteTableIntResult(field.table, field.field, value.number)
                             : WriteTableStrResult(field.table, field.field, value.text);
    } catch (const EOleException& error) {
        // The control itself did not answer: nothing tells whether the value reached the register.
        return {false, true, error.Message()};
    }
    if (code == 0)
        return {true, false, {}};
    // The description is read now, before another call replaces it.
    return {false, IsExchangeFailure(code), DriverResultMessage(code)};
}

std::u16string Quoted(const std::u16string& name) {
    return u"«" + name + u"»";
}

// The names of the chosen fields, in the order of the page's rows.
std::u16string Names(const std::vector<SettingsField>& fields, const std::vector<bool>& chosen) {
    std::u16string names;
    for (size_t row = 0; row < fields.size(); ++row) {
        if (!chosen[row])
            continue;
        if (!names.empty())
            names += u", ";
        names += Quoted(fields[row].name);
    }
    return names;
}

std::u16string NamesHolding(const std::vector<SettingsField>& fields, const std::vector<Held>& held,
                            Held state) {
    std::vector<bool> chosen(fields.size());
    for (size_t row = 0; row < fields.size(); ++row)
        chosen[row] = held[row] == state;
    return Names(fields, chosen);
}

std::u16string WhatEachFieldHolds(const std::vector<SettingsField>& fields, const std::vector<Held>& held) {
    const std::u16string newOnes = NamesHolding(fields, held, Held::New);
    const std::u16string unknown = NamesHolding(fields, held, Held::Unknown);
    // Neither new nor unknown means that every field is old, so one sentence replaces the list of
    // names.
    if (newOnes.empty() && unknown.empty())
        return u"\nНастройки в ККТ остались прежними.";
    std::u16string lines;
    if (!newOnes.empty())
        lines += u"\nВ ККТ новые значения: " + newOnes + u".";
    if (!unknown.empty())
        lines += u"\nНеизвестно, новое или прежнее значение в ККТ: " + unknown + u".";
    if (const std::u16string oldOnes = NamesHolding(fields, held, Held::Old); !oldOnes.empty())
        lines += u"\nВ ККТ прежние значения: " + oldOnes + u".";
    return lines;
}

// The register refused fields[refused]: the fields before it get their earlier values back, the last
// written first, so that the register goes back through the states it went through.
std::u16string Restore(const std::vector<SettingsField>& fields, const std::vector<SettingsValue>& earlier,
                       size_t refused, std::vector<Held>& held) {
    // Kept apart from the successes so that the message names the restored fields first, whatever
    // order the answers came in.
    std::u16string failures;
    std::vector<bool> restored(fields.size(), false);
    // The test comes before the decrement, so the unsigned index never wraps inside the loop:
    // refused 2 visits rows 1 and 0, and refused 0 visits none.
    for (size_t row = refused; row-- > 0;) {
        const WriteAnswer answer = Write(fields[row], earlier[row]);
        if (answer.written) {
            held[row] = Held::Old;
            restored[row] = true;
            continue;
        }
        if (answer.exchangeFailed) {
            // Only this row becomes unknown. The rows before it are not tried and stay New, which
            // is what they were written with.
            held[row] = Held::Unknown;
            failures += u"\nОбмен с ККТ не удался при записи прежнего значения поля " +
                        Quoted(fields[row].name) + u", возврат остановлен: " + answer.error;
            break;
        }
        // A refused restore leaves the row marked New and the loop goes on, so one stubborn field
        // does not keep the others from getting their values back.
        failures +=
            u"\nПрежнее значение поля " + Quoted(fields[row].name) + u" не записано обратно: " + answer.error;
    }
    std::u16string lines;
    if (const std::u16string names = Names(fields, restored); !names.empty())
        lines += u"\nПрежние значения записаны обратно: " + names + u".";
    return lines + failures;
}

} // namespace

// Returns normally only when every field was written; otherwise it throws with the reason and the
// state of each field.
void WriteSettingsUndoingRefusal(const std::vector<SettingsField>& fields,
                                 const std::vector<SettingsValue>& values) {
    assert(fields.size() == values.size());
    // All values are read before the first write, so a failed read leaves the register as it was.
    std::vector<SettingsValue> earlier;
    try {
        for (const SettingsField& field : fields)
            earlier.push_back(ReadCurrent(field));
    } catch (const Exception& error) {
        throw Exception(error.Message() +
                        u"\nНастройки не записаны: не удалось прочитать их текущие значения из ККТ.");
    }

    std::vector<Held> held(fields.size(), Held::Old);
    for (size_t row = 0; row < fields.size(); ++row) {
        const WriteAnswer answer = Write(fields[row], values[row]);
        if (answer.written) {
            held[row] = Held::New;
            continue;
        }
        std::u16string message = answer.error;
        if (answer.exchangeFailed) {
            held[row] = Held::Unknown;
            message += u"\nОбмен с ККТ не удался при записи поля " + Quoted(fields[row].name) +
                       u", запись остановлена.";
        } else {
            message += u"\nККТ не приняла значение поля " + Quoted(fields[row].name) + u".";
            // Restore has to run before WhatEachFieldHolds, as it updates held. If the third of
            // three fields is refused, rows 1 and 0 are written back, and once both succeed all
            // three count as Old.
            message += Restore(fields, earlier, row, held);
        }
        throw Exception(message + WhatEachFieldHolds(fields, held));
    }
}
