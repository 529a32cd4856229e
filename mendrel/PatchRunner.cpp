/*
 * Applies the patch package carried in a module's resources to the installed products that the
 * package names. RunPatch drives the rest: the package goes to a temporary file, the target codes
 * are read from its summary information, and installed products become entries of patchTargets().
 * A second pass compares versions and hands matching products to Windows Installer. The module
 * handle, quiet flag, current product name and target list are process-wide, so SetPatchModule and
 * SetQuiet affect only later calls. Failure reasons travel as the last-error code, which
 * ShowMessage puts into message 300.
 */
#include "PatchRunner.h"

#include "TempPackage.h"

#include <fileio/FileIoCheck.h>
#include <msi/MsiHandleGuard.h>
#include <win/WinFile.h>
#include <win/WinProcess.h>
#include <win/WinReg.h>
#include <win/WinRes.h>
#include <win/WinUser.h>
#include <win/WinVersion.h>

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <random>
#include <vector>

using namespace Mendrel;

namespace {

HMODULE gModule = nullptr;
bool gQuiet = false;

const wchar_t* const kHostRelease = L"Software\\Norvane\\Tessaron\\R16.0";

// The message's text with its one placeholder (%d or %s) replaced; the text comes from
// the program's own string table and is never used as a format.
std::wstring fillPlaceholder(std::wstring text, const std::wstring& value)
{
    // Only the first match is replaced, with %d looked for before %s: "Error %d" and "1603" give
    // "Error 1603". Text without a placeholder comes back unchanged.
    for (const wchar_t* p : {L"%d", L"%s"}) {
        const size_t at = text.find(p);
        if (at != std::wstring::npos)
            return text.replace(at, 2, value);
    }
    return text;
}

// A failed query gives an empty string, so callers cannot tell it from a property that is empty.
std::wstring productInfo(const std::wstring& code, const wchar_t* property)
{
    std::vector<wchar_t> buf(1024);
    DWORD len = static_cast<DWORD>(buf.size());
    UINT rc = MsiGetProductInfoW(code.c_str(), property, buf.data(), &len);
    // On ERROR_MORE_DATA the installer reports the length without the terminator, hence the extra
    // element; the cap bounds what a reported length can make this allocate.
    if (rc == ERROR_MORE_DATA && len < (1u << 20)) {
        buf.assign(len + 1, L'\0');
        len = static_cast<DWORD>(buf.size());
        rc = MsiGetProductInfoW(code.c_str(), property, buf.data(), &len);
    }
    return rc == ERROR_SUCCESS ? std::wstring(buf.data(), len) : std::wstring();
}

void setLocaleFrom(const std::wstring& language)
{
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(language.c_str(), &end, 10);
    // The whole text must be one decimal number: "1033" sets locale 1033, while "1033x" stops at
    // the x and leaves the thread's locale as it was.
    if (!language.empty() && end && *end == L'\0' && id > 0 && id <= 0xFFFF)
        SetThreadLocale(static_cast<LCID>(id));
}

// The host's installation folder of the product, from its host key; empty when unknown.
std::wstring hostLocation(const std::wstring& productCode)
{
    const std::wstring key = HostProductKey(productCode);
    HKEY hk = nullptr;
    if (key.empty() || RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &hk) != ERROR_SUCCESS)
        return std::wstring();
    DWORD type = 0, size = 0;
    std::wstring location;
    // The first query only asks for type and size in bytes, so a value of another type or above
    // 2048 bytes is never read.
    if (RegQueryValueExW(hk, L"TsrnLocation", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size <= 2048) {
        // Registry strings may be stored without a terminator; the additional zeroed element ends
        // the text in that case.
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(hk, L"TsrnLocation", nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) ==
            ERROR_SUCCESS)
            location = buf.data();
    }
    RegCloseKey(hk);
    return location;
}

// A product whose main module is at another version than the installer records loses the
// transforms registered for it, so that the patch applies to the product as it is.
void repairTransforms(const PatchTarget& target)
{
    const std::wstring location = hostLocation(target.productCode);
    std::wstring moduleVersion;
    if (location.empty() || !GetFileVersionString(location + L"\\kelvora.trx", moduleVersion))
        return;
    const auto module = ParseVersion(moduleVersion), installed = ParseVersion(target.installedVersion);
    // Transforms are removed only on a proven difference; a version that cannot be parsed leaves
    // the registration alone.
    if (!module || !installed || *module == *installed)
        return;
    HKEY hk = nullptr;
    // The packed code cannot be empty here, because hostLocation returns nothing for a code that
    // is no braced GUID. An empty one would make this the parent key of all products.
    const std::wstring key = L"Installer\\Products\\" + PackedProductCode(target.productCode);
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_SET_VALUE, &hk) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(hk, L"Transforms");
    RegCloseKey(hk);
}

// A property value quoted by the installer's rule: a quote inside is written twice, so
// that no character of the value (a temporary folder may hold quotes and blanks) can end
// it early and start another property.
std::wstring quotedPropertyValue(const std::wstring& value)
{
    // For example, the value C:\a"b becomes "C:\a""b" with its outer quotes.
    std::wstring out = L"\"";
    for (const wchar_t c : value) {
        out += c;
        if (c == L'"')
            out += c;
    }
    return out + L"\"";
}

void applyPatch(PatchTarget& target, const std::wstring& packagePath)
{
    // This has to come before the installer call, which would otherwise still find the old
    // transforms registered.
    repairTransforms(target);
    target.commandLine = L"PATCH=" + quotedPropertyValue(packagePath);
    const UINT rc = MsiConfigureProductExW(target.productCode.c_str(), INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT,
                                           target.commandLine.c_str());
    if (rc == ERROR_SUCCESS) {
        ShowMessage(kMsgInstalled);
    } else {
        // The installer returns its error instead of setting the last-error code, and ShowMessage
        // takes the number for message 300 from there.
        SetLastError(rc);
        ShowMessage(kMsgProblem);
    }
}

// What the candidate walk decided for one product.
enum class CandidateOutcome {
    kApply,
    kWrongVersion,
    kUpToDate
};

// Walks the candidates: each is the text before a ',' (text after the last ',' is none).
// The installed version found first applies the patch; the target version found first
// means the product needs no patch; neither found is the wrong version.
CandidateOutcome walkCandidates(const PatchTarget& target)
{
    // Works on a copy, since each compared entry is erased. Order decides: with candidates
    // "7.0.1,7.0.3,7.0.4,", target 7.0.3 and installed 7.0.4, the first entry matches neither and
    // the second matches the target, so the result is kUpToDate before 7.0.4 is reached. With
    // 7.0.1 installed, the first entry gives kApply.
    std::wstring list = target.candidateVersions;
    for (size_t comma = list.find(L','); comma != std::wstring::npos; comma = list.find(L',')) {
        const std::wstring candidate = list.substr(0, comma);
        if (SameVersion(candidate, target.installedVersion))
            return CandidateOutcome::kApply;
        if (SameVersion(candidate, target.targetVersion))
            return CandidateOutcome::kUpToDate;
        list.erase(0, comma + 1);
    }
    return CandidateOutcome::kWrongVersion;
}

} // namespace

PatchTargetList& patchTargets()
{
    // Built on first use and kept until the process ends. RunPatch appends without clearing, so
    // entries stay until ClearProductList is called.
    static PatchTargetList list;
    return list;
}

void ClearProductList() { patchTargets().clear(); }

void Mendrel::SetPatchModule(HMODULE module) { gModule = module; }
HMODULE Mendrel::PatchModule() { return gModule; }
void Mendrel::SetQuiet(bool quiet) { gQuiet = quiet; }

std::wstring& currentProductName()
{
    static std::wstring name;
    return name;
}

int LoadStringResource(UINT id, std::wstring& out)
{
    wchar_t buf[256] = {};
    const int n = LoadStringW(gModule, id, buf, 256);
    // out is assigned in every case, so a missing entry also clears what the caller had in it.
    out.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return n > 0 ? n : 0;
}

void ShowMessage(UINT id)
{
    if (gQuiet)
        return;
    // Read before any string is loaded, because those calls may overwrite the last-error code.
    const DWORD lastError = GetLastError();
    std::wstring text, caption = L"Error";
    LoadStringResource(id, text);
    const UINT captionId = id == kMsgInstalled ? 312 : id == kMsgUpToDate ? 313 : 311;
    // A separate string keeps the built-in "Error" caption when the table has no entry, since
    // LoadStringResource would empty caption itself.
    std::wstring loaded;
    if (LoadStringResource(captionId, loaded) > 0)
        caption = loaded;
    // Message 300 receives the error number and the three product messages receive the name; other
    // ids are shown as loaded.
    if (id == kMsgProblem)
        text = fillPlaceholder(text, std::to_wstring(lastError));
    else if (id == kMsgInstalled || id == kMsgUpToDate || id == kMsgWrongVersion)
        text = fillPlaceholder(text, currentProductName());
    const UINT icon = id == kMsgInstalled ? MB_ICONINFORMATION : MB_ICONHAND;
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TOPMOST | MB_SETFOREGROUND | icon);
}

bool ExtractPatchPackage(std::wstring& path)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (path.empty()) {
        wchar_t dir[1024];
        const DWORD n = GetTempPathW(1024, dir);
        // A result of 1024 or more is the size the call would have needed; the buffer then holds
        // no usable path.
        if (n == 0 || n >= 1024)
            return false;
        std::random_device rd;
        // CREATE_NEW fails if the name is taken, so another file is never overwritten. Only that
        // failure earns a new random name, up to 16 tries; others, such as a missing folder,
        // return at once with their error code. A random value of 0x1A2B gives MSP00001A2B.tmp.
        for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
            wchar_t name[32];
            std::swprintf(name, 32, L"MSP%08X.tmp", rd());
            const std::wstring candidate = std::wstring(dir) + name;
            file =
                CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            // The path is handed out as soon as the file exists, so that the caller can delete it
            // even if the writing below fails.
            if (file != INVALID_HANDLE_VALUE)
                path = candidate;
            else if (GetLastError() != ERROR_FILE_EXISTS)
                return false;
        }
    } else if (IsWritableFilePath(path)) {
        file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    HRSRC res = FindResourceW(gModule, L"IDR_MSP", L"MSP");
    const DWORD size = res ? SizeofResource(gModule, res) : 0;
    const void* data = size ? LockResource(LoadResource(gModule, res)) : nullptr;
    if (data) {
        DWORD written = 0;
        // A short write counts as failure, since a truncated package must not reach the installer.
        ok = WriteFile(file, data, size, &written, nullptr) && written == size;
    }
    // The file was opened with no sharing, so nobody else can open the package until this handle
    // is closed.
    CloseHandle(file);
    return ok;
}

MSIHANDLE OpenPatchSummary(const std::wstring& packagePath)
{
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(packagePath.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return 0;
    // The caller owns the returned handle and must close it; ReadPatchTargets does so through
    // MsiHandleGuard. The update count of 0 opens the summary for reading only.
    MSIHANDLE summary = 0;
    const UINT rc = MsiGetSummaryInformationW(0, full, 0, &summary);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return 0;
    }
    return summary;
}

bool ReadPatchTargets(const std::wstring& packagePath, std::wstring& out)
{
    MsiHandleGuard summary(OpenPatchSummary(packagePath));
    if (summary.get() == 0)
        return false;
    std::vector<wchar_t> buf(2048);
    DWORD len = static_cast<DWORD>(buf.size());
    UINT type = 0;
    INT number = 0;
    // In a patch package the template property holds the product codes the patch may be applied
    // to.
    UINT rc = MsiSummaryInfoGetPropertyW(summary.get(), PID_TEMPLATE, &type, &number, nullptr, buf.data(), &len);
    if (rc == ERROR_MORE_DATA && len < (1u << 20)) {
        buf.assign(len + 1, L'\0');
        len = static_cast<DWORD>(buf.size());
        rc = MsiSummaryInfoGetPropertyW(summary.get(), PID_TEMPLATE, &type, &number, nullptr, buf.data(), &len);
    }
    // The reason of a failure stays the last-error code, for message 300: the installer's
    // answer (ERROR_MORE_DATA for a list longer than the reader takes), or
    // ERROR_INVALID_DATA for a property that is no text.
    if (rc != ERROR_SUCCESS || type != VT_LPSTR) {
        SetLastError(rc != ERROR_SUCCESS ? rc : ERROR_INVALID_DATA);
        return false;
    }
    out.assign(buf.data(), len);
    return true;
}

bool IsProductInstalled(const std::wstring& productCode)
{
    const INSTALLSTATE s = MsiQueryProductStateW(productCode.c_str());
    // Other states, such as a product installed only for another user or not known at all, count
    // as not installed.
    return s == INSTALLSTATE_ADVERTISED || s == INSTALLSTATE_DEFAULT;
}

std::wstring GetInstalledVersion(const std::wstring& productCode) { return productInfo(productCode, L"VersionString"); }

void GetProductNameAndLanguage(const std::wstring& productCode, std::wstring& name, std::wstring& language)
{
    name = productInfo(productCode, L"ProductName");
    language = productInfo(productCode, L"Language");
}

bool GetFileVersionString(const std::wstring& file, std::wstring& out)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    void* info = nullptr;
    UINT len = 0;
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", &info, &len) || len < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* fi = static_cast<const VS_FIXEDFILEINFO*>(info);
    wchar_t text[64];
    std::swprintf(text, 64, L"%u.%u.%u.%u", fi->dwFileVersionMS >> 16, fi->dwFileVersionMS & 0xFFFF,
                  fi->dwFileVersionLS >> 16, fi->dwFileVersionLS & 0xFFFF);
    out = text;
    return true;
}

bool Mendrel::IsWritableFilePath(const std::wstring& path)
{
    const std::string file = winFilePath(winNarrow(path.c_str()).c_str());
    const FileIoCheck::Result kind = FileIoCheck::check(file, UINT64_MAX);
    if (!file.empty() && (kind == FileIoCheck::kOk || kind == FileIoCheck::kMissing))
        return true;
    // One code stands for every refusal, the empty path included.
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

bool Mendrel::IsBracedGuid(const std::wstring& code)
{
    if (code.size() != 38 || code.front() != L'{' || code.back() != L'}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        // Index 0 is the opening brace, so groups of 8, 4, 4 and 4 digits put the dashes at 9, 14,
        // 19 and 24.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? code[i] != L'-' : !std::iswxdigit(code[i]))
            return false;
    }
    return true;
}

std::wstring Mendrel::PackedProductCode(const std::wstring& productCode)
{
    if (!IsBracedGuid(productCode))
        return std::wstring();
    // The first three groups are reversed whole, the remaining digits swapped in pairs:
    // {12345678-9ABC-DEF0-1234-56789ABCDEF0} becomes 87654321CBA90FED21436587A9CBED0F.
    std::wstring digits;
    for (wchar_t c : productCode)
        if (c != L'{' && c != L'}' && c != L'-')
            digits += c;
    std::wstring packed;
    // Reverse iterators count from the end: the group at 8 with 4 digits runs from rbegin + 20 up
    // to rbegin + 24, which yields digits 11 down to 8.
    for (const auto& [start, count] : {std::pair<size_t, size_t>{0, 8}, {8, 4}, {12, 4}})
        packed.append(digits.rbegin() + static_cast<long>(digits.size() - start - count),
                      digits.rbegin() + static_cast<long>(digits.size() - start));
    for (size_t i = 16; i < 32; i += 2) {
        packed += digits[i + 1];
        packed += digits[i];
    }
    return packed;
}

std::wstring Mendrel::HostProductKey(const std::wstring& productCode)
{
    if (!IsBracedGuid(productCode))
        return std::wstring();
    const size_t p = productCode.find(L'-');
    // Takes the last three digits of the second and third groups. With the first dash at 9, these
    // start at 11 and 16, so {12345678-9ABC-DEF0-...} ends in "Tsrn-ABC:EF0".
    return std::wstring(kHostRelease) + L"\\Tsrn-" + productCode.substr(p + 2, 3) + L":" + productCode.substr(p + 7, 3);
}

bool RunPatch()
{
    // Declared first so that the file outlives every installer call below and is deleted on each
    // return.
    TempPackage package;
    if (!package.extract()) {
        ShowMessage(kMsgProblem);
        return false;
    }
    PatchTarget templ;
    std::wstring targets;
    if (LoadStringResource(700, templ.targetVersion) == 0 || LoadStringResource(900, templ.candidateVersions) == 0 ||
        !ReadPatchTargets(package.path(), targets)) {
        ShowMessage(kMsgProblem);
        return false;
    }

    // The codes up to the first empty entry, in the patch's order.
    targets += L';';
    // The separator appended above lets the last code end like the others: "A;B" becomes "A;B;"
    // and yields A, then B, then stops on the empty rest.
    for (size_t semi = targets.find(L';'); semi != std::wstring::npos && semi > 0; semi = targets.find(L';')) {
        auto target = std::make_unique<PatchTarget>(templ);
        target->productCode = targets.substr(0, semi);
        targets.erase(0, semi + 1);
        if (!IsProductInstalled(target->productCode))
            continue;
        target->installedVersion = GetInstalledVersion(target->productCode);
        GetProductNameAndLanguage(target->productCode, target->productName, target->language);
        patchTargets().push_back(std::move(target));
    }
    if (patchTargets().empty()) {
        ShowMessage(kMsgNoProduct);
        return false;
    }

    size_t upToDate = 0;
    for (const auto& target : patchTargets()) {
        // Set before any message for this product, because ShowMessage reads the name from here.
        currentProductName() = target->productName;
        setLocaleFrom(target->language);
        if (SameVersion(target->installedVersion, target->targetVersion)) {
            ++upToDate;
            continue;
        }
        switch (walkCandidates(*target)) {
        case CandidateOutcome::kApply:
            applyPatch(*target, package.path());
            break;
        case CandidateOutcome::kWrongVersion:
            ShowMessage(kMsgWrongVersion);
            break;
        case CandidateOutcome::kUpToDate:
            // Later products are not handled.
            ShowMessage(kMsgUpToDate);
            return false;
        }
    }
    // Products already at the target version are passed over silently; the message appears once,
    // and only if that holds for the whole list.
    if (upToDate == patchTargets().size()) {
        SetThreadLocale(1024);
        ShowMessage(kMsgUpToDate);
    }
    // True means the walk reached the end of the list, even if a product had the wrong version or
    // the installer reported an error.
    return true;
}
