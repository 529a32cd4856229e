/*
 * Stores named objects in a sorted map and builds the system registry on first use. The first
 * tsrxSysRegistry call creates the two dictionaries, registers the built-in classes and then runs
 * the queued initialisers of the host classes; later calls just answer the registry. A host
 * initialiser constructed once the registry exists runs at once instead of being queued.
 */
#include <tsdb/TsRxDictionary.h>

TsRxClass* TsRxDictionary::gpDesc = nullptr;
TsRxClass* TsRxService::gpDesc = nullptr;

TsRxClass* TsRxDictionary::desc()
{
    if (gpDesc == nullptr)
        tsrxSysRegistry();
    return gpDesc;
}
TsRxClass* TsRxDictionary::isA() const { return TsRxDictionary::desc(); }
void TsRxDictionary::rxInit() { tsrxSysRegistry(); }

TsRxClass* TsRxService::desc()
{
    if (gpDesc == nullptr)
        tsrxSysRegistry();
    return gpDesc;
}
TsRxClass* TsRxService::isA() const { return TsRxService::desc(); }
void TsRxService::rxInit() { tsrxSysRegistry(); }

TsRxObject* TsRxDictionary::at(const char* key) const
{
    if (key == nullptr)
        return nullptr;
    auto it = m_entries.find(key);
    return it != m_entries.end() ? it->second : nullptr;
}

TsRxObject* TsRxDictionary::atPut(const char* key, TsRxObject* value)
{
    if (key == nullptr)
        return nullptr;
    TsRxObject*& slot = m_entries[key];
    TsRxObject* previous = slot;
    slot = value;
    // Null is not kept as a value, so atPut(key, nullptr) acts as a removal and still answers the
    // old entry.
    if (value == nullptr)
        m_entries.erase(key);
    return previous;
}

TsRxObject* TsRxDictionary::remove(const char* key)
{
    if (key == nullptr)
        return nullptr;
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    TsRxObject* previous = it->second;
    m_entries.erase(it);
    return previous;
}

// The names are copied, so a caller may add or remove entries while going through them.
std::vector<std::string> TsRxDictionary::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& [k, v] : m_entries)
        out.push_back(k);
    return out;
}

namespace {

TsRxDictionary* g_registry = nullptr;

std::vector<void (*)()>& pendingInits()
{
    // A function-local static is built on first use, so initialiser objects in other source files
    // can queue here whatever the order of static construction.
    static std::vector<void (*)()> list;
    return list;
}

} // namespace

TsRxHostClassInit::TsRxHostClassInit(void (*init)())
{
    if (g_registry != nullptr)
        init();
    else
        pendingInits().push_back(init);
}

TsRxDictionary* tsrxSysRegistry()
{
    if (g_registry == nullptr) {
        // Set before anything is registered: newTsRxClass comes back through this function for the
        // class dictionary and would otherwise recurse without end.
        g_registry = new TsRxDictionary;
        auto* classes = new TsRxDictionary;
        g_registry->atPut(TSRX_CLASS_DICTIONARY, classes);
        g_registry->atPut(TSRX_SERVICE_DICTIONARY, new TsRxDictionary);
        // The root comes first so that the classes below find their parent at once.
        TsRxObject::gpDesc = newTsRxClass("TsRxObject", nullptr, 0, nullptr);
        TsRxClass::gpDesc = newTsRxClass("TsRxClass", "TsRxObject", 0, nullptr);
        TsRxDictionary::gpDesc = newTsRxClass("TsRxDictionary", "TsRxObject", 0,
                                              [] { return static_cast<TsRxObject*>(new TsRxDictionary); });
        TsRxService::gpDesc = newTsRxClass("TsRxService", "TsRxObject", 0,
                                           [] { return static_cast<TsRxObject*>(new TsRxService); });
        // Host classes defined in this and other libraries loaded so far.
        std::vector<void (*)()>& pending = pendingInits();
        while (!pending.empty()) {
            std::vector<void (*)()> batch;
            batch.swap(pending);
            // Initialisers from the definition macros call the parent's desc() first, which may
            // register a parent still waiting in this batch. When that parent's turn comes, it
            // finds its descriptor in place and returns.
            for (auto fn : batch)
                fn();
        }
    }
    return g_registry;
}

TsRxDictionary* tsrxClassDictionary()
{
    return static_cast<TsRxDictionary*>(tsrxSysRegistry()->at(TSRX_CLASS_DICTIONARY));
}

TsRxDictionary* tsrxServiceDictionary()
{
    return static_cast<TsRxDictionary*>(tsrxSysRegistry()->at(TSRX_SERVICE_DICTIONARY));
}
