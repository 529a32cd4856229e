#pragma once
// Module state of the MFC stand-in: the resource library strings are loaded from, the
// extension-module set-up, message boxes, the wait cursor and small value types.
#include <win/WinTypes.h>
#include <win/WinUser.h>

// The resource library that CString::LoadString and AfxMessageBox(id) read.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};
// Records the module; there are no window classes or resources to hook up.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// A message box through the Windows stand-in (answered by the host's script).
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// The text of string id of the resource library; an empty box text when absent.
int AfxMessageBox(UINT id, UINT type = MB_OK, UINT helpId = UINT(-1));

// There is no cursor: construction and destruction do nothing.
class CWaitCursor {
public:
    CWaitCursor() = default;
    ~CWaitCursor() = default;
    void Restore() {}
};

struct CPoint {
    LONG x = 0;
    LONG y = 0;
    CPoint() = default;
    CPoint(LONG xx, LONG yy) : x(xx), y(yy) {}
    bool operator==(const CPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const CPoint& p) const { return !(*this == p); }
};
