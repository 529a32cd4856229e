#include "feature/FwArrayCopyOwner.h"

#include "depmgr/TsFwDepNode.h"

#include <tsme/TsMeDGrNode.h>

namespace FwArrayCopy {
namespace {
Finder gFinder = nullptr;
}

void setFinder(Finder finder) { gFinder = finder; }

TsDbObjectId arrayOf(const TsDbObjectId& node)
{
    const auto* n = TsFwDepNode::cast(tsmePeekObject(node));
    if (gFinder == nullptr || n == nullptr || !n->isInArray())
        return TsDbObjectId();
    return gFinder(node);
}
} // namespace FwArrayCopy
