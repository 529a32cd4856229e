/*
 * Hands strings out to callers' buffers and takes property lines and comma lists apart into maps.
 * Both copyOut forms run one template, so narrow and wide callers get the same lengths and
 * truncation. The two parsers add to the map they are given without clearing it.
 */
#include "MsiText.h"

#include <win/WinFile.h>

#include <cstring>
#include <cwchar>

namespace MsiText {

namespace {

template <class Char>
UINT copyOutT(const std::basic_string<Char>& value, Char* buffer, LPDWORD cch)
{
    if (cch == nullptr)
        return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // The capacity is read before the count is overwritten with the full length, which leaves out
    // the terminator. "abcd" with a capacity of 4 gives "abc", a count of 4 and ERROR_MORE_DATA;
    // it needs 5.
    const DWORD cap = *cch;
    *cch = static_cast<DWORD>(value.size());
    if (buffer == nullptr)
        return ERROR_SUCCESS;
    if (cap == 0)
        return ERROR_MORE_DATA;
    const size_t n = value.size() < cap ? value.size() : cap - 1;
    std::memcpy(buffer, value.data(), n * sizeof(Char));
    buffer[n] = Char(0);
    return n < value.size() ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

} // namespace

UINT copyOut(const std::string& value, LPSTR buffer, LPDWORD cch) { return copyOutT(value, buffer, cch); }
UINT copyOutW(const std::wstring& value, LPWSTR buffer, LPDWORD cch) { return copyOutT(value, buffer, cch); }

bool parseProperties(const std::string& line, std::map<std::string, std::string>& out)
{
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            return true;
        const size_t eq = line.find('=', i);
        if (eq == std::string::npos || eq == i)
            return false;
        const std::string name = winUpper(line.substr(i, eq - i));
        // The name is all the text up to '=', so a blank before the sign, as in "A =1", makes the
        // line malformed.
        if (name.find_first_of(" \t\"") != std::string::npos)
            return false;
        i = eq + 1;
        std::string value;
        if (i < n && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += line[i++];
            }
            if (!closed)
                return false;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t')
                value += line[i++];
        }
        // A repeated name takes its last value. Pairs stored before a malformed part stay in out
        // although the result is false.
        out[name] = value;
    }
}

std::string::size_type splitList(const std::string& list, std::map<std::string, bool>& out)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        if (comma > start)
            out[list.substr(start, comma - start)] = true;
        // After the last entry start becomes size + 1, which ends the loop.
        start = comma + 1;
    }
    // Counts the whole map, including entries it held before the call.
    return out.size();
}

} // namespace MsiText
