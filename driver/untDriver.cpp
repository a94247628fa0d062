#include "driver/untDriver.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"

TQuorvel* Driver = nullptr;

namespace {

// The model parameter that tells whether the device supports a fiscal drive.
constexpr int32_t kFNSupportParam = 71;
constexpr int32_t kTableRow = 1;
// The simulated register's "Нет связи с ККТ".
constexpr int32_t kNoLinkResult = 1;

// Empty until the program (or a test) installs the backend of its choice.
DriverBackendFactory& Factory() {
    static DriverBackendFactory factory;
    return factory;
}

void SelectField(int32_t table, int32_t field) {
    Driver->SetTableNumber(table);
    Driver->SetRowNumber(kTableRow);
    Driver->SetFieldNumber(field);
}

} // namespace

void SetDriverBackendFactory(DriverBackendFactory factory) {
    Factory() = std::move(factory);
}

void CreateDriver() {
    if (Driver)
        return;
    if (!Factory())
        throw EOleException(u"Драйвер ККТ не выбран");
    Driver = new TQuorvel(Factory()());
}

void FreeDriver() {
    delete Driver;
    Driver = nullptr;
}

std::u16string DriverResultMessage(int32_t resultCode) {
    return u"Ошибка " + IntToStr(resultCode) + u", " + Driver->ResultCodeDescription();
}

void CheckDriverResult(int32_t resultCode) {
    if (resultCode == 0)
        return;
    throw Exception(DriverResultMessage(resultCode));
}

bool IsExchangeFailure(int32_t resultCode) {
    return resultCode < 0 || resultCode == kNoLinkResult;
}

std::u16string ReadTableStr(int32_t table, int32_t field) {
    SelectField(table, field);
    CheckDriverResult(Driver->ReadTable());
    return Driver->ValueOfFieldString();
}

void WriteTableStr(int32_t table, int32_t field, const std::u16string& value) {
    CheckDriverResult(WriteTableStrResult(table, field, value));
}

int32_t WriteTableStrResult(int32_t table, int32_t field, const std::u16string& value) {
    SelectField(table, field);
    Driver->SetValueOfFieldString(value);
    return Driver->WriteTable();
}

int32_t ReadTableInt(int32_t table, int32_t field) {
    SelectField(table, field);
    CheckDriverResult(Driver->ReadTable());
    return Driver->ValueOfFieldInteger();
}

void WriteTableInt(int32_t table, int32_t field, int32_t value) {
    CheckDriverResult(WriteTableIntResult(table, field, value));
}

int32_t WriteTableIntResult(int32_t table, int32_t field, int32_t value) {
    SelectField(table, field);
    Driver->SetValueOfFieldInteger(value);
    return Driver->WriteTable();
}

bool IsFNSupported() {
    Driver->SetModelParamNumber(kFNSupportParam);
    // A failed read leaves ModelParamValue as an earlier call set it; answering from that stale value
    // would report support that nobody confirmed, so a failure answers no.
    if (Driver->ReadModelParamValue() != 0)
        return false;
    return VariantIsTrue(Driver->ModelParamValue());
}
