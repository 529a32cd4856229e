#pragma once
// Modules loaded into the host: loading with dlopen, the entry messages, and which
// module is being called (script functions are defined for the module being called).
#include <tsrn/TsRxEntry.h>

#include <memory>
#include <string>
#include <vector>

class TsRnModule {
public:
    const std::string& name() const { return mName; }   // file name without folder
    const std::string& path() const { return mPath; }
    TsRxEntryPointFn entry() const { return mEntry; }
    // The application id this module is given (opaque to it).
    void* appId() { return this; }
    // Messages sent, in order (for tests and the LIST of modules).
    const std::vector<unsigned>& messages() const { return mMessages; }
    // What the module declared to the dynamic linker: that it is an application, and
    // that it stays loaded until the host ends.
    bool isApplication() const { return mApplication; }
    bool isLocked() const { return mLocked; }

private:
    friend class TsRnModules;
    friend class TsRxDynamicLinker;
    void setApplication(bool on) { mApplication = on; }
    void setLocked(bool on) { mLocked = on; }

    std::string mName, mPath;
    void* mHandle = nullptr;
    TsRxEntryPointFn mEntry = nullptr;
    std::vector<unsigned> mMessages;
    bool mApplication = false;
    bool mLocked = false;
};

class TsRnModules {
public:
    static TsRnModules& instance();

    // Loads a shared library, finds its entry and sends it kLoadModule, then
    // kDrawingLoaded for every open document. A relative name is looked up on the module
    // search path (the support paths). Null with a message in error on failure.
    TsRnModule* load(const std::string& file, std::string* error = nullptr);
    // Adds a module whose entry is already in the process (tests), then the same
    // messages as load.
    TsRnModule* loadEntry(const std::string& name, TsRxEntryPointFn entry);
    // Sends kUnloadModule and forgets the module (the library stays mapped so that
    // code it left behind stays callable). False when it is not loaded.
    bool unload(const std::string& name);
    // A request to unload from a script: refused (false, with the reason in error) when
    // the module is not loaded or has locked itself loaded.
    bool requestUnload(const std::string& name, std::string* error = nullptr);
    // Unloads every module, last loaded first.
    void unloadAll();

    TsRnModule* find(const std::string& name) const;
    std::vector<TsRnModule*> modules() const;

    // Sends a message to one module (sets the module being called around the call).
    int send(TsRnModule* module, unsigned msg);
    // Sends a message to every module, in load order.
    void sendAll(unsigned msg);

    // The module whose entry is running now (null outside entry calls).
    TsRnModule* current() const { return mCurrent; }
    void setCurrent(TsRnModule* m) { mCurrent = m; }

private:
    // Takes the module in and sends it the load messages.
    TsRnModule* adopt(std::unique_ptr<TsRnModule> m);

    std::vector<std::unique_ptr<TsRnModule>> mModules;
    TsRnModule* mCurrent = nullptr;
};
