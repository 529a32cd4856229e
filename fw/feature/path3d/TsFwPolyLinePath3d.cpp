/*
 * Keeps a polyline path as a point graph and answers the questions of the owning feature and the
 * sweep from that graph. An edit goes out through getTraits, which copies the path's graph into an
 * input, and comes back through applyTraits, which checks the input's texts and replicates its
 * graph into the path's own. compute then evaluates the graph, tests the resulting curve and
 * records the outcome in mComputeStatus, which is filed together with the graph. The graph refers
 * back to this path as its owner, so the methods that rework it bind the owner first.
 */
#include "feature/path3d/TsFwPolyLinePath3d.h"

#include "app/TsFwAppl.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/path3d/FwPointGraphRecord.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/path_sweep.h>
#include <gkr/transf.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <memory>
#include <new>
#include <string>

FW_DEFINE_DATABASE(TsFwPolyLinePath3d, TsFwSpecificPath3d, "FWPLINEPATH3D")

namespace {
constexpr unsigned kPolylineName = 1973;
constexpr int kMiterType = 2;

// The constructor of the one static object below registers the factory while the program or module
// loads, so a path of the polyline kind can be made without any caller naming this class. The
// factory answers null when memory runs out.
const struct PolylineKindRegistration {
    PolylineKindRegistration()
    {
        TsFwSpecificPath3d::registerKind(TsFwPath3dTraits::kPolyline, [](const DbRef<TsFwPath3dFeat>& owner) {
            return static_cast<TsFwSpecificPath3d*>(new (std::nothrow) TsFwPolyLinePath3d(owner));
        });
    }
} gPolylineKind;

// Why the input's texts would not copy into the path; empty when every one evaluates.
std::string unusableText(const TsFwEditablePolyLineDAG& g)
{
    int row = 0;
    for (const TsFwPositionGraphNode* n : g.nodeList()) {
        // Rows count from 1, so a bad third node is reported as "row 3".
        ++row;
        TsMeDBString t;
        // The kinds are tried in order: a node with an XYZ attribute is judged by its three
        // coordinate texts, a relative row by its three offset texts, and a node tied to a feature
        // by whether that feature yields a point. A node of no such kind cannot be copied, so it
        // makes the whole input unusable.
        if (const auto* xyz = g.attribOf<TsFwXYZGNodeAttrib>(n)) {
            for (int i = 0; i < 3; ++i) {
                xyz->getString(i, t);
                if (!FwPointValues::evaluates(t))
                    return "row " + std::to_string(row);
            }
        } else if (n->isKindOf(TsFwCnstrRelRowGNode::desc())) {
            for (int i = 0; i < 3; ++i) {
                static_cast<const TsFwCnstrRelRowGNode*>(n)->offsetString(i, t);
                if (!FwPointValues::evaluates(t))
                    return "row " + std::to_string(row);
            }
        } else if (n->isKindOf(TsFwCnstrFeatPntGNode::desc())) {
            DbRef<TsFwFeature> feature;
            static_cast<const TsFwCnstrFeatPntGNode*>(n)->getFeature(feature);
            TsGePoint3d p;
            if (!TsFwCnstrFeatPntGNode::featurePoint(feature, p))
                return "row " + std::to_string(row);
        } else {
            return "row " + std::to_string(row);
        }
        // Every node needs a fillet attribute, whatever its kind, and the radius text must
        // evaluate too. A node without a tracking attribute is refused here as well.
        const TsFwFilletGNodeAttrib* f = g.filletOf(n);
        if (f == nullptr)
            return "row " + std::to_string(row);
        f->getString(t);
        if (!FwPointValues::evaluates(t) || g.trackingOf(n) == nullptr)
            return "row " + std::to_string(row);
    }
    return "";
}
} // namespace

TsFwPolyLinePath3d::TsFwPolyLinePath3d() = default;

TsFwPolyLinePath3d::TsFwPolyLinePath3d(const DbRef<TsFwPath3dFeat>& owner) : TsFwSpecificPath3d(owner)
{
    // The default constructor leaves the graph without an owner, which is why audit, compute,
    // applyTraits, unInstall and replicateNode bind it again and dwgInFields hands this path to
    // the reader.
    mGraph.setOwner(this);
}

int TsFwPolyLinePath3d::audit()
{
    const int base = TsFwSpecificPath3d::audit();
    mGraph.setOwner(this);
    mGraph.audit(nullptr);
    return base;
}

Fw::Status TsFwPolyLinePath3d::getConsumedSketch(std::vector<TsDbObjectId>& sketches) const
{
    mGraph.getConsumedSketch(sketches);
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::compute()
{
    mGraph.setOwner(this);
    // Counts as failed until the last step has passed: a return for too few points, a failed
    // evaluation or an invalid definition leaves 5000 behind, a self-crossing curve leaves 5067,
    // and only a full run stores 0.
    mComputeStatus = 5000;
    if (mGraph.numNodes() < 2) {
        std::string name;
        // The message uses the name of the owning feature, and falls back to the general name of
        // this path kind when the feature has none or the lookup fails.
        if (!FwFeatureIds::featureName(DbRef__TsFwFeature(owningFeature().id()), name) || name.empty())
            name = userName();
        tsutPrintf("\n%s: the path has fewer than two points; it cannot compute.", name.c_str());
        return Fw::eGenericError;
    }
    // Evaluation comes before the two checks below, since they judge the curve that the current
    // parameter values give.
    if (Fw::Status st = mGraph.evaluate(); st != Fw::eOk)
        return st;
    if (mGraph.isValidDefinition() != Fw::eOk)
        return Fw::eGenericError;
    if (mGraph.isSelfIntersecting()) {
        mComputeStatus = 5067;
        return Fw::Status(5067);
    }
    // The sketched work points the corners are tied to are the path's now.
    mGraph.consumeSketches();
    mComputeStatus = 0;
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const
{
    mGraph.getPointsOnCurve(points, deviation);
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwPolyLinePath3d::setScaleFlag()
{
    const_cast<TsFwPolyLineDAG&>(mGraph).setScaleFlag();
    return Tsrn::eOk;
}

void TsFwPolyLinePath3d::list() const { mGraph.list(); }

Fw::Status TsFwPolyLinePath3d::getPathStart(position& start) const
{
    // Goes through a local point, so the caller's start keeps its old value when the graph fails.
    TsGePoint3d p;
    if (Fw::Status st = mGraph.getStartPoint(p); st != Fw::eOk)
        return st;
    start = position(p.x, p.y, p.z);
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::getPathStartTangentVector(unit_vector& tangent) const
{
    TsGeVector3d t;
    if (Fw::Status st = mGraph.getStartTangent(t); st != Fw::eOk)
        return st;
    tangent = unit_vector(t.x, t.y, t.z);
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::makeTraits(TsFwPath3dTraits*& traits, int flag) const
{
    traits = nullptr;
    DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
    // The caller owns the new input. When the owning feature cannot be opened, the input is made
    // with a null part reference; when memory runs out, traits stays null.
    auto* made = new (std::nothrow) TsFwPolyLinePath3dTraits(owner.isOpen() ? owner->part() : DbRef__TsFwPart(), flag);
    if (made == nullptr)
        return Fw::eGenericError;
    traits = made;
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::getPathEntity(ENTITY*& entity, const law*, bool nameEdges) const
{
    entity = nullptr;
    BODY* wire = nullptr;
    // The entity stays null unless the wire was built. The tags are put on the finished wire, and
    // only when the caller wants named edges.
    if (Fw::Status st = mGraph.buildWire(wire); st != Fw::eOk)
        return st;
    if (nameEdges)
        mGraph.tagWire(wire);
    entity = wire;
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::getPathSweepOptions(path_sweep_options& options, const law*) const
{
    options.set_cut_end_off(false);
    options.set_miter(kMiterType);
    return Fw::eOk;
}

const char* TsFwPolyLinePath3d::userName() const
{
    // The text is fetched once and kept in a static string, so the returned pointer stays valid
    // after the call and callers need not copy or free it.
    static const std::string name = TsFwAppl::getMessage(kPolylineName);
    return name.c_str();
}

Fw::Status TsFwPolyLinePath3d::getPathLaw(law*& out) const
{
    (void)out;
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::applyTraits(const TsFwPath3dTraits& input, int)
{
    // Demands exactly this class, not one derived from it, which also makes the cast below valid.
    if (input.isA() != TsFwPolyLinePath3dTraits::desc())
        return Fw::eGenericError;
    const auto& traits = static_cast<const TsFwPolyLinePath3dTraits&>(input);
    // Has to come before the graph is used: an input without a graph answers 5124 here, so the
    // pointer taken below is not null.
    if (Fw::Status st = traits.isValidDefinition(); st != Fw::eOk)
        return st;
    const TsFwEditablePolyLineDAG* from = traits.graph();
    // Every text is checked before the path changes: a copy that stopped half way
    // would lose the user's edit and leave the path half changed.
    if (!unusableText(*from).empty())
        return Fw::Status(5004);
    if (Fw::Status st = TsFwSpecificPath3d::applyTraits(traits, 0); st != Fw::eOk)
        return st;
    mGraph.setOwner(this);
    TsMeDirectedGraphOperation op(from, &mGraph, TsMeDirectedGraphOperation::kFromInput);
    if (mGraph.replicate(op, nullptr) != 0)
        return Fw::eGenericError;
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3d::getTraits(TsFwPath3dTraits& input, int flag) const
{
    if (input.isA() != TsFwPolyLinePath3dTraits::desc())
        return Fw::eGenericError;
    auto& traits = static_cast<TsFwPolyLinePath3dTraits&>(input);
    // Empties the input first, so nothing from an earlier edit survives; a failure further down
    // leaves it without a graph.
    traits.clearTraits();
    if (Fw::Status st = TsFwSpecificPath3d::getTraits(traits, flag); st != Fw::eOk)
        return st;
    // Held by a unique_ptr until the copy is complete, so a failed replication frees the
    // half-filled graph and the input never receives it.
    auto graph = std::unique_ptr<TsFwEditablePolyLineDAG>(new (std::nothrow) TsFwEditablePolyLineDAG(&traits));
    if (graph == nullptr)
        return Fw::eGenericError;
    TsMeDirectedGraphOperation op(&mGraph, graph.get(), TsMeDirectedGraphOperation::kToInput);
    if (graph->replicate(op, nullptr) != 0)
        return Fw::eGenericError;
    traits.setGraph(std::move(graph));
    // Comes last, because a freshly read input matches the path and must not count as edited.
    traits.setTraitsIsDirty(false);
    return Fw::eOk;
}

// Lets go of every parameter and the work plane, so that a path replaced by another
// kind (or a new one that could not be installed) leaves nothing connected behind.
Fw::Status TsFwPolyLinePath3d::unInstall()
{
    mGraph.setOwner(this);
    return mGraph.releaseAll();
}

Tsrn::ErrorStatus TsFwPolyLinePath3d::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The base fields go first, then the status and the graph; dwgInFields must read in the same
    // order or drawings will not load.
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    return FwPointGraphRecord::write(filer, mComputeStatus, mGraph);
}

Tsrn::ErrorStatus TsFwPolyLinePath3d::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    bool damaged = false;
    std::int32_t status = 5000;
    if (const Tsrn::ErrorStatus es = FwPointGraphRecord::read(filer, this, mGraph, status, damaged); es != Tsrn::eOk)
        return es;
    // Restores the outcome of the last compute, so a reopened path reports the status it was saved
    // with.
    mComputeStatus = status;
    if (damaged) {
        // A damaged graph (a cycle, a name of no node, a node with two fillets) reads
        // as a path without points: the drawing opens, the path's update fails.
        tsutPrintf("\nA polyline path's points are damaged; the path is left without points.");
    }
    return Tsrn::eOk;
}

Fw::Status TsFwPolyLinePath3d::replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass)
{
    // Only pass 0 copies the graph; later passes end with the base class's result.
    if (Fw::Status st = TsFwSpecificPath3d::replicateNode(resolver, source, pass); st != Fw::eOk || pass != 0)
        return st;
    const auto* from = dynamic_cast<const TsFwPolyLinePath3d*>(&source);
    if (from == nullptr)
        return Fw::Status(15);
    mGraph.setOwner(this);
    // When source and target are the same object, the nodes are already in place and only their
    // references need resolving. The deletion further down would otherwise destroy the very nodes
    // that are to be copied.
    if (from == this) {
        TsMeDirectedGraphOperation op(&mGraph, &mGraph, TsMeDirectedGraphOperation::kReplicate);
        return mGraph.resolveReferences(op, resolver) == 0 ? Fw::eOk : Fw::Status(15);
    }
    mGraph.deleteNodes();
    TsMeDirectedGraphOperation op(&from->mGraph, &mGraph, TsMeDirectedGraphOperation::kReplicate);
    return mGraph.replicate(op, resolver) == 0 ? Fw::eOk : Fw::Status(15);
}
