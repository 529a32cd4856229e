#pragma once
// The tracking rule of a copy back from a path's input into the path: every node
// class that keeps its identity through an edit maps its input node this way.
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPointGraph.h"

#include <tsme/TsMeDirectedGraph.h>

#include <new>

namespace FwNodeTracking {
// The counterpart of an input node in the path's graph: the node it was copied from,
// or a new one of class T when it was inserted, changed its kind to one the tracked
// node is not, or its tracked node is gone. 1000 without a tracking attribute.
template <class T>
int trackedNode(const TsMeDirectedGraphOperation& op, const TsMeDirectedGraphNode& source,
                TsMeDirectedGraphNode*& out)
{
    out = nullptr;
    const TsMeDirectedGraph* g = op.graph();
    if (g == nullptr || !g->isKindOf(TsFwPointListDAG::desc()) || op.toGraph() == nullptr)
        return TsMeDGr::eRefused;
    const TsFwTrackingGNodeAttrib* tracking = static_cast<const TsFwPointListDAG*>(g)->trackingOf(&source);
    if (tracking == nullptr)
        return TsMeDGr::eRefused;
    TsMeDirectedGraphNode* tracked = tracking->trackedNode();
    if (tracking->isFlagSet(TsFwTrackingGNodeAttrib::kInserted) || tracked == nullptr ||
        !op.toGraph()->contains(tracked) || !tracked->isKindOf(T::desc())) {
        out = new (std::nothrow) T();
        return out != nullptr ? 0 : TsMeDGr::eRefused;
    }
    out = tracked;
    return 0;
}
} // namespace FwNodeTracking
