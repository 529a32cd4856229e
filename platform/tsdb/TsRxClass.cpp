/*
 * Keeps the run-time class descriptors: registers them by name in the class dictionary, links them
 * to their parents and answers derivation and extension queries along those links. Both
 * newTsRxClass forms end in registerClass, which reuses an identical registration and reports a
 * conflicting one through tsrx_abort. The parent link is a cached pointer that may be null while
 * the parent name is set; isDerivedFrom and queryX then fill it in by name as they climb. A class
 * can therefore be registered before its parent.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxDictionary.h>

TsRxClass* TsRxClass::gpDesc = nullptr;

TsRxClass* TsRxClass::desc()
{
    // Building the system registry is what sets gpDesc for this class; it has no registration call
    // of its own.
    if (gpDesc == nullptr)
        tsrxSysRegistry();
    return gpDesc;
}

TsRxClass* TsRxClass::isA() const { return TsRxClass::desc(); }

void TsRxClass::rxInit() { tsrxSysRegistry(); }

namespace {
// A null pointer becomes an empty string, since std::string must not be built from null. A class
// registered with a null DXF name therefore matches a repeat registration with "".
std::string str(const char* s) { return s != nullptr ? std::string(s) : std::string(); }
} // namespace

TsRxClass::TsRxClass(const char* name, const char* parentName, int dwgVersion, int maintVersion,
                     int proxyFlags, TsRxPseudoConstructor ctor, const char* dxfName, const char* appName,
                     TsRxAppNameChangeFunc appNameFunc)
    : m_name(str(name)), m_parentName(str(parentName)), m_dxfName(str(dxfName)), m_appName(str(appName)),
      m_dwgVersion(dwgVersion), m_maintVersion(maintVersion), m_proxyFlags(proxyFlags), m_ctor(ctor),
      m_appNameFunc(appNameFunc)
{
}

bool TsRxClass::isDerivedFrom(const TsRxClass* other) const
{
    if (other == nullptr)
        return false;
    const TsRxClass* c = this;
    // The walk starts at the class itself, so a class counts as derived from itself. The depth
    // limit ends the walk when parent names form a loop, such as A under B under A.
    for (int depth = 0; c != nullptr && depth < 1000; ++depth) {
        if (c == other)
            return true;
        // A missing link is looked up again on each walk until the parent is registered. The cast
        // lets a const method cache the result.
        if (c->m_parent == nullptr && !c->m_parentName.empty())
            const_cast<TsRxClass*>(c)->m_parent = tsrxClassByName(c->m_parentName.c_str());
        c = c->m_parent;
    }
    return false;
}

TsRxObject* TsRxClass::create() const { return m_ctor != nullptr ? m_ctor() : nullptr; }

TsRxObject* TsRxClass::addX(const TsRxClass* protocolClass, TsRxObject* extension)
{
    TsRxObject* previous = getX(protocolClass);
    // Null detaches the extension instead of being stored: after addX(p, a), the call addX(p,
    // nullptr) answers a and leaves no entry for p.
    if (extension == nullptr)
        m_extensions.erase(protocolClass);
    else
        m_extensions[protocolClass] = extension;
    return previous;
}

TsRxObject* TsRxClass::delX(const TsRxClass* protocolClass)
{
    auto it = m_extensions.find(protocolClass);
    if (it == m_extensions.end())
        return nullptr;
    TsRxObject* previous = it->second;
    m_extensions.erase(it);
    return previous;
}

TsRxObject* TsRxClass::getX(const TsRxClass* protocolClass) const
{
    auto it = m_extensions.find(protocolClass);
    return it != m_extensions.end() ? it->second : nullptr;
}

TsRxObject* TsRxClass::queryX(const TsRxClass* protocolClass) const
{
    const TsRxClass* c = this;
    for (int depth = 0; c != nullptr && depth < 1000; ++depth) {
        // The nearest class wins, so an extension on the class itself hides one that a parent
        // holds for the same protocol class.
        if (TsRxObject* x = c->getX(protocolClass))
            return x;
        if (c->m_parent == nullptr && !c->m_parentName.empty())
            const_cast<TsRxClass*>(c)->m_parent = tsrxClassByName(c->m_parentName.c_str());
        c = c->m_parent;
    }
    return nullptr;
}

bool TsRxClass::sameRegistration(const char* parentName, int dwgVersion, int maintVersion, int proxyFlags,
                                 TsRxPseudoConstructor ctor, const char* dxfName, const char* appName) const
{
    // The name is left out because registerClass found this descriptor by it. The application name
    // callback takes no part in the comparison, and the first one registered stays in force.
    return m_parentName == str(parentName) && m_dwgVersion == dwgVersion && m_maintVersion == maintVersion
           && m_proxyFlags == proxyFlags && m_ctor == ctor && m_dxfName == str(dxfName)
           && m_appName == str(appName);
}

namespace {

TsRxClass* registerClass(const char* className, const char* parentClassName, int dwgVersion, int maintVersion,
                         int proxyFlags, TsRxPseudoConstructor ctor, const char* dxfName, const char* appName,
                         TsRxAppNameChangeFunc appNameFunc)
{
    if (className == nullptr || *className == '\0') {
        tsrx_abort("newTsRxClass: class without a name");
        // Reached when an installed abort handler returns.
        return nullptr;
    }
    TsRxDictionary* dict = tsrxClassDictionary();
    if (auto* existing = static_cast<TsRxClass*>(dict->at(className))) {
        if (existing->sameRegistration(parentClassName, dwgVersion, maintVersion, proxyFlags, ctor, dxfName,
                                       appName))
            return existing;
        tsrx_abort("Class mismatch");
        // With a handler that returns, the caller gets the first registration, unchanged.
        return existing;
    }
    auto* cls = new TsRxClass(className, parentClassName, dwgVersion, maintVersion, proxyFlags, ctor, dxfName,
                              appName, appNameFunc);
    // The link stays null when the parent is not registered yet; a later walk or
    // tsrxBuildClassHierarchy fills it in.
    if (parentClassName != nullptr && *parentClassName != '\0')
        cls->setMyParent(tsrxClassByName(parentClassName));
    dict->atPut(className, cls);
    return cls;
}

TsRxAbortHandler g_abortHandler = nullptr;

} // namespace

TsRxClass* newTsRxClass(const char* className, const char* parentClassName, int dwgVersion, int maintVersion,
                        int proxyFlags, TsRxPseudoConstructor ctor, const char* dxfName, const char* appName,
                        TsRxAppNameChangeFunc appNameFunc)
{
    return registerClass(className, parentClassName, dwgVersion, maintVersion, proxyFlags, ctor, dxfName, appName,
                         appNameFunc);
}

TsRxClass* newTsRxClass(const char* className, const char* parentClassName, int proxyFlags,
                        TsRxPseudoConstructor ctor, const char* dxfName, const char* appName)
{
    return registerClass(className, parentClassName, 0, 0, proxyFlags, ctor, dxfName, appName, nullptr);
}

void deleteTsRxClass(TsRxClass* cls)
{
    if (cls == nullptr)
        return;
    TsRxDictionary* dict = tsrxClassDictionary();
    // The name may by now belong to another descriptor, which must stay registered.
    if (dict->at(cls->name()) == cls)
        dict->remove(cls->name());
    cls->markRemoved();
    // Kept (and reachable) for the classes and objects that cached it.
    static std::vector<TsRxClass*>* removed = new std::vector<TsRxClass*>;
    removed->push_back(cls);
    // Children registered under the removed descriptor look their parent up again.
    for (const std::string& key : dict->keys()) {
        auto* other = static_cast<TsRxClass*>(dict->at(key.c_str()));
        if (other->myParent() == cls)
            other->setMyParent(nullptr);
    }
}

void tsrxBuildClassHierarchy()
{
    TsRxDictionary* dict = tsrxClassDictionary();
    for (const std::string& key : dict->keys()) {
        auto* cls = static_cast<TsRxClass*>(dict->at(key.c_str()));
        if (*cls->parentName() != '\0')
            cls->setMyParent(tsrxClassByName(cls->parentName()));
    }
}

void tsrx_abort(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // A message longer than 1023 characters is cut, leaving room for the terminating zero.
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
    va_end(args);
    if (g_abortHandler != nullptr) {
        // A handler may return, and control then goes back to the caller, so code after a
        // tsrx_abort call still has to leave by a valid path.
        g_abortHandler(text);
        return;
    }
    std::fprintf(stderr, "tsrx_abort: %s\n", text);
    std::fflush(stderr);
    std::abort();
}

TsRxAbortHandler tsrxSetAbortHandler(TsRxAbortHandler handler)
{
    TsRxAbortHandler previous = g_abortHandler;
    g_abortHandler = handler;
    return previous;
}

TsRxClass* tsrxClassByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return static_cast<TsRxClass*>(tsrxClassDictionary()->at(name));
}

TsRxClass* tsrxClassByDxfName(const char* dxfName)
{
    // Classes without a drawing name hold an empty string, so an empty search would match the
    // first of them.
    if (dxfName == nullptr || *dxfName == '\0')
        return nullptr;
    TsRxDictionary* dict = tsrxClassDictionary();
    // A linear scan in class name order; if two classes share a DXF name, the one whose class name
    // sorts first is found.
    for (const std::string& key : dict->keys()) {
        auto* cls = static_cast<TsRxClass*>(dict->at(key.c_str()));
        if (std::strcmp(cls->dxfName(), dxfName) == 0)
            return cls;
    }
    return nullptr;
}
