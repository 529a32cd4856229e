/*
 * Holds the editable side of a polyline path: an input that owns one point graph and passes edits
 * and queries on to it. Setters reach the graph through the non-const graph(), which makes it on
 * first use, while queries look at the member directly and treat a missing graph as an empty
 * answer or a failure. Edits of points and options mark the input dirty. Copies clone the graph
 * and bind the clone to the new input, so two inputs never share one.
 */
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"

#include "feature/FwFeatureIdMatch.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsme/TsMeDGrNode.h>

#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwPolyLinePath3dTraits, TsFwPath3dTraits)

TsFwPolyLinePath3dTraits::TsFwPolyLinePath3dTraits() = default;

TsFwPolyLinePath3dTraits::TsFwPolyLinePath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwPath3dTraits(part, onLogicalBody)
{
    setPathType(kPolyline);
}

TsFwPolyLinePath3dTraits::TsFwPolyLinePath3dTraits(const TsFwPolyLinePath3dTraits& other) : TsFwPath3dTraits(other)
{
    *this = other;
}

TsFwPolyLinePath3dTraits& TsFwPolyLinePath3dTraits::operator=(const TsFwPolyLinePath3dTraits& other)
{
    // Needed because the graph is dropped before the other's is cloned: assigning an input to
    // itself would lose its points.
    if (this == &other)
        return *this;
    TsFwPath3dTraits::operator=(other);
    mGraph.reset();
    if (other.mGraph != nullptr) {
        // The clone is built for this input, not for the other one, and is taken over only once it
        // is complete. If cloning fails, this input has no graph and isValidDefinition answers
        // 5124.
        auto copy = std::unique_ptr<TsFwEditablePolyLineDAG>(new (std::nothrow) TsFwEditablePolyLineDAG(this));
        if (copy != nullptr && other.mGraph->cloneInto(*copy) == Fw::eOk)
            mGraph = std::move(copy);
    }
    return *this;
}

TsFwPolyLinePath3dTraits::~TsFwPolyLinePath3dTraits() = default;

TsFwEditablePolyLineDAG* TsFwPolyLinePath3dTraits::graph()
{
    if (mGraph == nullptr) {
        mGraph.reset(new (std::nothrow) TsFwEditablePolyLineDAG(this));
        FwPositionFeatureMap map;
        // The feature map is optional: when it cannot be generated, the graph is still handed out,
        // just without one.
        if (mGraph != nullptr && generatePositionFeatureMap(map) == Fw::eOk)
            mGraph->setPositionFeatureMap(map);
    }
    return mGraph.get();
}

void TsFwPolyLinePath3dTraits::setGraph(std::unique_ptr<TsFwEditablePolyLineDAG> graph)
{
    mGraph = std::move(graph);
    if (mGraph == nullptr)
        return;
    // The graph may have been made for another input, so it is pointed at this one before the map
    // is set. Passing null simply drops the current graph.
    mGraph->setInput(this);
    FwPositionFeatureMap map;
    if (generatePositionFeatureMap(map) == Fw::eOk)
        mGraph->setPositionFeatureMap(map);
}

bool TsFwPolyLinePath3dTraits::canConstrainToFeature(const DbRef<TsFwFeature>& feature) const
{
    return mGraph != nullptr && mGraph->hasFeaturePoint(feature);
}

Fw::Status TsFwPolyLinePath3dTraits::setPolyLine(const std::vector<TsGePoint3d>& points,
                                                 const std::vector<double>& radii, bool closed)
{
    TsFwEditablePolyLineDAG* g = graph();
    // Each point needs its own radius, an open path at least two points and a closed one at least
    // three. These tests also guarantee that the radii are not empty when the ends are set below.
    if (g == nullptr || points.size() < 2 || points.size() != radii.size() ||
        points.size() > static_cast<std::size_t>(TsFwPolyLineDAG::kMaxNodes) || (closed && points.size() < 3))
        return Fw::eGenericError;
    std::vector<double> r = radii;
    // An open path has no corner at its ends, so radii given there are ignored: 5, 2, 5 becomes 0,
    // 2, 0. A closed path keeps all three. The change is made on a copy, as the caller's list is
    // const.
    if (!closed)
        r.front() = r.back() = 0;
    const Fw::Status st = g->setPolyLine(points, r, closed, false, false);
    setTraitsIsDirty(true);
    return st;
}

Fw::Status TsFwPolyLinePath3dTraits::setIsClosed(bool closed)
{
    TsFwEditablePolyLineDAG* g = graph();
    if (g == nullptr)
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    return g->setIsClosed(closed);
}

bool TsFwPolyLinePath3dTraits::isClosed() const { return mGraph != nullptr && mGraph->isClosed(); }
bool TsFwPolyLinePath3dTraits::isFirstPointTangent() const
{
    return mGraph != nullptr && (mGraph->flags() & TsFwPolyLineDAG::kFirstPointTangent) != 0;
}
bool TsFwPolyLinePath3dTraits::isLastPointTangent() const
{
    return mGraph != nullptr && (mGraph->flags() & TsFwPolyLineDAG::kLastPointTangent) != 0;
}

namespace {
Fw::Status setOption(TsFwPolyLinePath3dTraits& t, TsFwEditablePolyLineDAG* g, std::uint32_t bit, bool on)
{
    if (g == nullptr)
        return Fw::eGenericError;
    // Asking for the state the option already has succeeds without marking the input dirty. This
    // test precedes the one for closed paths, so switching off an option that is already off also
    // succeeds on a closed path; only a real change is refused there.
    if (((g->flags() & bit) != 0) == on)
        return Fw::eOk;
    if (g->isClosed())
        return Fw::eGenericError;
    if (on)
        g->setFlags(bit);
    else
        g->clearFlags(bit);
    t.setTraitsIsDirty(true);
    // The end options influence the curve, so the fillets are fitted again and that result is the
    // answer.
    return g->fitFillets();
}
} // namespace

Fw::Status TsFwPolyLinePath3dTraits::setIsFirstPointTangent(bool on)
{
    return setOption(*this, graph(), TsFwPolyLineDAG::kFirstPointTangent, on);
}

Fw::Status TsFwPolyLinePath3dTraits::setIsLastPointTangent(bool on)
{
    return setOption(*this, graph(), TsFwPolyLineDAG::kLastPointTangent, on);
}

Fw::Status TsFwPolyLinePath3dTraits::setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane)
{
    TsFwEditablePolyLineDAG* g = graph();
    // Uses the graph-making accessor, so a plane can be set before there are any points;
    // getSketchPlane makes no graph and answers a null reference instead.
    return g != nullptr ? g->setWorkPlane(plane) : Fw::eGenericError;
}

DbRef<TsFwDatumOrientedPlane> TsFwPolyLinePath3dTraits::getSketchPlane() const
{
    return mGraph != nullptr ? mGraph->workPlane() : DbRef<TsFwDatumOrientedPlane>();
}

Fw::Status TsFwPolyLinePath3dTraits::getPtsOnPolyLine(std::vector<TsGePoint3d>& points, double tolerance) const
{
    if (mGraph == nullptr)
        return Fw::eGenericError;
    return mGraph->getPointsOnCurve(points, tolerance);
}

Fw::Status TsFwPolyLinePath3dTraits::getPolyLineDefinitionPts(std::vector<TsGePoint3d>& points) const
{
    if (mGraph == nullptr)
        return Fw::eGenericError;
    return mGraph->getSplineDefinitionPoints(points, true);
}

Fw::Status TsFwPolyLinePath3dTraits::isValidDefinition() const
{
    return mGraph != nullptr ? mGraph->isValidDefinition() : Fw::Status(5124);
}

void TsFwPolyLinePath3dTraits::clearTraits()
{
    TsFwPath3dTraits::clearTraits();
    mGraph.reset();
}

Fw::Status TsFwPolyLinePath3dTraits::makeCopy(TsFwPolyLinePath3dTraits& out) const
{
    if (Fw::Status st = TsFwPath3dTraits::makeCopy(static_cast<TsFwPath3dTraits&>(out)); st != Fw::eOk)
        return st;
    // The target's old graph goes before the clone is made, so out must be a different object from
    // this one. If cloning fails, out is left without a graph.
    out.mGraph.reset();
    if (mGraph != nullptr) {
        auto copy = std::unique_ptr<TsFwEditablePolyLineDAG>(new (std::nothrow) TsFwEditablePolyLineDAG(&out));
        if (copy == nullptr || mGraph->cloneInto(*copy) != Fw::eOk)
            return Fw::eGenericError;
        out.mGraph = std::move(copy);
    }
    return Fw::eOk;
}

Fw::Status TsFwPolyLinePath3dTraits::makeCopy(TsFwFeatureTraits*& copy) const
{
    copy = nullptr;
    auto* made = new (std::nothrow) TsFwPolyLinePath3dTraits();
    if (made == nullptr)
        return Fw::eGenericError;
    // The caller receives an object only when the copy is complete; a partial one is deleted here
    // and copy stays null. On success the caller owns it.
    if (Fw::Status st = makeCopy(*made); st != Fw::eOk) {
        delete made;
        return st;
    }
    copy = made;
    return Fw::eOk;
}
