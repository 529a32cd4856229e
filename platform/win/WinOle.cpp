/*
 * Provides COM basics within one process: class factories and running objects are kept in two
 * tables, each entry under a cookie and holding one reference. Registering adds the reference and
 * revoking by cookie releases it; in between, objects are found by class id. Only the lookup from
 * program name to class id goes to the registry. The same code also manages the ownership of
 * strings and interfaces held in variants.
 */
#include "WinOle.h"
#include "WinReg.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

const IID IID_NULL{};
const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

struct Tables {
    std::mutex lock;
    // Both tables draw cookies from this one counter, which starts at 1.
    DWORD next = 1;
    std::map<DWORD, std::pair<CLSID, IUnknown*>> classes;
    std::map<DWORD, std::pair<CLSID, IUnknown*>> running;
};

Tables& tables()
{
    static Tables t;
    return t;
}

// The caller must hold the lock, and the result carries no added reference. The map is ordered by
// cookie, so among entries with the same id the lowest cookie wins.
IUnknown* find(std::map<DWORD, std::pair<CLSID, IUnknown*>>& table, const CLSID& id)
{
    for (auto& [cookie, entry] : table)
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

} // namespace

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// Accepts only the 38-character form with braces and dashes, and leaves out untouched on failure.
HRESULT CLSIDFromString(LPCSTR text, CLSID* out)
{
    if (text == nullptr || out == nullptr || std::strlen(text) != 38)
        return CO_E_CLASSSTRING;
    unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    int used = 0;
    // The count of 11 covers the fields but not the closing brace. %n is stored only after the
    // brace has matched, so used equal to 38 proves that the whole text was consumed.
    if (std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                    &b[4], &b[5], &b[6], &b[7], &used) != 11 ||
        used != 38)
        return CO_E_CLASSSTRING;
    out->Data1 = d1;
    out->Data2 = static_cast<WORD>(d2);
    out->Data3 = static_cast<WORD>(d3);
    for (int i = 0; i < 8; ++i)
        out->Data4[i] = static_cast<BYTE>(b[i]);
    return S_OK;
}

std::string StringFromCLSID(const CLSID& id)
{
    // The text takes 38 characters plus its terminator, which fits in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(id.Data1),
                  id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                  id.Data4[6], id.Data4[7]);
    return buf;
}

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->lVal = 0;
}

// Gives up what the variant owns, a string or an interface reference, judged by vt. The variant
// must therefore have been initialised before.
HRESULT VariantClear(VARIANT* v)
{
    if (v == nullptr)
        return E_POINTER;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal != nullptr)
        v->punkVal->Release();
    // Resetting to VT_EMPTY makes a second clear harmless.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* to, const VARIANT* from)
{
    if (to == nullptr || from == nullptr)
        return E_POINTER;
    VariantClear(to);
    *to = *from;
    // The assignment copied only the pointer. A string gets its own copy and an interface another
    // reference, so each variant can be cleared independently.
    if (from->vt == VT_BSTR)
        to->bstrVal = SysAllocString(from->bstrVal);
    else if ((from->vt == VT_DISPATCH || from->vt == VT_UNKNOWN) && from->punkVal != nullptr)
        from->punkVal->AddRef();
    return S_OK;
}

// Null gives an empty string rather than null. The memory comes from new[] and must go back
// through SysFreeString.
BSTR SysAllocString(LPCSTR text)
{
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    auto* s = new char[n + 1];
    if (n != 0)
        std::memcpy(s, text, n);
    s[n] = '\0';
    return s;
}

void SysFreeString(BSTR s) { delete[] s; }

HRESULT CoInitialize(LPVOID) { return S_OK; }
void CoUninitialize() {}

// Reads the default value of the key progId\CLSID under HKEY_CLASSES_ROOT and parses it as a class
// id. A missing key or a value that is not a string gives CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCSTR progId, CLSID* out)
{
    if (progId == nullptr || out == nullptr)
        return E_INVALIDARG;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (std::string(progId) + "\\CLSID").c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return CO_E_CLASSSTRING;
    char buf[64] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the value has no
    // terminator.
    DWORD size = sizeof buf - 1, type = 0;
    const LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return CO_E_CLASSSTRING;
    return CLSIDFromString(buf, out);
}

HRESULT CoRegisterClassObject(const CLSID& id, IUnknown* factory, DWORD, DWORD, LPDWORD cookie)
{
    if (factory == nullptr || cookie == nullptr)
        return E_INVALIDARG;
    Tables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    factory->AddRef();
    *cookie = t.next++;
    t.classes[*cookie] = {id, factory};
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* factory = nullptr;
    {
        Tables& t = tables();
        std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.classes.find(cookie);
        if (it == t.classes.end())
            return E_INVALIDARG;
        factory = it->second.second;
        t.classes.erase(it);
    }
    // Released after the lock is dropped: the last Release may run a destructor that calls back
    // into these functions, and the mutex is not recursive.
    factory->Release();
    return S_OK;
}

// Finds the registered factory and has it create the object; out is null unless the factory fills
// it.
HRESULT CoCreateInstance(const CLSID& id, IUnknown* outer, DWORD, const IID& iid, LPVOID* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    IUnknown* unknown = nullptr;
    {
        Tables& t = tables();
        // The lock covers only the search, since the factory may itself register objects while
        // creating one.
        std::lock_guard<std::mutex> guard(t.lock);
        unknown = find(t.classes, id);
    }
    if (unknown == nullptr)
        return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return REGDB_E_CLASSNOTREG;
    const HRESULT hr = factory->CreateInstance(outer, iid, out);
    // Returns the reference that QueryInterface handed out; the table keeps its own.
    factory->Release();
    return hr;
}

HRESULT RegisterActiveObject(IUnknown* object, const CLSID& id, DWORD, LPDWORD cookie)
{
    if (object == nullptr || cookie == nullptr)
        return E_INVALIDARG;
    Tables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    // The table holds a reference until the instance revokes its entry.
    object->AddRef();
    *cookie = t.next++;
    t.running[*cookie] = {id, object};
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD cookie, LPVOID)
{
    IUnknown* object = nullptr;
    {
        Tables& t = tables();
        std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.running.find(cookie);
        if (it == t.running.end())
            return E_INVALIDARG;
        object = it->second.second;
        t.running.erase(it);
    }
    // As with class objects, the table's reference is given up outside the lock.
    object->Release();
    return S_OK;
}

HRESULT GetActiveObject(const CLSID& id, LPVOID, IUnknown** out)
{
    if (out == nullptr)
        return E_POINTER;
    Tables& t = tables();
    // The lock is held until AddRef is done, so a concurrent revoke cannot release the object
    // between finding it and taking the caller's reference. The caller must release it.
    std::lock_guard<std::mutex> guard(t.lock);
    *out = find(t.running, id);
    if (*out == nullptr)
        return MK_E_UNAVAILABLE;
    (*out)->AddRef();
    return S_OK;
}
