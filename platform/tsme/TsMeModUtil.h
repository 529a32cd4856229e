#pragma once
#include <string>

// Sibling modules of the product family, addressed by number. Module n is the
// shared library "libtsmesib<n>.so", looked up in the module directory (the
// folder of the engine library itself unless FW_TSME_MODULE_DIR or
// setModuleDirectory says otherwise). A module is available once it is loaded
// and its entry "tsmeSiblingAvailable" answers non-zero.
class TsMeModUtil {
public:
    // Loads module `id` (again a no-op when loaded); true on success.
    static bool loadModule(int id);
    // Unloads module `id`; true when it was loaded.
    static bool unloadModule(int id);
    static bool isModuleAvailable(int id);
    static bool isModuleLoaded(int id);

    static void setModuleDirectory(const std::string& dir); // empty: default
    static std::string moduleDirectory();
    static std::string moduleFileName(int id);
};
