/*
 * Loads modules, from shared libraries or from entry functions in the process, and passes host
 * messages to them. Both ways of loading end in adopt, which lists the module, sends it
 * kLoadModule and then has the open drawings announced to it. Unloading sends kUnloadModule while
 * the module is still listed, and drops it afterwards. Messages go through send, which also tracks
 * which module is running.
 */
#include <tsrn/TsRnModules.h>
#include <tsrn/TsEdFindFile.h>

#include <dlfcn.h>

#include <algorithm>

TsRnModules& TsRnModules::instance()
{
    static TsRnModules m;
    return m;
}

namespace {
// A path without '/' is its own base name.
std::string baseName(const std::string& path)
{
    const auto s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}
} // namespace

// The document manager sends kDrawingLoaded for every open document; it is linked in
// the same library.
void tsrnSendDrawingLoadedToModule(TsRnModule* module);
void tsrnForgetModuleFunctions(TsRnModule* module);

// Returns null with a reason in error when the module is refused. The library is closed again if
// it lacks the entry point or reports another interface version.
TsRnModule* TsRnModules::load(const std::string& file, std::string* error)
{
    std::string path = file;
    // Only a bare file name is searched for. If the support path does not have it, it goes to
    // dlopen as given, which then uses the system's library search.
    if (file.find('/') == std::string::npos) {
        std::string found;
        if (tsrnFindOnSupportPath(file, found))
            path = found;
    }
    // Modules are told apart by base name alone, so "a/tools.so" and "b/tools.so" cannot be loaded
    // together.
    if (find(baseName(path)) != nullptr) {
        if (error)
            *error = "module " + baseName(path) + " is already loaded";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_GLOBAL
    // offers the module's symbols to libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        if (error) {
            const char* e = dlerror();
            *error = "cannot load module " + file + ": " + (e ? e : "unknown error");
        }
        return nullptr;
    }
    auto entry = reinterpret_cast<TsRxEntryPointFn>(dlsym(handle, TSRX_ENTRY_POINT_NAME));
    if (entry == nullptr) {
        dlclose(handle);
        if (error)
            *error = "module " + file + " has no entry " TSRX_ENTRY_POINT_NAME;
        return nullptr;
    }
    // The version function is optional: a module that does not export it is accepted unchecked.
    if (auto version = reinterpret_cast<TsRxApiVersionFn>(dlsym(handle, TSRX_API_VERSION_NAME))) {
        const int v = version();
        if (v != TSRX_API_VERSION) {
            dlclose(handle);
            if (error)
                *error = "module " + file + " was built for host interface version " + std::to_string(v) +
                         ", this host has " + std::to_string(TSRX_API_VERSION);
            return nullptr;
        }
    }
    auto m = std::make_unique<TsRnModule>();
    m->mName = baseName(path);
    m->mPath = path;
    m->mHandle = handle;
    m->mEntry = entry;
    return adopt(std::move(m));
}

// For a module whose code is already in the process: there is no library to open, and the name
// serves as path too.
TsRnModule* TsRnModules::loadEntry(const std::string& name, TsRxEntryPointFn entry)
{
    if (entry == nullptr || find(name) != nullptr)
        return nullptr;
    auto m = std::make_unique<TsRnModule>();
    m->mName = name;
    m->mPath = name;
    m->mEntry = entry;
    return adopt(std::move(m));
}

TsRnModule* TsRnModules::adopt(std::unique_ptr<TsRnModule> m)
{
    TsRnModule* raw = m.get();
    // Listed before the first message, so the module can be found by name while its entry handles
    // kLoadModule.
    mModules.push_back(std::move(m));
    send(raw, TsRx::kLoadModule);
    tsrnSendDrawingLoadedToModule(raw);
    return raw;
}

bool TsRnModules::requestUnload(const std::string& name, std::string* error)
{
    // The lock is honoured only here; unload and unloadAll do not look at it.
    const TsRnModule* m = find(name);
    if (m == nullptr || m->isLocked()) {
        if (error)
            *error = m == nullptr ? "no module " + name : "module " + name + " is locked and stays loaded";
        return false;
    }
    return unload(name);
}

bool TsRnModules::unload(const std::string& name)
{
    auto it = std::find_if(mModules.begin(), mModules.end(), [&](const auto& m) { return m->mName == name; });
    if (it == mModules.end())
        return false;
    // The entry has to run while the module object still exists, so the message comes before the
    // erase.
    send(it->get(), TsRx::kUnloadModule);
    // Functions the module left defined can no longer reach it.
    tsrnForgetModuleFunctions(it->get());
    mModules.erase(it);
    return true;
}

void TsRnModules::unloadAll()
{
    // Last loaded goes first, so a module leaves before those it was loaded on top of.
    while (!mModules.empty())
        unload(mModules.back()->mName);
}

TsRnModule* TsRnModules::find(const std::string& name) const
{
    for (const auto& m : mModules)
        if (m->mName == name)
            return m.get();
    return nullptr;
}

std::vector<TsRnModule*> TsRnModules::modules() const
{
    std::vector<TsRnModule*> r;
    for (const auto& m : mModules)
        r.push_back(m.get());
    return r;
}

int TsRnModules::send(TsRnModule* module, unsigned msg)
{
    if (module == nullptr || module->mEntry == nullptr)
        return -1;
    // Noted before the call, so the record has the message even while the entry is still running.
    module->mMessages.push_back(msg);
    // Calls can nest: if module A's entry loads module B, B is current during its own messages and
    // A is again afterwards.
    TsRnModule* saved = mCurrent;
    mCurrent = module;
    const int rc = module->mEntry(msg, module->appId());
    mCurrent = saved;
    return rc;
}

void TsRnModules::sendAll(unsigned msg)
{
    // Loops over a copy of the list, so a module loaded by one of these calls does not disturb the
    // loop and does not get this message.
    for (TsRnModule* m : modules())
        send(m, msg);
}
