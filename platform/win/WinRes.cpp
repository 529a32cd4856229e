/*
 * Serves strings and named resources out of library files held in memory, behind the Windows
 * module and resource calls. LoadLibraryA resolves a name to a path, has WinResFormat parse the
 * file and puts the record in loaded(); the handle a caller gets is that record's address, and
 * lookups test it against the set before use. FindResourceA and FindResourceW hand out records
 * kept in resources(), which point into the library's content and end with its last FreeLibrary.
 * The shared tables have no lock, so callers must keep calls from overlapping across threads.
 */
#include <fileio/FileIoCheck.h>
#include <win/WinFile.h>
#include <win/WinRes.h>
#include <win/WinResFormat.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

// A loaded resource library (what an HMODULE points to).
struct HINSTANCE__ {
    std::string path;
    WinResFormat::Content content;
    // Filled on first use of an entry and not trimmed while the library is loaded: LoadStringW
    // with bufferMax 0 hands out pointers into these strings, and map nodes keep their address
    // when others are added.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::wstring> wide; // LoadStringW cache, (language, id)
    int refs = 1;
};

// A found named resource (what an HRSRC points to); owned by its library record.
struct HRSRC__ {
    HINSTANCE__* module;
    const std::vector<std::uint8_t>* data;
};

namespace {

std::vector<std::string>& searchPaths()
{
    static std::vector<std::string> p;
    return p;
}

std::set<HINSTANCE__*>& loaded()
{
    static std::set<HINSTANCE__*> s;
    return s;
}

std::vector<std::unique_ptr<HRSRC__>>& resources()
{
    static std::vector<std::unique_ptr<HRSRC__>> r;
    return r;
}

// Tests the pointer value alone, so an unknown handle is turned away without being read through.
bool isLoaded(HMODULE m) { return m != nullptr && loaded().count(m) != 0; }

// The running program's file ("" when it cannot be told).
std::string programPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string programDir()
{
    const std::string path = programPath();
    return path.empty() ? path : fs::path(path).parent_path().string();
}

std::vector<std::string> allSearchPaths()
{
    std::vector<std::string> dirs = searchPaths();
    if (const char* env = std::getenv("FW_MODULE_PATH")) {
        std::stringstream ss(env);
        std::string d;
        // The value "/a::/b" yields /a and /b; an empty piece is dropped, since joined with a name
        // it would mean the current folder.
        while (std::getline(ss, d, ':'))
            if (!d.empty())
                dirs.push_back(d);
    }
    const std::string pd = programDir();
    if (!pd.empty())
        dirs.push_back(pd);
    return dirs;
}

// The resource file for a library name: "x.dll" -> "x.res"; a name with a folder is
// taken there, else searched.
constexpr std::uint64_t kMaxResourceBytes = 256u << 20;

std::string resolve(const std::string& name)
{
    fs::path p(winFilePath(name.c_str()));
    // Compared in upper case, so "x.Dll" also becomes "x.res". A name without an extension gains
    // one, while another extension stays: "x.res" is looked up as it is.
    std::string ext = winUpper(p.extension().string());
    if (ext == ".DLL" || ext == ".EXE" || ext.empty())
        p.replace_extension(".res");
    std::error_code ec;
    // With a folder in the name the search path is not consulted. The error_code overload makes a
    // place that cannot be examined count as not found instead of throwing.
    if (p.has_parent_path())
        return fs::is_regular_file(p, ec) ? p.string() : std::string();
    for (const std::string& d : allSearchPaths()) {
        const fs::path c = fs::path(d) / p;
        if (fs::is_regular_file(c, ec))
            return c.string();
    }
    return std::string();
}

// Builds the lookup key: the number 12 becomes "#12" and the text "icon" becomes "ICON", to match
// the upper-case names in the file. The text "#12" thus finds the same resource as the number.
std::string resName(LPCSTR s)
{
    if (IS_INTRESOURCE(s))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(s));
    return winUpper(s);
}

std::string resNameW(LPCWSTR s)
{
    if (IS_INTRESOURCE(s))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(s));
    return winUpper(winNarrow(s));
}

HRSRC findNamed(HMODULE m, const std::string& name, const std::string& type)
{
    if (!isLoaded(m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The map key is type first, then name, the reverse of the parameter order.
    auto it = m->content.named.find({type, name});
    if (it == m->content.named.end()) {
        bool typeKnown = false;
        for (const auto& [k, v] : m->content.named)
            typeKnown = typeKnown || k.first == type;
        SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    // Repeated finds of one resource give the same HRSRC, so the list grows by one record per
    // distinct resource and not per call.
    for (const auto& r : resources())
        if (r->module == m && r->data == &it->second)
            return r.get();
    resources().push_back(std::make_unique<HRSRC__>(HRSRC__{m, &it->second}));
    return resources().back().get();
}

// The language of the thread's locale; the user and system defaults are English (1033),
// the one default this stand-in has.
std::uint32_t threadLanguage()
{
    // The low 16 bits of the locale are the language id: 0x00010407 gives 0x0407, which is 1031.
    const std::uint32_t language = GetThreadLocale() & 0xFFFF;
    return language == 0 || language == 0x400 || language == 0x800 ? WinResFormat::kDefaultLanguage : language;
}

// The string table entry of the thread's language, else of 1033; null when neither has it.
const std::pair<const std::pair<std::uint32_t, std::uint32_t>, std::string>* findString(HMODULE m, UINT id)
{
    // The result is the whole map entry, not just the text: LoadStringW caches under the key that
    // matched, which may be the 1033 one.
    for (const std::uint32_t language : {threadLanguage(), WinResFormat::kDefaultLanguage}) {
        const auto it = m->content.strings.find({language, id});
        if (it != m->content.strings.end())
            return &*it;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> winModuleSearchPaths() { return allSearchPaths(); }

void winAddModuleSearchPath(const char* dir)
{
    if (dir == nullptr || *dir == '\0')
        return;
    auto& p = searchPaths();
    if (std::find(p.begin(), p.end(), dir) == p.end())
        p.push_back(dir);
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (fileName == nullptr || *fileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = resolve(fileName);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The resolved path identifies a library, so names that resolve to the same path share one
    // record; each load then needs its own FreeLibrary.
    for (HINSTANCE__* m : loaded()) {
        if (m->path == path) {
            ++m->refs;
            return m;
        }
    }
    // A resource library is read whole: one far larger than any real one is refused
    // before a byte of it is read.
    switch (FileIoCheck::check(path, kMaxResourceBytes)) {
    case FileIoCheck::kOk:
        break;
    case FileIoCheck::kTooLarge:
        SetLastError(ERROR_FILE_TOO_LARGE);
        return nullptr;
    case FileIoCheck::kMissing:
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    default:
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto m = std::make_unique<HINSTANCE__>();
    m->path = path;
    std::string error;
    // Copying from rdbuf leaves the state of in alone, so this catches a file that could not be
    // opened. An empty file passes here and fails the signature check in read.
    if (!in.good() && !in.eof()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // read may have filled part of content when it fails; the unique_ptr then discards the whole
    // record, and nothing reaches loaded().
    if (!WinResFormat::read(ss.str(), m->content, error)) {
        SetLastError(ERROR_BADDB);
        return nullptr;
    }
    HINSTANCE__* raw = m.release();
    loaded().insert(raw);
    return raw;
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryA(winNarrow(fileName).c_str()); }

BOOL FreeLibrary(HMODULE module)
{
    if (!isLoaded(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--module->refs == 0) {
        // Order matters: the handle leaves the set and its HRSRC records go before the delete,
        // because those records point into the module's content. Pointers from LoadResource,
        // LoadStringW and winModuleFileName end here too.
        loaded().erase(module);
        auto& r = resources();
        r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& x) { return x->module == module; }), r.end());
        delete module;
    }
    return TRUE;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax)
{
    if (!isLoaded(instance)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (buffer == nullptr || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* entry = findString(instance, id);
    if (entry == nullptr) {
        buffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One place is kept for the zero: "Workbook" with bufferMax 5 copies "Work" and returns 4.
    // Counts are in bytes.
    const size_t n = std::min(entry->second.size(), static_cast<size_t>(bufferMax - 1));
    std::memcpy(buffer, entry->second.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax)
{
    if (!isLoaded(instance)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (buffer == nullptr || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* entry = findString(instance, id);
    if (entry == nullptr) {
        if (bufferMax > 0)
            buffer[0] = L'\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    auto w = instance->wide.find(entry->first);
    if (w == instance->wide.end())
        w = instance->wide.emplace(entry->first, winWiden(entry->second.c_str())).first;
    // buffer is then really the address of a pointer variable. It receives the cached string, and
    // the full length is returned.
    if (bufferMax == 0) {
        *reinterpret_cast<const wchar_t**>(buffer) = w->second.c_str();
        return static_cast<int>(w->second.size());
    }
    const size_t n = std::min(w->second.size(), static_cast<size_t>(bufferMax - 1));
    std::wmemcpy(buffer, w->second.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return findNamed(module, resName(name), resName(type));
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return findNamed(module, resNameW(name), resNameW(type));
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    // The resource knows its own library, so a null module is accepted; a module that is given
    // must be that same library.
    if (resource == nullptr || !isLoaded(resource->module) || (module && module != resource->module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(resource->data->size());
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    if (resource == nullptr || !isLoaded(resource->module) || (module && module != resource->module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Gives the bytes in place, without a copy: the caller must not write to them or free them.
    return const_cast<std::uint8_t*>(resource->data->data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

const char* winModuleFileName(HMODULE module) { return isLoaded(module) ? module->path.c_str() : ""; }

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == nullptr) {
        // The program's own resources: <program>.res beside it, loaded once and kept.
        static HMODULE self = nullptr;
        if (self == nullptr || !isLoaded(self)) {
            const std::string program = programPath();
            if (program.empty()) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return nullptr;
            }
            self = LoadLibraryA((program + ".res").c_str());
        }
        return self;
    }
    const std::string path = resolve(moduleName);
    // Adds no reference, so the caller must not balance this with FreeLibrary.
    for (HINSTANCE__* m : loaded())
        if (!path.empty() && m->path == path)
            return m;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    return moduleName ? GetModuleHandleA(winNarrow(moduleName).c_str()) : GetModuleHandleA(nullptr);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (module == nullptr) {
        path = programPath();
    } else if (isLoaded(module)) {
        path = module->path;
    }
    if (path.empty() || buffer == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A short buffer gets a cut path with its zero: 20 characters into size 10 copies 9 and
    // returns 10. On success the result is below size, which tells the two apart.
    const size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    if (n < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}
