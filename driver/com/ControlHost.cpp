#include "driver/com/ControlHost.h"

#include "driver/com/ClassBitness.h"
#include "driver/com/ClientSite.h"
#include "driver/com/ComError.h"

#include "platform/runtime/Exception.h"

#include <ocidl.h>
#include <olectl.h>

namespace {

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

} // namespace

ControlHost::ControlHost(const std::u16string& progId, OwnerWindowSource ownerWindow)
    : FProgId(progId), FOwnerWindow(std::move(ownerWindow)) {
    CLSID classId{};
    const HRESULT found = CLSIDFromProgID(Wide(progId), &classId);
    if (FAILED(found))
        Refuse(found);
    FObject = CreateObject(classId);
    try {
        Initialise();
    } catch (...) {
        Release();
        throw;
    }
}

ControlHost::~ControlHost() {
    Release();
}

// A licensed class refuses plain creation; on a licensed machine it gives the runtime key that the
// container passes back, as a container does with the key it keeps from design time.
ComPtr<IUnknown> ControlHost::CreateObject(const CLSID& classId) {
    ComPtr<IClassFactory> factory;
    HRESULT result =
        CoGetClassObject(classId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid());
    if (FAILED(result))
        Refuse(result);
    ComPtr<IUnknown> object;
    ComPtr<IClassFactory2> licensed;
    LICINFO licence{};
    licence.cbLicInfo = sizeof licence;
    if (SUCCEEDED(factory->QueryInterface(IID_IClassFactory2, licensed.PutVoid())) &&
        SUCCEEDED(licensed->GetLicInfo(&licence)) && licence.fRuntimeKeyAvail) {
        BSTR key = nullptr;
        result = licensed->RequestLicKey(0, &key);
        if (SUCCEEDED(result))
            result = licensed->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, key, object.PutVoid());
        SysFreeString(key);
    } else {
        result = factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid());
    }
    if (FAILED(result))
        Refuse(result);
    return object;
}

void ControlHost::Initialise() {
    if (SUCCEEDED(FObject->QueryInterface(IID_IOleObject, FOleObject.PutVoid()))) {
        DWORD status = 0;
        if (FAILED(FOleObject->GetMiscStatus(DVASPECT_CONTENT, &status)))
            status = 0;
        *FSite.PutVoid() = CreateClientSite(FOwnerWindow);
        const bool siteFirst = (status & OLEMISC_SETCLIENTSITEFIRST) != 0;
        if (siteFirst) {
            const HRESULT result = FOleObject->SetClientSite(FSite.Get());
            if (FAILED(result))
                Refuse(result);
            FSiteSet = true;
        }
        ComPtr<IPersistStreamInit> stream;
        ComPtr<IPersistPropertyBag> bag;
        HRESULT result = S_OK;
        if (SUCCEEDED(FObject->QueryInterface(IID_IPersistStreamInit, stream.PutVoid())))
            result = stream->InitNew();
        else if (SUCCEEDED(FObject->QueryInterface(IID_IPersistPropertyBag, bag.PutVoid())))
            result = bag->InitNew();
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
}

void ControlHost::Refuse(HRESULT code) {
    RaiseCreationError(FProgId, code);
}
