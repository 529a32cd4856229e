/*
 * Builds the session that property and feature calls work on, either from a package joined with
 * what the store knows of its product, or from a patch and the product it changes.
 */
#include "MsiSession.h"

UINT MsiSession::open(const std::string& packagePath, std::shared_ptr<MsiSession>& out)
{
    std::shared_ptr<MsiPackage> package;
    const UINT rc = MsiPackage::open(packagePath, package);
    if (rc != ERROR_SUCCESS)
        return rc;
    auto s = std::make_shared<MsiSession>();
    s->database = package;
    s->properties = package->properties();
    MsiProduct product;
    // A package without a ProductCode gets an empty entry here, which load refuses; its features
    // then keep their default state.
    const bool registered = MsiProductStore::load(s->properties["ProductCode"], product);
    for (const std::string& f : package->features()) {
        MsiFeatureState st;
        if (registered && product.features.count(f))
            st.installed = product.features[f];
        s->features[f] = st;
    }
    out = std::move(s);
    return ERROR_SUCCESS;
}

std::shared_ptr<MsiSession> MsiSession::forPatch(std::shared_ptr<MsiPackage> patch, const MsiProduct& product)
{
    auto s = std::make_shared<MsiSession>();
    s->database = std::move(patch);
    s->properties["ProductCode"] = product.code;
    s->properties["ProductName"] = product.name;
    s->properties["ProductVersion"] = product.version;
    // Features come from the installed product, not from the patch, so actions see what is there
    // before patching.
    for (const auto& [name, state] : product.features)
        s->features[name].installed = state;
    return s;
}
