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
// A file name as the system takes it: '\\' separates folders like '/'.
std::string winFilePath(const char* fileName);
// ASCII upper case, as names compare without regard to case (keys, resources, commands).
std::string winUpper(std::string text);

// Files through handles.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
#define ERROR_FILE_EXISTS 80L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NEGATIVE_SEEK 131L

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// Closes a file or process handle.
BOOL CloseHandle(HANDLE handle);

// Character classes (UTF-8 build: a byte is a character below 0x80; no lead bytes).
BOOL IsCharAlphaA(CHAR c);
BOOL IsCharAlphaNumericA(CHAR c);
BOOL IsCharUpperA(CHAR c);
BOOL IsDBCSLeadByte(BYTE c);
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);

// Text conversion between the code page (UTF-8 here, also for CP_ACP) and wide text.
// A length of -1 means zero-terminated (the zero is converted too). With an output size
// of 0 the size needed is returned; 0 means failure (ERROR_INSUFFICIENT_BUFFER when the
// output is too small).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outLength,
                        LPCSTR defaultChar, BOOL* usedDefault);
