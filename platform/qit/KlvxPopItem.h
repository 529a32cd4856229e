#pragma once
// An item of a popup menu (see KlvxMenuGroup): enabled or greyed out, and
// possibly the head of a submenu.
class KlvxPopup;
namespace QitMenus {
struct Node;
}

class KlvxPopItem {
public:
    explicit KlvxPopItem(QitMenus::Node* node) : mNode(node) {}

    // The submenu under the item, a new popup that the caller deletes; null
    // when the item heads none.
    KlvxPopup* SubMenu() const;
    void setEnable(bool enable);
    bool isEnabled() const;

private:
    QitMenus::Node* mNode;
};
