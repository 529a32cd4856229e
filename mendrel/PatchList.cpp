/*
 * Writes the patch-list texts held as "TXT" resources to a file, and shows the target products of
 * the patch. Both jobs may unpack the package through TempPackage to read its target list; the
 * writer does so only when it has to choose a file name itself.
 */
#include "PatchList.h"

#include "PatchRunner.h"
#include "TempPackage.h"

#include <win/WinFile.h>
#include <win/WinRes.h>
#include <win/WinUser.h>

#include <cwctype>

using namespace Mendrel;

namespace {

bool writeAll(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

} // namespace

// Takes up to four characters after the first dash that follows the first colon: "A:XY-1234-5"
// gives "patchlist1234.txt". Without a colon the search starts at the beginning, and without a
// dash the first four characters are used. An empty part gives "patchlist.txt".
std::wstring Mendrel::PatchListName(const std::wstring& targets)
{
    std::wstring text = targets;
    const size_t colon = text.find(L':');
    if (colon != std::wstring::npos)
        text.erase(0, colon + 1);
    const size_t dash = text.find(L'-');
    const std::wstring part = text.substr(dash == std::wstring::npos ? 0 : dash + 1, 4);
    // The characters come from the package: only letters and digits may enter a file name.
    for (const wchar_t c : part)
        if (c > 127 || !std::iswalnum(c))
            return L"patchlist.txt";
    return L"patchlist" + part + L".txt";
}

// An empty path is filled in for the caller with the chosen name; the plain name stays when the
// package or its targets cannot be read.
bool WritePatchList(std::wstring& path)
{
    if (path.empty()) {
        path = L"patchlist.txt";
        TempPackage package;
        std::wstring targets;
        if (package.extract() && ReadPatchTargets(package.path(), targets))
            path = PatchListName(targets);
    }
    HANDLE file = IsWritableFilePath(path) ? CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                                           : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        ShowMessage(kMsgNoPatchList);
        return false;
    }
    // OPEN_ALWAYS keeps an existing file's content, so writing must start at its end to append.
    SetFilePointer(file, 0, nullptr, FILE_END);
    const HMODULE module = PatchModule();
    for (UINT i = 0;; ++i) {
        // Resources are numbered from 206 without gaps: the first missing number ends the list,
        // and texts after a gap would not be written.
        HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(206 + i), L"TXT");
        if (res == nullptr) {
            if (i == 0)
                ShowMessage(kMsgNoPatchList);
            break;
        }
        const DWORD size = SizeofResource(module, res);
        // An empty resource leaves data null and so ends the loop like one that cannot be loaded.
        const void* data = size ? LockResource(LoadResource(module, res)) : nullptr;
        if (data == nullptr) {
            ShowMessage(kMsgProblem);
            break;
        }
        if (writeAll(file, "*****\r\n", 7) && writeAll(file, data, size))
            writeAll(file, "\r\n", 2);
    }
    CloseHandle(file);
    return true;
}

void ShowTargetList()
{
    std::wstring targets;
    TempPackage package;
    if (package.extract())
        ReadPatchTargets(package.path(), targets);
    // The box appears even when extraction or reading failed, then with whatever targets holds.
    MessageBoxW(nullptr, targets.c_str(), L"List of Products", MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
}
