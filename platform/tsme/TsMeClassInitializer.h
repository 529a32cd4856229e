#pragma once
#include <vector>

// One static object per registered class of a module, built during the
// module's static initialisation. The engine library keeps every initialiser
// that exists; initTsMeClasses runs the ones not yet claimed by an application
// and claims them for it, removeTsMeClasses undoes those of an application.
class TsMeClassInitializer {
public:
    using InitFn = void (*)();
    using NameFn = const char* (*)();

    TsMeClassInitializer(InitFn init, InitFn uninit, NameFn className, NameFn parentName);
    ~TsMeClassInitializer();
    TsMeClassInitializer(const TsMeClassInitializer&) = delete;
    TsMeClassInitializer& operator=(const TsMeClassInitializer&) = delete;

    const char* className() const { return mClassName ? mClassName() : nullptr; }
    const char* parentName() const { return mParentName ? mParentName() : nullptr; }
    // Application that claimed the initialiser, or null while unclaimed.
    const char* application() const;

private:
    friend void initTsMeClasses(const char*);
    friend void removeTsMeClasses(const char*);
    InitFn mInit;
    InitFn mUninit;
    NameFn mClassName;
    NameFn mParentName;
    int mApp = -1; // index into the engine's application names; -1 unclaimed
};

// Runs, parents before children, the init functions of every unclaimed
// initialiser and claims them for `appName`.
void initTsMeClasses(const char* appName);
// Runs, in reverse order of initialisation, the uninit functions of the
// initialisers claimed for `appName` and releases them.
void removeTsMeClasses(const char* appName);
// Number of initialisers that exist, and of those claimed for `appName`.
int tsmeClassInitializerCount(const char* appName = nullptr);
// The initialisers claimed for `appName` in the order they ran (every one that
// exists when `appName` is null).
std::vector<const TsMeClassInitializer*> tsmeClassInitializers(const char* appName = nullptr);
