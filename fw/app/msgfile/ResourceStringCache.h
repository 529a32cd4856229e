#pragma once
// Texts of the module's resource library string table by string id, cached for the
// process. A missing string answers a shared empty text and is not cached, so a
// later call tries the string table again. This is what the application object's
// getMessage answers.
#include <string>

class ResourceStringCache {
public:
    // Loads one string of the resource library; empty when it has none.
    using Loader = std::string (*)(unsigned id);

    static const std::string& get(unsigned id);
    static void setLoader(Loader loader);
    // Forgets every cached text (module unload).
    static void clear();
};
