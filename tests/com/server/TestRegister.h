#pragma once
// One object of the test control: the simulated register behind the dual interface of the type library,
// its dispatch made by the system (DispInvoke), an OLE object with persistence unless the switches make
// it a plain automation object, and the behaviours the switches ask for.

#include "Switches.h"
#include "TestRegisterLib.h"
#include "TestRegisterServer.h"

#include "emulator/SimulatedRegister.h"

#include <ocidl.h>
#include <oleidl.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

// How many objects of the server are alive.
extern std::atomic<long> gObjects;
// Told by every object as it goes: a local server ends with its last object (see TestRegisterFactory).
void TestRegisterObjectGone();

// The driver's properties as the type library declares them: name, dispatch identifier, C type.
#define TEST_REGISTER_PROPERTIES(X)                                                                          \
    X(ECRAdvancedMode, 132, LONG)                                                                            \
    X(ECRAdvancedModeDescription, 133, BSTR)                                                                 \
    X(ECRBuild, 134, LONG)                                                                                   \
    X(ECRFlags, 135, LONG)                                                                                   \
    X(ECRMode, 137, LONG)                                                                                    \
    X(ECRModeDescription, 139, BSTR)                                                                         \
    X(ECRSoftDate, 141, DATE)                                                                                \
    X(ECRSoftVersion, 142, BSTR)                                                                             \
    X(Date, 122, DATE)                                                                                       \
    X(DocumentNumber, 128, LONG)                                                                             \
    X(FieldNumber, 147, LONG)                                                                                \
    X(FreeRegistration, 161, LONG)                                                                           \
    X(INN, 162, BSTR)                                                                                        \
    X(IsDrawerOpen, 165, VARIANT_BOOL)                                                                       \
    X(JournalRibbonIsPresent, 166, VARIANT_BOOL)                                                             \
    X(JournalRibbonLever, 167, VARIANT_BOOL)                                                                 \
    X(JournalRibbonOpticalSensor, 168, VARIANT_BOOL)                                                         \
    X(LidPositionSensor, 176, VARIANT_BOOL)                                                                  \
    X(OpenDocumentNumber, 186, LONG)                                                                         \
    X(PointPosition, 190, VARIANT_BOOL)                                                                      \
    X(ReceiptRibbonIsPresent, 195, VARIANT_BOOL)                                                             \
    X(ReceiptRibbonLever, 196, VARIANT_BOOL)                                                                 \
    X(ReceiptRibbonOpticalSensor, 197, VARIANT_BOOL)                                                         \
    X(RegistrationNumber, 199, LONG)                                                                         \
    X(ResultCodeDescription, 202, BSTR)                                                                      \
    X(RowNumber, 206, LONG)                                                                                  \
    X(SerialNumber, 208, BSTR)                                                                               \
    X(SessionNumber, 209, LONG)                                                                              \
    X(SlipDocumentIsMoving, 210, VARIANT_BOOL)                                                               \
    X(SlipDocumentIsPresent, 211, VARIANT_BOOL)                                                              \
    X(TableNumber, 223, LONG)                                                                                \
    X(Time, 228, DATE)                                                                                       \
    X(UDescription, 236, BSTR)                                                                               \
    X(ValueOfFieldInteger, 245, LONG)                                                                        \
    X(ValueOfFieldString, 246, BSTR)                                                                         \
    X(QuantityPointPosition, 470, VARIANT_BOOL)                                                              \
    X(ECRModeStatus, 481, LONG)                                                                              \
    X(PresenterIn, 547, VARIANT_BOOL)                                                                        \
    X(PresenterOut, 548, VARIANT_BOOL)                                                                       \
    X(ModelParamValue, 1903, VARIANT)                                                                        \
    X(ModelParamNumber, 1904, LONG)                                                                          \
    X(FNLifeState, 2100, LONG)                                                                               \
    X(FNCurrentDocument, 2101, LONG)                                                                         \
    X(FNDocumentData, 2102, LONG)                                                                            \
    X(FNSessionState, 2103, LONG)                                                                            \
    X(FNWarningFlags, 2104, LONG)                                                                            \
    X(FNSoftVersion, 2105, BSTR)                                                                             \
    X(FNSoftType, 2111, LONG)                                                                                \
    X(FiscalSign, 2114, LONG)                                                                                \
    X(KKTRegistrationNumber, 2115, BSTR)                                                                     \
    X(TaxType, 2116, LONG)                                                                                   \
    X(WorkMode, 2117, LONG)                                                                                  \
    X(RegistrationReasonCode, 2164, LONG)

// Lists names only, since a method reaches Call by its name and not by a dispatch identifier.
// ReadTable becomes ReadTable(LONG* result), which returns Call("ReadTable", result). Each name
// and its single LONG result must match a method that ITestRegister declares, or the override does
// not compile.
#define TEST_REGISTER_METHODS(X)                                                                             \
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

class TestRegister final : public ITestRegister,
                           public IOleObject,
                           public IPersistStreamInit,
                           public IPersistPropertyBag,
                           public IPersistStorage,
                           public ISupportErrorInfo {
public:
    // Loads the type library from the server's DLL; raises nothing, a failure shows at the first call.
    TestRegister(HMODULE module, Switches switches);
    // Not virtual, as COM interfaces declare no virtual destructor. The object must therefore be
    // deleted as a TestRegister, never through one of its interface pointers.
    ~TestRegister();

    // IUnknown, for every interface of the object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Works on the atomic FReferences, which already stands at one when the constructor ends, so
    // the creator must not add a reference for itself.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: the system's dispatch over the type library, with the switches around it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    // The caller receives a reference of its own and releases it. What it gets is FShownTypeInfo,
    // which may differ from the interface that the dispatch runs on.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    // A late-bound client hands the identifiers it gets here straight back to Invoke, so both must
    // agree on the numbering, also when a switch has renumbered the members.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    // DispInvoke unpacks the arguments and calls the matching function of the dual interface, so a
    // late-bound read of property 122 arrives in get_Date just as an early-bound one does. The
    // pointer given to it must be the ITestRegister part of the object, as the type information
    // describes that function table and no other.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* error, UINT* argumentError) override;

    // ITestRegister: the driver's properties and methods, and the test members.
#define TEST_REGISTER_PROPERTY(Name, Id, Type)                                                               \
    HRESULT STDMETHODCALLTYPE get_##Name(Type* value) override {                                             \
        return Read(Id, value);                                                                              \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_##Name(Type value) override {                                              \
        return Write(Id, value);                                                                             \
    }
    // X(INN, 162, BSTR) turns into get_INN(BSTR* value), which returns Read(162, value), and
    // put_INN(BSTR value), which returns Write(162, value). The C type picks the overload at
    // compile time, so a wrong type in the table fails to override the interface's function
    // instead of converting silently. Every property gets a setter here, including those that look
    // like plain readings, such as IsDrawerOpen.
    TEST_REGISTER_PROPERTIES(TEST_REGISTER_PROPERTY)
#undef TEST_REGISTER_PROPERTY
#define TEST_REGISTER_METHOD(Name)                                                                           \
    HRESULT STDMETHODCALLTYPE Name(LONG* result) override {                                                  \
        return Call(#Name, result);                                                                          \
    }
    TEST_REGISTER_METHODS(TEST_REGISTER_METHOD)
#undef TEST_REGISTER_METHOD
    HRESULT STDMETHODCALLTYPE get_Echo(VARIANT* value) override;
    // By the rule for COM input arguments the variant still belongs to the caller, with any
    // string, array or interface in it. Keeping the value beyond the call takes a VariantCopy.
    HRESULT STDMETHODCALLTYPE put_Echo(VARIANT value) override;
    // Strings given out belong to the caller, who frees them with SysFreeString. Each answer
    // therefore has to be a newly allocated BSTR and cannot point into a member such as FLog.
    HRESULT STDMETHODCALLTYPE get_EchoShape(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_CallLog(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_Instances(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Server(BSTR* value) override;

    // IOleObject: only what a container without a window asks; everything else is not implemented.
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    // A site handed out carries a reference for the caller, separate from the one that stands
    // behind FSite.
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
    // The names would serve as window titles. They are accepted and dropped, because a failure
    // here could make a container give up on the object.
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    // Without monikers the object can be embedded but not linked to.
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override {
        return E_NOTIMPL;
    }
    // The object has no linked source or cached picture to refresh, so there is nothing to do
    // here, and IsUpToDate can answer S_OK at any time.
    HRESULT STDMETHODCALLTYPE Update() override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override {
        return S_OK;
    }
    // Answers for GetClassID too, which forwards here, so the class a container stores with the
    // object and the class it shows to the user are always the same.
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* classId) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override {
        return E_NOTIMPL;
    }
    // The object has no size of its own. A container that asks for one must cope with E_NOTIMPL,
    // as it must with any control that is invisible at run time.
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override {
        return E_NOTIMPL;
    }
    // No advise connection is ever made, so Unadvise has none to end and a container hears nothing
    // of saving or closing through this interface.
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override {
        return E_NOTIMPL;
    }
    // When the answer is OLE_S_USEREG, the bits come from the MiscStatus key that
    // DllRegisterServer writes, so a change of the flags there changes what a container learns
    // here.
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override {
        return E_NOTIMPL;
    }

    // IPersistStreamInit and IPersistPropertyBag: a fresh object needs InitNew, once; it keeps nothing.
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override {
        return GetUserClassID(classId);
    }
    // Answers for the stream and the storage interface alike, as their signatures are the same.
    // S_FALSE means unchanged: an initialised object never asks to be saved. Before InitNew the
    // question itself is an error.
    HRESULT STDMETHODCALLTYPE IsDirty() override {
        return FInitialised ? S_FALSE : E_UNEXPECTED;
    }
    // The Load and Save overloads differ only in their arguments, and each belongs to one
    // persistence interface. None of the loads is implemented, so InitNew is the one way to bring
    // an object into use.
    HRESULT STDMETHODCALLTYPE Load(IStream*) override {
        return E_NOTIMPL;
    }
    // Succeeds without writing a byte, so the container must not expect data in its stream
    // afterwards.
    HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) override {
        return FInitialised ? S_OK : E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    // One body serves both the stream and the property bag interface, which declare the same
    // function. The storage interface has its own overload, because there the container passes a
    // storage along.
    HRESULT STDMETHODCALLTYPE InitNew() override;
    HRESULT STDMETHODCALLTYPE Load(IPropertyBag*, IErrorLog*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Save(IPropertyBag*, BOOL, BOOL) override;

    // IPersistStorage, for the "storage" object: InitNew on the container's storage; nothing is kept.
    HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override;
    HRESULT STDMETHODCALLTYPE Load(IStorage*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Save(IStorage*, BOOL) override {
        return FInitialised ? S_OK : E_UNEXPECTED;
    }
    // No member holds a storage, so there is none to take up again here, and none to let go in
    // HandsOffStorage.
    HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandsOffStorage() override {
        return S_OK;
    }

    // ISupportErrorInfo: whether a failing call through an interface leaves its own error object.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

private:
    // Compares with one exact word. Any other value, an empty one included, leaves the object an
    // OLE object.
    bool IsOleObject() const {
        return FSwitches.Value(TestSwitch::Object) != L"plain";
    }
    std::wstring NameOf(DISPID id) const;
    // COM lets a caller of Invoke pass no EXCEPINFO, so the pointer can be null. The strings put
    // into it become the caller's to free.
    HRESULT Fail(const std::wstring& way, EXCEPINFO* error);
    // Works on the variant in place. Whatever the variant already owns has to be released before
    // another type is written over it, or a string is lost.
    HRESULT Reshape(const std::wstring& answer, VARIANT& result, LCID locale);
    // The names and members a client sees: an older build's, or the renumbered ones, where switched so.
    ITypeInfo* NamesInfo() const;
    // Each entry ends with a line break, the last one too: logging A and then B leaves "A\nB\n".
    // No lock guards the text, as the object lives in a single-threaded apartment where its calls
    // arrive on one thread.
    void Log(const std::wstring& entry) {
        FLog += entry + L"\n";
    }

    // The table picks among these overloads by C type. A property of a new type needs both a Read
    // and a Write for it before the table compiles.
    HRESULT Read(DISPID id, LONG* value);
    HRESULT Read(DISPID id, BSTR* value);
    // A DATE counts days from 30 December 1899, with the time of day as the fraction: 1.5 is noon
    // on 31 December 1899. The Date and Time properties share this type, so a time alone is just a
    // fraction, 0.25 for six in the morning.
    HRESULT Read(DISPID id, DATE* value);
    // VARIANT_BOOL is a short in which true is -1, so a C++ bool must be turned into VARIANT_TRUE
    // or VARIANT_FALSE and not simply assigned.
    HRESULT Read(DISPID id, VARIANT_BOOL* value);
    HRESULT Read(DISPID id, VARIANT* value);
    HRESULT Write(DISPID id, LONG value);
    // Automation treats a null BSTR as an empty string, so null is a valid value here. The length
    // comes from SysStringLen, as the text may hold zero characters.
    HRESULT Write(DISPID id, BSTR value);
    HRESULT Write(DISPID id, DATE value);
    HRESULT Write(DISPID id, VARIANT_BOOL value);
    HRESULT Write(DISPID id, VARIANT value);
    // There are two answers: the HRESULT tells how the automation call went, and the number behind
    // result is what a script sees as the method's return value.
    HRESULT Call(const char* name, LONG* result);
    // What the DialogOwner and BlockDuring switches make a method do.
    void BlockUntilReleased();
    void ShowOwnedWindow();
    // The window the site gives: asked now, or the one asked for in SetClientSite (WindowAtSite).
    HWND SiteWindow() const;
    // What the ReplaceErrorInfo switch makes the control do when it is asked the given call.
    void ReplaceErrorObjectOn(const wchar_t* call) const;
    // Runs a step against the register; an error of the register becomes an automation error with its
    // description in IErrorInfo, as a control built on a framework reports it.
    template <class Step> HRESULT Guarded(Step step);

    std::atomic<ULONG> FReferences{1};
    Switches FSwitches;
    std::filesystem::path FFolder;
    std::unique_ptr<SimulatedRegister> FRegister;
    ITypeInfo* FTypeInfo = nullptr;      // the interface the dispatch runs on
    ITypeInfo* FShownTypeInfo = nullptr; // the one GetTypeInfo hands out
    IOleClientSite* FSite = nullptr;
    HWND FSiteWindow = nullptr; // the site's window as SetClientSite found it (WindowAtSite)
    HWND FMadeDialog = nullptr; // the settings dialog made ahead (HiddenDialog)
    bool FInitialised = false;
    VARIANT FEcho;
    VARIANT FReferenced; // what a VT_BYREF answer points to
    std::wstring FLog;
};
