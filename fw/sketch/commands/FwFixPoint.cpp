/*
 * Lets the user pick a curve of a sketch and makes one of that sketch's points its datum. fixPoint
 * brackets the work as one command, while fixPicked takes the pick, checks that the sketch may be
 * edited, finds the point and hands it to the constraint group. For a line the point comes from
 * nearerEnd; for the other curves the sketch supplies the centre. The group must accept the datum
 * before the point is stored on it.
 */
#include "sketch/commands/FwFixPoint.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "part/FwPartPick.h"
#include "sketch/SketchMigration.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwPointSelector.h"

#include <tsrn/TsUtil.h>

namespace {

// The point at the end of the line nearer the pick (sketch coordinates).
DbRef<TsFwConstrainedPoint> nearerEnd(const DbRef<TsFwConstrainedGeometry>& line, const TsGePoint3d& pick,
                                      const DbRef<TsFwConstraintGroup>& group)
{
    DbRef<TsFwConstrainedGeometry> n(line.id(), TsDb::kForRead);
    DbRef<TsFwVirtualBoundedLine> record(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                         TsDb::kForRead);
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!record.isOpen() || !g.isOpen())
        return DbRef<TsFwConstrainedPoint>();
    const TsGePoint3d s = record->startPoint(), e = record->endPoint();
    // The point is looked up by position, within 1e-6 of the chosen end. With ends at x = 0 and x
    // = 10, a pick at x = 3 looks up the one at 0; at x = 5 the strict comparison fails and the
    // one at 10 is taken.
    return g->refFindPoint(pick.distanceTo(s) < pick.distanceTo(e) ? s : e, 1e-6);
}

Fw::Status fixPicked()
{
    TsFwPickList picks;
    DbRef<TsFwConstrainedGeometry> item;
    DbRef<TsFwConstraintGroup> group;
    const std::string prompt = messageOrDefault("\nSpecify new fixed point for sketch: ", 130, 53);
    for (;;) {
        // The pick passes through a selector, so a pick near an end takes that end exactly.
        PointSelector selector(activePartSketches());
        const Fw::Status st = fwGetItemForAddConstraint(prompt.c_str(), kAddConLine | kAddConCircle | kAddConEllipse,
                                                        picks, item, group, nullptr, nullptr, nullptr, &selector);
        if (st == Fw::eOk)
            break;
        if (st == Fw::eCancelled)
            return st;
    }
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    if (sketch.isNull())
        return Fw::eGenericError;
    // Message 54 when the model state does not let the sketch be edited; a sketch
    // with suppressed constraints asks first.
    switch (checkSketchForDimension(sketch.id(), 54)) {
    case FwSketchCheck::Refused:
        return static_cast<Fw::Status>(5052);
    case FwSketchCheck::Cancelled:
        return Fw::eOk;
    case FwSketchCheck::Ok:
        break;
    }
    TsGeMatrix3d toWorld;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen() || sketch.isNull())
            return Fw::eGenericError;
        // The local transform applies first and the part instance second, so the product carries
        // sketch coordinates to world and its inverse carries the pick back.
        toWorld = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    }
    DbRef<TsFwConstrainedPoint> point;
    if (TsFwConstrainedLine::cast(tsmePeekObject(item.id())) != nullptr) {
        const TsGePoint3d pick = TsGePoint3d(picks.pickPoint).transformBy(toWorld.inverse());
        point = nearerEnd(item, pick, group);
    } else {
        // Opened for write because asking for the centre can add a point to the sketch. If the
        // open fails, point stays null and the check below ends the command.
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
        if (s.isOpen())
            point = DbRef<TsFwConstrainedPoint>(s->getCenterForConstraint(item, FwModelEdgeRep()).id());
    }
    // A line end that no point holds gives nothing to fix.
    if (point.isNull())
        return Fw::eGenericError;
    // A refused datum returns before the stored point is touched, so the group goes on recording
    // its earlier one.
    const Fw::Status fixed = setDatumPoint(group, point);
    if (fixed != Fw::eOk) {
        tsutPrintf("\nThe sketch cannot take this fixed point (status %d); nothing was changed.",
                   static_cast<int>(fixed));
        return fixed;
    }
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (g.isOpen())
            g->setStoredDatumPoint(point.id());
    }
    return Fw::eOk;
}

} // namespace

Fw::Status fixPoint()
{
    if (!FwCommandBracket::begin())
        return Fw::eGenericError;
    // The status is held so that the bracket is closed on every outcome of the pick, cancel and
    // failure included.
    const Fw::Status st = fixPicked();
    FwCommandBracket::end();
    return st;
}
