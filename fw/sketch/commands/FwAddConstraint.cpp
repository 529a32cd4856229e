#include "sketch/commands/FwAddConstraint.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwErrorMgr.h"
#include "part/FwPartPick.h"
#include "profile/FwProfilePick.h"
#include "select/FwTopologyPick.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/SketchSolve.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/commands/FwPointSelector.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string msg(unsigned id) { return TsFwAppl::getMessage(id); }

enum Kind {
    kExit = 0,
    kHor = 1,
    kVer = 2,
    kPar = 3,
    kColinear = 4,
    kPerp = 5,
    kProjection = 6,
    kJoin = 7,
    kConcentric = 8,
    kTan = 9,
    kXValue = 10,
    kYValue = 11,
    kRadius = 12,
    kLength = 13,
    kMirror = 15,
    kFix = 16
};

// The option keywords in the order of their kinds (message 2600).
const char* const kKeywords[] = {"eXit", "Hor",    "Ver",    "PAr",    "CL",     "PErp",  "PRoj", "Join", "CN",
                                 "Tan",  "XValue", "YValue", "Radius", "Length", nullptr, "Mir",  "Fix"};

// The option the user chose; kExit for eXit, Enter, a cancel or no answer.
int promptConstraintType()
{
    tsedInitGet(0, msg(2600).c_str());
    char answer[133] = {0};
    if (tsedGetKword(msg(2601).c_str(), answer) != TSRT_NORM)
        return kExit;
    for (int k = 0; k < static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0])); ++k)
        if (kKeywords[k] != nullptr && strcasecmp(answer, kKeywords[k]) == 0)
            return k;
    return kExit;
}

int kindOf(const DbRef<TsFwConstrainedGeometry>& node)
{
    const TsDbObject* o = tsmePeekObject(node.id());
    if (TsFwConstrainedLine::cast(o) != nullptr)
        return kAddConLine;
    if (TsFwConstrainedCircle::cast(o) != nullptr)
        return kAddConCircle;
    if (TsFwConstrainedEllipse::cast(o) != nullptr)
        return kAddConEllipse;
    if (TsFwConstrainedPoint::cast(o) != nullptr)
        return kAddConPoint;
    return 0;
}

using FwSketch::newConstraint;

TsDbObjectId newMirror(TsDbDatabase* db)
{
    auto* m = new TsFwMirrorStraightConstraint;
    TsDbObjectId id;
    if (db == nullptr || m->addToDatabaseWithMembers(db, id) != Tsrn::eOk) {
        delete m;
        return TsDbObjectId();
    }
    m->close();
    return id;
}

// Adds the constraint to the group (refused ones are erased) and solves the
// sketch; 0 when it was added and the sketch solved.
Fw::Status addAndSolve(const TsDbObjectId& constraint, const DbRef<TsFwConstrainedGeometry>& a,
                       const DbRef<TsFwConstrainedGeometry>& b, const DbRef<TsFwConstraintGroup>& group,
                       const DbRef<TsFwConstrainedGeometry>* third = nullptr)
{
    if (constraint.isNull())
        return Fw::eGenericError;
    // A mirror's members are checked by the mirror itself as it joins the solver
    // (a trial of all three would find the curve pair and the end pairs redundant).
    const int trialFirst = third == nullptr ? 1 : 0;
    const Fw::Status st =
        checkAndAddConstraint(DbRef<TsFwGeomConstraint>(constraint), a, b, group, 1, 1, trialFirst, third);
    if (st != Fw::eOk) {
        tsutPrintf("\nThe sketch cannot take this constraint (it repeats or contradicts one it has, status %d); "
                   "nothing was added.",
                   static_cast<int>(st));
        return st;
    }
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    const Fw::Status solved = solveConstraintGroups(DbRef<TsFwConstrainedSketch>(sketch.id()), 1);
    return solved == Fw::eUnderConstrained ? Fw::eOk : solved;
}

// Picks of the two-item options: first prompt, second prompt, allowed kinds
// of the first item and of the second.
struct TwoItems {
    unsigned first, second;
    int kinds, secondKinds;
};

// Which part of an item an equal x or y ties: for a line the end nearer the
// pick (0 start, 1 end), else the item itself (2).
int lineEndNearPick(const DbRef<TsFwConstrainedGeometry>& node, const TsGePoint3d& pick,
                    const DbRef<TsFwConstraintGroup>& group)
{
    if (TsFwConstrainedLine::cast(tsmePeekObject(node.id())) == nullptr)
        return 2;
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<TsFwVirtualBoundedLine> line(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!line.isOpen() || !g.isOpen())
        return 0;
    const TsGeMatrix3d m = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    const TsGePoint3d p0 = TsGePoint3d(line->startPoint()).transformBy(m);
    const TsGePoint3d p1 = TsGePoint3d(line->endPoint()).transformBy(m);
    return pick.distanceTo(p0) <= pick.distanceTo(p1) ? 0 : 1;
}

// A circle takes part in an equal x or y through its centre point.
DbRef<TsFwConstrainedGeometry> centreIfCircle(const DbRef<TsFwConstrainedGeometry>& node,
                                              const DbRef<TsFwConstraintGroup>& group)
{
    if (TsFwConstrainedCircle::cast(tsmePeekObject(node.id())) == nullptr)
        return node;
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
    return s.isOpen() ? s->getCenterForConstraint(node, FwModelEdgeRep()) : DbRef<TsFwConstrainedGeometry>();
}

// Model-bound geometry follows the model: the solver may not change its length.
bool isReadOnly(const DbRef<TsFwConstrainedGeometry>& node)
{
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    if (!n.isOpen())
        return true;
    DbRef<TsFwVirtualGeometry> v(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return !v.isOpen() || v->isReadOnly() != 0;
}

// One pass of an option; 0 when a constraint was added, 5014 after a cancel.
Fw::Status addConstraintFromSelection(int kind, DbRef<TsFwConstrainedGeometry>& mirrorLine)
{
    TsDbDatabase* db = tsdbWorkingDatabase();
    TsFwPickList picks1, picks2;
    DbRef<TsFwConstrainedGeometry> g1, g2;
    DbRef<TsFwConstraintGroup> group1, group2;
    if (kind == kHor || kind == kVer) {
        const std::string prompt = msg(kind == kHor ? 2653 : 2655) + msg(2654);
        const Fw::Status st = fwGetItemForAddConstraint(prompt.c_str(), kAddConLine, picks1, g1, group1);
        if (st != Fw::eOk)
            return st;
        const TsDbObjectId c =
            kind == kHor ? newConstraint<TsFwHorizontalConstr>(db) : newConstraint<TsFwVerticalConstr>(db);
        return addAndSolve(c, g1, DbRef<TsFwConstrainedGeometry>(), group1);
    }
    if (kind == kFix) {
        // A point is picked through a selector over the part's sketches: a pick near
        // a curve end or centre fixes the sketch point there.
        PointSelector selector(activePartSketches());
        const Fw::Status st =
            fwGetItemForAddConstraint(msg(2643).c_str(), kAddConLine | kAddConCircle | kAddConEllipse | kAddConPoint,
                                      picks1, g1, group1, nullptr, nullptr, nullptr, &selector);
        // A cancelled pick asks for the option again rather than ending the command.
        if (st != Fw::eOk)
            return Fw::eGenericError;
        DbRef<TsFwConstrainedGeometry> point;
        if (selector.getConstrainedPoint(g1, point))
            g1 = point;
        return addAndSolve(newConstraint<TsFwFixedConstraint>(db), g1, DbRef<TsFwConstrainedGeometry>(), group1);
    }
    if (kind == kProjection || kind == kJoin) {
        PointSelector selector(activePartSketches());
        const std::string first = msg(kind == kProjection ? 2669 : 2671) + msg(kind == kProjection ? 2668 : 2672);
        Fw::Status st = fwGetItemForAddConstraint(first.c_str(), kAddConPoint, picks1, g1, group1, nullptr, nullptr,
                                                  nullptr, &selector);
        if (st != Fw::eOk)
            return st;
        const std::string second = msg(kind == kProjection ? 2667 : 2673) + msg(kind == kProjection ? 2670 : 2674);
        // A point is projected onto a line, circle or ellipse; a join takes a second point.
        const int secondKinds = kind == kProjection ? kAddConLine | kAddConCircle | kAddConEllipse : kAddConPoint;
        st = fwGetItemForAddConstraint(second.c_str(), secondKinds, picks2, g2, group2, nullptr, nullptr, nullptr,
                                       kind == kJoin ? &selector : nullptr);
        if (st != Fw::eOk)
            return st;
        if (g1.id() == g2.id()) {
            tsutPrintf("%s", msg(2602).c_str());
            return static_cast<Fw::Status>(5025);
        }
        if (group1.id() != group2.id()) {
            tsutPrintf("%s", msg(2697).c_str());
            return Fw::eGenericError;
        }
        const TsDbObjectId c = kind == kProjection ? newConstraint<TsFwProjectionConstr>(db)
                                                   : newConstraint<TsFwPointCoincidenceConstr>(db);
        return addAndSolve(c, g1, g2, group1);
    }
    if (kind == kMirror) {
        if (mirrorLine.isNull()) {
            const std::string prompt = msg(2686) + msg(2687);
            const Fw::Status st = fwGetItemForAddConstraint(prompt.c_str(), kAddConLine, picks1, mirrorLine, group1);
            if (st != Fw::eOk)
                return st;
        }
        int keyword = 0;
        Fw::Status st = fwGetItemForAddConstraint(nullptr, kAddConLine, picks1, g1, group1, &keyword,
                                                  &constraintPickPrompt, nullptr);
        if (st != Fw::eOk)
            return st;
        if (keyword != 0) { // a new mirror line is picked on the next pass
            mirrorLine = DbRef<TsFwConstrainedGeometry>();
            return Fw::eOk;
        }
        char second[256];
        std::snprintf(second, sizeof(second), msg(2690).c_str(), msg(2692).c_str());
        st = fwGetItemForAddConstraint(second, kAddConLine, picks2, g2, group2);
        if (st != Fw::eOk)
            return st;
        if (group1.id() != group2.id()) {
            tsutPrintf("%s", msg(2697).c_str());
            return Fw::eGenericError;
        }
        if (!TsFwMirrorConstraint::validate(mirrorLine, g1, g2)) {
            tsutPrintf("%s", msg(2652).c_str());
            return Fw::eGenericError;
        }
        return addAndSolve(newMirror(db), g1, g2, group1, &mirrorLine);
    }
    TwoItems items{};
    switch (kind) {
    case kPar:
        items = {2658, 2659, kAddConLine, kAddConLine};
        break;
    case kColinear:
        items = {2662, 2663, kAddConLine, kAddConLine};
        break;
    case kPerp:
        items = {2656, 2657, kAddConLine, kAddConLine};
        break;
    case kConcentric:
        items = {2664, 2665, kAddConCircle | kAddConEllipse, kAddConCircle | kAddConEllipse};
        break;
    case kTan:
        items = {2660, 2661, kAddConLine | kAddConCircle | kAddConEllipse,
                 kAddConLine | kAddConCircle | kAddConEllipse};
        break;
    case kRadius:
        items = {2679, 2681, kAddConCircle, kAddConCircle};
        break;
    case kLength:
        items = {2682, 2684, kAddConLine, kAddConLine};
        break;
    case kXValue:
        items = {2675, 2676, kAddConLine | kAddConCircle, kAddConLine | kAddConCircle};
        break;
    case kYValue:
        items = {2677, 2678, kAddConLine | kAddConCircle, kAddConLine | kAddConCircle};
        break;
    default:
        tsutPrintf("\nThis constraint option is not available in this build.");
        return Fw::eNotImplemented;
    }
    const std::string first = msg(items.first) + ": ";
    Fw::Status st = fwGetItemForAddConstraint(first.c_str(), items.kinds, picks1, g1, group1);
    if (st != Fw::eOk)
        return st;
    // A line is tangent only to a circle or an ellipse.
    std::string second = msg(items.second);
    if (kind == kConcentric)
        second += msg(2666);
    if (kind == kTan && kindOf(g1) == kAddConLine) {
        items.secondKinds = kAddConCircle | kAddConEllipse;
        second = msg(2685) + ": ";
    }
    st = fwGetItemForAddConstraint(second.c_str(), items.secondKinds, picks2, g2, group2);
    if (st != Fw::eOk)
        return st;
    if (g1.id() == g2.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
    }
    if (group1.id() != group2.id()) {
        tsutPrintf("%s", msg(2697).c_str());
        return Fw::eGenericError;
    }
    if (kind == kXValue || kind == kYValue) {
        const int e1 = lineEndNearPick(g1, picks1.pickPoint, group1);
        const int e2 = lineEndNearPick(g2, picks2.pickPoint, group1);
        g1 = centreIfCircle(g1, group1);
        g2 = centreIfCircle(g2, group1);
        if (g1.isNull() || g2.isNull()) {
            tsutPrintf("%s", msg(2603).c_str());
            return static_cast<Fw::Status>(5021);
        }
        const TsDbObjectId c =
            kind == kXValue ? newConstraint<TsFwXEqualConstr>(db) : newConstraint<TsFwYEqualConstr>(db);
        {
            DbRef<TsFwImplicitBinaryConstr> axis(c, TsDb::kForWrite);
            if (!axis.isOpen())
                return Fw::eGenericError;
            axis->setPointType(0, static_cast<TsFwImplicitPointType>(e1));
            axis->setPointType(1, static_cast<TsFwImplicitPointType>(e2));
        }
        return addAndSolve(c, g1, g2, group1);
    }
    if (kind == kLength && (isReadOnly(g1) || isReadOnly(g2))) {
        tsutPrintf("%s", msg(2603).c_str());
        return Fw::eGenericError;
    }
    TsDbObjectId c;
    switch (kind) {
    case kPar:
        c = newConstraint<TsFwParallelConstr>(db);
        break;
    case kColinear:
        c = newConstraint<TsFwColinearConstr>(db);
        break;
    case kConcentric:
        c = newConstraint<TsFwConcentricConstr>(db);
        break;
    case kTan:
        c = newConstraint<TsFwTangentConstr>(db);
        break;
    case kRadius:
        c = newConstraint<TsFwEqualRadiusConstr>(db);
        break;
    case kLength:
        c = newConstraint<TsFwEqualLengthConstr>(db);
        break;
    default:
        c = newConstraint<TsFwPerpendicularConstr>(db);
        break;
    }
    return addAndSolve(c, g1, g2, group1);
}

} // namespace

int constraintPickPrompt(TsFwPickList& picks, void*)
{
    const std::string prompt = msg(2688) + msg(2693);
    tsedInitGet(0, msg(2694).c_str());
    return readPickList(prompt.c_str(), picks) == TSRT_KWORD ? 1 : 0;
}

std::vector<TsDbObjectId> activePartSketches()
{
    std::vector<TsDbObjectId> sketches;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return sketches;
    const TsDbObjectId part = appl->activePart().id();
    appl.release();
    FwProfilePick::getProfiles(part, nullptr, false, sketches);
    std::vector<TsDbObjectId> consumed;
    FwProfilePick::getProfiles(part, nullptr, true, consumed);
    sketches.insert(sketches.end(), consumed.begin(), consumed.end());
    return sketches;
}

DbRef<TsFwConstrainedGeometry> findSketchPointAt(const TsGePoint3d& world, const TsGeVector3d& ray,
                                                 DbRef<TsFwConstraintGroup>& group)
{
    constexpr double kTol = 1e-6;
    const std::vector<TsDbObjectId> sketches = activePartSketches();
    // Where the pick meets each sketch's plane, in sketch coordinates.
    std::vector<std::pair<TsDbObjectId, TsGePoint3d>> onPlane;
    for (const TsDbObjectId& id : sketches) {
        DbRef<TsFwConstrainedSketch> sketch(id, TsDb::kForRead);
        if (!sketch.isOpen())
            continue;
        DbRef<TsFwConstraintGroup> g(sketch->refConstraintGroup().id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        const TsGeMatrix3d toSketch = (g->matPartInstanceTrans() * g->matLocalToWorldTrans()).inverse();
        TsGePoint3d p = world;
        p.transformBy(toSketch);
        TsGeVector3d r = ray;
        r.transformBy(toSketch);
        if (!(std::fabs(r.z) > 1e-12))
            continue;
        onPlane.emplace_back(id, p - r * (p.z / r.z));
    }
    // The centre of a curve first, then a point.
    for (const auto& [id, p] : onPlane) {
        DbRef<TsFwConstrainedSketch> sketch(id, TsDb::kForWrite);
        if (!sketch.isOpen())
            continue;
        const DbRef<TsFwConstraintGroup> g = sketch->refConstraintGroup();
        DbRef<TsFwConstrainedGeometry> curve;
        {
            DbRef<TsFwConstraintGroup> open(g.id(), TsDb::kForRead);
            if (open.isOpen())
                curve = open->refFindGeometryThruCenterPoint(p, kTol);
        }
        if (curve.isNull())
            continue;
        const DbRef<TsFwConstrainedGeometry> centre = sketch->getCenterForConstraint(curve, FwModelEdgeRep());
        if (!centre.isNull()) {
            group = DbRef<TsFwConstraintGroup>(g.id());
            return centre;
        }
    }
    for (const auto& [id, p] : onPlane) {
        DbRef<TsFwConstrainedSketch> sketch(id, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(sketch.isOpen() ? sketch->refConstraintGroup().id() : TsDbObjectId(),
                                     TsDb::kForRead);
        if (!g.isOpen())
            continue;
        const DbRef<TsFwConstrainedPoint> point = g->refFindPoint(p, kTol);
        if (!point.isNull()) {
            group = DbRef<TsFwConstraintGroup>(g.id());
            return DbRef<TsFwConstrainedGeometry>(point.id());
        }
    }
    return DbRef<TsFwConstrainedGeometry>();
}

Fw::Status fwGetItemForAddConstraint(const char* prompt, int allowedKinds, TsFwPickList& picks,
                                     DbRef<TsFwConstrainedGeometry>& geometry, DbRef<TsFwConstraintGroup>& group,
                                     int* keyword, FwConstraintPickPrompt promptRoutine, void* extra,
                                     PointSelector* snap, int* kind)
{
    geometry = DbRef<TsFwConstrainedGeometry>();
    group = DbRef<TsFwConstraintGroup>();
    for (;;) {
        picks = TsFwPickList();
        int rc = TSRT_NORM;
        if (promptRoutine != nullptr) {
            const int answer = promptRoutine(picks, extra);
            if (keyword != nullptr)
                *keyword = answer;
            if (answer != 0)
                return Fw::eOk;
            rc = picks.length() > 0 ? TSRT_NORM : TSRT_CANCEL;
        } else if (snap != nullptr) {
            // A point on a curve picks the curve and keeps the point; the cursor
            // passes the selector, which snaps the point to the end or centre it marks.
            rc = readEntityOrModelPick(prompt, picks);
            if (rc == TSRT_NORM)
                snap->snapPick(picks);
        } else {
            rc = readPickList(prompt, picks);
        }
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        if (rc == TSRT_CANCEL || rc == TSRT_KWORD)
            return Fw::eCancelled;
        if ((allowedKinds & kAddConPoint) != 0) {
            DbRef<TsFwConstraintGroup> g;
            const DbRef<TsFwConstrainedGeometry> point = findSketchPointAt(picks.pickPoint, picks.pickRay, g);
            if (!point.isNull()) {
                geometry = point;
                group = g;
                if (kind != nullptr)
                    *kind = kAddConPoint;
                return Fw::eOk;
            }
        }
        if (picks.length() == 0) {
            // A point over no sketch point is told; without the point kind it is no pick.
            if ((allowedKinds & kAddConPoint) != 0)
                tsutPrintf("%s", msg(2603).c_str());
            continue;
        }
        DbRef<TsDbEntity> entity(picks[0].entity, TsDb::kForRead);
        const DbRef<TsFwConstraintGroup> g =
            entity.isOpen() ? TsFwConstraintGroup::groupUsingEntity(entity.get()) : DbRef<TsFwConstraintGroup>();
        entity.release();
        DbRef<TsFwConstrainedGeometry> node;
        if (DbRef<TsFwConstraintGroup> open(g.id(), TsDb::kForRead); open.isOpen())
            node = open->refFindHostEntity(picks[0].entity);
        if (node.isNull() || (kindOf(node) & allowedKinds) == 0) {
            tsutPrintf("%s", msg(2603).c_str());
            continue;
        }
        geometry = node;
        group = DbRef<TsFwConstraintGroup>(g.id());
        if (kind != nullptr)
            *kind = kindOf(node);
        return Fw::eOk;
    }
}

int onAddConstraintTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    DbRef<TsFwConstrainedGeometry> mirrorLine;
    int kind = kExit;
    Fw::Status last = Fw::eOk;
    bool first = true;
    for (;;) {
        if (last != Fw::eOk || first) {
            kind = promptConstraintType();
            first = false;
            mirrorLine = DbRef<TsFwConstrainedGeometry>();
        }
        if (kind == kExit)
            break;
        last = addConstraintFromSelection(kind, mirrorLine);
        if (last == Fw::eCancelled)
            break;
    }
    FwCommandBracket::end();
    return 0;
}
