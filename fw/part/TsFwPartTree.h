#pragma once
// The browser's part tree: a tree of TsFwPartTreeNode objects.
#include "app/FwRxClass.h"

#include <tsme/TsMeTree.h>

class TsFwPartTree : public TsMeTree {
    FW_DECLARE_MEMBERS(TsFwPartTree);

    TsFwPartTree() = default;
    ~TsFwPartTree() override = default;
};
