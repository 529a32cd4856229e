#pragma once
// The patch program's engine: the package carried in the program's resources, its target
// products, the version gate and the hand-over of the patch to the installer.
#include "PatchTarget.h"
#include "VersionNumber.h"

#include <msi/Msi.h>
#include <win/WinTypes.h>

#include <string>

// Message ids of the program's string table.
enum PatchMessage : UINT {
    kMsgProblem = 300,
    kMsgInstalled = 301,
    kMsgUpToDate = 306,
    kMsgNoProduct = 307,
    kMsgWrongVersion = 308,
    kMsgNoPatchList = 310,
};

namespace Mendrel {
// The module whose resources hold the package, the strings and the patch-list texts.
void SetPatchModule(HMODULE module);
HMODULE PatchModule();
// Quiet: ShowMessage shows nothing.
void SetQuiet(bool quiet);
// A GUID in braces, 8-4-4-4-12 hexadecimal digits.
bool IsBracedGuid(const std::wstring& code);
// The installer's registry form of a product code (32 characters); empty for no GUID.
std::wstring PackedProductCode(const std::wstring& productCode);
// The host product key of a product code; empty for no GUID.
std::wstring HostProductKey(const std::wstring& productCode);
// A path the program may write to: a regular file or none yet. Anything else (a folder,
// FIFO, device, also behind a link) is refused with its reason as the last-error code, so
// that writing never blocks on a reader that does not come.
bool IsWritableFilePath(const std::wstring& path);
} // namespace Mendrel

// The product being handled, put into messages 301, 306 and 308.
std::wstring& currentProductName();

// One string-table entry (at most 255 characters); its length, 0 when absent.
int LoadStringResource(UINT id, std::wstring& out);
void ShowMessage(UINT id);
// Writes the package to path: an existing regular file is replaced, a path that is no
// regular file refused; an empty path gets a new, exclusively created temporary file
// whose name is stored in path.
bool ExtractPatchPackage(std::wstring& path);
MSIHANDLE OpenPatchSummary(const std::wstring& packagePath);
// The package's ';'-separated target product codes.
bool ReadPatchTargets(const std::wstring& packagePath, std::wstring& out);
bool IsProductInstalled(const std::wstring& productCode);
std::wstring GetInstalledVersion(const std::wstring& productCode);
void GetProductNameAndLanguage(const std::wstring& productCode, std::wstring& name, std::wstring& language);
bool GetFileVersionString(const std::wstring& file, std::wstring& out);
// The whole install run; false when it ended early.
bool RunPatch();
