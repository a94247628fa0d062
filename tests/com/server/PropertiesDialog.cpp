#include "PropertiesDialog.h"

#include "Switches.h"

#include <string>
#include <vector>

namespace {

constexpr WORD kEditId = 100;

HWND SiteWindow(IOleClientSite* site) {
    HWND owner = nullptr;
    IOleWindow* window = nullptr;
    if (site && SUCCEEDED(site->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
        if (FAILED(window->GetWindow(&owner)))
            owner = nullptr;
        window->Release();
    }
    return owner;
}

// A dialog template in memory, as the resource compiler lays one out: the dialog, then each control
// on a 4-byte boundary.
class DialogTemplate {
public:
    DialogTemplate(const wchar_t* title, short width, short height, WORD controls) {
        Add32(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Add32(0);
        FWords.push_back(controls);
        AddBox(0, 0, width, height);
        FWords.push_back(0); // no menu
        FWords.push_back(0); // the system's dialog class
        AddText(title);
        FWords.push_back(8);
        AddText(L"MS Shell Dlg");
    }
    void AddControl(DWORD style, short x, short y, short width, short height, WORD id, WORD classAtom,
                    const wchar_t* text) {
        if (FWords.size() % 2)
            FWords.push_back(0);
        Add32(style | WS_CHILD | WS_VISIBLE);
        Add32(0);
        AddBox(x, y, width, height);
        FWords.push_back(id);
        FWords.push_back(0xFFFF);
        FWords.push_back(classAtom);
        AddText(text);
        FWords.push_back(0); // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(FWords.data()); }

private:
    void Add32(DWORD value) {
        FWords.push_back(LOWORD(value));
        FWords.push_back(HIWORD(value));
    }
    void AddBox(short x, short y, short width, short height) {
        for (const short value : {x, y, width, height})
            FWords.push_back(static_cast<WORD>(value));
    }
    void AddText(const wchar_t* text) {
        for (; *text; ++text)
            FWords.push_back(static_cast<WORD>(*text));
        FWords.push_back(0);
    }

    std::vector<WORD> FWords; // WORD-aligned as the system wants it; DWORD alignment kept by hand
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE; // the edit, the first control that takes the keyboard, gets it
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            wchar_t text[256] = L"";
            GetDlgItemTextW(dialog, kEditId, text, 256);
            LogHosting(std::wstring(L"Dialog text ") + text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            LogHosting(L"Dialog cancelled");
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The dialog's template: an edit and an OK button.
DialogTemplate PropertiesTemplate() {
    // The edit class and the button class by their atoms.
    constexpr WORD kButton = 0x0080;
    constexpr WORD kEdit = 0x0081;
    DialogTemplate dialog(KKT_TEST_REGISTER_DIALOG_TITLE, 180, 60, 2);
    dialog.AddControl(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 160, 14, kEditId, kEdit, L"");
    dialog.AddControl(BS_DEFPUSHBUTTON | WS_TABSTOP, 65, 34, 50, 16, IDOK, kButton, L"OK");
    return dialog;
}

// The dialog made ahead: closing it only hides it and tells RunMadeDialog's loop, through the dialog's
// own value, that it is done.
INT_PTR CALLBACK MadeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            wchar_t text[256] = L"";
            GetDlgItemTextW(dialog, kEditId, text, 256);
            LogHosting(std::wstring(L"Dialog text ") + text);
        } else if (LOWORD(wParam) == IDCANCEL) {
            LogHosting(L"Dialog cancelled");
        } else {
            return FALSE;
        }
        SetWindowLongPtrW(dialog, DWLP_USER, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void ShowPropertiesDialog(IOleClientSite* site) {
    const HWND owner = SiteWindow(site);
    if (!owner)
        LogHosting(L"Dialog owner none");
    const DialogTemplate dialog = PropertiesTemplate();
    // A modal dialog of the system's: the owner is disabled while it is open, and its own message loop
    // handles the calling thread's messages meanwhile.
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, DialogProc, 0);
}

HWND MakePropertiesDialog(IOleClientSite* site) {
    const HWND owner = SiteWindow(site);
    if (!owner)
        LogHosting(L"Dialog owner none");
    const DialogTemplate dialog = PropertiesTemplate();
    // Without WS_VISIBLE in the template the system makes it hidden.
    const HWND made =
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, MadeDialogProc, 0);
    LogHosting(made ? L"Dialog made hidden" : L"Dialog not made");
    return made;
}

void RunMadeDialog(HWND dialog) {
    if (!dialog || !IsWindow(dialog))
        return;
    const HWND owner = GetWindow(dialog, GW_OWNER);
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    SetDlgItemTextW(dialog, kEditId, L"");
    // As the system runs a modal dialog: its owner disabled, the thread's messages handled meanwhile.
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(GetDlgItem(dialog, kEditId));
    MSG message;
    while (!GetWindowLongPtrW(dialog, DWLP_USER)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam)); // for the loop that ends the program
            break;
        }
        if (got < 0)
            break;
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The owner first, so that it, not another program's window, is activated once the dialog hides.
    if (owner)
        EnableWindow(owner, TRUE);
    ShowWindow(dialog, SW_HIDE);
}
