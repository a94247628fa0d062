/*
 * Makes the test objects for COM and decides when the server may go. A creation request passes the
 * licence checks, which read the switches afresh each time, and ends in Create, which builds an
 * object on the module set beforehand. Live objects and server locks are counted apart. Whenever
 * an object goes or a lock is taken off, both counts are looked at, and the callback runs if both
 * are zero. The module must be set before the first creation, and the callback before the first
 * object can go.
 */
#include "TestRegisterFactory.h"

#include "Switches.h"
#include "TestRegister.h"
#include "TestRegisterServer.h"

#include <olectl.h>

#include <atomic>
#include <string>
#include <string_view>

namespace {

std::atomic<long> gLocks{0};
HMODULE gModule = nullptr;
// Stays null where no callback is set, and then TellIfUnused does nothing.
void (*gUnused)() = nullptr;

// The run-time licence key the licensed class takes, and gives on a licensed machine.
std::wstring LicenceKey() {
    const std::wstring switched = Switches::Read().Value(TestSwitch::LicenceKey);
    return switched.empty() ? std::wstring(KKT_TEST_REGISTER_LICENCE_KEY) : switched;
}

void TellIfUnused() {
    if (!TestRegisterInUse() && gUnused)
        gUnused();
}

HRESULT Create(REFIID iid, void** object) {
    TestRegister* created = nullptr;
    try {
        // Catches everything, as a C++ exception must not cross the COM boundary.
        created = new TestRegister(gModule, Switches::Read());
    } catch (...) {
        return E_FAIL;
    }
    const HRESULT result = created->QueryInterface(iid, object);
    // Gives up the creator's reference. If QueryInterface failed, this was the only one and the
    // object goes with it.
    created->Release();
    return result;
}

class ClassFactory final : public IClassFactory2 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Only a licensed class offers the licensing interface.
        if (iid == IID_IUnknown || iid == IID_IClassFactory || (iid == IID_IClassFactory2 && IsLicensed())) {
            *object = static_cast<IClassFactory2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // One static factory that lives as long as the module.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // The fixed counts stand for a static object that no Release can delete.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        LogHosting(L"CreateInstance");
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Plain creation needs the full licence of a licensed machine.
        if (IsLicensed() && !HasKey())
            return CLASS_E_NOTLICENSED;
        // With the licence "request", for example, this point is not reached: the class is
        // licensed but HasKey is false. The client must call RequestLicKey and pass the key to
        // CreateInstanceLic.
        return Create(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            ++gLocks;
        } else {
            --gLocks;
            // Only taking off a lock can leave the server unused, so locking does not check.
            TellIfUnused();
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetLicInfo(LICINFO* info) override {
        if (!info)
            return E_POINTER;
        const bool licensedMachine = HasKey();
        info->cbLicInfo = sizeof(LICINFO);
        // With "runtime" this is true while RequestLicKey still refuses, so a client must bring
        // the key itself.
        info->fRuntimeKeyAvail = licensedMachine || HasRuntimeKey();
        info->fLicVerified = licensedMachine;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestLicKey(DWORD, BSTR* key) override {
        if (!key)
            return E_POINTER;
        LogHosting(L"RequestLicKey");
        const std::wstring licence = Switches::Read().Value(TestSwitch::Licence);
        const std::wstring given = LicenceKey();
        *key = licence == L"key" || licence == L"request"
                   ? SysAllocStringLen(given.data(), static_cast<UINT>(given.size()))
                   : nullptr;
        return *key ? S_OK : CLASS_E_NOTLICENSED;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceLic(IUnknown* outer, IUnknown*, REFIID iid, BSTR key,
                                                void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        LogHosting(L"CreateInstanceLic");
        if (outer)
            return CLASS_E_NOAGGREGATION;
        const std::wstring taken = LicenceKey();
        // The BSTR's own length is used, so a key with anything after a zero character does not
        // match.
        if (!key || std::wstring_view(key, SysStringLen(key)) != taken)
            return CLASS_E_NOTLICENSED;
        return Create(iid, object);
    }

private:
    static bool IsLicensed() { return !Switches::Read().Value(TestSwitch::Licence).empty(); }
    static bool HasKey() { return Switches::Read().Value(TestSwitch::Licence) == L"key"; }
    static bool HasRuntimeKey() {
        const std::wstring licence = Switches::Read().Value(TestSwitch::Licence);
        return licence == L"runtime" || licence == L"request";
    }
};

ClassFactory gFactory;

} // namespace

IClassFactory2& TestRegisterFactory() {
    return gFactory;
}

void SetTestRegisterModule(HMODULE module) {
    gModule = module;
}

bool TestRegisterInUse() {
    // Either count alone keeps the server.
    return gObjects != 0 || gLocks != 0;
}

void OnTestRegisterUnused(void (*unused)()) {
    gUnused = unused;
}

void TestRegisterObjectGone() {
    TellIfUnused();
}
