/*
 * Makes a work point of the active part from one picked location. makeSketchedWorkPoint builds in
 * order a datum plane, a constraint group, the work point feature on both, the feature's free
 * point in the group, and last the display. It returns at the first failure without removing the
 * features it has added, so the handler aborts its command bracket unless the whole chain
 * succeeded.
 */
#include "sketch/commands/FwWorkPointCommand.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "feature/FwAddFeature.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {
constexpr Fw::Status kNoActivePart = static_cast<Fw::Status>(5033);

} // namespace

Fw::Status makeSketchedWorkPoint(const TsGePoint3d& at, DbRef<TsFwWorkPointSketch>& out)
{
    // Stays null on every failure, as it is set only at the end.
    out = DbRef<TsFwWorkPointSketch>();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return Fw::eGenericError;
    TsDbDatabase* db = tsrnCurrentDatabase();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (db == nullptr || appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return kNoActivePart;
    const DbRef__TsFwPart part(appl->activePart().id());
    const DbRef<TsFwDepMgr> mgr = appl->depMgr();
    appl.release();

    TsGeMatrix3d placement;
    // Only the height goes into the plane; x and y go into the point. For (3,4,5) the plane is
    // lifted to z = 5 and the free point sits at (3,4,0) in it.
    placement.entry[2][3] = at.z;
    auto* plane = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    plane->setTransform(placement);
    const TsDbObjectId planeId = addFeature(db, mgr, plane);
    if (planeId.isNull())
        return Fw::eGenericError;
    TsDbObjectId groupId;
    auto* group = new TsFwConstraintGroup(placement, TsGeMatrix3d());
    // A group the database did not take is still owned here and must be deleted.
    if (group->addToDatabaseWithDatums(db, groupId) != Tsrn::eOk) {
        delete group;
        return Fw::eGenericError;
    }
    group->close();
    const TsDbObjectId id =
        addFeature(db, mgr, new TsFwWorkPointSketch(part, planeId, DbRef<TsFwConstraintGroup>(groupId)));
    if (id.isNull())
        return Fw::eGenericError;
    // The point node names the feature by id, so the feature has to be in the database first.
    const TsDbObjectId node = FwSketch::newPointNode(
        db, new TsFwVirtualPointWorkPointFree(TsFwWorkPtRefId(DbRef__TsFwFeature(id)), TsGePoint3d(at.x, at.y, 0)),
        DbRef<TsFwConstraintGroup>(groupId));
    if (node.isNull())
        return Fw::eGenericError;
    DbRef<TsFwWorkPointSketch> w(id, TsDb::kForWrite);
    if (!w.isOpen())
        return Fw::eGenericError;
    // The display comes last, when the group already holds the point.
    const Fw::Status shown = w->makeDisplay();
    if (shown != Fw::eOk)
        return shown;
    out = DbRef<TsFwWorkPointSketch>(id);
    return Fw::eOk;
}

int onWorkPointTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    double p[3] = {0, 0, 0};
    if (tsedGetPoint(nullptr, "\nSpecify work point location: ", p) != TSRT_NORM) {
        FwCommandBracket::abort();
        return 0;
    }
    DbRef<TsFwWorkPointSketch> made;
    const Fw::Status st = makeSketchedWorkPoint(TsGePoint3d(p[0], p[1], p[2]), made);
    if (st == Fw::eOk) {
        tsutPrintf("\nWork point made at %.4f,%.4f,%.4f.", p[0], p[1], p[2]);
        FwCommandBracket::end();
        return 0;
    }
    if (st == kNoActivePart)
        tsutPrintf("\nNo active part: make or activate a part first.");
    else
        tsutPrintf("\nNo work point was made.");
    FwCommandBracket::abort();
    return 0;
}
