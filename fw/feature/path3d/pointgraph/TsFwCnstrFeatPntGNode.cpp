/*
 * Holds a path point at the position of a work point and keeps the path's dependency on that work
 * point in step while nodes are copied, resolved and removed. featurePoint reads the position for
 * both bindToFeature and evaluate; evaluate also moves it into the frame of a parametric graph.
 * Several nodes may share one work point while the path has a single edge to it, so replicate and
 * disconnectAndErase ask tiedElsewhere before they touch that edge.
 */
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"

#include "feature/TsFwFeature.h"
#include "feature/path3d/pointgraph/FwNodeTracking.h"
#include "feature/path3d/pointgraph/TsFwPointGraph.h"
#include "feature/work/TsFwDatumPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/position.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>

#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwCnstrFeatPntGNode, TsFwConstrainedPositionGNode, "FWCNSTRFEATPNTGNODE")

using Op = TsMeDirectedGraphOperation;

namespace {
// The filer keeps its own error state, so one look at it after the fields are filed covers the
// calls before it.
int filed(const TsDbDwgFiler* filer) { return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord; }

const TsFwPointListDAG* pointGraph(const TsMeDirectedGraph* g)
{
    // Null stands for both a missing graph and one of another class, so callers need a single test
    // before they use the result.
    return g != nullptr && g->isKindOf(TsFwPointListDAG::desc()) ? static_cast<const TsFwPointListDAG*>(g) : nullptr;
}
// Whether another node of the graph is tied to the same work point: the path's
// dependency on it is one edge, made by the first and kept while one is left.
bool tiedElsewhere(const TsMeDirectedGraph* g, const TsFwCnstrFeatPntGNode* self, const TsDbObjectId& id)
{
    if (g == nullptr || id.isNull())
        return false;
    for (const TsMeDirectedGraphNode* n : g->getGraphNodes()) {
        // The node itself is skipped, otherwise its own tie would answer for the others and the
        // edge would not be made or dropped.
        if (n == self || !n->isKindOf(TsFwCnstrFeatPntGNode::desc()))
            continue;
        DbRef<TsFwFeature> f;
        static_cast<const TsFwCnstrFeatPntGNode*>(n)->getFeature(f);
        if (f.id() == id)
            return true;
    }
    return false;
}
} // namespace

bool TsFwCnstrFeatPntGNode::featurePoint(const DbRef<TsFwFeature>& feature, TsGePoint3d& out)
{
    const TsDbObject* obj = feature.isNull() ? nullptr : tsmePeekObject(feature.id());
    if (obj == nullptr)
        return false;
    ::position p;
    bool ok = false;
    // Both kinds give their point with the feature-array instance being computed
    // applied (unless the work point is itself a member of the array), so the
    // instance transform is not applied a second time here.
    if (obj->isKindOf(TsFwWorkPointSketch::desc()))
        ok = static_cast<const TsFwWorkPointSketch*>(obj)->getPoint(p);
    else if (obj->isKindOf(TsFwDatumPoint::desc()))
        ok = static_cast<const TsFwDatumPoint*>(obj)->getPoint(p);
    if (!ok || !std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
        return false;
    out = TsGePoint3d(p.x(), p.y(), p.z());
    return true;
}

Fw::Status TsFwCnstrFeatPntGNode::bindToFeature(const DbRef<TsFwFeature>& feature)
{
    TsGePoint3d p;
    // The point is read before a member is written, which is what leaves the node unchanged on
    // failure.
    if (!featurePoint(feature, p))
        return Fw::eGenericError;
    // Only the node's own fields change here; the dependency edge follows in replicate, when the
    // input is copied back into the path.
    mFeature = feature;
    mPrevious = mPosition;
    mPosition = p;
    return Fw::eOk;
}

int TsFwCnstrFeatPntGNode::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsFwConstrainedPositionGNode::writeTo(filer, op); st != 0)
        return st;
    // The reference follows the base fields under the same test in readFrom; both sides must agree
    // or the record is read out of step.
    if (ownFieldsFiled(filer))
        mFeature.dwgOutFields(filer);
    return filed(filer);
}

int TsFwCnstrFeatPntGNode::readFrom(TsDbDwgFiler* filer, Op& op)
{
    if (int st = TsFwConstrainedPositionGNode::readFrom(filer, op); st != 0)
        return st;
    if (ownFieldsFiled(filer))
        mFeature.dwgInFields(filer);
    return filed(filer);
}

int TsFwCnstrFeatPntGNode::replicate(Op& op, DGrNodeResolveDb* db, const TsMeDirectedGraphNode& source)
{
    // Remembered before the copy overwrites it: the copy back compares old and new to decide which
    // edge to drop.
    const DbRef<TsFwFeature> before = mFeature;
    TsFwConstrainedPositionGNode::replicate(op, db, source);
    const auto& from = static_cast<const TsFwCnstrFeatPntGNode&>(source);
    switch (op.operation()) {
    case Op::kToInput:
        // An input node just names the same feature; no dependency is made for it.
        mFeature = from.mFeature;
        return 0;
    case Op::kReplicate:
        // The copied node must point to the counterpart of the feature, which only the resolver
        // can supply, so a null or unreachable feature ends the copy here.
        if (from.mFeature.isNull() || tsmePeekObject(from.mFeature.id()) == nullptr || db == nullptr)
            return TsMeDGr::eNotOpen;
        mFeature = DbRef<TsFwFeature>(db->refNewNode(DbRef<TsMeDGrNode>(from.mFeature.id()), 0).id());
        return 0;
    case Op::kFromInput: {
        const TsFwPointListDAG* to = pointGraph(op.toGraph());
        if (to == nullptr)
            return TsMeDGr::eRefused;
        mFeature = from.mFeature;
        // A node the path keeps, tied to the same work point, is connected already.
        if (before.id() == mFeature.id())
            return 0;
        // Example: nodes A and B are tied to W1 and A moves to W2. B still holds W1, so that edge
        // stays; had A been the only one, it would be dropped.
        if (!before.isNull() && !tiedElsewhere(to, this, before.id()))
            to->disconnectAndErase(DbRef<TsMeDGrNode>(before.id()), 0);
        // A second node on the same work point adds no edge, as the first one's serves both.
        if (tiedElsewhere(to, this, mFeature.id()))
            return 0;
        return to->connectToNode(DbRef<TsFwDepNode>(mFeature.id())) == Fw::eOk ? 0 : TsMeDGr::eRefused;
    }
    default:
        return TsMeDGr::eRefused;
    }
}

int TsFwCnstrFeatPntGNode::makeNode(Op& op, TsMeDirectedGraphNode*& out) const
{
    out = nullptr;
    // These two operations fill an empty node through replicate, so a default one is enough. The
    // copy back instead looks for the path node this one was copied from, so that an edited point
    // keeps its identity.
    if (op.operation() == Op::kToInput || op.operation() == Op::kReplicate) {
        out = new (std::nothrow) TsFwCnstrFeatPntGNode();
        return out != nullptr ? 0 : TsMeDGr::eRefused;
    }
    if (op.operation() != Op::kFromInput)
        return TsMeDGr::eRefused;
    return FwNodeTracking::trackedNode<TsFwCnstrFeatPntGNode>(op, *this, out);
}

Fw::Status TsFwCnstrFeatPntGNode::scanRefs(std::set<TsDbObjectId>& refs) const
{
    TsFwConstrainedPositionGNode::scanRefs(refs);
    // Added to what the base collects; nodes that share a work point leave one entry in the set.
    if (!mFeature.isNull())
        refs.insert(mFeature.id());
    return Fw::eOk;
}

int TsFwCnstrFeatPntGNode::resolveReferences(Op& op, DGrNodeResolveDb* db)
{
    if (int st = TsFwConstrainedPositionGNode::resolveReferences(op, db); st != 0)
        return st;
    // Unlike in replicate, a node without a feature is accepted here and has nothing to resolve.
    if (mFeature.isNull())
        return 0;
    if (db == nullptr || tsmePeekObject(mFeature.id()) == nullptr)
        return TsMeDGr::eNotOpen;
    mFeature = DbRef<TsFwFeature>(db->refNewNode(DbRef<TsMeDGrNode>(mFeature.id()), 0).id());
    return 0;
}

Fw::Status TsFwCnstrFeatPntGNode::disconnectAndErase(TsFwPointListDAG* graph)
{
    // Another kind of graph is refused before anything is changed.
    if (graph == nullptr || !graph->isKindOf(TsFwParametricPointDAG::desc()))
        return Fw::eGenericError;
    Fw::Status last = Fw::eOk;
    // The last node tied to a work point lets go of it.
    if (tiedElsewhere(graph, this, mFeature.id()))
        mFeature = DbRef<TsFwFeature>();
    if (!mFeature.isNull()) {
        if (Fw::Status st = graph->disconnectAndErase(DbRef<TsMeDGrNode>(mFeature.id()), 0); st != Fw::eOk)
            last = st;
        const TsDbObject* obj = tsmePeekObject(mFeature.id());
        if (obj != nullptr && obj->isKindOf(TsFwWorkPointSketch::desc())) {
            DbRef<TsFwWorkPointSketch> sketch(mFeature.id(), TsDb::kForWrite);
            if (sketch.isOpen())
                sketch->unconsume();
        }
        // After a failed disconnect the reference is kept, so the node still shows what it is tied
        // to.
        if (last == Fw::eOk)
            mFeature = DbRef<TsFwFeature>();
    }
    // The position part is removed even if the feature part failed; the latest failure is what the
    // caller gets.
    if (Fw::Status st = TsFwPositionGraphNode::disconnectAndErase(graph); st != Fw::eOk)
        last = st;
    return last;
}

Fw::Status TsFwCnstrFeatPntGNode::evaluate(const TsFwPointListDAG& graph)
{
    if (mFeature.isNull())
        return Fw::eGenericError;
    TsGePoint3d p;
    if (!featurePoint(mFeature, p))
        return Fw::eGenericError;
    // Saved only once the new point is known, so a failed evaluation leaves both the present and
    // the previous position alone.
    mPrevious = mPosition;
    // The feature's point is in part coordinates, while the nodes of a parametric graph are in the
    // graph's own frame.
    if (graph.isKindOf(TsFwParametricPointDAG::desc())) {
        TsGeMatrix3d G;
        if (static_cast<const TsFwParametricPointDAG&>(graph).inverseTransform(G) == Fw::eOk)
            p.transformBy(G);
    }
    mPosition = p;
    return Fw::eOk;
}

void TsFwCnstrFeatPntGNode::getConsumedSketch(std::vector<TsDbObjectId>& sketches) const
{
    // The list is added to, not cleared, so a caller can collect over many nodes. A plain work
    // point adds nothing.
    const TsDbObject* obj = mFeature.isNull() ? nullptr : tsmePeekObject(mFeature.id());
    if (obj != nullptr && obj->isKindOf(TsFwWorkPointSketch::desc()))
        sketches.push_back(mFeature.id());
}
