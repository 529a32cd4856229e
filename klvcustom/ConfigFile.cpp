#include "ConfigFile.h"

#include <win/WinFile.h>

#include <random>
#include <sys/stat.h>

bool KlvCustom::ConfigFile::readLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    struct stat st;
    const std::string native = winFilePath(path.c_str());
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long>(st.st_size) > kMaxBytes)
        return false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string text;
    char buf[65536];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr)) && n > 0 && text.size() <= kMaxBytes)
        text.append(buf, n);
    CloseHandle(h);
    if (!ok || text.size() > kMaxBytes)
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(text.substr(start, end - start));
        start = next;
    }
    return true;
}

bool KlvCustom::ConfigFile::replace(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    std::random_device rd;
    std::string temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = path + "." + std::to_string(rd()) + ".new";
        h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = text.empty() || (WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                                     written == text.size());
    CloseHandle(h);
    struct stat st;
    if (ok && ::stat(winFilePath(path.c_str()).c_str(), &st) == 0)
        ::chmod(winFilePath(temp.c_str()).c_str(), st.st_mode & 07777);
    if (ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileA(temp.c_str());
    return false;
}
