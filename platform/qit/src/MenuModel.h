#pragma once
// The loaded menus the menu classes look at: one process-wide menu group, a
// tree of named items with an enabled flag each, and a count of the enable
// calls made on them; the group's toolbars with their visibility.
#include <memory>
#include <string>
#include <vector>

namespace QitMenus {

struct Node {
    std::string name;
    bool enabled = true;
    std::vector<std::unique_ptr<Node>> items;

    Node* child(const std::string& n) const;
    Node& childOrNew(const std::string& n);
};

struct Toolbar {
    std::string name;
    bool visible = false;
    long visibilityCalls = 0;
};

struct Group {
    std::string name;
    Node root; // its items are the popups
    long enableCalls = 0;
    std::vector<std::unique_ptr<Toolbar>> toolbars;

    Toolbar* toolbar(const std::string& n) const;
};

// The loaded group; null when none is loaded.
Group* loaded();
void setLoaded(std::unique_ptr<Group> group);

} // namespace QitMenus
