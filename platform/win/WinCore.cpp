/*
 * Provides Windows calls for paths, files, locale, message boxes and text conversion on top of
 * POSIX and the C++ library. The W forms go through their A forms, with winNarrow and winWiden
 * translating between wide text and UTF-8, and both code page conversions share convertText. Calls
 * that return text follow one length rule, kept in copyOut and copyOutW. Many failures leave a
 * code for GetLastError, which is held per thread.
 */
#include <win/WinFile.h>
#include <win/WinUser.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
thread_local DWORD gLastError = 0;
WinMessageBoxHandler gBoxHandler = nullptr;
LCID gLocale = 0x0409;

DWORD copyOut(const std::string& s, DWORD len, LPSTR buf)
{
    // Returns the length without the zero on success, the size needed (with it) when short.
    if (buf == nullptr || len < s.size() + 1)
        return static_cast<DWORD>(s.size() + 1);
    // The extra byte is the terminating zero. "/tmp/" needs a buffer of 6 and returns 5; with a
    // buffer of 5 nothing is written and 6 is returned.
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}

DWORD copyOutW(const std::wstring& s, DWORD len, LPWSTR buf)
{
    if (buf == nullptr || len < s.size() + 1)
        return static_cast<DWORD>(s.size() + 1);
    std::wmemcpy(buf, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}
} // namespace

DWORD GetLastError() { return gLastError; }
void SetLastError(DWORD code) { gLastError = code; }

std::string winUpper(std::string text)
{
    // The cast to unsigned char matters: toupper is undefined for negative values, which bytes of
    // UTF-8 sequences are where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string winNarrow(const wchar_t* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (; *text; ++text) {
        const std::uint32_t c = static_cast<std::uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC3 and 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC gives 0xE2, 0x82 and 0xAC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Beyond the Unicode range there is no UTF-8 form. A negative wchar_t also ends here,
            // because the cast makes it a large unsigned value.
            out += '?';
        }
    }
    return out;
}

std::wstring winWiden(const char* text)
{
    std::wstring out;
    if (text == nullptr)
        return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            out += L'?';   // stray continuation byte
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero is no continuation byte either, so a sequence cut off at the
            // end of the text stops here and is not read past. The byte that breaks a sequence is
            // not consumed: 0xC3 followed by 'A' gives '?' and then 'A'.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        out += ok ? static_cast<wchar_t>(c) : L'?';
    }
    return out;
}

std::string winFilePath(const char* fileName)
{
    std::string p = fileName ? fileName : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

DWORD GetTempPathA(DWORD len, LPSTR buf)
{
    std::error_code ec;
    std::string p = fs::temp_directory_path(ec).string();
    if (ec)
        p = "/tmp";
    // Callers append a file name directly, as Windows ends this path with a separator.
    if (p.empty() || p.back() != '/')
        p += '/';
    return copyOut(p, len, buf);
}

DWORD GetTempPathW(DWORD len, LPWSTR buf)
{
    char tmp[4096];
    const DWORD n = GetTempPathA(sizeof tmp, tmp);
    // A result that did not fit is reported as the size needed, which is then more than the
    // buffer, so tmp holds no text to convert.
    if (n >= sizeof tmp)
        return 0;
    return copyOutW(winWiden(tmp), len, buf);
}

DWORD GetCurrentDirectoryA(DWORD len, LPSTR buf)
{
    std::error_code ec;
    const std::string p = fs::current_path(ec).string();
    if (ec) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return copyOut(p, len, buf);
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    // winFilePath turns backslashes into slashes first, since POSIX takes a backslash as part of a
    // name.
    if (path == nullptr || ::chdir(winFilePath(path).c_str()) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD len, LPSTR buf, LPSTR* filePart)
{
    if (fileName == nullptr || *fileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::error_code ec;
    const std::string p = fs::absolute(fileName, ec).lexically_normal().string();
    if (ec) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD n = copyOut(p, len, buf);
    // n is below len only when the text was copied; a short buffer gives the size needed, which is
    // above len. The file part therefore points into a filled buffer.
    if (filePart && buf && n < len) {
        const char* slash = std::strrchr(buf, '/');
        *filePart = slash ? const_cast<LPSTR>(slash + 1) : buf;
    }
    return n;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD len, LPWSTR buf, LPWSTR* filePart)
{
    char tmp[4096];
    // A null name narrows to an empty string, which the A form refuses. The file part is not
    // requested here because it would point into tmp; it is found again in the caller's wide
    // buffer.
    const DWORD n = GetFullPathNameA(winNarrow(fileName).c_str(), sizeof tmp, tmp, nullptr);
    if (n == 0 || n >= sizeof tmp)
        return 0;
    const DWORD r = copyOutW(winWiden(tmp), len, buf);
    if (filePart && buf && r < len) {
        const wchar_t* slash = std::wcsrchr(buf, L'/');
        *filePart = slash ? const_cast<LPWSTR>(slash + 1) : buf;
    }
    return r;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    if (fileName == nullptr || std::remove(winFilePath(fileName).c_str()) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) { return DeleteFileA(winNarrow(fileName).c_str()); }

BOOL CopyFileA(LPCSTR existing, LPCSTR newFile, BOOL failIfExists)
{
    if (existing == nullptr || newFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::error_code ec;
    const auto opt = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    if (!fs::copy_file(winFilePath(existing), winFilePath(newFile), opt, ec)) {
        // The source is looked up only after the copy failed, to tell a missing source from other
        // causes.
        SetLastError(!fs::exists(winFilePath(existing)) ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

UINT GetACP() { return CP_UTF8; }

BOOL SetThreadLocale(LCID locale)
{
    gLocale = locale;
    return TRUE;
}

LCID GetThreadLocale() { return gLocale; }

int winDefaultButton(UINT type)
{
    // The low four bits choose the button set and the next four the default button. Type 0x104
    // gives set 4 and default 1, so the answer is IDNO.
    const UINT buttons = type & 0xF;
    const int def = static_cast<int>((type >> 8) & 0xF);   // 0, 1, 2
    // Sets with fewer than three buttons repeat their last one, so a default index past the real
    // buttons still gives a valid answer.
    static const int kButtons[6][3] = {{IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},
                                       {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                       {IDYES, IDNO, IDNO},           {IDRETRY, IDCANCEL, IDCANCEL}};
    if (buttons > 5)
        return IDOK;
    return kButtons[buttons][def > 2 ? 0 : def];
}

void winSetMessageBoxHandler(WinMessageBoxHandler handler) { gBoxHandler = handler; }

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    if (gBoxHandler)
        return gBoxHandler(text ? text : "", caption ? caption : "", type);
    // Without a handler the default button answers at once and the text goes to stderr, so a run
    // with no user does not wait.
    const int answer = winDefaultButton(type);
    std::fprintf(stderr, "[message box] %s: %s -> %d\n", caption ? caption : "", text ? text : "", answer);
    return answer;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBoxA(owner, winNarrow(text).c_str(), winNarrow(caption).c_str(), type);
}

namespace {
// Both directions: a length of -1 takes the text up to its null and counts the null;
// an outLength of 0 asks for the size only.
template <class From, class To>
int convertText(UINT codePage, const From* text, int length, To* out, int outLength,
                std::basic_string<To> (*convert)(const From*))
{
    if (text == nullptr || (codePage != CP_ACP && codePage != CP_UTF8) || outLength < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::basic_string<From> in =
        length < 0 ? std::basic_string<From>(text) : std::basic_string<From>(text, static_cast<size_t>(length));
    std::basic_string<To> converted = convert(in.c_str());
    // The converters stop at the null, so it is added back here to be counted: "ab" with length -1
    // gives 3, with length 2 it gives 2.
    if (length < 0)
        converted.push_back(To(0));
    // Tested before out is looked at, so a size query may pass a null buffer.
    if (outLength == 0)
        return static_cast<int>(converted.size());
    if (out == nullptr || static_cast<size_t>(outLength) < converted.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), out);
    return static_cast<int>(converted.size());
}
} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR out, int outLength)
{
    return convertText(codePage, text, length, out, outLength, &winWiden);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int length, LPSTR out, int outLength, LPCSTR,
                        BOOL* usedDefault)
{
    // Cleared before the arguments are checked, so it is set even when the conversion fails.
    if (usedDefault)
        *usedDefault = FALSE;
    return convertText(codePage, text, length, out, outLength, &winNarrow);
}
