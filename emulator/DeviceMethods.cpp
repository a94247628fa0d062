/*
 * Answers driver calls about the register itself by moving values between the call's property bag
 * and the device state. Inputs such as a table address or parameter number come from properties,
 * the work is done by the status, shift and table functions, and results go back into properties.
 * The returned Outcome carries only success or refusal. A refusal returns before any result
 * property is written, so those properties then keep their earlier values.
 */
#include "emulator/DeviceMethods.h"

#include "emulator/DeviceIdentity.h"
#include "emulator/DeviceStatus.h"
#include "emulator/Documents.h"
#include "emulator/RegisterTables.h"

#include "platform/runtime/SysUtils.h"

namespace DeviceMethods {

Outcome GetDeviceMetrics(RegisterCall& call) {
    call.properties.SetStr(DispId::UDescription, DeviceIdentity::ModelDescription);
    return {};
}

// Publishes one status snapshot taken at call.now and changes nothing in the device state. It has
// no refusal of its own: a missing paper roll shows up in the sub-mode and flags.
Outcome GetECRStatus(RegisterCall& call) {
    const ECRStatus status = ReadECRStatus(call.state, call.now);
    PropertyBag& p = call.properties;
    p.SetInt(DispId::ECRMode, status.mode);
    p.SetStr(DispId::ECRModeDescription, status.modeDescription);
    p.SetInt(DispId::ECRAdvancedMode, status.advancedMode);
    p.SetStr(DispId::ECRAdvancedModeDescription, status.advancedModeDescription);
    p.SetInt(DispId::ECRModeStatus, status.modeStatus);
    p.SetStr(DispId::ECRSoftVersion, DeviceIdentity::SoftVersion);
    p.SetInt(DispId::ECRBuild, DeviceIdentity::SoftBuild);
    p.SetDate(DispId::ECRSoftDate, DatePartOf(ToDeviceSeconds(DeviceIdentity::SoftDate)));
    p.SetInt(DispId::OpenDocumentNumber, status.openDocumentNumber);
    // This is the last closed shift, not the open one: while shift 5 is open it reads 4.
    p.SetInt(DispId::SessionNumber, status.sessionNumber);
    p.SetDate(DispId::Date, DatePartOf(call.now));
    p.SetDate(DispId::Time, TimePartOf(call.now));
    p.SetStr(DispId::INN, status.inn);
    // Packed from the same flags that are set one by one below, so both forms agree. With paper in
    // place bits 0, 4, 5 and 7 give 177; without it bits 4 and 7 give 144.
    p.SetInt(DispId::ECRFlags, status.ecrFlags);
    const SensorFlags& f = status.flags;
    p.SetBool(DispId::ReceiptRibbonIsPresent, f.receiptRibbonIsPresent);
    p.SetBool(DispId::JournalRibbonIsPresent, f.journalRibbonIsPresent);
    p.SetBool(DispId::SlipDocumentIsPresent, f.slipDocumentIsPresent);
    p.SetBool(DispId::SlipDocumentIsMoving, f.slipDocumentIsMoving);
    p.SetBool(DispId::PointPosition, f.pointPosition);
    p.SetBool(DispId::ReceiptRibbonOpticalSensor, f.receiptRibbonOpticalSensor);
    p.SetBool(DispId::JournalRibbonOpticalSensor, f.journalRibbonOpticalSensor);
    p.SetBool(DispId::ReceiptRibbonLever, f.receiptRibbonLever);
    p.SetBool(DispId::JournalRibbonLever, f.journalRibbonLever);
    p.SetBool(DispId::LidPositionSensor, f.lidPositionSensor);
    p.SetBool(DispId::IsDrawerOpen, f.isDrawerOpen);
    p.SetBool(DispId::PresenterIn, f.presenterIn);
    p.SetBool(DispId::PresenterOut, f.presenterOut);
    p.SetBool(DispId::QuantityPointPosition, f.quantityPointPosition);
    return {};
}

Outcome ReadModelParamValue(RegisterCall& call) {
    const int32_t number = call.properties.Int(DispId::ModelParamNumber);
    if (number != DeviceIdentity::FNSupportParam)
        return Refuse(ResultCode::UnknownModelParam, u"номер " + IntToStr(number));
    call.properties.Put(DispId::ModelParamValue, OleVariant::Boolean(call.state.fnSupported));
    return {};
}

Outcome PrintReportWithCleaning(RegisterCall& call) {
    IssuedDocument report;
    if (Outcome refused = CloseShift(call.state, call.now, report); !refused.Ok())
        return refused;
    // The number goes out whole, unlike OpenDocumentNumber, which wraps at 10000: document 12345
    // is 12345 here and 2345 there.
    call.properties.SetUInt(DispId::DocumentNumber, report.number);
    call.properties.SetUInt(DispId::FiscalSign, report.fiscalSign);
    return {};
}

namespace {

FieldAddress AddressFrom(const PropertyBag& p) {
    return {p.Int(DispId::TableNumber), p.Int(DispId::RowNumber), p.Int(DispId::FieldNumber)};
}

} // namespace

Outcome ReadTable(RegisterCall& call) {
    FieldValue value;
    Outcome outcome = ReadTableField(call.state, AddressFrom(call.properties), value);
    if (!outcome.Ok())
        return outcome;
    // Only the property matching the field's kind is written; the other keeps whatever an earlier
    // call left there.
    if (value.kind == FieldKind::Text)
        call.properties.SetStr(DispId::ValueOfFieldString, value.text);
    else
        call.properties.SetInt(DispId::ValueOfFieldInteger, value.integer);
    return {};
}

// The field's type is not known here, so both value properties are handed over and value.kind is
// not set.
Outcome WriteTable(RegisterCall& call) {
    FieldValue value;
    value.text = call.properties.Str(DispId::ValueOfFieldString);
    value.integer = call.properties.Int(DispId::ValueOfFieldInteger);
    return WriteTableField(call.state, AddressFrom(call.properties), value);
}

} // namespace DeviceMethods
