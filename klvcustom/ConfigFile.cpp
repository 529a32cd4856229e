/*
 * Reads a text file into lines and writes lines back as a whole file, so callers edit in memory
 * between the two calls. A failed read can leave lines empty but never partly filled, because
 * splitting starts only after the whole text has been read.
 */
#include "ConfigFile.h"

#include <fileio/FileIoCheck.h>
#include <fileio/FileIoReplace.h>
#include <win/WinFile.h>

bool KlvCustom::ConfigFile::readLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    const std::string native = winFilePath(path.c_str());
    if (native.empty() || FileIoCheck::check(native, kMaxBytes) != FileIoCheck::kOk)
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
    // The size is tested again on what was really read, since the file can grow after the check
    // above.
    if (!ok || text.size() > kMaxBytes)
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        // Drops one CR before the line feed, so "a\r\n\r\nb" gives "a", "" and "b". A line end at
        // the very end of the file adds no empty line.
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
    return FileIoReplace::write(winFilePath(path.c_str()), text);
}
