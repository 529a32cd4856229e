#include "sketch/commands/FwSketchCommand.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumPlane.h"
#include "select/FwTopologyPick.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstrainedSplineSegment.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchRedefine.h"
#include "feature/FwAddFeature.h"

#include <tsdb/TdsName.h>
#include <tsme/SelectionSet.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

namespace {
constexpr Fw::Status kNoActivePart = static_cast<Fw::Status>(5033);

// The curves of the group: its geometry nodes but the datum lines and points.
int curveCount(const TsFwConstraintGroup& group)
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group.getGeometryNodes(nodes);
    int n = 0;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId& id = nodes[i].id();
        if (id == group.refHorizontalDatum().id() || id == group.refVerticalDatum().id())
            continue;
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        // A spline's control segments are no curves the user drew.
        n += o.isOpen() && TsFwConstrainedPoint::cast(o.get()) == nullptr &&
                     TsFwConstrainedSplineSegment::cast(o.get()) == nullptr
                 ? 1
                 : 0;
    }
    return n;
}

void freeLoops(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops)
{
    for (auto* l : loops)
        delete l;
    loops.clear();
}
} // namespace

Fw::Status makeSketchFromCurves(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch, int* taken,
                                const TsDbObjectId& workPlane)
{
    sketch = DbRef<TsFwClosedProfile2d>();
    TsDbDatabase* db = tsrnCurrentDatabase();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (db == nullptr || appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return kNoActivePart;
    const DbRef<TsFwPart> part = appl->activePart();
    const DbRef<TsFwDepMgr> mgr = appl->depMgr();
    appl.release();
    if (!workPlane.isNull()) {
        const auto* wp = TsFwDatumPlane::cast(tsmePeekObject(workPlane));
        if (wp == nullptr || wp->partId() != part.id() || workPlane.isErased()) {
            tsutPrintf("\nThat is no work plane of the active part: no sketch is made.");
            return Fw::eBadInput;
        }
    }
    if (curves.empty())
        return kInvalidSketchItem;
    // The curves are taken on the drawing's XY plane (and carried onto the work plane last).
    const TsGeMatrix3d placement;
    // Curves of two planes would be moved onto one.
    if (!curvesShareAPlane(curves, placement)) {
        tsutPrintf("\nThe curves do not lie in one plane: no sketch is made.");
        return Fw::eGenericError;
    }
    // As a host selection: entities that cannot be sketched are counted and passed over.
    tds_name ss = {0, 0};
    if (tsrnMakeSelection(curves, ss) != TSRT_NORM)
        return kInvalidSketchItem;
    DbRef<TsFwConstraintGroup> group;
    DbRef<TsFwDatumOrientedPlane> unused;
    const Fw::Status made = makeConstraintGroupForSketch(SelectionSet(ss), placement, group, unused);
    tsedSSFree(ss);
    if (made != Fw::eOk)
        return made;
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    Fw::Status found = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        found = g.isOpen() ? g->findProfiles(&loops, true) : Fw::eGenericError;
        if (taken != nullptr && g.isOpen())
            *taken = curveCount(*g.get());
    }
    if (found != Fw::eOk || loops.empty()) {
        if (found == Fw::eOk)
            tsutPrintf("\nThe curves close no loop: a sketch needs a closed profile.");
        freeLoops(loops);
        return Fw::eGenericError;
    }
    auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part.id()), workPlane, TsDbObjectId(), 1, 0, 0);
    plane->setTransform(placement);
    const TsDbObjectId planeId = addFeature(db, mgr, plane);
    if (planeId.isNull()) {
        freeLoops(loops);
        return Fw::eGenericError;
    }
    TsFwProfileDescriptorTsMePtrList descriptors;
    for (auto* l : loops)
        descriptors.push_back(new TsFwProfileDescriptor(*l));
    freeLoops(loops);
    const TsDbObjectId id =
        addFeature(db, mgr, new TsFwClosedProfile2d(DbRef__TsFwPart(part.id()), planeId, group, descriptors));
    if (id.isNull())
        return Fw::eGenericError;
    // Loops that touch or cross would fail every update of the part from now on:
    // such a sketch is refused while nothing depends on it yet.
    Fw::Status sheets = Fw::eGenericError;
    {
        DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
        if (p.isOpen())
            sheets = p->checkSheets();
    }
    if (sheets != Fw::eOk) {
        tsutPrintf("\nThe loops of the curves touch or cross: no sketch is made.");
        return sheets;
    }
    // Solved and written back before the sketch hears its curves: a spline
    // still holding the fit data the sketch has not written yet would count as
    // changed beyond what the sketch can follow when the command ends.
    solveConstraintGroup(group, false);
    if (!workPlane.isNull()) {
        TsGeMatrix3d onPlane;
        {
            DbRef<TsFwDatumOrientedPlane> p(planeId, TsDb::kForWrite);
            if (!p.isOpen() || p->placeOnWorkPlane() != Fw::eOk) {
                tsutPrintf("\nThe work plane has no placement: no sketch is made.");
                return Fw::eGenericError;
            }
            onPlane = p->getTransform();
        }
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (!g.isOpen() || g->transformBy(onPlane * g->matLocalToWorldTrans().inverse(), 1) == Fw::eBadInput)
            return Fw::eGenericError;
    }
    // From now on the sketch hears edits, copies and erasures of its curves,
    // not only once the drawing has been opened again.
    {
        DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
        const Fw::Status planted = p.isOpen() ? p->plantReactor() : Fw::eGenericError;
        if (planted != Fw::eOk)
            return planted;
    }
    sketch = DbRef<TsFwClosedProfile2d>(id);
    return Fw::eOk;
}

namespace {
// "PLane" at the selection: a work plane of the active part picked (its
// display), Enter for the XY plane. False on a cancel or a pick of anything else (told).
bool askSketchWorkPlane(TsDbObjectId& workPlane)
{
    workPlane = TsDbObjectId();
    TsFwPickList picks;
    const int rc = readEntityOrModelPick("\nSelect a work plane <XY plane>: ", picks);
    if (rc == TSRT_NONE)
        return true;
    if (rc != TSRT_NORM)
        return false;
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    if (getDatumPlaneFromPick(picks, feature, instance, 1) != Fw::eOk || feature.isNull()) {
        tsutPrintf("\nThat is no work plane of the active part: no sketch is made.");
        return false;
    }
    workPlane = feature.id();
    return true;
}
} // namespace

int onSketchTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    tds_name ss = {0, 0};
    std::vector<TsDbObjectId> curves;
    TsDbObjectId workPlane;
    tsedInitGet(0, "PLane");
    int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == TSRT_KWORD) {
        if (!askSketchWorkPlane(workPlane)) {
            FwCommandBracket::abort();
            return 0;
        }
        rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    }
    if (rc == TSRT_NORM) {
        curves = tsrnSelectionIds(ss);
        tsedSSFree(ss);
    }
    DbRef<TsFwClosedProfile2d> sketch;
    // Curves of an existing sketch re-define it.
    Fw::Status st = getExistingSketch(curves, sketch);
    if (st == Fw::eOk && !sketch.isNull() && !workPlane.isNull()) {
        tsutPrintf("\nThe curves already form a sketch: it stays where it is.");
        FwCommandBracket::abort();
        return 0;
    }
    if (st == Fw::eOk && !sketch.isNull()) {
        st = redefineSketchFromCurves(sketch, curves);
        if (st == Fw::eOk) {
            FwCommandBracket::end();
            return 0;
        }
        if (st == kInvalidSketchItem)
            tsutPrintf("\nNo curve to sketch: select lines, arcs, circles or ellipses.");
        // The user keeping dimensions that cannot be attached takes the command back.
        FwCommandBracket::abort(st != Fw::eCancelled);
        return 0;
    }
    if (st != Fw::eOk) {
        FwCommandBracket::abort();
        return 0;
    }
    int taken = 0;
    st = makeSketchFromCurves(curves, sketch, &taken, workPlane);
    if (st == Fw::eOk) {
        tsutPrintf("\nSketch made of %d curves.", taken);
        FwCommandBracket::end();
        return 0;
    }
    if (st == kNoActivePart)
        tsutPrintf("\nNo active part: make or activate a part first.");
    else if (st == kInvalidSketchItem)
        tsutPrintf("\nNo curve to sketch: select lines, arcs, circles or ellipses.");
    FwCommandBracket::abort();
    return 0;
}
