#pragma once
// A toolbar of the product's menu group (see KlvxMenuGroup). Headless, nothing
// is drawn: showing and hiding is recorded on the loaded group and read back
// with KlvxMenuGroup::isToolbarVisible. The toolbar is found by its name at
// each call, so it does nothing once the group it came from is unloaded.
#include <string>

class KlvxToolbar {
public:
    explicit KlvxToolbar(std::string name) : mName(std::move(name)) {}

    const std::string& name() const { return mName; }
    void setVisible(bool visible);
    bool isVisible() const;

private:
    std::string mName;
};
