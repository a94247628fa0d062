#pragma once
// The control created and released the way an OLE control container does it, in process or, for a driver
// built as a local server, in the server's process through COM's proxies: licensed creation through
// IClassFactory2 where the class offers it; for an OLE object, its misc status (from the registry where
// the object says so), our client site (first where the control asks for it) and InitNew through the
// persistence it offers (a stream, a property bag, or a storage of ours in memory); on release Close
// without saving and the site taken back before the last reference goes. A plain automation object is
// only created and released.

#include "driver/com/ClientSite.h"
#include "driver/com/ComPtr.h"

#include <oleidl.h>

#include <string>

class ControlHost {
public:
    // Raises EOleException "<system's text>: <ProgID>" when the control cannot be created or initialised,
    // and a message of its own when the class is not licensed on this computer; nothing of it is left
    // then. The licence key is the run-time key to create a licensed class with, or empty. The site
    // answers the control's questions for its window with what ownerWindow gives.
    ControlHost(const std::u16string& progId, const std::u16string& licenceKey,
                OwnerWindowSource ownerWindow = {});
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    IDispatch* Dispatch() const { return FDispatch.Get(); }

private:
    ComPtr<IUnknown> CreateObject(const CLSID& classId, const std::u16string& licenceKey);
    void Initialise(const CLSID& classId);
    HRESULT InitNew();
    void Release();
    [[noreturn]] void Refuse(HRESULT code);

    std::u16string FProgId;
    OwnerWindowSource FOwnerWindow;
    ComPtr<IUnknown> FObject;
    ComPtr<IOleObject> FOleObject;
    ComPtr<IOleClientSite> FSite;
    ComPtr<IStorage> FStorage; // the in-memory storage of a control persisted only that way
    ComPtr<IDispatch> FDispatch;
    bool FSiteSet = false;
};
