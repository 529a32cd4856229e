/*
 * Owns the process's one menu group and finds nodes and toolbars by exact name; the first of equal
 * names wins.
 */
#include "MenuModel.h"

namespace QitMenus {
namespace {
std::unique_ptr<Group> gLoaded;
}

Node* Node::child(const std::string& n) const
{
    for (const auto& item : items)
        if (item->name == n)
            return item.get();
    return nullptr;
}

Node& Node::childOrNew(const std::string& n)
{
    if (Node* c = child(n))
        return *c;
    items.push_back(std::make_unique<Node>());
    items.back()->name = n;
    return *items.back();
}

Toolbar* Group::toolbar(const std::string& n) const
{
    for (const auto& t : toolbars)
        if (t->name == n)
            return t.get();
    return nullptr;
}

Group* loaded() { return gLoaded.get(); }
// Destroys the previous group, so pointers obtained from it through loaded(), child() or toolbar()
// dangle afterwards.
void setLoaded(std::unique_ptr<Group> group) { gLoaded = std::move(group); }

} // namespace QitMenus
