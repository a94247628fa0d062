/*
 * A COM automation object that answers calls from a SimulatedRegister and changes its behaviour by
 * the switches it is constructed with. Invoke checks that the object is ready, applies any
 * switched failure, lets DispInvoke convert the arguments and make the call, and may reshape a
 * property's answer. Read, Write and Call reach the register under Guarded, which turns C++
 * exceptions into COM errors. FTypeInfo drives dispatch while FShownTypeInfo is what the client is
 * shown. When the object plays a hosted control, one of the InitNew methods must succeed before
 * Invoke does anything, and the hosting steps are written to the hosting log.
 */
#include "TestRegister.h"

#include "PropertiesDialog.h"

#include "TestRegisterServer.h"

#include "platform/runtime/Exception.h"

#include <olectl.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <system_error>

// Live objects: raised as the last step of the constructor, lowered in the destructor and reported
// by get_Instances. Atomic, because objects may be made and released on different threads.
std::atomic<long> gObjects{0};

namespace {

// {6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A5}
const CLSID kClassId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xa5}};
// The interfaces of the type library, as TestRegister.idl declares them.
const IID kInterfaceId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xb1}};
const IID kRenumberedId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xb2}};
const IID kOlderId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xb3}};

// Used by the "wcode" failure alone, where scode stays 0: an EXCEPINFO carries its error in one of
// the two fields, not both.
constexpr WORD kFailureCode = 7001;

// The length is passed explicitly, so zeros inside the text survive. The cast relies on OLECHAR
// being 16 bits wide on Windows, like char16_t. Whoever receives the BSTR frees it.
BSTR AllocText(const std::u16string& text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

BSTR AllocText(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// A null BSTR is a valid empty string: SysStringLen gives 0 for it, so nothing is read through the
// pointer.
std::u16string TextOf(BSTR text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// Only builds the path and creates nothing. The process id keeps server processes apart and the
// counter keeps objects within one process apart: process 1234 gets kkt-test-register-1234-0, then
// kkt-test-register-1234-1. The destructor deletes the whole folder, so two objects must not share
// one.
std::filesystem::path FreshFolder() {
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    wchar_t name[64];
    std::swprintf(name, 64, L"kkt-test-register-%lu-%u", GetCurrentProcessId(), counter++);
    return std::filesystem::path(std::wstring(temp, length)) / name;
}

ITypeInfo* LoadInterface(HMODULE module, REFIID iid) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A result equal to the buffer size means that the path was cut off, so it is refused like a
    // failure.
    if (length == 0 || length == MAX_PATH)
        return nullptr;
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library from the module's own resources without writing anything to
    // the registry.
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &library)))
        return nullptr;
    ITypeInfo* info = nullptr;
    // When the library has no such interface, info stays null and the caller has to cope with
    // that. Otherwise the caller owns the reference; the type info keeps its library alive, so the
    // library can be released here.
    library->GetTypeInfoOfGuid(iid, &info);
    library->Release();
    return info;
}

// Describes what a client really sent, kind first: VARIANT_TRUE gives "VT_BOOL -1", a three-letter
// string "VT_BSTR 3". Kinds without a case give only their number, so a VT_R8 value gives "VT 5".
std::wstring ShapeOf(const VARIANT& value) {
    wchar_t text[64];
    switch (V_VT(&value)) {
    case VT_EMPTY:
        return L"VT_EMPTY";
    case VT_BOOL:
        std::swprintf(text, 64, L"VT_BOOL %d", static_cast<int>(V_BOOL(&value)));
        return text;
    case VT_I4:
        std::swprintf(text, 64, L"VT_I4 %ld", static_cast<long>(V_I4(&value)));
        return text;
    case VT_DATE:
        // Seventeen significant digits are enough to tell any two doubles apart, so a date that
        // lost precision on the way shows up.
        std::swprintf(text, 64, L"VT_DATE %.17g", V_DATE(&value));
        return text;
    case VT_BSTR:
        std::swprintf(text, 64, L"VT_BSTR %u", SysStringLen(V_BSTR(&value)));
        return text;
    default:
        std::swprintf(text, 64, L"VT %u", static_cast<unsigned>(V_VT(&value)));
        return text;
    }
}

// The kinds an answer may be reshaped to, by their names in the switch.
bool KindNamed(const std::wstring& name, VARTYPE& kind) {
    static const struct {
        const wchar_t* name;
        VARTYPE kind;
    } kinds[] = {{L"VT_I2", VT_I2},     {L"VT_I4", VT_I4},     {L"VT_I8", VT_I8},
                 {L"VT_UI4", VT_UI4},   {L"VT_UI8", VT_UI8},   {L"VT_R4", VT_R4},
                 {L"VT_R8", VT_R8},     {L"VT_CY", VT_CY},     {L"VT_DECIMAL", VT_DECIMAL},
                 {L"VT_DATE", VT_DATE}, {L"VT_BSTR", VT_BSTR}, {L"VT_BOOL", VT_BOOL}};
    for (const auto& known : kinds)
        if (name == known.name) {
            kind = known.kind;
            return true;
        }
    // An unknown name leaves kind as the caller set it; Reshape then answers E_INVALIDARG.
    return false;
}

// The deferred fill-in of the "deferred" failure: the description only when the client asks for it.
HRESULT STDMETHODCALLTYPE FillInFailure(EXCEPINFO* error) {
    error->bstrDescription = SysAllocString(KKT_TEST_REGISTER_FAILURE);
    error->scode = E_FAIL;
    // The record is complete now. With the pointer cleared, a client that passes the record on
    // does not fill it in again and lose the first description.
    error->pfnDeferredFillIn = nullptr;
    return S_OK;
}

// Hands a description to the caller through IErrorInfo.
void SetFailureInfo(const std::u16string& description) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    create->SetGUID(kInterfaceId);
    create->SetSource(const_cast<LPOLESTR>(KKT_TEST_REGISTER_PROGID));
    // Copies the UTF-16 units one for one, as SetDescription wants a writable, zero-terminated
    // wide string.
    std::wstring text(description.begin(), description.end());
    create->SetDescription(text.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // The error object belongs to the calling thread and replaces the one set before.
        // SetErrorInfo takes its own reference, so both of the references held here are released.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

} // namespace

// A type info that cannot be loaded does not stop construction: its field stays null and the
// methods that need it check for that. Renumbered takes precedence when Older is on as well.
TestRegister::TestRegister(HMODULE module, Switches switches)
    : FSwitches(std::move(switches)), FFolder(FreshFolder()) {
    EmulatorOptions options;
    options.dataFolder = FFolder;
    options.report = [](const std::u16string&) {};
    FRegister = std::make_unique<SimulatedRegister>(options);
    FTypeInfo = LoadInterface(module, kInterfaceId);
    if (FSwitches.IsOn(TestSwitch::Renumbered)) {
        FShownTypeInfo = LoadInterface(module, kRenumberedId);
    } else if (FSwitches.IsOn(TestSwitch::Older)) {
        FShownTypeInfo = LoadInterface(module, kOlderId);
    } else if (FTypeInfo) {
        // The usual case shows the client the same type info that drives dispatch. It takes a
        // second reference, so the destructor can release the two fields independently.
        FTypeInfo->AddRef();
        FShownTypeInfo = FTypeInfo;
    }
    // Both must be valid empty variants from the start, because put_Echo, Reshape and the
    // destructor clear them before anything else.
    VariantInit(&FEcho);
    VariantInit(&FReferenced);
    ++gObjects;
}

TestRegister::~TestRegister() {
    LogHosting(L"Destroyed");
    // The system has destroyed it already where its owner went first.
    if (FMadeDialog && IsWindow(FMadeDialog))
        DestroyWindow(FMadeDialog);
    if (FSite)
        FSite->Release();
    if (FShownTypeInfo)
        FShownTypeInfo->Release();
    if (FTypeInfo)
        FTypeInfo->Release();
    VariantClear(&FEcho);
    VariantClear(&FReferenced);
    // The register goes before its data folder, so that it no longer uses the files when they are
    // removed. Errors of the removal are ignored, since a destructor must not throw.
    FRegister.reset();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
    // Lowered before the server is told, so that a count taken from there on no longer includes
    // this object.
    --gObjects;
    TestRegisterObjectGone();
}

// The Object switch decides which persistence interface a client finds: "bag" gives only
// IPersistPropertyBag, "storage" only IPersistStorage, and other control kinds IPersistStreamInit.
// IUnknown and IDispatch get the same pointer, as COM compares objects by their IUnknown. A
// refused interface leaves a null pointer and takes no reference.
HRESULT STDMETHODCALLTYPE TestRegister::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ReplaceErrorObjectOn(L"QueryInterface");
    const std::wstring kind = FSwitches.Value(TestSwitch::Object);
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kInterfaceId)
        *object = static_cast<ITestRegister*>(this);
    else if (iid == IID_IOleObject && IsOleObject())
        *object = static_cast<IOleObject*>(this);
    else if ((iid == IID_IPersistStreamInit || iid == IID_IPersist) && IsOleObject() && kind != L"bag" &&
             kind != L"storage")
        *object = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IPersistPropertyBag && kind == L"bag")
        *object = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IPersistStorage && kind == L"storage")
        *object = static_cast<IPersistStorage*>(this);
    else if (iid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE TestRegister::AddRef() {
    return ++FReferences;
}

ULONG STDMETHODCALLTYPE TestRegister::Release() {
    // The new count is kept in a local because the members are gone after delete this.
    const ULONG left = --FReferences;
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE TestRegister::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = FSwitches.IsOn(TestSwitch::NoTypeInfo) || !FShownTypeInfo ? 0 : 1;
    return S_OK;
}

// The NoTypeInfo switch hides the type info here and in GetTypeInfoCount only; names are still
// resolved and calls still dispatched. On success the client owns a reference.
HRESULT STDMETHODCALLTYPE TestRegister::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    ReplaceErrorObjectOn(L"GetTypeInfo");
    if (index != 0 || FSwitches.IsOn(TestSwitch::NoTypeInfo) || !FShownTypeInfo)
        return DISP_E_BADINDEX;
    FShownTypeInfo->AddRef();
    *info = FShownTypeInfo;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                      DISPID* ids) {
    // The first name is the member and any others are its arguments, so the first is enough for
    // the log.
    if (count >= 1)
        Log(std::wstring(L"names ") + names[0]);
    if (!NamesInfo())
        return E_UNEXPECTED;
    return DispGetIDsOfNames(NamesInfo(), names, count, ids);
}

// Names are resolved against the type info the client is shown, so that both give the same ids. If
// the switched one could not be loaded, the ordinary one serves instead.
ITypeInfo* TestRegister::NamesInfo() const {
    const bool switched = FSwitches.IsOn(TestSwitch::Older) || FSwitches.IsOn(TestSwitch::Renumbered);
    return switched && FShownTypeInfo ? FShownTypeInfo : FTypeInfo;
}

// The order of the checks matters. An uninitialised control refuses everything, then an older
// build denies members it lacks, then a switched failure ends the call before it reaches the
// register. A switch named FailPrefix plus the member's name, such as "Echo", picks the way to
// fail. Only then does DispInvoke run the real method.
HRESULT STDMETHODCALLTYPE TestRegister::Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                               VARIANT* result, EXCEPINFO* error, UINT* argumentError) {
    // A control built on a framework does nothing before it is initialised.
    if (IsOleObject() && !FInitialised)
        return E_UNEXPECTED;
    if (!FTypeInfo)
        return E_UNEXPECTED;
    const std::wstring name = NameOf(id);
    // An older build has no such member at all.
    if (FSwitches.IsOn(TestSwitch::Older) && FShownTypeInfo) {
        BSTR older = nullptr;
        UINT count = 0;
        // The id is looked up in the older interface, and failing to find a name there means that
        // the member does not exist for this client.
        const bool known = SUCCEEDED(FShownTypeInfo->GetNames(id, &older, 1, &count)) && count == 1;
        SysFreeString(older);
        if (!known)
            return DISP_E_MEMBERNOTFOUND;
    }
    const std::wstring failure = FSwitches.Value(TestSwitch::FailPrefix + name);
    if (!failure.empty())
        return Fail(failure, error);
    const HRESULT code = DispInvoke(static_cast<ITestRegister*>(this), FTypeInfo, id, flags, params, result,
                                    error, argumentError);
    // The answer is reshaped after the real getter has run, so its logging and side effects still
    // happen. Only successful property reads with somewhere to put the result are touched.
    // Conversion uses the caller's locale when AnswerLocale is "call", else the invariant one, so
    // results do not depend on the machine.
    const std::wstring answer = FSwitches.Value(TestSwitch::AnswerPrefix + name);
    if (SUCCEEDED(code) && result && (flags & DISPATCH_PROPERTYGET) && !answer.empty())
        return Reshape(answer, *result,
                       FSwitches.Value(TestSwitch::AnswerLocale) == L"call" ? locale : LOCALE_INVARIANT);
    return code;
}

// Switches go by the names in FTypeInfo, whichever interface the client is shown. An unknown id
// gives an empty name.
std::wstring TestRegister::NameOf(DISPID id) const {
    BSTR name = nullptr;
    UINT count = 0;
    if (FAILED(FTypeInfo->GetNames(id, &name, 1, &count)) || count == 0)
        return std::wstring();
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

// "errorinfo" and "stale" report through the thread's error object and return E_FAIL, leaving
// EXCEPINFO untouched. The other ways fill EXCEPINFO and return DISP_E_EXCEPTION, which tells the
// client to look there. A client that passed no EXCEPINFO gets plain E_FAIL for those.
HRESULT TestRegister::Fail(const std::wstring& way, EXCEPINFO* error) {
    if (way == L"errorinfo") {
        SetFailureInfo(KKT_TEST_REGISTER_FAILURE_U16);
        return E_FAIL;
    }
    if (way == L"stale") {
        const std::wstring stale = KKT_TEST_REGISTER_STALE_FAILURE;
        SetFailureInfo(std::u16string(stale.begin(), stale.end()));
        return E_FAIL;
    }
    if (!error)
        return E_FAIL;
    *error = EXCEPINFO{};
    // The record is already zeroed at this point, so the client learns that an exception happened
    // and nothing more.
    if (way == L"bare")
        return DISP_E_EXCEPTION;
    error->bstrSource = SysAllocString(KKT_TEST_REGISTER_PROGID);
    if (way == L"scode") {
        error->bstrDescription = SysAllocString(KKT_TEST_REGISTER_FAILURE);
        error->scode = E_FAIL;
    } else if (way == L"wcode") {
        error->wCode = kFailureCode;
    } else if (way == L"deferred") {
        // Neither description nor scode is set yet: a client gets them only by calling this
        // function.
        error->pfnDeferredFillIn = FillInFailure;
    } else { // "empty"
        error->bstrDescription = SysAllocString(L"");
        error->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

// "VT_R8": the answer coerced to that kind; "VT_I8 3000000000": that value in that kind; "VT_BYREF": a
// reference to the answer; "VT_BYREF null": a reference to nothing.
HRESULT TestRegister::Reshape(const std::wstring& answer, VARIANT& result, LCID locale) {
    // "VT_I8 3000000000" splits at index 5 into the kind VT_I8 and the value 3000000000. Without a
    // blank, substr takes the whole text as the kind and the value stays empty, which means that
    // the real answer is converted.
    const size_t blank = answer.find(L' ');
    const std::wstring kindName = answer.substr(0, blank);
    const std::wstring value = blank == std::wstring::npos ? std::wstring() : answer.substr(blank + 1);
    if (kindName == L"VT_EMPTY" || kindName == L"VT_NULL") {
        VariantClear(&result);
        V_VT(&result) = kindName == L"VT_EMPTY" ? VT_EMPTY : VT_NULL;
        return S_OK;
    }
    if (kindName == L"VT_BYREF") {
        // Frees what the previous reference pointed to. A by-reference answer is therefore good
        // only until the next one is made or the object is destroyed.
        VariantClear(&FReferenced);
        FReferenced = result; // the reference owns what the answer held
        // VariantInit and not VariantClear: the contents have moved to FReferenced, and clearing
        // would free a string it now owns.
        VariantInit(&result);
        V_VT(&result) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&result) = value == L"null" ? nullptr : &FReferenced;
        return S_OK;
    }
    VARTYPE kind = VT_EMPTY;
    if (!KindNamed(kindName, kind))
        return E_INVALIDARG;
    // The given value replaces the real answer as text, and the conversion below parses it. This
    // reaches values the register's 32-bit integers cannot hold, such as 3000000000.
    if (!value.empty()) {
        VariantClear(&result);
        V_VT(&result) = VT_BSTR;
        V_BSTR(&result) = AllocText(value);
    }
    // Converts in place, which the call allows. A conversion that fails, for instance text that is
    // no number, becomes the result of the whole Invoke.
    return VariantChangeTypeEx(&result, &result, locale, 0, kind);
}

// C++ exceptions must not cross a COM call, so each access to the register runs in here. An
// Exception keeps its message through the error object and gives E_FAIL; anything else gives
// E_UNEXPECTED with no description.
template <class Step> HRESULT TestRegister::Guarded(Step step) {
    try {
        step();
        return S_OK;
    } catch (const Exception& failure) {
        SetFailureInfo(failure.Message());
        return E_FAIL;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The dispatch id doubles as the register's property id, here and in the other overloads, so the
// numbers in the type library and in the register have to agree. The overload is chosen by the
// type of the out pointer.
HRESULT TestRegister::Read(DISPID id, LONG* value) {
    Log(L"get " + std::to_wstring(id));
    return Guarded([&] { *value = FRegister->GetProperty(id).AsInteger(); });
}

HRESULT TestRegister::Read(DISPID id, BSTR* value) {
    Log(L"get " + std::to_wstring(id));
    return Guarded([&] { *value = AllocText(FRegister->GetProperty(id).AsString()); });
}

HRESULT TestRegister::Read(DISPID id, DATE* value) {
    Log(L"get " + std::to_wstring(id));
    return Guarded([&] { *value = FRegister->GetProperty(id).AsDate(); });
}

HRESULT TestRegister::Read(DISPID id, VARIANT_BOOL* value) {
    Log(L"get " + std::to_wstring(id));
    return Guarded([&] { *value = FRegister->GetProperty(id).AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT TestRegister::Read(DISPID id, VARIANT* value) {
    Log(L"get " + std::to_wstring(id));
    return Guarded([&] {
        const OleVariant read = FRegister->GetProperty(id);
        // Makes the out value VT_EMPTY first, which is already the whole answer for an empty
        // property. The returns below leave only the lambda, so Guarded still answers S_OK.
        VariantInit(value);
        switch (read.GetKind()) {
        case OleVariant::Kind::Empty:
            return;
        case OleVariant::Kind::Integer:
            V_VT(value) = VT_I4;
            V_I4(value) = read.AsInteger();
            return;
        case OleVariant::Kind::Boolean:
            V_VT(value) = VT_BOOL;
            V_BOOL(value) = read.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case OleVariant::Kind::Date:
            V_VT(value) = VT_DATE;
            V_DATE(value) = read.AsDate();
            return;
        case OleVariant::Kind::String:
            V_VT(value) = VT_BSTR;
            V_BSTR(value) = AllocText(read.AsString());
            return;
        }
    });
}

HRESULT TestRegister::Write(DISPID id, LONG value) {
    Log(L"put " + std::to_wstring(id));
    return Guarded([&] { FRegister->SetProperty(id, OleVariant(static_cast<int32_t>(value))); });
}

HRESULT TestRegister::Write(DISPID id, BSTR value) {
    Log(L"put " + std::to_wstring(id));
    return Guarded([&] { FRegister->SetProperty(id, OleVariant(TextOf(value))); });
}

HRESULT TestRegister::Write(DISPID id, DATE value) {
    Log(L"put " + std::to_wstring(id));
    return Guarded([&] { FRegister->SetProperty(id, OleVariant::Date(value)); });
}

HRESULT TestRegister::Write(DISPID id, VARIANT_BOOL value) {
    Log(L"put " + std::to_wstring(id));
    // Any non-zero value counts as true here, 1 as well as VARIANT_TRUE, which is -1.
    return Guarded([&] { FRegister->SetProperty(id, OleVariant::Boolean(value != VARIANT_FALSE)); });
}

HRESULT TestRegister::Write(DISPID id, VARIANT value) {
    Log(L"put " + std::to_wstring(id));
    // Only these three kinds are accepted, with no coercion: a VT_I2 or a by-reference value gets
    // DISP_E_TYPEMISMATCH and the register is not touched.
    switch (V_VT(&value)) {
    case VT_I4:
        return Guarded([&] { FRegister->SetProperty(id, OleVariant(static_cast<int32_t>(V_I4(&value)))); });
    case VT_BOOL:
        // Hands over the 16 bits as the client sent them, where the VARIANT_BOOL overload reduces
        // them to true or false first.
        return Guarded([&] { FRegister->SetProperty(id, OleVariant::BooleanBits(V_BOOL(&value))); });
    case VT_BSTR:
        return Guarded([&] { FRegister->SetProperty(id, OleVariant(TextOf(V_BSTR(&value)))); });
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Pumping and blocking come first and do not replace the call, which then goes on as usual. The
// ShowProperties switches do replace it: the register is not asked and the result is 0. If several
// are on, HiddenDialog wins over ModalDialog, and that over DialogOwner. Names are widened
// character by character, so they must be ASCII.
HRESULT TestRegister::Call(const char* name, LONG* result) {
    const std::string method(name);
    Log(L"call " + std::wstring(method.begin(), method.end()));
    if (FSwitches.Value(TestSwitch::PumpDuring) == std::wstring(method.begin(), method.end())) {
        // As a control's own modal dialog does: the caller's window messages are handled meanwhile.
        MSG message;
        // Handles what is queued and stops once the queue is empty; it does not wait for more.
        // Handlers run here can call back into this object while the call is still open.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (FSwitches.Value(TestSwitch::BlockDuring) == std::wstring(method.begin(), method.end()))
        BlockUntilReleased();
    if (method == "ShowProperties" && FSwitches.IsOn(TestSwitch::HiddenDialog)) {
        RunMadeDialog(FMadeDialog);
        *result = 0;
        return S_OK;
    }
    if (method == "ShowProperties" && FSwitches.IsOn(TestSwitch::ModalDialog)) {
        ShowPropertiesDialog(FSite);
        *result = 0;
        return S_OK;
    }
    if (method == "ShowProperties" && FSwitches.IsOn(TestSwitch::DialogOwner)) {
        ShowOwnedWindow();
        *result = 0;
        return S_OK;
    }
    return Guarded([&] { *result = FRegister->CallMethod(method); });
}

// Holds the call open until another party signals the release event. CreateEventW opens an event
// that already exists under the name, so either side may come first. The entered event resets
// itself after waking one waiter; the release event is manual and lets later calls through while
// it stays set. The wait has no time limit.
void TestRegister::BlockUntilReleased() {
    LogHosting(L"Blocked " + FSwitches.Value(TestSwitch::BlockDuring));
    const HANDLE entered = CreateEventW(nullptr, FALSE, FALSE, TestRegisterCallEntered().c_str());
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, TestRegisterCallRelease().c_str());
    SetEvent(entered);
    WaitForSingleObject(release, INFINITE);
    CloseHandle(release);
    CloseHandle(entered);
}

// With WindowAtSite the window remembered by SetClientSite is used, even if the site would give
// another by now. Otherwise the site is asked each time, and null means no site, no IOleWindow or
// a failed GetWindow.
HWND TestRegister::SiteWindow() const {
    if (FSwitches.IsOn(TestSwitch::WindowAtSite))
        return FSiteWindow;
    HWND owner = nullptr;
    IOleWindow* site = nullptr;
    if (FSite && SUCCEEDED(FSite->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&site)))) {
        if (FAILED(site->GetWindow(&owner)))
            owner = nullptr;
        site->Release();
    }
    return owner;
}

void TestRegister::ShowOwnedWindow() {
    const HWND owner = SiteWindow();
    if (!owner) {
        LogHosting(L"Dialog owner none");
        return;
    }
    const HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, L"STATIC", L"Свойства", WS_POPUP | WS_CAPTION, 0,
                                        0, 200, 100, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Logs the owner the system recorded, not the handle passed in: for a child window the system
    // takes its top-level parent. The window is never shown, and 0 is logged if it could not be
    // made.
    const HWND ownedBy = dialog ? GetWindow(dialog, GW_OWNER) : nullptr;
    LogHosting(L"Dialog owner " + std::to_wstring(reinterpret_cast<std::uintptr_t>(ownedBy)));
    if (dialog)
        DestroyWindow(dialog);
}

HRESULT STDMETHODCALLTYPE TestRegister::get_Echo(VARIANT* value) {
    // The out value arrives uninitialised and VariantCopy clears its target first, so without this
    // it would try to free garbage.
    VariantInit(value);
    return VariantCopy(value, &FEcho);
}

HRESULT STDMETHODCALLTYPE TestRegister::put_Echo(VARIANT value) {
    VariantClear(&FEcho);
    // Follows a by-reference value and copies what it points to, so that FEcho does not depend on
    // the caller's memory after the call.
    return VariantCopyInd(&FEcho, &value);
}

HRESULT STDMETHODCALLTYPE TestRegister::get_EchoShape(BSTR* value) {
    *value = AllocText(ShapeOf(FEcho));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::get_CallLog(BSTR* value) {
    *value = AllocText(FLog);
    // Reading empties the log, so each read returns just the calls since the last one.
    FLog.clear();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::get_Instances(LONG* value) {
    *value = gObjects;
    return S_OK;
}

// Shows which process serves the client and how wide its pointers are: "1234 64" for a 64-bit
// process with id 1234.
HRESULT STDMETHODCALLTYPE TestRegister::get_Server(BSTR* value) {
    *value = AllocText(std::to_wstring(GetCurrentProcessId()) + (sizeof(void*) == 8 ? L" 64" : L" 32"));
    return S_OK;
}

// Puts an unrelated error object on the thread during a call the client may make between a failure
// and fetching its description. A client that fetches too late then reports this text in place of
// the real one.
void TestRegister::ReplaceErrorObjectOn(const wchar_t* call) const {
    if (FSwitches.Value(TestSwitch::ReplaceErrorInfo) == call) {
        const std::wstring replacement = KKT_TEST_REGISTER_STALE_FAILURE;
        SetFailureInfo(std::u16string(replacement.begin(), replacement.end()));
    }
}

// Every failure exit comes before FSite is changed, so a refused site leaves the previous one in
// place. A null site skips the questions and only releases the old one.
HRESULT STDMETHODCALLTYPE TestRegister::SetClientSite(IOleClientSite* site) {
    if (!site) {
        LogHosting(L"SetClientSite null");
    } else {
        LogHosting(L"SetClientSite");
        if (FSwitches.Value(TestSwitch::FailHosting) == L"SetClientSite")
            return E_FAIL;
        // The one ambient property a control asks for first: whether it runs for a user or a designer.
        IDispatch* ambient = nullptr;
        if (SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            VARIANT userMode;
            VariantInit(&userMode);
            // A failed call and an answer of another kind both count as missing. A true answer is
            // logged as "UserMode -1", the value of VARIANT_TRUE.
            if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                          &userMode, nullptr, nullptr)) &&
                V_VT(&userMode) == VT_BOOL)
                LogHosting(L"UserMode " + std::to_wstring(V_BOOL(&userMode)));
            else
                LogHosting(L"UserMode missing");
            VariantClear(&userMode);
            if (FSwitches.IsOn(TestSwitch::AskLocale)) {
                VARIANT locale;
                VariantInit(&locale);
                if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_LOCALEID, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                              &none, &locale, nullptr, nullptr)) &&
                    V_VT(&locale) == VT_I4)
                    LogHosting(L"LocaleID " + std::to_wstring(V_I4(&locale)));
                else
                    LogHosting(L"LocaleID missing");
                VariantClear(&locale);
            }
            ambient->Release();
        }
        if (FSwitches.IsOn(TestSwitch::WindowAtSite)) {
            // Once, now: the control keeps the window it is given here for all its dialogs.
            IOleInPlaceSite* inPlace = nullptr;
            FSiteWindow = nullptr;
            if (SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
                if (FAILED(inPlace->GetWindow(&FSiteWindow)))
                    FSiteWindow = nullptr;
                inPlace->Release();
            }
            LogHosting(FSiteWindow
                           ? L"Site window " + std::to_wstring(reinterpret_cast<std::uintptr_t>(FSiteWindow))
                           : std::wstring(L"Site window none"));
        }
        // The new site is referenced before the old one is released, so that setting the same site
        // again cannot destroy it in between.
        site->AddRef();
    }
    if (FSite)
        FSite->Release();
    FSite = site;
    // Made on the first site only; a later site does not get a new dialog, and the existing one
    // keeps its first owner.
    if (site && !FMadeDialog && FSwitches.IsOn(TestSwitch::HiddenDialog))
        FMadeDialog = MakePropertiesDialog(site);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::GetClientSite(IOleClientSite** site) {
    if (!site)
        return E_POINTER;
    *site = FSite;
    // The caller gets its own reference. Having no site is not an error: the pointer is null and
    // the result still S_OK.
    if (FSite)
        FSite->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::Close(DWORD saveOption) {
    LogHosting(L"Close " + std::to_wstring(saveOption));
    return FInitialised ? S_OK : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE TestRegister::DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
    return FInitialised ? E_NOTIMPL : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE TestRegister::GetUserClassID(CLSID* classId) {
    if (!classId)
        return E_POINTER;
    *classId = kClassId;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::GetMiscStatus(DWORD, DWORD* status) {
    if (!status)
        return E_POINTER;
    LogHosting(L"GetMiscStatus");
    if (FSwitches.Value(TestSwitch::MiscStatus) == L"userreg") {
        // The status is the registered one (see DllRegisterServer).
        *status = 0;
        // A success code that sends the client to the registry for the status. InitNew then
        // insists on a site, so a client that ignores the code fails there.
        return OLE_S_USEREG;
    }
    *status = OLEMISC_INVISIBLEATRUNTIME | OLEMISC_NOUIACTIVATE;
    if (FSwitches.IsOn(TestSwitch::SetClientSiteFirst))
        *status |= OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::InitNew() {
    LogHosting(L"InitNew");
    // Only a successful InitNew sets the flag, so a client may try again after a failure, but a
    // second call after success is refused.
    if (FInitialised)
        return CO_E_ALREADYINITIALIZED;
    // A control that wants its site first cannot start without it.
    if ((FSwitches.IsOn(TestSwitch::SetClientSiteFirst) ||
         FSwitches.Value(TestSwitch::MiscStatus) == L"userreg") &&
        !FSite)
        return E_UNEXPECTED;
    if (FSwitches.Value(TestSwitch::FailHosting) == L"InitNew")
        return E_FAIL;
    FInitialised = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestRegister::InitNew(IStorage* storage) {
    LogHosting(L"InitNew storage");
    if (!storage)
        return E_INVALIDARG;
    if (FInitialised)
        return CO_E_ALREADYINITIALIZED;
    // A control keeps its state in a stream of the storage: the storage must take one.
    IStream* contents = nullptr;
    // The stream only proves that the storage is usable: it is released empty and the storage
    // itself is not kept. On failure the storage's own error goes back and the object stays
    // uninitialised.
    const HRESULT created = storage->CreateStream(
        L"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &contents);
    if (FAILED(created))
        return created;
    contents->Release();
    FInitialised = true;
    return S_OK;
}

// "no" denies error objects for every interface, and "interface" admits them for kInterfaceId
// alone, so a client asking about IDispatch hears S_FALSE. Without the switch both are admitted.
HRESULT STDMETHODCALLTYPE TestRegister::InterfaceSupportsErrorInfo(REFIID iid) {
    ReplaceErrorObjectOn(L"InterfaceSupportsErrorInfo");
    if (FSwitches.Value(TestSwitch::ErrorInfoSupport) == L"no")
        return S_FALSE;
    if (FSwitches.Value(TestSwitch::ErrorInfoSupport) == L"interface")
        return iid == kInterfaceId ? S_OK : S_FALSE;
    return iid == IID_IDispatch || iid == kInterfaceId ? S_OK : S_FALSE;
}

// Writes nothing to the bag; it only reports whether the control has been initialised.
HRESULT STDMETHODCALLTYPE TestRegister::Save(IPropertyBag*, BOOL, BOOL) {
    return FInitialised ? S_OK : E_UNEXPECTED;
}
