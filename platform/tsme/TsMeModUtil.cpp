/*
 * Loads numbered shared libraries with dlopen and keeps their handles in one process-wide map,
 * which the load, unload and query calls consult. The file path is worked out when a load needs
 * it, so changing the directory later leaves modules already loaded alone. Loading and unloading
 * module 0 also publishes and withdraws the engine's service entry.
 */
#include "TsMeModUtil.h"
#include "TsMeServiceRegistry.h"

#include <dlfcn.h>
#include <cstdlib>
#include <map>

namespace {

std::map<int, void*>& loadedModules()
{
    static std::map<int, void*> modules;
    return modules;
}

std::string& directoryOverride()
{
    static std::string dir;
    return dir;
}

std::string ownDirectory()
{
    Dl_info info{};
    // Looking up the address of a function compiled here yields the path of the binary that holds
    // this code.
    if (dladdr(reinterpret_cast<void*>(&TsMeModUtil::moduleDirectory), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        auto slash = path.find_last_of('/');
        if (slash != std::string::npos)
            return path.substr(0, slash);
    }
    return ".";
}

// Module 0 is the engine's own service module: while it is loaded the engine's
// service entry "TsMeServices" exists in the host's service dictionary.
constexpr int kEngineServiceModule = 0;

} // namespace

void TsMeModUtil::setModuleDirectory(const std::string& dir) { directoryOverride() = dir; }

std::string TsMeModUtil::moduleDirectory()
{
    // The override wins over the environment variable, and an empty string in either counts as not
    // set.
    if (!directoryOverride().empty())
        return directoryOverride();
    if (const char* env = std::getenv("FW_TSME_MODULE_DIR"); env && *env)
        return env;
    return ownDirectory();
}

std::string TsMeModUtil::moduleFileName(int id)
{
    return moduleDirectory() + "/libtsmesib" + std::to_string(id) + ".so";
}

bool TsMeModUtil::loadModule(int id)
{
    if (id < 0)
        return false;
    auto& modules = loadedModules();
    if (modules.count(id))
        return true;
    void* handle = dlopen(moduleFileName(id).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    using IdFn = int (*)();
    auto siblingId = reinterpret_cast<IdFn>(dlsym(handle, "tsmeSiblingId"));
    // The library must confirm its number: if the file for 3 answers 4, it is closed and never
    // enters the map.
    if (!siblingId || siblingId() != id) {
        dlclose(handle);
        return false;
    }
    modules[id] = handle;
    if (id == kEngineServiceModule)
        TsMeServiceRegistry::publishEngineServiceEntry(true);
    return true;
}

bool TsMeModUtil::unloadModule(int id)
{
    auto& modules = loadedModules();
    auto it = modules.find(id);
    if (it == modules.end())
        return false;
    // The entry is withdrawn before dlclose, while the module's code is still mapped.
    if (id == kEngineServiceModule)
        TsMeServiceRegistry::publishEngineServiceEntry(false);
    dlclose(it->second);
    modules.erase(it);
    return true;
}

bool TsMeModUtil::isModuleLoaded(int id) { return loadedModules().count(id) != 0; }

bool TsMeModUtil::isModuleAvailable(int id)
{
    auto it = loadedModules().find(id);
    if (it == loadedModules().end())
        return false;
    using AvailFn = int (*)();
    // Asked afresh on each call, so the answer may change while the module stays loaded.
    auto available = reinterpret_cast<AvailFn>(dlsym(it->second, "tsmeSiblingAvailable"));
    return available && available() != 0;
}
