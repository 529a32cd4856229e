/*
 * Gathers files into a set, records which file brought which, and copies the set with a text
 * report into one folder. Files enter through add(), directly or from addFile(), and each new one
 * is announced to the editor reactors, which may call back to add more files or report entries.
 * write() comes last and copies whatever the set then holds. The set owns its files; parent links
 * and the pointers handed out are borrowed and end with it.
 */
#include "TsRnTransmittal.h"
#include "TsEditorReactor.h"

#include <fileio/FileIoReplace.h>
#include <win/WinFile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

// The length -1 makes the count include the terminator: "ab" gives n = 3, and the final resize
// drops it to 2. A failed conversion gives an empty string.
std::wstring tsrnWide(const std::string& text)
{
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string tsrnNarrow(const wchar_t* text)
{
    if (text == nullptr)
        return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// One file of the set.
class TsRnTransmittalFile : public ITransmittalFile {
public:
    // The wide texts read mPath, not the moved-from parameter. That works because mPath is
    // declared, and so initialized, before them.
    TsRnTransmittalFile(std::string path, int kind)
        : mPath(std::move(path)), mWidePath(tsrnWide(mPath)), mWideName(tsrnWide(fs::path(mPath).filename().string())),
          mKind(kind)
    {}
    const std::string& path() const { return mPath; }
    // Links both ways, so getParent here and getDependent on the parent agree. Null means a file
    // that nobody brought.
    void addParent(TsRnTransmittalFile* parent)
    {
        if (parent == nullptr)
            return;
        mParents.push_back(parent);
        parent->mDependents.push_back(this);
    }

    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = iid == IID_IUnknown ? this : nullptr;
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    // The count is fixed because the transmittal owns the file: Release never deletes it, and
    // QueryInterface has no need to add a reference.
    DWORD AddRef() override { return 1; }
    DWORD Release() override { return 1; }
    HRESULT get_fileName(const wchar_t** name) override { return give(mWideName, name); }
    HRESULT get_fileExists(int* exists) override
    {
        if (exists == nullptr)
            return E_POINTER;
        // Asks the disk on each call, so a file deleted after it was added gives 0. The error code
        // keeps the check from throwing.
        std::error_code ec;
        *exists = fs::is_regular_file(mPath, ec) ? 1 : 0;
        return S_OK;
    }
    HRESULT get_includeInSet(int*) override { return E_NOTIMPL; }
    HRESULT put_includeInSet(int) override { return E_NOTIMPL; }
    HRESULT get_sourcePath(const wchar_t** path) override { return give(mWidePath, path); }
    HRESULT get_fileSize(long*) override { return E_NOTIMPL; }
    HRESULT get_numberOfDependents(int* count) override { return countOf(mDependents, count); }
    HRESULT getDependent(int index, ITransmittalFile** file) override { return at(mDependents, index, file); }
    HRESULT get_numberOfParents(int* count) override { return countOf(mParents, count); }
    HRESULT getParent(int index, ITransmittalFile** file) override { return at(mParents, index, file); }
    HRESULT get_fileType(int* kind) override
    {
        if (kind == nullptr)
            return E_POINTER;
        *kind = mKind;
        return S_OK;
    }

private:
    // Hands out the object's own buffer: it stays valid as long as the file object, and the caller
    // must not free it.
    static HRESULT give(const std::wstring& text, const wchar_t** out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = text.c_str();
        return S_OK;
    }
    static HRESULT countOf(const std::vector<TsRnTransmittalFile*>& list, int* count)
    {
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<int>(list.size());
        return S_OK;
    }
    static HRESULT at(const std::vector<TsRnTransmittalFile*>& list, int index, ITransmittalFile** file)
    {
        if (file == nullptr)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) >= list.size())
            return E_INVALIDARG;
        *file = list[static_cast<std::size_t>(index)];
        return S_OK;
    }

    std::string mPath;
    std::wstring mWidePath, mWideName;
    int mKind;
    std::vector<TsRnTransmittalFile*> mParents, mDependents;
};

TsRnTransmittal::TsRnTransmittal(std::string folder) : mFolder(std::move(folder)) {}
// Defined here, where TsRnTransmittalFile is complete, since destroying the unique_ptrs needs the
// full type.
TsRnTransmittal::~TsRnTransmittal() = default;

HRESULT TsRnTransmittal::QueryInterface(const IID& iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = iid == IID_IUnknown ? this : nullptr;
    if (*out == nullptr)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Compares the text exactly, so the path must already be in the absolute, normalized form add()
// stores.
TsRnTransmittalFile* TsRnTransmittal::find(const std::string& path) const
{
    for (const auto& f : mFiles)
        if (f->path() == path)
            return f.get();
    return nullptr;
}

// Returns 0 for a new file, 1 for one already in the set, 2 for anything but a regular file and 3
// when another file has the same name. `added` stays null for 2 and 3.
int TsRnTransmittal::add(const std::string& given, int kind, ITransmittalFile* parent, ITransmittalFile** added)
{
    if (added != nullptr)
        *added = nullptr;
    std::error_code ec;
    // Different spellings of one path must meet: "a/../x.dwg" and "x.dwg" both become the absolute
    // path of x.dwg.
    const std::string path = fs::absolute(given, ec).lexically_normal().string();
    if (ec || given.empty() || !fs::is_regular_file(path, ec))
        return 2;
    // Unchecked cast: a parent must be null or a file made by this class.
    auto* parentFile = static_cast<TsRnTransmittalFile*>(parent);
    // A known file gains a parent but is not announced again. This ends the recursion when two
    // files name each other and a reactor adds the files each depends on.
    if (TsRnTransmittalFile* known = find(path)) {
        known->addParent(parentFile);
        if (added != nullptr)
            *added = known;
        return 1;
    }
    const std::string name = fs::path(path).filename().string();
    for (const auto& f : mFiles)
        if (fs::path(f->path()).filename().string() == name)
            return 3;
    mFiles.push_back(std::make_unique<TsRnTransmittalFile>(path, kind));
    // The object stays at this address when mFiles grows, so the pointer and the parent links
    // survive files added by reactors below.
    TsRnTransmittalFile* file = mFiles.back().get();
    file->addParent(parentFile);
    if (added != nullptr)
        *added = file;
    // Comes last, so a reactor finds the file already in the set with its parent linked, and can
    // safely add others with it as parent.
    TsEditor::instance().notify([&](TsEditorReactor* r) { r->fileAddedToTransmittal(file, this); });
    return 0;
}

HRESULT TsRnTransmittal::get_numberOfFiles(int* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<int>(mFiles.size());
    return S_OK;
}

HRESULT TsRnTransmittal::getFile(int index, ITransmittalFile** file)
{
    if (file == nullptr)
        return E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= mFiles.size())
        return E_INVALIDARG;
    *file = mFiles[static_cast<std::size_t>(index)].get();
    return S_OK;
}

// S_OK only says the arguments were usable; whether the file was taken is in status. The unnamed
// arguments have no effect, and the kind is always kOther.
HRESULT TsRnTransmittal::addFile(const wchar_t* path, void*, ITransmittalFile* parent, int, ITransmittalFile** added,
                                 int* status)
{
    if (path == nullptr || status == nullptr)
        return E_POINTER;
    *status = add(tsrnNarrow(path), kOther, parent, added);
    return S_OK;
}

HRESULT TsRnTransmittal::get_reportText(const wchar_t** text)
{
    if (text == nullptr)
        return E_POINTER;
    // Kept in a member so the returned pointer outlives the call; the next call replaces the text
    // and can invalidate it.
    mReportText = tsrnWide(report());
    *text = mReportText.c_str();
    return S_OK;
}

// Entry -1 starts a new entry and returns its index. An existing index appends to that entry, and
// newEntry must then be null: "a" as new gives 0, then "b" to entry 0 makes it "ab".
HRESULT TsRnTransmittal::addToReport(const wchar_t* text, int entry, int* newEntry)
{
    if (text == nullptr)
        return E_POINTER;
    if (entry == -1) {
        if (newEntry == nullptr)
            return E_POINTER;
        mEntries.push_back(tsrnNarrow(text));
        *newEntry = static_cast<int>(mEntries.size() - 1);
        return S_OK;
    }
    if (entry < 0 || static_cast<std::size_t>(entry) >= mEntries.size() || newEntry != nullptr)
        return E_INVALIDARG;
    mEntries[static_cast<std::size_t>(entry)] += tsrnNarrow(text);
    return S_OK;
}

std::vector<std::string> TsRnTransmittal::paths() const
{
    std::vector<std::string> out;
    for (const auto& f : mFiles)
        out.push_back(f->path());
    return out;
}

std::string TsRnTransmittal::report() const
{
    std::ostringstream out;
    out << "Files transmitted:\n";
    for (const auto& f : mFiles)
        out << "    " << f->path() << "\n";
    for (const std::string& e : mEntries)
        out << "\n" << e;
    return out.str();
}

// Stops at the first failure and leaves the files copied so far in place. The report is written
// only after every copy has succeeded.
bool TsRnTransmittal::write(std::string& why) const
{
    std::error_code ec;
    if (fs::exists(mFolder, ec) && !fs::is_directory(mFolder, ec)) {
        why = mFolder + " is not a folder";
        return false;
    }
    fs::create_directories(mFolder, ec);
    // The error code decides, not the return value, which is false also for a folder that already
    // exists.
    if (ec) {
        why = "cannot make " + mFolder + ": " + ec.message();
        return false;
    }
    for (const auto& f : mFiles) {
        const std::string target = (fs::path(mFolder) / fs::path(f->path()).filename()).string();
        // Keeps a source that already lies in the folder from being copied onto itself. With no
        // target there yet, the call gives false and copying goes on.
        if (fs::equivalent(f->path(), target, ec)) {
            why = f->path() + " is already in " + mFolder;
            return false;
        }
        const bool copied = FileIoReplace::write(
            target,
            [&](const std::string& temp, std::string* err) {
                std::error_code e;
                fs::copy_file(f->path(), temp, e);
                if (e && err != nullptr)
                    *err = e.message();
                return !e;
            },
            &why);
        if (!copied) {
            // `why` already holds the reason from the failed write; the file's path is put in
            // front of it.
            why = "cannot copy " + f->path() + ": " + why;
            return false;
        }
    }
    return FileIoReplace::write((fs::path(mFolder) / kReportName).string(), report(), &why);
}
