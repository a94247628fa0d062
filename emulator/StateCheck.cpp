#include "emulator/StateCheck.h"

#include "emulator/RegisterTables.h"
#include "emulator/RegistrationChecks.h"

#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <set>

namespace {

// The length is tested separately because all_of is true for an empty range. Only the characters 0
// to 9 pass, so digits of other scripts are refused.
bool IsFNNumber(const std::u16string& number) {
    return number.size() == 16 &&
           std::all_of(number.begin(), number.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A record is checked against the register's table 18 only on the drive in the register; a drive taken
// out keeps the registration it had, which the register may have changed since.
std::u16string RecordProblem(const RegistrationRecord& r, const FiscalDriveState& drive,
                             const DeviceState& state, bool installed) {
    if (!CheckINN(r.inn).Ok())
        return u"ИНН регистрации " + r.inn + u" неверен";
    // The RNM is tested together with the INN and the register's serial number, so the record of a
    // removed drive must fit this register too.
    if (!CheckRNM(r.rnm, r.inn, state.serialNumber).Ok())
        return u"РНМ регистрации " + r.rnm + u" не соответствует ИНН и заводскому номеру ККТ";
    if (!CheckTaxSystem(r.taxType).Ok() || !CheckWorkMode(r.workMode).Ok())
        return u"код системы налогообложения или режима работы регистрации вне диапазона";
    if (r.reasonCode < 0 || r.reasonCode > 4)
        return u"код причины перерегистрации " + IntToStr(r.reasonCode) + u" вне диапазона от 0 до 4";
    // With a last document number of 5, a record numbered 1 to 5 passes, while 0 and 6 are refused
    // with the same text.
    if (r.documentNumber == 0 || r.documentNumber > drive.lastDocumentNumber)
        return u"номер документа регистрации больше номера последнего документа ФН";
    if (installed && (r.inn != state.tables.inn || r.rnm != state.tables.rnm ||
                      r.taxType != state.tables.taxType || r.workMode != state.tables.workMode))
        return u"данные регистрации в ФН и в таблице 18 различаются";
    return {};
}

// Presence is settled before values are read: the test that the registration and the fiscal start
// exist together stands to the left of the date comparisons, so these dereference the registration
// only when it is there.
std::u16string DriveProblem(const FiscalDriveState& drive, const DeviceState& state, bool installed) {
    if (!IsFNNumber(drive.serialNumber))
        return u"номер ФН должен состоять из 16 цифр";
    // Only registration takes a drive out of its set-up phase, and it leaves its record behind.
    if ((drive.phase == FNPhase::Setup) == drive.lastRegistration.has_value())
        return drive.lastRegistration ? u"ФН в фазе настройки хранит данные регистрации"
                                      : u"ФН в фискальном режиме или после него не хранит данных регистрации";
    if (drive.lastRegistration)
        if (std::u16string problem = RecordProblem(*drive.lastRegistration, drive, state, installed);
            !problem.empty())
            return problem;
    // The fiscal mode began with the drive's first document: none of its documents is older.
    if (drive.lastRegistration.has_value() != drive.fiscalizedAt.has_value() ||
        (drive.fiscalizedAt && (*drive.fiscalizedAt > drive.lastRegistration->time ||
                                (drive.oldestUnconfirmed && *drive.oldestUnconfirmed < *drive.fiscalizedAt))))
        return u"начало фискального режима ФН не согласовано с его документами";
    // Equality of the two tests means a mismatch: number 0 with a time, or a number such as 7
    // without one.
    if ((drive.lastDocumentNumber == 0) == drive.lastDocumentTime.has_value())
        return u"номер и время последнего документа ФН не согласованы";
    // The registration is one of the drive's documents: no later document is dated before it.
    if (drive.lastRegistration && drive.lastDocumentTime &&
        *drive.lastDocumentTime < drive.lastRegistration->time)
        return u"последний документ ФН датирован раньше его регистрации";
    // The signs are tested apart from the sum, since -1 and one more than the total would also add
    // up correctly.
    if (drive.reregistrationsLeft < 0 || drive.reregistrationsMade < 0 ||
        // Summed in 64 bits: a file may hold any two 32-bit counters.
        int64_t{drive.reregistrationsLeft} + drive.reregistrationsMade != kReregistrationsPerDrive)
        return u"счетчики перерегистраций ФН должны давать в сумме " + IntToStr(kReregistrationsPerDrive);
    // Of 10 documents, 3 unconfirmed ones need a date for the oldest; a count of 0 with a date, 3
    // without one, or 11 is refused.
    if (drive.unconfirmedDocuments > drive.lastDocumentNumber ||
        (drive.unconfirmedDocuments == 0) == drive.oldestUnconfirmed.has_value())
        return u"счетчик неподтвержденных ОФД документов не согласован с документами ФН";
    if (drive.phase == FNPhase::ClosedAwaitingOFD && drive.unconfirmedDocuments == 0)
        return u"ФН ждет подтверждения ОФД, но неподтвержденных документов нет";
    if (drive.phase == FNPhase::Closed && drive.unconfirmedDocuments != 0)
        return u"ФН передал все данные в ОФД, но у него есть неподтвержденные документы";
    return {};
}

std::u16string RemovedDrivesProblem(const DeviceState& state) {
    if (state.removedDrives.size() > kMaxRemovedDrives)
        return u"снятых ФН больше " + IntToStr(static_cast<int64_t>(kMaxRemovedDrives));
    if (state.usedDriveNumbers.size() > kMaxUsedDriveNumbers)
        return u"номеров прежних ФН больше " + IntToStr(static_cast<int64_t>(kMaxUsedDriveNumbers));
    std::set<std::u16string> seen{state.fiscalDrive.serialNumber};
    for (const RemovedDrive& removed : state.removedDrives) {
        if (std::u16string problem = DriveProblem(removed.drive, state, false); !problem.empty())
            return u"снятый ФН " + removed.drive.serialNumber + u": " + problem;
        if (removed.lastClosedShift < 0)
            return u"снятый ФН " + removed.drive.serialNumber +
                   u": номер последней закрытой смены отрицателен";
        if (!seen.insert(removed.drive.serialNumber).second)
            return u"номер ФН " + removed.drive.serialNumber + u" встречается среди ФН этой ККТ дважды";
    }
    for (const std::u16string& number : state.usedDriveNumbers) {
        if (!IsFNNumber(number))
            return u"номер прежнего ФН " + number + u" не из 16 цифр";
        if (!seen.insert(number).second)
            return u"номер ФН " + number + u" встречается среди ФН этой ККТ дважды";
    }
    return {};
}

// An open shift must still be closable: its closing report needs a shift number and a document number.
std::u16string ShiftProblem(const DeviceState& state) {
    const ShiftState& shift = state.shift;
    if (shift.lastClosedNumber < 0)
        return u"номер последней закрытой смены отрицателен";
    if (!shift.open)
        return {};
    if (state.fiscalDrive.phase != FNPhase::Fiscal)
        return u"смена открыта, но ФН не в фискальном режиме";
    // The open shift follows the last closed one, so a last closed number already at the limit
    // leaves no number for it.
    if (shift.lastClosedNumber >= kLastShiftNumber)
        return u"открыта смена после смены " + IntToStr(kLastShiftNumber) + u", ее нельзя закрыть";
    // One below the limit, the closing report can still take the last number; at the limit nothing
    // is left for it.
    if (state.fiscalDrive.lastDocumentNumber >= kLastDocumentNumber)
        return u"смена открыта, но у ФН нет номера для отчета о ее закрытии";
    return {};
}

} // namespace

std::u16string StateProblem(const DeviceState& state) {
    if (state.serialNumber.empty())
        return u"заводской номер ККТ пуст";
    if (state.clockOffset < -kMaxClockOffset || state.clockOffset > kMaxClockOffset)
        return u"часы ККТ отстоят от времени компьютера больше чем на 100 лет";
    // Table values come before the drive because RecordProblem compares the installed drive's
    // registration with them.
    if (std::u16string problem = TableValueProblem(state); !problem.empty())
        return problem;
    if (std::u16string problem = DriveProblem(state.fiscalDrive, state, true); !problem.empty())
        return problem;
    if (std::u16string problem = RemovedDrivesProblem(state); !problem.empty())
        return problem;
    return ShiftProblem(state);
}
