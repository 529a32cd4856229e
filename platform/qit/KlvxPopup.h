#pragma once
// A popup menu of the product's menu group (see KlvxMenuGroup): its items by
// name. The items it hands out belong to it.
#include <memory>
#include <vector>

class KlvxPopItem;
namespace QitMenus {
struct Node;
}

class KlvxPopup {
public:
    explicit KlvxPopup(QitMenus::Node* node);
    ~KlvxPopup();
    KlvxPopup(const KlvxPopup&) = delete;
    KlvxPopup& operator=(const KlvxPopup&) = delete;

    // An item by name (byId: the name is the item's id name, the only lookup
    // offered); null when the popup has none of that name.
    KlvxPopItem* PopItem(const char* name, bool byId);

private:
    QitMenus::Node* mNode;
    std::vector<std::unique_ptr<KlvxPopItem>> mItems;
};
