/*
 * Switches a menu node on or off and counts each call on the loaded group, even one that changes
 * nothing.
 */
#include "KlvxPopItem.h"

#include "KlvxPopup.h"
#include "src/MenuModel.h"

KlvxPopup* KlvxPopItem::SubMenu() const { return mNode->items.empty() ? nullptr : new KlvxPopup(mNode); }

void KlvxPopItem::setEnable(bool enable)
{
    mNode->enabled = enable;
    if (QitMenus::Group* g = QitMenus::loaded())
        ++g->enableCalls;
}

bool KlvxPopItem::isEnabled() const { return mNode->enabled; }
