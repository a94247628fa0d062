#include "driver/com/ControlHost.h"

#include "driver/com/ClassBitness.h"
#include "driver/com/ClientSite.h"
#include "driver/com/ComError.h"
#include "driver/com/CreationMessages.h"

#include "platform/runtime/Exception.h"

#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

namespace {

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

} // namespace

ControlHost::ControlHost(const std::u16string& progId, const std::u16string& licenceKey,
                         OwnerWindowSource ownerWindow)
    : FProgId(progId), FOwnerWindow(std::move(ownerWindow)) {
    CLSID classId{};
    const HRESULT found = CLSIDFromProgID(Wide(progId), &classId);
    if (FAILED(found))
        Refuse(found);
    FObject = CreateObject(classId, licenceKey);
    try {
        Initialise(classId);
    } catch (...) {
        Release();
        throw;
    }
}

ControlHost::~ControlHost() {
    Release();
}

// A licensed class refuses plain creation on a machine that holds only its run-time licence: there the
// container passes a key it keeps from when it was built (ours comes from the build or KKTREG_LICENSE_KEY),
// and, where it has none or the class refuses it, the key the class gives, if it gives one.
ComPtr<IUnknown> ControlHost::CreateObject(const CLSID& classId, const std::u16string& licenceKey) {
    ComPtr<IClassFactory> factory;
    // A driver is an in-process server (a DLL) or a local one (an EXE, run in a process of its own, which
    // therefore serves programs of either bitness), as a container's control wrapper allows both.
    HRESULT result = CoGetClassObject(classId, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, nullptr,
                                      IID_IClassFactory, factory.PutVoid());
    if (FAILED(result))
        Refuse(result);
    ComPtr<IUnknown> object;
    ComPtr<IClassFactory2> licensed;
    LICINFO licence{};
    licence.cbLicInfo = sizeof licence;
    if (SUCCEEDED(factory->QueryInterface(IID_IClassFactory2, licensed.PutVoid())) &&
        SUCCEEDED(licensed->GetLicInfo(&licence)) && !licence.fLicVerified) {
        result = CLASS_E_NOTLICENSED;
        if (!licenceKey.empty()) {
            BSTR key = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(licenceKey.data()),
                                         static_cast<UINT>(licenceKey.size()));
            result = key ? licensed->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, key, object.PutVoid())
                         : E_OUTOFMEMORY;
            SysFreeString(key);
        }
        if (result == CLASS_E_NOTLICENSED) {
            BSTR key = nullptr;
            if (SUCCEEDED(licensed->RequestLicKey(0, &key)) && key)
                result = licensed->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, key, object.PutVoid());
            SysFreeString(key);
        }
    } else {
        result = factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid());
    }
    if (result == CLASS_E_NOTLICENSED)
        throw EOleException(DriverNotLicensedText(FProgId));
    if (FAILED(result))
        Refuse(result);
    return object;
}

void ControlHost::Initialise(const CLSID& classId) {
    if (SUCCEEDED(FObject->QueryInterface(IID_IOleObject, FOleObject.PutVoid()))) {
        DWORD status = 0;
        const HRESULT asked = FOleObject->GetMiscStatus(DVASPECT_CONTENT, &status);
        // OLE_S_USEREG is a success that means "ask the registry", not a status.
        if (asked == OLE_S_USEREG) {
            if (FAILED(OleRegGetMiscStatus(classId, DVASPECT_CONTENT, &status)))
                status = 0;
        } else if (FAILED(asked)) {
            status = 0;
        }
        *FSite.PutVoid() = CreateClientSite(FOwnerWindow);
        const bool siteFirst = (status & OLEMISC_SETCLIENTSITEFIRST) != 0;
        if (siteFirst) {
            const HRESULT result = FOleObject->SetClientSite(FSite.Get());
            if (FAILED(result))
                Refuse(result);
            FSiteSet = true;
        }
        HRESULT result = InitNew();
        if (FAILED(result))
            Refuse(result);
        if (!siteFirst) {
            result = FOleObject->SetClientSite(FSite.Get());
            if (FAILED(result))
                Refuse(result);
            FSiteSet = true;
        }
    }
    const HRESULT result = FObject->QueryInterface(IID_IDispatch, FDispatch.PutVoid());
    if (FAILED(result))
        Refuse(result);
}

// InitNew through the first persistence the control offers. One persisted only in a storage gets a new
// storage in memory, which it may keep until it is released: nothing is ever saved from it.
HRESULT ControlHost::InitNew() {
    ComPtr<IPersistStreamInit> stream;
    if (SUCCEEDED(FObject->QueryInterface(IID_IPersistStreamInit, stream.PutVoid())))
        return stream->InitNew();
    ComPtr<IPersistPropertyBag> bag;
    if (SUCCEEDED(FObject->QueryInterface(IID_IPersistPropertyBag, bag.PutVoid())))
        return bag->InitNew();
    ComPtr<IPersistStorage> storage;
    if (FAILED(FObject->QueryInterface(IID_IPersistStorage, storage.PutVoid())))
        return S_OK;
    ComPtr<ILockBytes> memory;
    HRESULT result =
        CreateILockBytesOnHGlobal(nullptr, TRUE, reinterpret_cast<ILockBytes**>(memory.PutVoid()));
    if (SUCCEEDED(result))
        result =
            StgCreateDocfileOnILockBytes(memory.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                         reinterpret_cast<IStorage**>(FStorage.PutVoid()));
    if (SUCCEEDED(result))
        result = storage->InitNew(FStorage.Get());
    return result;
}

void ControlHost::Release() {
    FDispatch.Reset();
    if (FOleObject) {
        FOleObject->Close(OLECLOSE_NOSAVE);
        if (FSiteSet)
            FOleObject->SetClientSite(nullptr);
        FSiteSet = false;
        FOleObject.Reset();
    }
    FSite.Reset();
    FObject.Reset();
    FStorage.Reset();
}

void ControlHost::Refuse(HRESULT code) {
    RaiseCreationError(FProgId, code);
}
