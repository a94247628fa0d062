#include "emulator/DeviceStatus.h"

namespace {

// A thermal receipt printer with no journal, no slip printer, no presenter and no lid or drawer
// opened: the receipt roll and its lever are in place and prices have two decimals. A missing paper
// roll is seen by the roll sensor and by the optical sensor alike.
SensorFlags SensorsOf(const DeviceState& state) {
    const bool paper = state.fault != SimulatedFault::PaperOut;
    SensorFlags flags;
    flags.receiptRibbonIsPresent = paper;
    flags.receiptRibbonOpticalSensor = paper;
    flags.receiptRibbonLever = true;
    flags.pointPosition = true;
    return flags;
}

int32_t Bit(bool on, int bit) {
    return on ? (1 << bit) : 0;
}

} // namespace

bool ShiftOver24Hours(const ShiftState& shift, DeviceSeconds now) {
    return shift.open && now - shift.openedAt >= kSecondsPerDay;
}

int32_t PackSensorFlags(const SensorFlags& f) {
    using namespace SensorFlagBits;
    return Bit(f.receiptRibbonIsPresent, ReceiptRibbonIsPresent) |
           Bit(f.journalRibbonIsPresent, JournalRibbonIsPresent) |
           Bit(f.slipDocumentIsPresent, SlipDocumentIsPresent) |
           Bit(f.slipDocumentIsMoving, SlipDocumentIsMoving) | Bit(f.pointPosition, PointPosition) |
           Bit(f.receiptRibbonOpticalSensor, ReceiptRibbonOpticalSensor) |
           Bit(f.journalRibbonOpticalSensor, JournalRibbonOpticalSensor) |
           Bit(f.receiptRibbonLever, ReceiptRibbonLever) | Bit(f.journalRibbonLever, JournalRibbonLever) |
           Bit(f.lidPositionSensor, LidPositionSensor) | Bit(f.isDrawerOpen, IsDrawerOpen) |
           Bit(f.presenterIn, PresenterIn) | Bit(f.presenterOut, PresenterOut) |
           Bit(f.quantityPointPosition, QuantityPointPosition);
}

ECRStatus ReadECRStatus(const DeviceState& state, DeviceSeconds now) {
    ECRStatus status;
    if (!state.shift.open) {
        status.mode = DeviceMode::ShiftClosed;
        status.modeDescription = u"Смена закрыта";
    } else if (ShiftOver24Hours(state.shift, now)) {
        status.mode = DeviceMode::ShiftOver24Hours;
        status.modeDescription = u"Смена открыта, 24 часа истекли";
    } else {
        status.mode = DeviceMode::ShiftOpen;
        status.modeDescription = u"Смена открыта";
    }
    if (state.fault == SimulatedFault::PaperOut) {
        status.advancedMode = AdvancedMode::PaperOut;
        status.advancedModeDescription = u"Нет бумаги, печать невозможна";
    } else {
        status.advancedMode = AdvancedMode::PaperPresent;
        status.advancedModeDescription = u"Бумага есть, печать возможна";
    }
    // The register counts its own documents with four digits, as registers print them, so the signed
    // property never turns a drive's large document number negative.
    status.openDocumentNumber =
        static_cast<int32_t>(state.fiscalDrive.lastDocumentNumber % kDocumentCounterWrap);
    status.sessionNumber = state.shift.lastClosedNumber;
    status.inn = state.tables.inn;
    status.flags = SensorsOf(state);
    status.ecrFlags = PackSensorFlags(status.flags);
    return status;
}
