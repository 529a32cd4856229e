/*
 * Keeps a tree of keys and values in memory and mirrors it to one text file. Calls that look up or
 * change a key go through load(), which reads the file once, then turn the handle into a full path
 * and find that path, upper-cased, in one flat map. A change is made in the map first; save() then
 * writes the whole map out, and the change is undone if that fails, so memory and file stay in
 * step. The wide-character calls convert their text and share the narrow code.
 */
#include <fileio/FileIoCheck.h>
#include <fileio/FileIoReplace.h>
#include <win/WinFile.h>
#include <win/WinReg.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

// An open key (what a non-predefined HKEY points to): a root and a path below it.
struct HKEY__ {
    // The handle keeps a path, not a pointer to the Key, and the path is looked up again at use.
    // Deleting the key therefore leaves no dangling pointer behind: later calls just fail to find
    // it.
    std::string path;   // "HKEY_CURRENT_USER\\Software\\X", canonical spelling of creation
};

namespace {

struct Value {
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::string name;                               // spelling as created
    std::map<std::string, Value> values;            // upper-case name -> value
    // Must hold the same upper-case names as values: save() reads it with at(), which throws on a
    // missing entry.
    std::map<std::string, std::string> valueNames;  // upper-case -> spelling
};

// A registry file larger than this is not one this stand-in wrote.
constexpr std::uint64_t kMaxRegistryBytes = 64u << 20;

struct Registry {
    bool loaded = false;
    bool unusable = false; // the file is there but cannot be read: nothing is read or written
    std::string problem;
    std::string file;
    // Children are not linked to parents; the tree exists only in the paths. The sorted order also
    // gives RegEnumKeyExA its name order.
    std::map<std::string, Key> keys;   // upper-case full path -> key
    // Handles given out and not yet closed. Membership is checked before a handle is dereferenced.
    std::set<HKEY__*> open;
};

// The object is built on the first call, so it is ready even when another file's static
// initialiser uses the registry.
Registry& reg()
{
    static Registry r;
    return r;
}


std::string registryFile()
{
    std::string dir;
    // A variable that is set but empty counts as unset. With HOME=/home/u and no FW_REGISTRY_DIR
    // the file is /home/u/.fw/registry.
    if (const char* d = std::getenv("FW_REGISTRY_DIR"); d && *d)
        dir = d;
    else if (const char* h = std::getenv("HOME"); h && *h)
        dir = std::string(h) + "/.fw";
    else
        dir = "/tmp/fw-registry";
    return dir + "/registry";
}

// Hex keeps tabs, newlines and zero bytes in names or data from breaking the line format: a
// newline becomes "0a". The loop variable is unsigned so that bytes above 127 do not give a
// negative index.
std::string hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string o;
    for (unsigned char c : s) {
        o += d[c >> 4];
        o += d[c & 15];
    }
    return o;
}

// Reverses hex(): "4b" gives 4 * 16 + 11 = 75, the letter K. Empty text is valid and gives an
// empty result; after a failure out may hold the bytes decoded so far.
bool unhex(const std::string& h, std::string& out)
{
    if (h.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < h.size(); i += 2) {
        auto v = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int a = v(h[i]), b = v(h[i + 1]);
        if (a < 0 || b < 0)
            return false;
        out += static_cast<char>(a * 16 + b);
    }
    return true;
}

// File format, one record a line, fields separated by TABs, names hex-encoded:
//   K <path>               a key
//   V <name> <type> <data> a value of the last key
void load()
{
    Registry& r = reg();
    if (r.loaded)
        return;
    // Set before reading, so a missing or refused file is not tried again on the next call;
    // winRegistryReload() clears it.
    r.loaded = true;
    r.file = registryFile();
    r.keys.clear();
    r.unusable = false;
    r.problem.clear();
    std::string why;
    const FileIoCheck::Result check = FileIoCheck::check(r.file, kMaxRegistryBytes, &why);
    // No file yet means an empty registry that can be written; the first save() creates the file.
    if (check == FileIoCheck::kMissing)
        return;
    if (check != FileIoCheck::kOk) {
        // A folder, a FIFO, a device or a huge file: refuse it rather than hang or
        // replace it with an empty registry.
        r.unusable = true;
        r.problem = "registry " + why;
        std::fprintf(stderr, "%s\n", r.problem.c_str());
        return;
    }
    std::ifstream in(r.file);
    if (!in)
        return;
    std::string line;
    Key* cur = nullptr;
    int lineNo = 0, bad = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        // getline yields no field after a trailing tab, so a value with empty data arrives as
        // three fields instead of four. The V branch below accepts both counts for that reason.
        while (std::getline(ss, part, '\t'))
            f.push_back(part);
        std::string a, b;
        if (f.size() == 2 && f[0] == "K" && unhex(f[1], a) && !a.empty()) {
            Key& k = r.keys[winUpper(a)];
            k.name = a;
            // Stays valid while further keys are added, because std::map does not move its
            // elements.
            cur = &k;
        } else if ((f.size() == 4 || f.size() == 3) && f[0] == "V" && cur && unhex(f[1], a) &&
                   unhex(f.size() == 4 ? f[3] : std::string(), b)) {
            char* end;
            const unsigned long t = std::strtoul(f[2].c_str(), &end, 10);
            // The type must be a number with nothing after it: "4x" leaves end on the x and the
            // line is counted as damaged.
            if (*end != '\0' || f[2].empty()) {
                ++bad;
                continue;
            }
            cur->values[winUpper(a)] = Value{static_cast<DWORD>(t), b};
            cur->valueNames[winUpper(a)] = a;
        } else if (!line.empty()) {
            ++bad;
        }
    }
    if (bad)
        std::fprintf(stderr, "registry %s: %d damaged line(s) ignored\n", r.file.c_str(), bad);
}

bool save()
{
    Registry& r = reg();
    // Refusing here keeps a file that load() could not accept from being overwritten; callers see
    // a failed write and undo their change.
    if (r.unusable)
        return false;
    std::error_code ec;
    // The error_code form does not throw when the folder cannot be made; the result of save()
    // comes from the write below.
    fs::create_directories(fs::path(r.file).parent_path(), ec);
    std::ostringstream out;
    for (const auto& [k, key] : r.keys) {
        // The key line has to precede its values, since load() attaches a V line to the last key
        // it read.
        out << "K\t" << hex(key.name) << "\n";
        for (const auto& [vn, v] : key.values)
            out << "V\t" << hex(key.valueNames.at(vn)) << "\t" << v.type << "\t" << hex(v.data) << "\n";
    }
    return FileIoReplace::write(r.file, out.str());
}

const char* rootName(HKEY k)
{
    if (k == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (k == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (k == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    return nullptr;
}

// Full path of a key handle; false for a bad handle.
bool basePath(HKEY k, std::string& path)
{
    // Roots are tested first because they are fixed numbers cast to a pointer type and must not be
    // dereferenced.
    if (const char* root = rootName(k)) {
        path = root;
        return true;
    }
    if (k == nullptr || reg().open.count(k) == 0)
        return false;
    path = k->path;
    return true;
}

// Appends sub to the handle's path, taking either slash and dropping empty parts: "/Software//X/"
// under HKEY_CURRENT_USER gives HKEY_CURRENT_USER\Software\X. A null or empty sub names the key
// itself. Whether the key exists is not checked here.
bool joinPath(HKEY k, const char* sub, std::string& path)
{
    if (!basePath(k, path))
        return false;
    if (sub) {
        std::string s = sub;
        std::replace(s.begin(), s.end(), '/', '\\');
        std::stringstream ss(s);
        std::string part;
        while (std::getline(ss, part, '\\'))
            if (!part.empty())
                path += "\\" + part;
    }
    return true;
}

Key* findKey(const std::string& path)
{
    if (path.find('\\') == std::string::npos)   // a root always exists
    {
        // The entry for a root is made on demand, so roots are found even in an empty or freshly
        // reloaded registry.
        Key& k = reg().keys[winUpper(path)];
        k.name = path;
        return &k;
    }
    auto it = reg().keys.find(winUpper(path));
    return it == reg().keys.end() ? nullptr : &it->second;
}

// The handle belongs to the caller until RegCloseKey() deletes it.
HKEY newHandle(const std::string& path)
{
    auto* h = new HKEY__{path};
    reg().open.insert(h);
    return h;
}

// Null means either a bad handle or a key deleted since it was opened; callers answer
// ERROR_INVALID_HANDLE for both.
Key* keyOf(HKEY k)
{
    std::string p;
    if (!basePath(k, p))
        return nullptr;
    return findKey(p);
}

LONG setValue(HKEY key, const std::string& name, DWORD type, const std::string& data)
{
    load();
    Key* k = keyOf(key);
    if (k == nullptr)
        return ERROR_INVALID_HANDLE;
    // Copied before the overwrite so that a failed save() can put the earlier value back.
    const Value old = k->values.count(winUpper(name)) ? k->values[winUpper(name)] : Value{};
    const bool existed = k->values.count(winUpper(name)) != 0;
    k->values[winUpper(name)] = Value{type, data};
    k->valueNames[winUpper(name)] = name;
    if (!save()) {
        if (existed)
            k->values[winUpper(name)] = old;
        else {
            k->values.erase(winUpper(name));
            k->valueNames.erase(winUpper(name));
        }
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

LONG queryValue(HKEY key, const std::string& name, LPDWORD type, LPBYTE data, LPDWORD size, bool wide)
{
    load();
    Key* k = keyOf(key);
    if (k == nullptr)
        return ERROR_INVALID_HANDLE;
    auto it = k->values.find(winUpper(name));
    if (it == k->values.end())
        return ERROR_FILE_NOT_FOUND;
    std::string bytes = it->second.data;
    const DWORD t = it->second.type;
    // The conversion comes before the size checks because sizes are reported in bytes of the
    // converted text: "ab" with its zero is 3 stored bytes but 3 * sizeof(wchar_t) handed out.
    if (wide && (t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ)) {
        // Stored as UTF-8 with its zero(s); hand out wide characters.
        std::wstring w;
        size_t start = 0;
        while (start < bytes.size()) {
            const size_t z = bytes.find('\0', start);
            const std::string piece = bytes.substr(start, z == std::string::npos ? std::string::npos : z - start);
            w += winWiden(piece.c_str());
            w += L'\0';
            // A last piece without a stored zero has still been given one above.
            if (z == std::string::npos)
                break;
            start = z + 1;
        }
        bytes.assign(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
    }
    if (type)
        *type = t;
    // With neither size nor data the call only tests that the value exists and reports its type.
    if (size == nullptr)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (data == nullptr) {
        *size = static_cast<DWORD>(bytes.size());
        return ERROR_SUCCESS;
    }
    if (*size < bytes.size()) {
        *size = static_cast<DWORD>(bytes.size());
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    *size = static_cast<DWORD>(bytes.size());
    return ERROR_SUCCESS;
}

std::string dataFromA(DWORD type, const BYTE* data, DWORD size)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    // Guarantees the terminating zero: "ab" passed with size 2 is stored as 3 bytes. REG_MULTI_SZ
    // data is stored as given.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (s.empty() || s.back() != '\0'))
        s += '\0';
    return s;
}

} // namespace

// The pointer lasts until a reload assigns the file name again.
const char* winRegistryFile()
{
    load();
    return reg().file.c_str();
}

void winRegistryReload()
{
    // Open handles survive a reload; their paths are then looked up in the newly read keys.
    reg().loaded = false;
    load();
}

namespace {
// What opening and creating a key begin with: a cleared result and the key's full path.
LONG startKeyCall(HKEY key, LPCSTR subKey, PHKEY result, std::string& path)
{
    load();
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (reg().unusable) {
        *result = nullptr;
        return ERROR_BADDB;
    }
    *result = nullptr;
    return joinPath(key, subKey, path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
} // namespace

// Options and access rights are ignored. The new handle takes the stored spelling of the key, not
// the caller's.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, DWORD, PHKEY result)
{
    std::string path;
    if (const LONG rc = startKeyCall(key, subKey, result, path); rc != ERROR_SUCCESS)
        return rc;
    if (findKey(path) == nullptr)
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(findKey(path)->name);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, DWORD access, PHKEY result)
{
    // The temporary string from winNarrow lives to the end of the full expression, so its c_str()
    // is valid throughout the call.
    return RegOpenKeyExA(key, subKey ? winNarrow(subKey).c_str() : nullptr, options, access, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, DWORD, void*, PHKEY result, LPDWORD disposition)
{
    std::string path;
    if (const LONG rc = startKeyCall(key, subKey, result, path); rc != ERROR_SUCCESS)
        return rc;
    // An existing key is simply opened, without writing the file.
    if (Key* k = findKey(path)) {
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        *result = newHandle(k->name);
        return ERROR_SUCCESS;
    }
    // Create the key and every missing parent.
    std::vector<std::string> added;
    std::string p;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '\\')) {
        p = p.empty() ? part : p + "\\" + part;
        // The path grows part by part: for HKEY_CURRENT_USER\A\B it checks the root, then ...\A,
        // then ...\A\B. The root has no backslash and is skipped. Names added here are remembered
        // so that a failed save() removes those and leaves existing parents alone.
        if (p.find('\\') != std::string::npos && findKey(p) == nullptr) {
            reg().keys[winUpper(p)].name = p;
            added.push_back(winUpper(p));
        }
    }
    if (!save()) {
        for (const auto& a : added)
            reg().keys.erase(a);
        return ERROR_CANTWRITE;
    }
    if (disposition)
        *disposition = REG_CREATED_NEW_KEY;
    *result = newHandle(path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD options, DWORD access, void* security,
                     PHKEY result, LPDWORD disposition)
{
    return RegCreateKeyExA(key, subKey ? winNarrow(subKey).c_str() : nullptr, reserved, nullptr, options, access,
                           security, result, disposition);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    return queryValue(key, name ? name : "", type, data, size, false);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    return queryValue(key, name ? winNarrow(name) : std::string(), type, data, size, true);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (data == nullptr && size != 0)
        return ERROR_INVALID_PARAMETER;
    // Numbers must come with their exact size, 4 or 8 bytes.
    if ((type == REG_DWORD && size != 4) || (type == REG_QWORD && size != 8))
        return ERROR_INVALID_PARAMETER;
    return setValue(key, name ? name : "", type, dataFromA(type, data, size));
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (data == nullptr && size != 0)
        return ERROR_INVALID_PARAMETER;
    const std::string n = name ? winNarrow(name) : std::string();
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        const wchar_t* w = reinterpret_cast<const wchar_t*>(data);
        const size_t count = size / sizeof(wchar_t);
        std::string s;
        size_t start = 0;
        // Runs one step past the last character so that the end of the buffer also ends a piece:
        // L"ab" passed without a zero is closed at i = 2 and stored as "ab" plus a zero. Types
        // other than REG_MULTI_SZ stop at the first zero.
        for (size_t i = 0; i <= count; ++i) {
            if (i == count || w[i] == L'\0') {
                std::wstring piece(w + start, w + i);
                s += winNarrow(piece.c_str());
                s += '\0';
                start = i + 1;
                if (type != REG_MULTI_SZ)
                    break;
            }
        }
        return setValue(key, n, type, s);
    }
    return RegSetValueExA(key, n.c_str(), 0, type, data, size);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLen, LPDWORD, LPSTR, LPDWORD, void*)
{
    load();
    std::string base;
    if (!basePath(key, base))
        return ERROR_INVALID_HANDLE;
    if (name == nullptr || nameLen == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The trailing backslash keeps a sibling such as SOFTWARE from matching the base SOFT. A
    // further backslash after the prefix marks a grandchild, which is left out.
    const std::string prefix = winUpper(base) + "\\";
    std::vector<std::string> children;
    for (const auto& [k, v] : reg().keys) {
        // The child's name is cut from the stored spelling at the upper-case prefix's length,
        // which relies on winUpper keeping the length unchanged.
        if (k.compare(0, prefix.size(), prefix) == 0 && k.find('\\', prefix.size()) == std::string::npos)
            children.push_back(v.name.substr(prefix.size()));
    }
    if (index >= children.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& c = children[index];
    // The size needed counts the zero, the length returned on success does not: "Abc" needs 4 and
    // reports 3.
    if (*nameLen < c.size() + 1) {
        *nameLen = static_cast<DWORD>(c.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, c.c_str(), c.size() + 1);
    *nameLen = static_cast<DWORD>(c.size());
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLen, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD size)
{
    load();
    Key* k = keyOf(key);
    if (k == nullptr)
        return ERROR_INVALID_HANDLE;
    if (name == nullptr || nameLen == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (index >= k->values.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = k->values.begin();
    std::advance(it, index);
    const std::string& n = k->valueNames[it->first];
    if (*nameLen < n.size() + 1) {
        *nameLen = static_cast<DWORD>(n.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, n.c_str(), n.size() + 1);
    *nameLen = static_cast<DWORD>(n.size());
    // This can still return ERROR_MORE_DATA for the data after the name was copied. nameLen then
    // already holds the name's length, so a caller must set it to the buffer size again before
    // retrying.
    return queryValue(key, n, type, data, size, false);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    load();
    Key* k = keyOf(key);
    if (k == nullptr)
        return ERROR_INVALID_HANDLE;
    const std::string u = winUpper(name ? name : "");
    auto it = k->values.find(u);
    if (it == k->values.end())
        return ERROR_FILE_NOT_FOUND;
    // Value and spelling are copied first because erasing invalidates the iterator, and a failed
    // save() needs both to restore the entry.
    const Value old = it->second;
    const std::string spelling = k->valueNames[u];
    k->values.erase(it);
    k->valueNames.erase(u);
    if (!save()) {
        k->values[u] = old;
        k->valueNames[u] = spelling;
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) { return RegDeleteValueA(key, name ? winNarrow(name).c_str() : ""); }

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    load();
    std::string path;
    if (!joinPath(key, subKey, path))
        return ERROR_INVALID_HANDLE;
    // A path without a backslash is a root, which cannot be deleted. A null subKey names the
    // handle's own key.
    if (path.find('\\') == std::string::npos)
        return ERROR_ACCESS_DENIED;
    auto it = reg().keys.find(winUpper(path));
    if (it == reg().keys.end())
        return ERROR_FILE_NOT_FOUND;
    const std::string prefix = winUpper(path) + "\\";
    // Any path below this one blocks the deletion, as its removal would leave sub-keys without a
    // parent.
    for (const auto& [k, v] : reg().keys)
        if (k.compare(0, prefix.size(), prefix) == 0)
            return ERROR_ACCESS_DENIED;
    const Key old = it->second;
    reg().keys.erase(it);
    if (!save()) {
        reg().keys[winUpper(path)] = old;
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Roots were never allocated, so closing one succeeds and frees nothing.
    if (rootName(key))
        return ERROR_SUCCESS;
    auto& open = reg().open;
    if (key == nullptr || open.count(key) == 0)
        return ERROR_INVALID_HANDLE;
    // Taken out of the set before the delete, so the set does not keep a freed pointer.
    open.erase(key);
    delete key;
    return ERROR_SUCCESS;
}
