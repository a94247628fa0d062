#pragma once
// The control created and released the way an OLE control container does it: licensed creation through
// IClassFactory2 where the class offers it; for an OLE object, its misc status, our client site (first
// where the control asks for it) and InitNew; on release Close without saving and the site taken back
// before the last reference goes. A plain automation object is only created and released.

#include "driver/com/ClientSite.h"
#include "driver/com/ComPtr.h"

#include <oleidl.h>

#include <string>

class ControlHost {
public:
    // Raises EOleException "<system's text>: <ProgID>" when the control cannot be created or initialised;
    // nothing of it is left then.
    // The site answers the control's questions for its window with what ownerWindow gives.
    ControlHost(const std::u16string& progId, OwnerWindowSource ownerWindow = {});
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    IDispatch* Dispatch() const { return FDispatch.Get(); }

private:
    ComPtr<IUnknown> CreateObject(const CLSID& classId);
    void Initialise();
    void Release();
    [[noreturn]] void Refuse(HRESULT code);

    std::u16string FProgId;
    OwnerWindowSource FOwnerWindow;
    ComPtr<IUnknown> FObject;
    ComPtr<IOleObject> FOleObject;
    ComPtr<IOleClientSite> FSite;
    ComPtr<IDispatch> FDispatch;
    bool FSiteSet = false;
};
