#pragma once
#include <map>
#include <string>
#include <vector>
#include <tsdb/TsRxClass.h>

// Name -> object dictionary of the run-time system (the system registry and its
// "ClassDictionary" and "ServiceDictionary"). It does not own its entries.
class TsRxDictionary : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRxDictionary);

    TsRxObject* at(const char* key) const;
    // Stores the entry and answers the one it replaced (nullptr when new).
    TsRxObject* atPut(const char* key, TsRxObject* value);
    // Removes the entry and answers it (nullptr when absent).
    TsRxObject* remove(const char* key);
    bool has(const char* key) const { return at(key) != nullptr; }
    std::size_t numEntries() const { return m_entries.size(); }
    std::vector<std::string> keys() const;

private:
    // Found by C string without building a std::string: class lookups are frequent.
    std::map<std::string, TsRxObject*, std::less<>> m_entries;
};

// A named service entry of the "ServiceDictionary".
class TsRxService : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRxService);

    TsRxObject* getSysInfo() const { return m_sysInfo; }
    void setSysInfo(TsRxObject* info) { m_sysInfo = info; }

private:
    TsRxObject* m_sysInfo = nullptr;
};

#define TSRX_CLASS_DICTIONARY "ClassDictionary"
#define TSRX_SERVICE_DICTIONARY "ServiceDictionary"

// The process-wide system registry. It holds "ClassDictionary" and "ServiceDictionary"
// from the start; other entries ("DynamicLinker", command stacks...) are put there by
// the libraries that provide them.
TsRxDictionary* tsrxSysRegistry();
TsRxDictionary* tsrxClassDictionary();
TsRxDictionary* tsrxServiceDictionary();
