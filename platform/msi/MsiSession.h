#pragma once
// An installer session: a package's properties and features, the installed states of the
// registered product's features, and the actions run so far.
#include "MsiObjects.h"
#include "MsiProductStore.h"

#include <map>
#include <memory>
#include <string>

struct MsiFeatureState {
    INSTALLSTATE installed = INSTALLSTATE_ABSENT;
    INSTALLSTATE action = INSTALLSTATE_UNKNOWN;   // no change requested
};

class MsiSession : public MsiObject {
public:
    // Opens a session over the package; the product named by its "ProductCode" property
    // gives the installed states when it is registered.
    static UINT open(const std::string& packagePath, std::shared_ptr<MsiSession>& out);
    // A session over a patch package for an installed product (the patch's actions run in it).
    static std::shared_ptr<MsiSession> forPatch(std::shared_ptr<MsiPackage> patch, const MsiProduct& product);

    std::shared_ptr<MsiPackage> database;
    std::map<std::string, std::string> properties;
    std::map<std::string, MsiFeatureState> features;
    bool rebootScheduled = false;
};
