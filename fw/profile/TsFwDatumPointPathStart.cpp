/*
 * Places a work point where a 2D path starts and keeps track of hiding it. The path is found among
 * the predecessors in the dependency graph, and the flag makes hiding and restoring a matched
 * pair.
 */
#include "profile/TsFwDatumPointPathStart.h"

#include "profile/TsFwPath2d.h"

#include <gkr/geometry.h>

FW_DEFINE_DATABASE(TsFwDatumPointPathStart, TsFwDatumPoint, "FWDATUMPOINTPATHSTART")

bool TsFwDatumPointPathStart::placedPoint(position& out) const
{
    TsMeDGrNodeTsMeDbRefArray preds;
    getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, preds);
    for (int i = 0; i < preds.length(); ++i) {
        // The first path among the predecessors decides; when it gives no start, no other is
        // tried.
        if (TsFwPath2d::cast(tsmePeekObject(preds[i].id())) == nullptr)
            continue;
        DbRef<TsFwPath2d> path(preds[i].id(), TsDb::kForWrite);
        return path.isOpen() && path->getPathStart(out, nullptr) == Fw::eOk;
    }
    return false;
}

void TsFwDatumPointPathStart::suppressVisibility()
{
    if (isFlagBitOn(kVisibilitySuppressed))
        return;
    backup();
    setFlagBitOn(kVisibilitySuppressed);
    makeInvisible();
}

void TsFwDatumPointPathStart::restoreSuppressedVisibility()
{
    if (!isFlagBitOn(kVisibilitySuppressed))
        return;
    backup();
    setFlagBitOff(kVisibilitySuppressed);
    makeVisible();
}
