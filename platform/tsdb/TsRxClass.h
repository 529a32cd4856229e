#pragma once
#include <map>
#include <string>
#include <tsdb/TsRxObject.h>

class TsRxClass;
using TsRxPseudoConstructor = TsRxObject* (*)();
using TsRxAppNameChangeFunc = void (*)(const TsRxClass* cls, char*& newAppName, int saveVer);

// Run-time class descriptor: name, parent, filing versions, proxy flags, the
// pseudo-constructor that makes a default instance, the drawing (DXF) class name and
// application name, and the protocol extensions attached to the class.
class TsRxClass : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRxClass);

    TsRxClass(const char* name, const char* parentName, int dwgVersion, int maintVersion,
              int proxyFlags, TsRxPseudoConstructor ctor, const char* dxfName,
              const char* appName, TsRxAppNameChangeFunc appNameFunc);

    const char* name() const { return m_name.c_str(); }
    const char* parentName() const { return m_parentName.c_str(); }
    const char* dxfName() const { return m_dxfName.c_str(); }
    const char* appName() const { return m_appName.c_str(); }
    int dwgVersion() const { return m_dwgVersion; }
    int maintenanceVersion() const { return m_maintVersion; }
    int proxyFlags() const { return m_proxyFlags; }
    TsRxPseudoConstructor constructor() const { return m_ctor; }
    TsRxAppNameChangeFunc appNameCallbackPtr() const { return m_appNameFunc; }

    TsRxClass* myParent() const { return m_parent; }
    void setMyParent(TsRxClass* parent) { m_parent = parent; }
    bool isDerivedFrom(const TsRxClass* other) const;
    // A new default instance; nullptr when the class has no pseudo-constructor.
    TsRxObject* create() const;

    // Protocol extensions. addX returns the object previously registered for the
    // protocol class (the caller owns both); queryX also searches the parents.
    TsRxObject* addX(const TsRxClass* protocolClass, TsRxObject* extension);
    TsRxObject* delX(const TsRxClass* protocolClass);
    TsRxObject* getX(const TsRxClass* protocolClass) const;
    TsRxObject* queryX(const TsRxClass* protocolClass) const;

    bool sameRegistration(const char* parentName, int dwgVersion, int maintVersion, int proxyFlags,
                          TsRxPseudoConstructor ctor, const char* dxfName, const char* appName) const;
    bool isRemoved() const { return m_removed; }
    void markRemoved() { m_removed = true; }

private:
    std::string m_name, m_parentName, m_dxfName, m_appName;
    int m_dwgVersion = 0;
    int m_maintVersion = 0;
    int m_proxyFlags = 0;
    TsRxPseudoConstructor m_ctor = nullptr;
    TsRxAppNameChangeFunc m_appNameFunc = nullptr;
    TsRxClass* m_parent = nullptr;
    bool m_removed = false;
    std::map<const TsRxClass*, TsRxObject*> m_extensions;
};

// Registers a class in the "ClassDictionary" (long form). Registering a name that is
// already present answers the existing descriptor when the registration is identical
// and aborts with "Class mismatch" otherwise.
TsRxClass* newTsRxClass(const char* className, const char* parentClassName, int dwgVersion,
                        int maintVersion, int proxyFlags, TsRxPseudoConstructor ctor,
                        const char* dxfName = nullptr, const char* appName = nullptr,
                        TsRxAppNameChangeFunc appNameFunc = nullptr);
// Short form.
TsRxClass* newTsRxClass(const char* className, const char* parentClassName, int proxyFlags = 0,
                        TsRxPseudoConstructor ctor = nullptr, const char* dxfName = nullptr,
                        const char* appName = nullptr);

// Removes the class from the "ClassDictionary". The descriptor object stays allocated
// (descriptors cached by classes and objects must not dangle) but is marked removed.
void deleteTsRxClass(TsRxClass* cls);

// Links every registered class to its parent by the parent name.
void tsrxBuildClassHierarchy();

// Prints the message and stops the process; a handler installed with
// tsrxSetAbortHandler is called instead (tests use it to observe the abort).
using TsRxAbortHandler = void (*)(const char* message);
void tsrx_abort(const char* format, ...);
TsRxAbortHandler tsrxSetAbortHandler(TsRxAbortHandler handler);

// Class looked up by name in the "ClassDictionary".
TsRxClass* tsrxClassByName(const char* name);
// Class whose drawing (DXF) class name is dxfName.
TsRxClass* tsrxClassByDxfName(const char* dxfName);

// Host classes register through a static initialiser object; the initialiser functions
// run when the system registry is first used (or at once when it exists already).
struct TsRxHostClassInit {
    explicit TsRxHostClassInit(void (*init)());
};

// Definition macros. The three forms differ only in how the class registers itself;
// TSRX_DEFINE_MEMBERS_WITH_ gives the descriptor, desc()/isA() and the static initialiser
// around the registration call.
#define TSRX_DEFINE_MEMBERS_WITH_(CLASS, PARENT, ...)                                              \
    TsRxClass* CLASS::gpDesc = nullptr;                                                            \
    TsRxClass* CLASS::desc()                                                                       \
    {                                                                                              \
        if (gpDesc == nullptr)                                                                     \
            rxInit();                                                                              \
        return gpDesc;                                                                             \
    }                                                                                              \
    TsRxClass* CLASS::isA() const { return CLASS::desc(); }                                        \
    void CLASS::rxInit()                                                                           \
    {                                                                                              \
        if (gpDesc != nullptr && tsrxClassByName(#CLASS) == gpDesc)                               \
            return;                                                                                \
        PARENT::desc();                                                                            \
        gpDesc = newTsRxClass(#CLASS, #PARENT, __VA_ARGS__);                                       \
    }                                                                                              \
    static TsRxHostClassInit CLASS##_hostClassInit(&CLASS::rxInit)

// DXF form: a class whose objects live in drawings.
#define TSRX_DXF_DEFINE_MEMBERS(CLASS, PARENT, DWGVER, MAINTVER, PROXYFLAGS, DXFNAME, APP)     \
    static TsRxObject* CLASS##_pseudoConstructor() { return new CLASS; }                          \
    TSRX_DEFINE_MEMBERS_WITH_(CLASS, PARENT, DWGVER, MAINTVER, PROXYFLAGS,                         \
                              &CLASS##_pseudoConstructor, DXFNAME, APP)

// Constructible run-time class (no drawing name).
#define TSRX_CONS_DEFINE_MEMBERS(CLASS, PARENT)                                                    \
    static TsRxObject* CLASS##_pseudoConstructor() { return new CLASS; }                          \
    TSRX_DEFINE_MEMBERS_WITH_(CLASS, PARENT, 0, &CLASS##_pseudoConstructor)

// Abstract run-time class (no pseudo-constructor).
#define TSRX_NO_CONS_DEFINE_MEMBERS(CLASS, PARENT) TSRX_DEFINE_MEMBERS_WITH_(CLASS, PARENT, 0, nullptr)
