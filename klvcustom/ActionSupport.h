#pragma once
// Helpers the custom actions share: the current installer handle, property reads with
// their trace, product state, the product edition, and path helpers.
#include <msi/Msi.h>

#include <string>

// Makes the handle the current one for GetMsiProperty and TraceMessage.
void RememberInstallHandle(MSIHANDLE install);
MSIHANDLE CurrentInstallHandle();

// The property's whole value (capacity is the first buffer tried; a longer value is read
// again with the size the installer reports). Traced at level 5, with the values of the
// properties named in "MsiHiddenProperties" masked.
std::string GetMsiProperty(const char* name, DWORD capacity);
// Reads a property of the given handle, whole, without tracing ("" when unreadable).
// ok (when given) tells whether the read succeeded.
std::string ReadProperty(MSIHANDLE install, const char* name, DWORD capacity, bool* ok = nullptr);
// Shows text in an OK box when "TSRN_MSI_LOGGING" is at least level (level 1 always).
int TraceMessage(int level, const std::string& text);

bool IsProductInstalled(const std::string& productCode);
// The property "TSRNPRODUCTID" contains "203".
bool IsFullProduct();
// The regular file can be opened for reading.
bool FileExists(const std::string& path);
// Appends part with exactly one backslash between (a one-character part keeps its backslash).
bool AppendPathPart(std::string& base, const std::string& part);
// Drops one final backslash, except after ':'; a lone backslash becomes empty.
void StripTrailingBackslash(std::string& path);
// The current directory without a final backslash; false when unreadable.
bool GetWorkingDirectory(std::string& out);
namespace KlvCustom {

// The text with every occurrence of what replaced by with.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with);
// A program path and its arguments as one command line; the path is one argument whatever
// it holds (quotes and backslashes escaped by the splitting rules).
std::string QuotedCommand(const std::string& program, const std::string& arguments);

} // namespace KlvCustom
