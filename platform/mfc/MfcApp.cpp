/*
 * Keeps one process-wide resource handle and passes message boxes to MessageBoxA with an empty
 * caption, ignoring the help id. Extension-module state lives in the caller's structure.
 */
#include <mfc/MfcApp.h>
#include <mfc/MfcString.h>
#include <win/WinUser.h>

namespace {
HINSTANCE gResource = nullptr;
}

HINSTANCE AfxGetResourceHandle() { return gResource; }
void AfxSetResourceHandle(HINSTANCE resource) { gResource = resource; }

// One module handle serves as both code and resource module; the global resource handle stays
// unchanged.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module)
{
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
    state.bInitialized = FALSE;
    state.hModule = nullptr;
    state.hResource = nullptr;
}

int AfxMessageBox(const char* text, UINT type, UINT) { return MessageBoxA(nullptr, text, "", type); }

int AfxMessageBox(UINT id, UINT type, UINT)
{
    CString s;
    s.LoadString(id);
    return MessageBoxA(nullptr, s, "", type);
}
