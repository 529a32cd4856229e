#pragma once
// Run-time class registration of the module's classes. Every registered class
// declares its members with FW_DECLARE_MEMBERS and defines them with one of the
// FW_DEFINE_* forms, which also build the class's static initialiser; the
// engine library runs all initialisers at load (initTsMeClasses) and undoes
// them at unload (removeTsMeClasses).
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeClassInitializer.h>

// Application name the module's database classes are registered under.
#define FW_APP_NAME "FormwellServices"

namespace FwRx {
// Guarded registration, step 1: true when the class is registered already (or
// another class holds the name, which aborts the host with "Class mismatch").
bool alreadyRegistered(TsRxClass* gpDesc, const char* className);
// Descriptor lookup: the cached descriptor, else the one of the class
// dictionary (cached when found).
TsRxClass* lookup(TsRxClass*& gpDesc, const char* className);
// Type-safe conversion test: true when `object` may be seen as `cls`.
bool castable(const TsRxObject* object, const TsRxClass* cls);
// Removal: deletes the class's descriptor; gpDesc keeps its value.
void remove(TsRxClass* desc);

} // namespace FwRx

#define FW_DECLARE_MEMBERS(CLASS)                                                          \
public:                                                                                    \
    static TsRxClass* gpDesc;                                                              \
    static TsRxClass* desc();                                                              \
    static CLASS* cast(const TsRxObject* p)                                                \
    {                                                                                      \
        /* dynamic_cast: an object without a run-time class passes the class test */  \
        /* and is converted only when it really is a CLASS. */                           \
        return FwRx::castable(p, CLASS::desc()) ? dynamic_cast<CLASS*>(const_cast<TsRxObject*>(p)) \
                                                 : nullptr;                                \
    }                                                                                      \
    TsRxClass* isA() const override;                                                       \
    static void rxInit()

// Database classes also offer registration with an application-name-change callback.
#define FW_DECLARE_DATABASE_MEMBERS(CLASS)                                                 \
    FW_DECLARE_MEMBERS(CLASS);                                                             \
    static void rxInit(TsRxAppNameChangeFunc appNameChange)

#define FW_RX_COMMON_(CLASS)                                                               \
    TsRxClass* CLASS::gpDesc = nullptr;                                                    \
    TsRxClass* CLASS::desc() { return FwRx::lookup(gpDesc, #CLASS); }                      \
    TsRxClass* CLASS::isA() const { return CLASS::desc(); }

#define FW_RX_INITIALIZER_(CLASS, PARENT)                                                  \
    static void CLASS##_rxUninit() { FwRx::remove(CLASS::desc()); }                        \
    FW_RX_INITIALIZER_OBJECT_(CLASS, PARENT)

#define FW_RX_INITIALIZER_OBJECT_(CLASS, PARENT)                                           \
    static const char* CLASS##_rxName() { return #CLASS; }                                 \
    static const char* CLASS##_rxParentName() { return #PARENT; }                          \
    static TsMeClassInitializer CLASS##_classInitializer(&CLASS::rxInit, &CLASS##_rxUninit, \
                                                         &CLASS##_rxName, &CLASS##_rxParentName);

#define FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                   \
    static TsRxObject* CLASS##_pseudoConstructor() { return new CLASS; }

// Database form: long registration, guarded.
#define FW_DEFINE_DATABASE_APP(CLASS, PARENT, DXFNAME, APPNAME)                            \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    void CLASS::rxInit(TsRxAppNameChangeFunc appNameChange)                                \
    {                                                                                      \
        if (FwRx::alreadyRegistered(gpDesc, #CLASS))                                       \
            return;                                                                        \
        gpDesc = newTsRxClass(#CLASS, #PARENT, 25, 0, 0, &CLASS##_pseudoConstructor, DXFNAME, \
                              APPNAME, appNameChange);                                     \
    }                                                                                      \
    void CLASS::rxInit() { CLASS::rxInit(static_cast<TsRxAppNameChangeFunc>(nullptr)); }   \
    FW_RX_INITIALIZER_(CLASS, PARENT)

#define FW_DEFINE_DATABASE(CLASS, PARENT, DXFNAME) FW_DEFINE_DATABASE_APP(CLASS, PARENT, DXFNAME, FW_APP_NAME)

// Unguarded form: short registration, never consults the class dictionary.
#define FW_DEFINE_UNGUARDED(CLASS, PARENT, DXFNAME)                                        \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    void CLASS::rxInit()                                                                   \
    {                                                                                      \
        if (gpDesc)                                                                        \
            return;                                                                        \
        gpDesc = newTsRxClass(#CLASS, #PARENT, 0, &CLASS##_pseudoConstructor, DXFNAME, FW_APP_NAME); \
    }                                                                                      \
    /* Unload also forgets the descriptor, so that a later load registers the class again. */ \
    static void CLASS##_rxUninit()                                                         \
    {                                                                                      \
        FwRx::remove(CLASS::desc());                                                       \
        CLASS::gpDesc = nullptr;                                                           \
    }                                                                                      \
    FW_RX_INITIALIZER_OBJECT_(CLASS, PARENT)

#define FW_RX_SHORT_GUARDED_(CLASS, PARENT, PROXY, CTOR)                                   \
    void CLASS::rxInit()                                                                   \
    {                                                                                      \
        if (FwRx::alreadyRegistered(gpDesc, #CLASS))                                       \
            return;                                                                        \
        gpDesc = newTsRxClass(#CLASS, #PARENT, PROXY, CTOR, nullptr, nullptr);             \
    }

// Run-time form: short registration, guarded, no pseudo-constructor.
#define FW_DEFINE_RUNTIME(CLASS, PARENT)                                                   \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_SHORT_GUARDED_(CLASS, PARENT, 0, nullptr)                                        \
    FW_RX_INITIALIZER_(CLASS, PARENT)

// Constructible form: short registration, guarded, with a pseudo-constructor.
#define FW_DEFINE_CONSTRUCTIBLE(CLASS, PARENT)                                             \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    FW_RX_SHORT_GUARDED_(CLASS, PARENT, 0, &CLASS##_pseudoConstructor)                     \
    FW_RX_INITIALIZER_(CLASS, PARENT)

// Drawing-view extension form: as constructible, with proxy flags 1.
#define FW_DEFINE_DRAWING_VIEW_EXTENSION(CLASS, PARENT)                                    \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    FW_RX_SHORT_GUARDED_(CLASS, PARENT, 1, &CLASS##_pseudoConstructor)                     \
    FW_RX_INITIALIZER_(CLASS, PARENT)

// Classes with a registration operation but no class initialiser: nothing in
// the module registers them; desc finds a descriptor only if something else did.
#define FW_DEFINE_CONSTRUCTIBLE_NO_INITIALIZER(CLASS, PARENT)                              \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    FW_RX_SHORT_GUARDED_(CLASS, PARENT, 0, &CLASS##_pseudoConstructor)

#define FW_DEFINE_RUNTIME_NO_INITIALIZER(CLASS, PARENT)                                    \
    FW_RX_COMMON_(CLASS)                                                                   \
    FW_RX_SHORT_GUARDED_(CLASS, PARENT, 0, nullptr)
