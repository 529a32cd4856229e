/*
 * Passes showing and hiding on to the loaded group's toolbar entry, counting each call that finds
 * one, changed or not.
 */
#include "KlvxToolbar.h"

#include "KlvxMenuGroup.h"
#include "src/MenuModel.h"

void KlvxToolbar::setVisible(bool visible)
{
    if (QitMenus::Group* g = QitMenus::loaded())
        if (QitMenus::Toolbar* t = g->toolbar(mName)) {
            t->visible = visible;
            ++t->visibilityCalls;
        }
}

bool KlvxToolbar::isVisible() const { return KlvxMenuGroup::isToolbarVisible(mName.c_str()) == 1; }
