#pragma once
// The loaded menus the menu classes look at: one process-wide menu group, a
// tree of named items with an enabled flag each, and a count of the enable
// calls made on them.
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

struct Group {
    std::string name;
    Node root; // its items are the popups
    long enableCalls = 0;
};

// The loaded group; null when none is loaded.
Group* loaded();
void setLoaded(std::unique_ptr<Group> group);

} // namespace QitMenus
