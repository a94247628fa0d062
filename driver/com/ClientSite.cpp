/*
 * Answers the calls a hosted OLE control makes back to its container, with one reference-counted
 * object behind five interfaces. The control moves between them through QueryInterface, reads
 * ambient properties through Invoke and finds an owner for its dialogs through GetWindow or
 * GetWindowContext. Both window methods ask the same stored source on each call, so the answer
 * follows the main window as it comes and goes. Requests to activate, lay out or share menus are
 * refused or accepted without effect.
 */
#include "driver/com/ClientSite.h"

#include "driver/com/CallLocale.h"

#include <olectl.h>

#include <atomic>

namespace {

// Must live on the heap, since Release ends it with delete this. IOleWindow comes in through both
// IOleInPlaceSite and IOleInPlaceFrame, so the single GetWindow below overrides both copies.
class ClientSite final : public IOleClientSite,
                         public IDispatch,
                         public IOleInPlaceSite,
                         public IOleControlSite,
                         public IOleInPlaceFrame {
public:
    explicit ClientSite(OwnerWindowSource ownerWindow) : FOwnerWindow(std::move(ownerWindow)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown must give the same pointer on every query, because COM compares these pointers
        // to tell objects apart. A cast straight to IUnknown would be ambiguous among the bases,
        // hence the route through IOleClientSite.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IDispatch)
            *object = static_cast<IDispatch*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleControlSite)
            *object = static_cast<IOleControlSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because FReferences is gone after delete this.
        const ULONG left = --FReferences;
        if (left == 0)
            delete this;
        return left;
    }

    // IOleClientSite: nothing to save, no moniker, no container, no window to show the control in.
    HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IDispatch: the ambient properties.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // The flags are tested as a bit, because a caller may combine DISPATCH_PROPERTYGET with
    // DISPATCH_METHOD. The identifier is checked before the result pointer, so an unsupported
    // property answers DISP_E_MEMBERNOTFOUND even when result is null.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        // Every other ambient property is absent, so the control uses its own default.
        if ((id != DISPID_AMBIENT_USERMODE && id != DISPID_AMBIENT_LOCALEID) ||
            !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (!result)
            return E_POINTER;
        // Initialised rather than cleared: an out parameter may hold garbage, and clearing would
        // free whatever it seemed to own.
        VariantInit(result);
        if (id == DISPID_AMBIENT_LOCALEID) {
            // The locale every call to the control is made and read in.
            V_VT(result) = VT_I4;
            V_I4(result) = static_cast<LONG>(CallLocale());
            return S_OK;
        }
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = VARIANT_TRUE;
        return S_OK;
    }

    // IOleWindow, for the site and its frame alike: the window the control's dialogs belong to.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        // The source may be an empty std::function, which throws when called, so GetWindow and
        // GetWindowContext test it first.
        if (!window)
            return E_POINTER;
        *window = FOwnerWindow ? FOwnerWindow() : nullptr;
        return *window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite: the control is never shown in the window, but the frame it asks for to find its
    // owner is there.
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip,
                                               LPOLEINPLACEFRAMEINFO info) override {
        // Checked in full before anything is written, so an E_POINTER return leaves no reference
        // behind.
        if (!frame || !document || !position || !clip || !info)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame is this same object seen through another base, and the caller releases the
        // reference it receives.
        AddRef();
        *document = nullptr;
        const HWND window = FOwnerWindow ? FOwnerWindow() : nullptr;
        // Client coordinates start at 0,0: an 800 by 600 client area makes both rectangles 0, 0,
        // 800, 600. Having no window is not an error here, unlike in GetWindow: S_OK goes back
        // with empty rectangles and a null hwndFrame.
        if (!window || !GetClientRect(window, position))
            SetRectEmpty(position);
        *clip = *position;
        info->fMDIApp = FALSE;
        info->hwndFrame = window;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleControlSite: nothing of the control is shown, so nothing here has work to do.
    HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** control) override {
        if (control)
            *control = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE says the keystroke was not used here, so the control goes on handling it itself.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnFocus(BOOL) override { return S_OK; }
    // E_NOTIMPL lets the control show its own property dialog.
    HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override { return E_NOTIMPL; }

    // IOleInPlaceFrame: no borders, menus or status line to share; a modeless pause needs nothing either,
    // since a dialog owned by the main window already keeps it from taking input.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // The control may keep references to the site, so whatever the source captures must stay valid
    // until the last one is released.
    OwnerWindowSource FOwnerWindow;
    // Starts at one for the creator, which is why CreateClientSite does no AddRef. Atomic, so
    // calls on different threads lose no count.
    std::atomic<ULONG> FReferences{1};
};

} // namespace

// With an empty source the site still works, but GetWindow answers E_FAIL.
IOleClientSite* CreateClientSite(OwnerWindowSource ownerWindow) {
    return new ClientSite(std::move(ownerWindow));
}
