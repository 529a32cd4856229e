/*
 * Keeps two registered callbacks and forwards array queries to them, answering null or an empty
 * list until they are set.
 */
#include "feature/FwArrayCopyOwner.h"

#include "depmgr/TsFwDepNode.h"

#include <tsme/TsMeDGrNode.h>

namespace FwArrayCopy {
namespace {
Finder gFinder = nullptr;
CopyLister gLister = nullptr;
} // namespace

void setFinder(Finder finder) { gFinder = finder; }

TsDbObjectId arrayOf(const TsDbObjectId& node)
{
    // Nodes not marked as in an array are turned away here, without calling the finder.
    const auto* n = TsFwDepNode::cast(tsmePeekObject(node));
    if (gFinder == nullptr || n == nullptr || !n->isInArray())
        return TsDbObjectId();
    return gFinder(node);
}

void setCopyLister(CopyLister lister) { gLister = lister; }

std::vector<ArrayedCopy> arrayedCopies(const TsDbObjectId& part, const char* className)
{
    std::vector<ArrayedCopy> out;
    if (gLister != nullptr && !part.isNull())
        gLister(part, className, out);
    return out;
}
} // namespace FwArrayCopy
