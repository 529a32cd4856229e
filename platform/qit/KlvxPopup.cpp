/*
 * Finds items by name and keeps a wrapper for each one it hands out.
 */
#include "KlvxPopup.h"

#include "KlvxPopItem.h"
#include "src/MenuModel.h"

KlvxPopup::KlvxPopup(QitMenus::Node* node) : mNode(node) {}
KlvxPopup::~KlvxPopup() = default;

KlvxPopItem* KlvxPopup::PopItem(const char* name, bool)
{
    QitMenus::Node* item = mNode && name ? mNode->child(name) : nullptr;
    if (!item)
        return nullptr;
    // Held by pointer, so items handed out earlier stay put when the vector grows.
    mItems.push_back(std::make_unique<KlvxPopItem>(item));
    return mItems.back().get();
}
