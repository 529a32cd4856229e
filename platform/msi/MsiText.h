#pragma once
// Text helpers of the installer stand-in: buffer hand-out by the installer's rules and
// property command lines.
#include <msi/Msi.h>

#include <map>
#include <string>

namespace MsiText {

// Copies value into buffer of *cch characters: *cch gets the length; ERROR_MORE_DATA
// (with a truncated, terminated copy) when it does not fit. A null buffer asks for the length.
UINT copyOut(const std::string& value, LPSTR buffer, LPDWORD cch);
UINT copyOutW(const std::wstring& value, LPWSTR buffer, LPDWORD cch);

// Parses NAME=value NAME="value with blanks" ... ("" inside quotes is one quote). Names are
// upper-cased. False for a malformed line (no '=', empty name, unterminated quote).
bool parseProperties(const std::string& line, std::map<std::string, std::string>& out);

// Splits a ','-list, dropping empty entries.
std::string::size_type splitList(const std::string& list, std::map<std::string, bool>& out);

} // namespace MsiText
