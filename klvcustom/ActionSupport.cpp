/*
 * Supports installer custom actions with property reading, tracing, and file, path and
 * command-line helpers. The install handle is shared state: RememberInstallHandle must store it
 * before GetMsiProperty, TraceMessage or IsFullProduct can read properties of the running install.
 * Each property read through GetMsiProperty is also traced, with hidden values masked.
 */
#include "ActionSupport.h"

#include <fileio/FileIoCheck.h>
#include <win/WinFile.h>
#include <win/WinUser.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

MSIHANDLE gInstall = 0;

bool isHidden(const std::string& name)
{
    // Read with ReadProperty, because GetMsiProperty calls this function and would recurse without
    // end. Names must match exactly, including case and spaces.
    std::stringstream hidden(ReadProperty(gInstall, "MsiHiddenProperties", 256));
    std::string entry;
    while (std::getline(hidden, entry, ';'))
        if (entry == name)
            return true;
    return false;
}

} // namespace

void RememberInstallHandle(MSIHANDLE install) { gInstall = install; }
MSIHANDLE CurrentInstallHandle() { return gInstall; }

std::string ReadProperty(MSIHANDLE install, const char* name, DWORD capacity, bool* ok)
{
    // At least one character, so there is room for the terminator even when the capacity is 0.
    std::vector<char> buf(capacity > 0 ? capacity : 1, '\0');
    DWORD len = static_cast<DWORD>(buf.size());
    UINT rc = MsiGetPropertyA(install, name, buf.data(), &len);
    // On ERROR_MORE_DATA len holds the needed length without the terminator, hence the len + 1
    // below. The bound keeps a huge length from being allocated; such a value counts as a failed
    // read.
    if (rc == ERROR_MORE_DATA && len < (1u << 24)) { // read the whole value, never a cut one
        buf.assign(len + 1, '\0');
        len = static_cast<DWORD>(buf.size());
        rc = MsiGetPropertyA(install, name, buf.data(), &len);
    }
    // Tells a failed read from a property that is merely empty, since both return an empty string.
    if (ok)
        *ok = rc == ERROR_SUCCESS;
    return rc == ERROR_SUCCESS ? std::string(buf.data(), len) : std::string();
}

std::string GetMsiProperty(const char* name, DWORD capacity)
{
    const std::string value = ReadProperty(gInstall, name, capacity);
    TraceMessage(5, "Prop: " + std::string(name) + ", Value: " + (isHidden(name) ? "**********" : value));
    return value;
}

int TraceMessage(int level, const std::string& text)
{
    if (level <= 0)
        return 1;
    bool ok = false;
    const std::string setting = ReadProperty(gInstall, "TSRN_MSI_LOGGING", 256, &ok);
    // Level 1 is shown whatever the setting. A higher level needs a setting at least as large: "5"
    // shows the property traces of GetMsiProperty, "3" does not.
    bool show = level == 1;
    if (ok && !setting.empty()) {
        // strtol reports overflow only through errno and does not clear it on success.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(setting.c_str(), &end, 10);
        if (end != setting.c_str() && errno == 0 && value >= level)
            show = true;
    }
    if (show)
        MessageBoxA(nullptr, text.c_str(), "", MB_OK);
    return 1;
}

bool IsProductInstalled(const std::string& productCode)
{
    const INSTALLSTATE s = MsiQueryProductStateA(productCode.c_str());
    return s == INSTALLSTATE_ADVERTISED || s == INSTALLSTATE_DEFAULT;
}

bool IsFullProduct() { return GetMsiProperty("TSRNPRODUCTID", 512).find("203") != std::string::npos; }

bool FileExists(const std::string& path)
{
    const std::string p = winFilePath(path.c_str());
    if (p.empty() || FileIoCheck::check(p, UINT64_MAX) != FileIoCheck::kOk)
        return false;
    // Existence here means that the file opens for reading: one that is locked against reading, or
    // a directory, counts as absent.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

bool AppendPathPart(std::string& base, const std::string& part)
{
    if (base.empty() || base.back() != '\\')
        base += '\\';
    // Drops one leading backslash of the part, so that "C:\x" and "\y" join as "C:\x\y".
    base += part.size() >= 2 && part[0] == '\\' ? part.substr(1) : part;
    return true;
}

void StripTrailingBackslash(std::string& path)
{
    if (path.empty() || path.back() != '\\')
        return;
    // "C:\" keeps its backslash, because "C:" alone means the current directory of that drive.
    if (path.size() >= 2 && path[path.size() - 2] == ':')
        return;
    path.pop_back();
}

bool GetWorkingDirectory(std::string& out)
{
    char buf[4096];
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    // When the buffer is too small the call returns the size it needs, not a length, and buf holds
    // no usable path.
    if (n == 0 || n >= sizeof buf)
        return false;
    out.assign(buf, n);
    StripTrailingBackslash(out);
    return true;
}

std::string KlvCustom::ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    // An empty search text would match at every position and the loop would never end.
    if (what.empty())
        return text;
    // The search resumes behind the inserted text, so replacing "a" by "aa" in "aba" gives "aabaa"
    // and stops.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string KlvCustom::QuotedCommand(const std::string& program, const std::string& arguments)
{
    // Quoted by the command-line splitting rules: a quote in the path is written \" and the
    // backslashes just before a quote (or before the closing quote) are doubled.
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : program) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // The pending backslashes are written once it is known what follows them: n before an
        // ordinary character, 2n + 1 before a quote, the extra one escaping the quote itself.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    // The arguments are appended as given, so the caller must already have quoted them where
    // needed.
    return out + "\"" + (arguments.empty() ? "" : " " + arguments);
}
