#pragma once
// File version information. A compiled resource file carries it as the named resource
// of type "VERSION", name "1", whose text is "major.minor.build.revision" (optionally
// followed by lines "Key=Value" for string values). Other files have none: the calls
// then fail with ERROR_RESOURCE_TYPE_NOT_FOUND.
#include <win/WinTypes.h>

struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0xFEEF04BD;
    DWORD dwStrucVersion = 0x00010000;
    DWORD dwFileVersionMS = 0, dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0, dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0, dwFileFlags = 0, dwFileOS = 0, dwFileType = 0, dwFileSubtype = 0;
    DWORD dwFileDateMS = 0, dwFileDateLS = 0;
};

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD len, LPVOID data);
// subBlock "\\" gives the VS_FIXEDFILEINFO; "\\StringFileInfo\\<lang>\\<Key>" a
// string value (wide). The pointer points into data.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* len);
