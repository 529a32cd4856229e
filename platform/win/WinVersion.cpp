/*
 * Answers file version queries from a text resource. readVersion loads the library, turns the text
 * into one flat block and frees the library again; GetFileVersionInfoSizeW reports that block's
 * size in bytes, and GetFileVersionInfoW builds it anew and copies it out. VerQueryValueW then
 * works on the caller's copy alone, so its results live as long as that buffer.
 */
#include <win/WinFile.h>
#include <win/WinRes.h>
#include <win/WinVersion.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>

// The version block handed out: the fixed information, then "key\0value\0" wide pairs
// ended by an empty key.
namespace {

bool readVersion(const std::string& file, std::string& block)
{
    HMODULE m = LoadLibraryA(file.c_str());
    if (m == nullptr) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    HRSRC r = FindResourceA(m, "1", "VERSION");
    if (r == nullptr) {
        FreeLibrary(m);
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    // Copied into a string before FreeLibrary, since LoadResource points into the library's own
    // memory.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(m, r))), SizeofResource(m, r));
    FreeLibrary(m);
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Two parts are enough and the others stay 0: "1.2" reads as 1.2.0.0. Each part must fit 16
    // bits, as two share a DWORD below.
    if (std::sscanf(line.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) < 2 || a > 0xFFFF || b > 0xFFFF || c > 0xFFFF ||
        d > 0xFFFF) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    VS_FIXEDFILEINFO fi;
    fi.dwFileVersionMS = fi.dwProductVersionMS = (a << 16) | b;
    fi.dwFileVersionLS = fi.dwProductVersionLS = (c << 16) | d;
    block.assign(reinterpret_cast<const char*>(&fi), sizeof fi);
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // A line without "=" or with an empty key is skipped; an empty key in the block would read
        // as its end.
        if (eq == std::string::npos || eq == 0)
            continue;
        const std::wstring k = winWiden(line.substr(0, eq).c_str()), v = winWiden(line.substr(eq + 1).c_str());
        block.append(reinterpret_cast<const char*>(k.c_str()), (k.size() + 1) * sizeof(wchar_t));
        block.append(reinterpret_cast<const char*>(v.c_str()), (v.size() + 1) * sizeof(wchar_t));
    }
    const wchar_t end = L'\0';
    block.append(reinterpret_cast<const char*>(&end), sizeof end);
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::string block;
    if (fileName == nullptr || !readVersion(winNarrow(fileName), block))
        return 0;
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD len, LPVOID data)
{
    std::string block;
    if (fileName == nullptr || data == nullptr || !readVersion(winNarrow(fileName), block))
        return FALSE;
    if (len < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* len)
{
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || len == nullptr)
        return FALSE;
    const std::wstring sub = subBlock;
    // The length is in bytes for the fixed information, but in characters with the closing zero
    // for a string value.
    if (sub == L"\\") {
        *buffer = const_cast<void*>(block);
        *len = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    const std::wstring prefix = L"\\StringFileInfo\\";
    if (sub.compare(0, prefix.size(), prefix) != 0)
        return FALSE;
    // The language part between the prefix and this backslash is not compared with anything; the
    // key after it must match exactly, case included.
    const size_t slash = sub.find(L'\\', prefix.size());
    if (slash == std::wstring::npos)
        return FALSE;
    const std::wstring key = sub.substr(slash + 1);
    auto* p = reinterpret_cast<const wchar_t*>(static_cast<const char*>(block) + sizeof(VS_FIXEDFILEINFO));
    while (*p) {
        const wchar_t* k = p;
        p += std::wcslen(p) + 1;
        const wchar_t* v = p;
        p += std::wcslen(p) + 1;
        if (key == k) {
            *buffer = const_cast<wchar_t*>(v);
            *len = static_cast<UINT>(std::wcslen(v) + 1);
            return TRUE;
        }
    }
    return FALSE;
}
