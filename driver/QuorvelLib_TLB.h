/*
 * Generates the typed driver interface from two macro lists, so that a property or method is
 * described in one place. The property list is expanded into identifier constants, a lookup table
 * and a getter and setter in TQuorvel; the method list into a name table and one member function
 * per entry. A typed call goes from its accessor through Get or Put, or straight from a method,
 * into a CallScope, and from there to the backend. The backend keeps the property values between
 * calls, so an operation is a sequence: set the inputs, call the method, read the outputs.
 */
#pragma once
// The register maker's driver control as the program sees it: the properties with their dispatch
// identifiers and kinds, the methods by name, and the typed wrapper TQuorvel that the pages use.
// Any implementation of the control (the installed COM control, the simulated register, a test's
// scripted fake) stands behind IQuorvelDispatch.

#include "driver/OleVariant.h"

#include <cstdint>
#include <memory>
#include <string_view>

// X(Name, dispatch identifier, kind) — kind: Int, Str, Date, Bool or Var.
#define QUORVEL_PROPERTIES(X)                                                                                \
    X(ECRAdvancedMode, 132, Int)                                                                             \
    X(ECRAdvancedModeDescription, 133, Str)                                                                  \
    X(ECRBuild, 134, Int)                                                                                    \
    X(ECRFlags, 135, Int)                                                                                    \
    X(ECRMode, 137, Int)                                                                                     \
    X(ECRModeDescription, 139, Str)                                                                          \
    X(ECRSoftDate, 141, Date)                                                                                \
    X(ECRSoftVersion, 142, Str)                                                                              \
    X(Date, 122, Date)                                                                                       \
    X(DocumentNumber, 128, Int)                                                                              \
    X(FieldNumber, 147, Int)                                                                                 \
    X(FreeRegistration, 161, Int)                                                                            \
    X(INN, 162, Str)                                                                                         \
    X(IsDrawerOpen, 165, Bool)                                                                               \
    X(JournalRibbonIsPresent, 166, Bool)                                                                     \
    X(JournalRibbonLever, 167, Bool)                                                                         \
    X(JournalRibbonOpticalSensor, 168, Bool)                                                                 \
    X(LidPositionSensor, 176, Bool)                                                                          \
    X(OpenDocumentNumber, 186, Int)                                                                          \
    X(PointPosition, 190, Bool)                                                                              \
    X(ReceiptRibbonIsPresent, 195, Bool)                                                                     \
    X(ReceiptRibbonLever, 196, Bool)                                                                         \
    X(ReceiptRibbonOpticalSensor, 197, Bool)                                                                 \
    X(RegistrationNumber, 199, Int)                                                                          \
    X(ResultCodeDescription, 202, Str)                                                                       \
    X(RowNumber, 206, Int)                                                                                   \
    X(SerialNumber, 208, Str)                                                                                \
    X(SessionNumber, 209, Int)                                                                               \
    X(SlipDocumentIsMoving, 210, Bool)                                                                       \
    X(SlipDocumentIsPresent, 211, Bool)                                                                      \
    X(TableNumber, 223, Int)                                                                                 \
    X(Time, 228, Date)                                                                                       \
    X(UDescription, 236, Str)                                                                                \
    X(ValueOfFieldInteger, 245, Int)                                                                         \
    X(ValueOfFieldString, 246, Str)                                                                          \
    X(QuantityPointPosition, 470, Bool)                                                                      \
    X(ECRModeStatus, 481, Int)                                                                               \
    X(PresenterIn, 547, Bool)                                                                                \
    X(PresenterOut, 548, Bool)                                                                               \
    X(ModelParamValue, 1903, Var)                                                                            \
    X(ModelParamNumber, 1904, Int)                                                                           \
    X(FNLifeState, 2100, Int)                                                                                \
    X(FNCurrentDocument, 2101, Int)                                                                          \
    X(FNDocumentData, 2102, Int)                                                                             \
    X(FNSessionState, 2103, Int)                                                                             \
    X(FNWarningFlags, 2104, Int)                                                                             \
    X(FNSoftVersion, 2105, Str)                                                                              \
    X(FNSoftType, 2111, Int)                                                                                 \
    X(FiscalSign, 2114, Int)                                                                                 \
    X(KKTRegistrationNumber, 2115, Str)                                                                      \
    X(TaxType, 2116, Int)                                                                                    \
    X(WorkMode, 2117, Int)                                                                                   \
    X(RegistrationReasonCode, 2164, Int)

// A method has no number here: its name, turned into a string, is what the backend receives. A new
// entry therefore needs a backend that knows exactly this spelling. Every line but the last must
// end in a backslash, or the list is cut short there.
#define QUORVEL_METHODS(X)                                                                                   \
    X(ShowProperties)                                                                                        \
    X(ReadTable)                                                                                             \
    X(WriteTable)                                                                                            \
    X(ReadModelParamValue)                                                                                   \
    X(GetDeviceMetrics)                                                                                      \
    X(GetECRStatus)                                                                                          \
    X(PrintReportWithCleaning)                                                                               \
    X(FNGetStatus)                                                                                           \
    X(FNGetVersion)                                                                                          \
    X(FNGetExpirationTime)                                                                                   \
    X(FNBuildRegistrationReport)                                                                             \
    X(FNBuildReregistrationReport)                                                                           \
    X(FNGetFiscalizationResult)                                                                              \
    X(FNCloseFiscalMode)

// The dispatch identifiers, one per property: DispId::TableNumber is 223.
namespace DispId {
// The semicolon belongs to this macro because the list puts no separators between its entries. The
// inline keyword lets several source files include the header and still share one constant.
#define QUORVEL_DISPID(Name, Id, Kind) inline constexpr int32_t Name = Id;
// The namespace keeps short names such as Date and Time apart from other declarations. Two entries
// with the same name fail to compile, but two with the same number do not: PropertyName and
// PropertyKindOf would then answer for the first one listed.
QUORVEL_PROPERTIES(QUORVEL_DISPID)
#undef QUORVEL_DISPID
} // namespace DispId

// The enumerators must be spelled as the kinds in the property list, because the list's third
// column is pasted into both PropertyKind::Kind and the name of an accessor macro. A new kind
// needs an enumerator here and a matching QUORVEL_ACCESSORS_ macro in TQuorvel.
enum class PropertyKind { Int, Str, Date, Bool, Var };

// The name and kind of a dispatch identifier of the contract; nullptr / false for any other number.
const char* PropertyName(int32_t dispId);
// Writes kind only when it returns true.
bool PropertyKindOf(int32_t dispId, PropertyKind& kind);
// Whether a method name belongs to the contract.
bool IsContractMethod(std::string_view name);

// What any implementation of the control offers, late-bound. A failure of the automation call itself
// raises EOleException; a method that ran answers with its result code (0 success).
class IQuorvelDispatch {
public:
    // Virtual because TQuorvel owns its backend through a pointer to this interface and destroys
    // it that way.
    virtual ~IQuorvelDispatch() = default;
    // The answer may be of another kind than the list declares: the typed getters convert it. An
    // Int property answered with the text "12" still reads as 12, while one answered with "abc"
    // raises EVariantTypeCastError.
    virtual OleVariant GetProperty(int32_t dispId) = 0;
    // The typed setters send the kind that the list declares. For a Var property the caller's
    // variant arrives as it is, so an implementation must expect different kinds there.
    virtual void SetProperty(int32_t dispId, const OleVariant& value) = 0;
    // A non-zero result code is returned, not thrown, and the wrapper passes it on unexamined. The
    // caller has to test it before relying on the output properties.
    virtual int32_t CallMethod(std::string_view name) = 0;
};

// Told when a call into the control starts and when it has ended; a nested call that the wrapper
// refuses is neither. The program keeps its window from taking input meanwhile, whatever the backend.
// Neither may throw: they run around every call, also while an error leaves it.
class DriverCallObserver {
public:
    // Runs when the wrapper is already marked busy. Using the same wrapper from here would be
    // refused with an exception, and an exception leaving a noexcept function ends the program.
    virtual void CallStarted() noexcept = 0;
    // Runs after the busy mark is cleared, on a normal return as well as while an exception passes
    // through.
    virtual void CallFinished() noexcept = 0;

protected:
    // Protected and not virtual: an observer cannot be deleted through this interface, which fits
    // SetDriverCallObserver taking no ownership.
    ~DriverCallObserver() = default;
};
// The one observer of every wrapper's calls, or nullptr for none; the caller keeps it alive.
void SetDriverCallObserver(DriverCallObserver* observer);

// The typed wrapper: a getter and a setter per property, one call per method.
class TQuorvel {
public:
    // Takes ownership of the backend. It must not be null, because the calls dereference it
    // without a test.
    explicit TQuorvel(std::unique_ptr<IQuorvelDispatch> backend);
    // A CallScope refers to its wrapper by address while a call runs, so the wrapper must stay
    // where it is. Declaring the copy operations deleted also leaves the class without move
    // operations.
    TQuorvel(const TQuorvel&) = delete;
    TQuorvel& operator=(const TQuorvel&) = delete;

    // Calls made through this reference go round CallScope: they are not refused while the wrapper
    // is busy, and the observer is not told of them. The reference is valid as long as the wrapper
    // lives.
    IQuorvelDispatch& Backend() { return *FBackend; }

// For TableNumber this makes TableNumber() and SetTableNumber(int32_t). The conversion runs after
// Get has returned, so a type error is raised when the call has already ended and the wrapper is
// free again. An Empty answer reads as 0, which cannot be told from a real zero.
#define QUORVEL_ACCESSORS_Int(Name)                                                                          \
    int32_t Name() {                                                                                         \
        return Get(DispId::Name).AsInteger();                                                                \
    }                                                                                                        \
    void Set##Name(int32_t value) {                                                                          \
        Put(DispId::Name, OleVariant(value));                                                                \
    }
// AsString accepts every kind, so a control that answers with the integer 7 gives "7" here and no
// type error. Empty gives empty text.
#define QUORVEL_ACCESSORS_Str(Name)                                                                          \
    std::u16string Name() {                                                                                  \
        return Get(DispId::Name).AsString();                                                                 \
    }                                                                                                        \
    void Set##Name(const std::u16string& value) {                                                            \
        Put(DispId::Name, OleVariant(value));                                                                \
    }
// Serves the Time property too, as a time of day is the fraction of a day: 18:00 is 0.75. A
// control that answers with text causes a type error, since AsDate does not parse dates.
#define QUORVEL_ACCESSORS_Date(Name)                                                                         \
    TDateTime Name() {                                                                                       \
        return Get(DispId::Name).AsDate();                                                                   \
    }                                                                                                        \
    void Set##Name(TDateTime value) {                                                                        \
        Put(DispId::Name, OleVariant::Date(value));                                                          \
    }
// The value goes through OleVariant::Boolean because the constructor from bool is deleted; true is
// sent as -1. When reading, any non-zero number counts as true.
#define QUORVEL_ACCESSORS_Bool(Name)                                                                         \
    bool Name() {                                                                                            \
        return Get(DispId::Name).AsBoolean();                                                                \
    }                                                                                                        \
    void Set##Name(bool value) {                                                                             \
        Put(DispId::Name, OleVariant::Boolean(value));                                                       \
    }
// No conversion in either direction: the caller picks the kind to send and must look at the kind
// that came back.
#define QUORVEL_ACCESSORS_Var(Name)                                                                          \
    OleVariant Name() {                                                                                      \
        return Get(DispId::Name);                                                                            \
    }                                                                                                        \
    void Set##Name(const OleVariant& value) {                                                                \
        Put(DispId::Name, value);                                                                            \
    }
// Pastes the kind onto the macro name, so an entry of kind Int selects QUORVEL_ACCESSORS_Int. Id
// is not used, as the accessors take the number from DispId by name.
#define QUORVEL_ACCESSORS(Name, Id, Kind) QUORVEL_ACCESSORS_##Kind(Name)
    // Every listed property gets a setter, including those that a program would only read; whether
    // a value is accepted is left to the backend.
    QUORVEL_PROPERTIES(QUORVEL_ACCESSORS)
#undef QUORVEL_ACCESSORS

#define QUORVEL_METHOD(Name)                                                                                 \
    int32_t Name() {                                                                                         \
        const CallScope scope(*this);                                                                        \
        return FBackend->CallMethod(#Name);                                                                  \
    }
    QUORVEL_METHODS(QUORVEL_METHOD)
#undef QUORVEL_METHOD

private:
    // One call into the control at a time. A control's own dialog handles window messages while it runs,
    // so another handler could start its set-call-read sequence in the middle of this one and leave the
    // control's properties set for the wrong operation; such a call is refused with an error instead.
    class CallScope {
    public:
        // Throws if a call on the same wrapper is still running. For example, while ShowProperties
        // has its dialog open, a timer handler that reads ECRMode gets the exception and the
        // backend is not touched.
        explicit CallScope(TQuorvel& driver);
        // Being a destructor, it also runs when the backend throws, so a failed call does not
        // leave the wrapper busy for good.
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        TQuorvel& FDriver;
    };

    // The scope needs a name: an unnamed temporary would be destroyed at the end of its own
    // statement, before the backend is called. It covers this one call, not a whole set-call-read
    // sequence, so a caller must not let window messages be handled between the steps of its
    // sequence.
    OleVariant Get(int32_t dispId) {
        const CallScope scope(*this);
        return FBackend->GetProperty(dispId);
    }
    // Guarded like a read, because a property changed during a running method could alter the
    // inputs of that method.
    void Put(int32_t dispId, const OleVariant& value) {
        const CallScope scope(*this);
        FBackend->SetProperty(dispId, value);
    }

    std::unique_ptr<IQuorvelDispatch> FBackend;
    // A plain flag, not a lock: it detects a nested call on the same thread and does not make the
    // wrapper usable from several threads at once. It belongs to one wrapper, so a busy wrapper
    // does not block another.
    bool FBusy = false;
};
