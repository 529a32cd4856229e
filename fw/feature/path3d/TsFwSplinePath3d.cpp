/*
 * Implements the path kind whose curve is a spline, held as a graph of points. An input's graph
 * comes in through applyTraits, compute evaluates it and records the outcome in mComputeStatus,
 * and the start, entity and display queries look at that status before they answer. getTraits goes
 * the other way and copies the graph out into an input for editing. The status is filed and
 * replicated together with the graph, so a reopened or copied path keeps its last outcome. The
 * placing of floating points is plain geometry and touches none of this state.
 */
#include "feature/path3d/TsFwSplinePath3d.h"

#include "app/TsFwAppl.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/path3d/FwPointGraphRecord.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "feature/path3d/pointgraph/TsFwSplineAttribs.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/path_sweep.h>
#include <gkr/tolerances.h>
#include <gkr/transf.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>

FW_DEFINE_DATABASE(TsFwSplinePath3d, TsFwSpecificPath3d, "FWSPLINEPATH3D")

namespace {
constexpr unsigned kSplineName = 1975;

// Its constructor runs during static initialisation and enters the maker, so the kind is known
// without any explicit call.
const struct SplineKindRegistration {
    SplineKindRegistration()
    {
        TsFwSpecificPath3d::registerKind(TsFwPath3dTraits::kSpline, [](const DbRef<TsFwPath3dFeat>& owner) {
            // The cast fixes the lambda's return type as the base pointer; without it the lambda
            // would return the derived pointer and would not convert to Maker.
            return static_cast<TsFwSpecificPath3d*>(new (std::nothrow) TsFwSplinePath3d(owner));
        });
    }
} gSplineKind;

bool samePoint(const position& a, const position& b) { return (a - b).len() <= resabs; }

// Whether the input's graph copies into a path whole: spline points with the data of
// the graph's kind, tied rows whose offsets evaluate and whose work points give a
// point, and a curve.
bool copiesIntoPath(const TsFwEditableSplineDAG& g)
{
    if (g.isValidDefinition() != Fw::eOk)
        return false;
    for (const TsFwPositionGraphNode* n : g.nodeList()) {
        if (n->isA() == TsFwCnstrRelRowGNode::desc()) {
            const auto* row = static_cast<const TsFwCnstrRelRowGNode*>(n);
            // A tied row keeps its three offsets as text, so each is tried here; one that does not
            // evaluate refuses the whole input.
            for (int i = 0; i < 3; ++i) {
                TsMeDBString t;
                row->offsetString(i, t);
                if (!FwPointValues::evaluates(t))
                    return false;
            }
            if (row->referenceNode() == nullptr || g.trackingOf(n) == nullptr)
                return false;
        } else if (n->isA() == TsFwCnstrFeatPntGNode::desc()) {
            DbRef<TsFwFeature> feature;
            static_cast<const TsFwCnstrFeatPntGNode*>(n)->getFeature(feature);
            TsGePoint3d p;
            if (!TsFwCnstrFeatPntGNode::featurePoint(feature, p) || g.trackingOf(n) == nullptr)
                return false;
        } else if (n->isA() != TsFwFloatSplineGNode::desc()) {
            // isA is compared for the exact class, so a node class derived from one of the three
            // accepted ones ends here as well.
            return false;
        }
        // The attribute required depends on the mode of the graph: a weight for each control
        // point, a U value for each fit point.
        if (g.isControlPts() ? g.attribOf<TsFwWeightGNodeAttrib>(n) == nullptr
                             : g.attribOf<TsFwSplineUValGNodeAttrib>(n) == nullptr)
            return false;
    }
    return true;
}
} // namespace

// Leaves the graph without an owner, unlike the constructor below. That is why compute, unInstall,
// applyTraits and replicateNode each call setOwner(this) before they work on the graph.
TsFwSplinePath3d::TsFwSplinePath3d() = default;

TsFwSplinePath3d::TsFwSplinePath3d(const DbRef<TsFwPath3dFeat>& owner) : TsFwSpecificPath3d(owner)
{
    mGraph.setOwner(this);
}

Fw::Status TsFwSplinePath3d::compute()
{
    mGraph.setOwner(this);
    // Set before the first check so that each early return leaves the path marked as not computed,
    // and getPtsOnPath then refuses too instead of showing the curve of an earlier update.
    mComputeStatus = 5000;
    if (mGraph.numNodes() < 2) {
        std::string name;
        if (!FwFeatureIds::featureName(DbRef__TsFwFeature(owningFeature().id()), name) || name.empty())
            name = userName();
        tsutPrintf("\n%s: the path has fewer than two points; it cannot compute.", name.c_str());
        return Fw::eGenericError;
    }
    if (Fw::Status st = mGraph.evaluate(); st != Fw::eOk)
        return st;
    // A trial edge: it proves that the curve can be built and is deleted at once. getPathEntity
    // builds its own when asked.
    EDGE* edge = nullptr;
    if (Fw::Status st = mGraph.buildEdge(edge, false); st != Fw::eOk)
        return st;
    api_del_entity(edge);
    if (mGraph.isSelfIntersecting()) {
        // The code is stored as well as returned. Being neither 5000 nor 0, it lets getPtsOnPath
        // answer while getPathStart, getPathStartTangentVector and getPathEntity refuse. The
        // return also skips the consuming of sketches below.
        mComputeStatus = 5067;
        return Fw::Status(5067);
    }
    // The sketched work points the points are tied to are the path's now.
    mGraph.consumeSketches();
    mComputeStatus = 0;
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::getConsumedSketch(std::vector<TsDbObjectId>& sketches) const
{
    mGraph.getConsumedSketch(sketches);
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::unInstall()
{
    mGraph.setOwner(this);
    return mGraph.releaseAll();
}

Fw::Status TsFwSplinePath3d::getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const
{
    points.clear();
    if (mComputeStatus == 5000)
        return Fw::eGenericError;
    return mGraph.getPointsOnCurve(points, deviation);
}

Tsrn::ErrorStatus TsFwSplinePath3d::setScaleFlag()
{
    const_cast<TsFwSplineDAG&>(mGraph).setScaleFlag();
    return Tsrn::eOk;
}

void TsFwSplinePath3d::list() const { mGraph.list(); }

Fw::Status TsFwSplinePath3d::getPathStart(position& start) const
{
    if (mComputeStatus != 0)
        return Fw::eGenericError;
    const TsGePoint3d p = mGraph.curve().evalPoint(mGraph.curve().startParam());
    start = position(p.x, p.y, p.z);
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::getPathStartTangentVector(unit_vector& tangent) const
{
    if (mComputeStatus != 0)
        return Fw::eGenericError;
    TsGeVector3d d;
    mGraph.evaluateDerivative(mGraph.curve().startParam(), d);
    // Written as a negated comparison so that a NaN length is refused along with zero. A zero
    // derivative arises, for instance, when the first two control points coincide, and dividing by
    // it would give no direction.
    if (!(d.length() > 0))
        return Fw::eGenericError;
    d = d / d.length();
    tangent = unit_vector(d.x, d.y, d.z);
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::makeTraits(TsFwPath3dTraits*& traits, int flag) const
{
    traits = nullptr;
    DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
    // An owner that cannot be opened is no failure here: the input is then made with a null part
    // reference.
    auto* made = new (std::nothrow) TsFwSplinePath3dTraits(owner.isOpen() ? owner->part() : DbRef__TsFwPart(), flag);
    if (made == nullptr)
        return Fw::eGenericError;
    traits = made;
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::getPathEntity(ENTITY*& entity, const law*, bool nameEdges) const
{
    entity = nullptr;
    if (mComputeStatus != 0)
        return Fw::eGenericError;
    EDGE* edge = nullptr;
    if (Fw::Status st = mGraph.buildEdge(edge, nameEdges); st != Fw::eOk)
        return st;
    entity = edge;
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::getPathSweepOptions(path_sweep_options& options, const law*) const
{
    options.set_cut_end_off(false);
    return Fw::eOk;
}

const char* TsFwSplinePath3d::userName() const
{
    // Looked up once and kept in a static string, so the returned pointer stays valid after the
    // call.
    static const std::string name = TsFwAppl::getMessage(kSplineName);
    return name.c_str();
}

Fw::Status TsFwSplinePath3d::getPathLaw(law*& out) const
{
    (void)out;
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::applyTraits(const TsFwPath3dTraits& input, int)
{
    if (input.isA() != TsFwSplinePath3dTraits::desc())
        return Fw::eGenericError;
    const auto& traits = static_cast<const TsFwSplinePath3dTraits&>(input);
    // This check also covers an input without a graph, which answers 5124, so the dereference of
    // graph() below never meets null.
    if (Fw::Status st = traits.isValidDefinition(); st != Fw::eOk)
        return st;
    // Every point is checked before the path changes: a copy that stopped half way
    // would lose the user's edit and leave the path half changed.
    if (!copiesIntoPath(*traits.graph()))
        return Fw::eGenericError;
    if (Fw::Status st = TsFwSpecificPath3d::applyTraits(traits, 0); st != Fw::eOk)
        return st;
    mGraph.setOwner(this);
    TsMeDirectedGraphOperation in(traits.graph(), &mGraph, TsMeDirectedGraphOperation::kFromInput);
    if (mGraph.replicate(in, nullptr) != 0)
        return Fw::eGenericError;
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3d::getTraits(TsFwPath3dTraits& input, int flag) const
{
    if (input.isA() != TsFwSplinePath3dTraits::desc())
        return Fw::eGenericError;
    auto& traits = static_cast<TsFwSplinePath3dTraits&>(input);
    // Has to come before the filling: it deletes the graph the input holds, and run later it would
    // delete the new one.
    traits.clearTraits();
    if (Fw::Status st = TsFwSpecificPath3d::getTraits(traits, flag); st != Fw::eOk)
        return st;
    auto graph = std::unique_ptr<TsFwEditableSplineDAG>(new (std::nothrow) TsFwEditableSplineDAG(&traits));
    if (graph == nullptr)
        return Fw::eGenericError;
    TsMeDirectedGraphOperation op(&mGraph, graph.get(), TsMeDirectedGraphOperation::kToInput);
    if (graph->replicate(op, nullptr) != 0)
        return Fw::eGenericError;
    traits.setGraph(std::move(graph));
    // Cleared last, so that an input just filled from the path counts as unedited until a setter
    // changes it.
    traits.setTraitsIsDirty(false);
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwSplinePath3d::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The owner reference goes first and the point record after it; dwgInFields reads in the same
    // order, and the two have to change together.
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    return FwPointGraphRecord::write(filer, mComputeStatus, mGraph);
}

Tsrn::ErrorStatus TsFwSplinePath3d::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    bool damaged = false;
    // Starts as not computed. mComputeStatus takes the value only after the read succeeded, so a
    // filer error leaves the old status in place.
    std::int32_t status = 5000;
    if (const Tsrn::ErrorStatus es = FwPointGraphRecord::read(filer, this, mGraph, status, damaged); es != Tsrn::eOk)
        return es;
    mComputeStatus = status;
    if (damaged) {
        // A damaged spline (knots out of order, fewer control points than its order, a
        // node of another kind) reads as a path without points: the drawing opens and
        // the path's update fails.
        mGraph.setCurve(TsGeNurbCurve3d());
        tsutPrintf("\nA spline path's points are damaged; the path is left without points.");
    }
    return Tsrn::eOk;
}

Fw::Status TsFwSplinePath3d::replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass)
{
    if (Fw::Status st = TsFwSpecificPath3d::replicateNode(resolver, source, pass); st != Fw::eOk || pass != 0)
        return st;
    const auto* from = dynamic_cast<const TsFwSplinePath3d*>(&source);
    if (from == nullptr)
        return Fw::Status(15);
    mGraph.setOwner(this);
    // When the path is its own source the nodes are already in place and only their references
    // need resolving. Going on would delete the very nodes that are to be copied.
    if (from == this) {
        TsMeDirectedGraphOperation op(&mGraph, &mGraph, TsMeDirectedGraphOperation::kReplicate);
        return mGraph.resolveReferences(op, resolver) == 0 ? Fw::eOk : Fw::Status(15);
    }
    // The status travels with the nodes, so the copy answers queries as its source did without a
    // new compute. The old nodes are removed before those of the source come in.
    mComputeStatus = from->mComputeStatus;
    mGraph.deleteNodes();
    TsMeDirectedGraphOperation op(&from->mGraph, &mGraph, TsMeDirectedGraphOperation::kReplicate);
    return mGraph.replicate(op, resolver) == 0 ? Fw::eOk : Fw::Status(15);
}

// Splits F - P0 into a part along the old line and a part beside it, rescales the first, turns the
// sum onto the new line and adds it to Q0.
Fw::Status TsFwSplinePath3d::calculateFloatPoint(const position& P0, const position& P1, const position& F,
                                                 const position& Q0, const position& Q1, position& result)
{
    // References that did not move give F back exactly, without the rounding of the steps below.
    if (samePoint(P0, Q0) && samePoint(P1, Q1)) {
        result = F;
        return Fw::eOk;
    }
    const bool coincident = samePoint(P0, P1);
    // Old references that coincide give no direction, so the new line lends its own; u then equals
    // the new direction and no turn follows.
    const vector along = coincident ? Q1 - Q0 : P1 - P0;
    if (along.len() <= resabs) {
        // Nothing gives a direction: the point follows the first reference.
        result = Q0 + (F - P0);
        return Fw::eOk;
    }
    const vector u = along / along.len();
    const vector w = F - P0;
    // The cross product with the unit vector u has the distance of F from the line as its length.
    // Below resabs F counts as on the line, since normalising so short a vector would give a
    // meaningless direction.
    vector nrm = u * w;
    vector e(0, 0, 0);
    const bool onLine = nrm.len() < resabs;
    if (!onLine) {
        nrm = nrm / nrm.len();
        // e becomes the unit vector at right angles to u that points from the line towards F, so b
        // is the distance beside the line and not negative.
        e = nrm * u;
        e = e / e.len();
    }
    const double a = w % u;
    const double b = onLine ? 0.0 : w % e;
    const double L = (P1 - P0) % u;
    const double newLength = (Q1 - Q0).len();
    // The fixed factor for coincident references avoids dividing by a length of zero.
    const double s = coincident ? 1.0 : newLength / (P1 - P0).len();
    // A point before P0 keeps its signed distance, so a2 starts as a. With an old length of 10 and
    // a new one of 20, a = 5 becomes 10, a = 12 becomes 22 and a = -3 stays -3.
    double a2 = a;
    if (a > L)
        a2 = newLength + (a - L);
    else if (a >= 0)
        a2 = a * s;
    vector d = u * a2 + e * b;
    // New references that coincide give no direction to turn to, so d is used unturned. As an
    // example of the turn, take P0 (0,0,0), P1 (10,0,0), F (5,2,0), Q0 (0,0,0) and Q1 (0,20,0): a
    // is 5, b is 2, d is (10,2,0), and a quarter turn about z gives the result (-2,10,0).
    if (newLength > resabs) {
        const vector v = (Q1 - Q0) / newLength;
        const vector axis = u * v;
        const double sine = axis.len();
        if (sine > resabs) {
            // Rodrigues' rotation carrying u onto v.
            const vector k = axis / sine;
            const double cosine = u % v;
            d = d * cosine + (k * d) * sine + k * ((k % d) * (1 - cosine));
        }
    }
    result = Q0 + d;
    return Fw::eOk;
}
