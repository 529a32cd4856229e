#pragma once
// Paths, files, temporary folders and locale.
#include <win/WinTypes.h>

DWORD GetTempPathA(DWORD bufferLen, LPSTR buffer);
DWORD GetTempPathW(DWORD bufferLen, LPWSTR buffer);
DWORD GetCurrentDirectoryA(DWORD bufferLen, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLen, LPSTR buffer, LPSTR* filePart);
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLen, LPWSTR buffer, LPWSTR* filePart);
BOOL DeleteFileA(LPCSTR fileName);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL CopyFileA(LPCSTR existing, LPCSTR newFile, BOOL failIfExists);

#define CP_ACP 0
#define CP_UTF8 65001
UINT GetACP();
BOOL SetThreadLocale(LCID locale);
LCID GetThreadLocale();

// UTF-8 <-> wide strings, for the W forms.
#include <string>
std::string winNarrow(const wchar_t* text);
std::wstring winWiden(const char* text);
