/*
 * Holds the editable definition of a spline path: a point graph it owns, and the id of the drawing
 * spline last used to fill it. The non-const graph() creates the graph on first need and the
 * setters go through it, while the const queries create nothing and answer a default when there is
 * none. Points arrive as fit points, from a drawing spline, or as a whole graph handed over
 * through setGraph. A graph is bound to its input by pointer, so copying an input means cloning
 * the graph for the new one.
 */
#include "feature/path3d/TsFwSplinePath3dTraits.h"

#include "app/TsFwAppl.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/entities/TsDbSpline.h>
#include <tsme/DbRef.h>

#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwSplinePath3dTraits, TsFwPath3dTraits)

TsFwSplinePath3dTraits::TsFwSplinePath3dTraits() = default;

TsFwSplinePath3dTraits::TsFwSplinePath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwPath3dTraits(part, onLogicalBody)
{
    setPathType(kSpline);
}

TsFwSplinePath3dTraits::TsFwSplinePath3dTraits(const TsFwSplinePath3dTraits& other) : TsFwPath3dTraits(other)
{
    *this = other;
}

// A copy owns a graph of its own: two inputs sharing one would delete it twice.
TsFwSplinePath3dTraits& TsFwSplinePath3dTraits::operator=(const TsFwSplinePath3dTraits& other)
{
    // Without this test the reset below would destroy the graph that is about to be cloned.
    if (this == &other)
        return *this;
    TsFwPath3dTraits::operator=(other);
    mSpline = other.mSpline;
    mGraph.reset();
    if (other.mGraph != nullptr) {
        auto copy = std::unique_ptr<TsFwEditableSplineDAG>(new (std::nothrow) TsFwEditableSplineDAG(this));
        // An assignment has no status to return, so a failed clone leaves this input without a
        // graph, and isValidDefinition then answers 5124. makeCopy reports the same failure to its
        // caller.
        if (copy != nullptr && other.mGraph->cloneInto(*copy) == Fw::eOk)
            mGraph = std::move(copy);
    }
    return *this;
}

TsFwSplinePath3dTraits::~TsFwSplinePath3dTraits() = default;

TsFwEditableSplineDAG* TsFwSplinePath3dTraits::graph()
{
    if (mGraph == nullptr) {
        // The allocation may give null, which is why the setters test the result of graph(). A
        // position map that cannot be generated is no failure: the graph is returned without it.
        mGraph.reset(new (std::nothrow) TsFwEditableSplineDAG(this));
        FwPositionFeatureMap map;
        if (mGraph != nullptr && generatePositionFeatureMap(map) == Fw::eOk)
            mGraph->setPositionFeatureMap(map);
    }
    return mGraph.get();
}

void TsFwSplinePath3dTraits::setGraph(std::unique_ptr<TsFwEditableSplineDAG> graph)
{
    mGraph = std::move(graph);
    if (mGraph == nullptr)
        return;
    // The graph may have been built for another input, so it is bound to this one and gets a map
    // generated here. The previous graph was deleted by the move above.
    mGraph->setInput(this);
    FwPositionFeatureMap map;
    if (generatePositionFeatureMap(map) == Fw::eOk)
        mGraph->setPositionFeatureMap(map);
}

bool TsFwSplinePath3dTraits::canConstrainToFeature(const DbRef<TsFwFeature>& feature) const
{
    return mGraph != nullptr && mGraph->canConstrainToFeature(feature);
}

Fw::Status TsFwSplinePath3dTraits::setFitPoints(const std::vector<TsGePoint3d>& points, bool closed,
                                                const TsGeVector3d& startTangent, const TsGeVector3d& endTangent)
{
    TsFwEditableSplineDAG* g = graph();
    if (g == nullptr)
        return Fw::eGenericError;
    // Marked before the call, so the input counts as changed even when the graph refuses the
    // points; setSpline marks it only after success.
    setTraitsIsDirty(true);
    return g->setFitPoints(points, closed, startTangent, endTangent);
}

Fw::Status TsFwSplinePath3dTraits::setSpline(const TsDbObjectId& id, bool reverse)
{
    TsFwEditableSplineDAG* g = graph();
    if (g == nullptr)
        return Fw::eGenericError;
    DbRef<TsDbSpline> spline(id, TsDb::kForRead);
    if (!spline.isOpen())
        return Fw::eGenericError;
    // The host spline is in world coordinates; the graph works in the part's.
    TsGeMatrix3d toPart;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    // The inverse of the active instance's transform takes world coordinates to the part's: with
    // an instance moved by (100,0,0), a spline point at (105,0,0) becomes (5,0,0). When the
    // application object cannot be opened, toPart keeps its initial value.
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        toPart = appl->activePartInst().cachedTransform().inverse();
    if (Fw::Status st = g->setFromHostSpline(*spline.get(), toPart, reverse); st != Fw::eOk)
        return st;
    // Stored only after the graph took the spline, so a failure keeps the id of the previous one.
    mSpline = id;
    setTraitsIsDirty(true);
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3dTraits::setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane)
{
    TsFwEditableSplineDAG* g = graph();
    return g != nullptr ? g->setWorkPlane(plane) : Fw::eGenericError;
}

DbRef<TsFwDatumOrientedPlane> TsFwSplinePath3dTraits::getSketchPlane() const
{
    return mGraph != nullptr ? mGraph->workPlane() : DbRef<TsFwDatumOrientedPlane>();
}

Fw::Status TsFwSplinePath3dTraits::isValidDefinition() const
{
    return mGraph != nullptr ? mGraph->isValidDefinition() : Fw::Status(5124);
}

bool TsFwSplinePath3dTraits::isClosed() const { return mGraph != nullptr && mGraph->isClosed(); }

Fw::Status TsFwSplinePath3dTraits::setIsClosed(bool closed)
{
    TsFwEditableSplineDAG* g = graph();
    return g != nullptr ? g->setIsClosed(closed) : Fw::eGenericError;
}

// Without a graph this answers true, whereas isClosed and isControlPts answer false.
bool TsFwSplinePath3dTraits::isCollinear() const { return mGraph == nullptr || mGraph->isCollinear(); }
bool TsFwSplinePath3dTraits::isControlPts() const { return mGraph != nullptr && mGraph->isControlPts(); }

Fw::Status TsFwSplinePath3dTraits::convertToControlPts()
{
    // Converting needs an existing graph of the opposite mode, so none is created here; the two
    // conversions to fit points test for the reverse.
    if (mGraph == nullptr || mGraph->isControlPts())
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    return mGraph->convertToControlPoints();
}

Fw::Status TsFwSplinePath3dTraits::convertToFitPtsUsingNumberPts(int n)
{
    if (mGraph == nullptr || !mGraph->isControlPts())
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    // The graph takes a point count and a tolerance; here the tolerance is zero, and in the
    // conversion by tolerance the count is zero.
    return mGraph->convertToFitPoints(n, 0.0);
}

Fw::Status TsFwSplinePath3dTraits::convertToFitPtsUsingTolerance(double tol)
{
    if (mGraph == nullptr || !mGraph->isControlPts())
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    return mGraph->convertToFitPoints(0, tol);
}

Fw::Status TsFwSplinePath3dTraits::getTable(TsFwDGraphAsTable*& table)
{
    // Cleared first, so the caller sees null when no graph can be created.
    table = nullptr;
    TsFwEditableSplineDAG* g = graph();
    return g != nullptr ? g->getTable(table) : Fw::eGenericError;
}

Fw::Status TsFwSplinePath3dTraits::getPtsOnSpline(std::vector<TsGePoint3d>& points, double tolerance) const
{
    if (mGraph == nullptr)
        return Fw::eGenericError;
    return mGraph->getPointsOnCurve(points, tolerance);
}

Fw::Status TsFwSplinePath3dTraits::getSplineDefinitionPts(std::vector<TsGePoint3d>& points) const
{
    if (mGraph == nullptr)
        return Fw::eGenericError;
    return mGraph->getSplineDefinitionPoints(points, true);
}

void TsFwSplinePath3dTraits::clearTraits()
{
    TsFwPath3dTraits::clearTraits();
    // Pointers obtained earlier from graph() are dead after this, as they are after setGraph or an
    // assignment.
    mGraph.reset();
    mSpline = TsDbObjectId();
}

Fw::Status TsFwSplinePath3dTraits::makeCopy(TsFwSplinePath3dTraits& out) const
{
    // The qualified call with the cast picks the base class's copy of the common fields; the
    // spline's own members follow below.
    if (Fw::Status st = TsFwPath3dTraits::makeCopy(static_cast<TsFwPath3dTraits&>(out)); st != Fw::eOk)
        return st;
    out.mSpline = mSpline;
    out.mGraph.reset();
    if (mGraph != nullptr) {
        // The clone is built for out and not for this input, because it keeps a pointer to the
        // input it serves. If cloning fails, out has the common fields and the spline id but no
        // graph.
        auto copy = std::unique_ptr<TsFwEditableSplineDAG>(new (std::nothrow) TsFwEditableSplineDAG(&out));
        if (copy == nullptr || mGraph->cloneInto(*copy) != Fw::eOk)
            return Fw::eGenericError;
        out.mGraph = std::move(copy);
    }
    return Fw::eOk;
}

Fw::Status TsFwSplinePath3dTraits::makeCopy(TsFwFeatureTraits*& copy) const
{
    copy = nullptr;
    auto* made = new (std::nothrow) TsFwSplinePath3dTraits();
    if (made == nullptr)
        return Fw::eGenericError;
    // The half-filled object is deleted here and copy stays null, so the caller has something to
    // delete only after eOk.
    if (Fw::Status st = makeCopy(*made); st != Fw::eOk) {
        delete made;
        return st;
    }
    copy = made;
    return Fw::eOk;
}
