#pragma once
// A parametric feature: a node of the part's dependency graph whose compute
// makes or changes the part's body. Feature ids name features by reference and
// order them by name.
#include "app/FwRxClass.h"
#include "depmgr/TsFwDepNode.h"

#include <tsme/DbRef.h>

#include <string>

class TsFwFeature : public TsFwDepNode {
    FW_DECLARE_MEMBERS(TsFwFeature);

    TsFwFeature() = default;
    ~TsFwFeature() override = default;

    // The feature's name (never null).
    const char* name() const { return mName.c_str(); }
    void setName(const char* name);

private:
    std::string mName;
};

using DbRef__TsFwFeature = DbRef<TsFwFeature>;
using TsFwFeatureTsMeDbRefArray = DbRefTsMeValArray<TsFwFeature>;
