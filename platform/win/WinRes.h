#pragma once
// Resource libraries. A name ending in ".dll" or ".exe" is mapped to a compiled resource file of
// the same stem with the extension ".res" (made by the resource compiler from a folder
// resources/<name>/), found on the module search path: the folders added with
// winAddModuleSearchPath, those in the environment variable FW_MODULE_PATH
// (':'-separated), and the folder of the running program.
#include <win/WinTypes.h>

HMODULE LoadLibraryA(LPCSTR fileName);
HMODULE LoadLibraryW(LPCWSTR fileName);
BOOL FreeLibrary(HMODULE module);
// Copies string id into buffer (at most bufferMax - 1 characters and a zero); returns the
// characters copied, 0 when the string does not exist. The string comes from the table of
// the thread's language (GetThreadLocale), or from the 1033 table when that language has
// no such entry; the user and system default locales count as 1033. LoadStringW with bufferMax 0
// stores a read-only pointer to the string in *buffer.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
// Named resources (type and name as text or MAKEINTRESOURCE numbers, "#12").
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);

// Null: the running program's own resources, the file "<program>.res" beside it (null
// when there is none). A name: that library when it is loaded.
HMODULE GetModuleHandleA(LPCSTR moduleName);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// Path of a loaded library's resource file, or of the program for null.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

void winAddModuleSearchPath(const char* dir);
// The module search path in search order: added folders, FW_MODULE_PATH, the program's folder.
#include <string>
#include <vector>
std::vector<std::string> winModuleSearchPaths();
// Full path of the resource file a loaded library came from ("" for a bad handle).
const char* winModuleFileName(HMODULE module);
