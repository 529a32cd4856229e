#include "sketch/commands/FwAddConstraint.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/work/FwDatumPick.h"
#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwProfilePick.h"
#include "profile/TsFwProfile2d.h"
#include "select/FwTopologyPick.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/SketchSettings.h"
#include "sketch/SketchSolve.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstrainedSpline.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/TsFwVirtualCurve.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/commands/FwCommonSketch.h"
#include "sketch/commands/FwConstraintAddErrors.h"
#include "sketch/commands/FwConstraintCompletion.h"
#include "sketch/commands/FwConstraintItemPick.h"
#include "sketch/commands/FwDepIdItem.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwDimDatumPicks.h"
#include "sketch/commands/FwPointSelector.h"
#include "sketch/commands/FwValidItemTypes.h"
#include "sketch/commands/GeometryHighlight.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string msg(unsigned id) { return TsFwAppl::getMessage(id); }

// Nonzero answers of a pick function: a keyword, a cancel, Enter.
constexpr int kPickKeyword = 1, kPickCancelled = 2, kPickNoInput = 3;

TsDbObjectId groupOfSketch(const TsDbObjectId& sketch)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    return s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId();
}

// The display controller of the pass running now (the command's); null when
// the caller shows no glyphs.
TsFwSketchDisplayController* gPassDisplay = nullptr;

// Once the first item is picked only its sketch's glyphs are shown ("KVDISPCON"),
// when the pass shows that sketch: inside the pass's transaction the glyphs
// shown are the pooled ones, none made that taking the pass back would unlink.
void showItemSketch(const DbRef<TsFwConstraintGroup>& group)
{
    if (gPassDisplay == nullptr || group.isNull() || sketchIntSetting(tsdbWorkingDatabase(), "KVDISPCON", 1) == 0)
        return;
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    const std::vector<TsDbObjectId>& shown = gPassDisplay->shownSketches();
    if (!sketch.isNull() && std::find(shown.begin(), shown.end(), sketch.id()) != shown.end())
        gPassDisplay->resetDisplay(sketch.id(), TsFwSketchDisplayController::kAllTypes);
}

constexpr int kExit = kConstraintExit, kHor = kConstraintHorizontal, kVer = kConstraintVertical,
              kPar = kConstraintParallel, kColinear = kConstraintColinear, kPerp = kConstraintPerpendicular,
              kProjection = kConstraintProjection, kJoin = kConstraintJoin, kConcentric = kConstraintConcentric,
              kTan = kConstraintTangent, kXValue = kConstraintXValue, kYValue = kConstraintYValue,
              kRadius = kConstraintRadius, kLength = kConstraintLength, kMirror = kConstraintMirror,
              kFix = kConstraintFix;

// The option keywords in the order of their kinds (message 2600).
const char* const kKeywords[] = {"eXit", "Hor",    "Ver",    "PAr",    "CL",     "PErp",  "PRoj", "Join", "CN",
                                 "Tan",  "XValue", "YValue", "Radius", "Length", nullptr, "Mir",  "Fix"};

// The option the user chose into kind: kExit for eXit, an unknown keyword, an
// empty answer or a cancel. 0 after a normal answer, else 5000.
Fw::Status promptConstraintType(int& kind)
{
    kind = kExit;
    tsedInitGet(0, msg(2600).c_str());
    char answer[133] = {0};
    if (tsedGetKword(msg(2601).c_str(), answer) != TSRT_NORM)
        return Fw::eGenericError;
    for (int k = 0; k < static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0])); ++k)
        if (kKeywords[k] != nullptr && strcasecmp(answer, kKeywords[k]) == 0)
            kind = k;
    return Fw::eOk;
}

using FwSketch::newConstraint;

template <class Mirror>
TsDbObjectId newMirror(TsDbDatabase* db)
{
    auto* m = new Mirror;
    TsDbObjectId id;
    if (db == nullptr || m->addToDatabaseWithMembers(db, id) != Tsrn::eOk) {
        delete m;
        return TsDbObjectId();
    }
    m->close();
    return id;
}

// Completes the new constraint: the first item moves, the second (and a
// mirror's line) held; a refused constraint is told and erased.
Fw::Status addAndSolve(const TsDbObjectId& constraint, const DbRef<TsFwConstrainedGeometry>& a,
                       const DbRef<TsFwConstrainedGeometry>& b, const DbRef<TsFwConstraintGroup>& group,
                       const DbRef<TsFwConstrainedGeometry>* third = nullptr, bool lock = true,
                       const DbRef<TsFwConstrainedGeometry>& movedEnd = DbRef<TsFwConstrainedGeometry>(),
                       bool secondMoves = false)
{
    ConstraintCompletion c;
    c.constraint = constraint;
    c.moved = a;
    c.held = b;
    if (third != nullptr)
        c.mirrorLine = *third;
    c.group = group;
    c.movedEnd = movedEnd;
    c.lock = lock;
    c.secondMoves = secondMoves;
    // A mirror's members are checked by the mirror itself as it joins the solver
    // (a trial of all three would find the curve pair and the end pairs redundant).
    c.trialFirst = third == nullptr;
    return completeAddedConstraint(c);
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

// The end point node of a line (0 start, 1 end): the one of its two end points
// nearer that end; null for anything else.
DbRef<TsFwConstrainedGeometry> lineEndNode(const DbRef<TsFwConstrainedGeometry>& node, int end)
{
    DbRef<TsFwConstrainedLine> line(node.id(), TsDb::kForRead);
    TsFwConstrainedGeometryTsMeDbRefArray ends;
    if (!line.isOpen() || end < 0 || end > 1 || line->getEndPoints(ends) == 0)
        return DbRef<TsFwConstrainedGeometry>();
    DbRef<TsFwVirtualBoundedLine> v(line->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    line.release();
    if (!v.isOpen())
        return DbRef<TsFwConstrainedGeometry>();
    const TsGePoint3d at(end == 0 ? v->startPoint() : v->endPoint());
    v.release();
    double best = 0;
    TsDbObjectId nearest;
    for (int i = 0; i < ends.length(); ++i) {
        DbRef<TsFwConstrainedPoint> p(ends[i].id(), TsDb::kForRead);
        if (!p.isOpen())
            continue;
        const double d = TsGePoint3d(p->thePoint()).distanceTo(at);
        if (nearest.isNull() || d < best)
            best = d, nearest = ends[i].id();
    }
    return DbRef<TsFwConstrainedGeometry>(nearest);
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

constexpr Fw::Status kSketchNotEditable = static_cast<Fw::Status>(5052);

enum class Gate {
    Open,
    Refused,
    Declined
};

// Whether the sketch of the group may take a constraint now: Refused (told) when
// the model state does not let it be edited, Declined when the user chose not to
// go on with a sketch whose constraints are suppressed.
Gate sketchGate(const DbRef<TsFwConstraintGroup>& group)
{
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    int allowed = 0;
    {
        TsDbObjectId mgr;
        {
            DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
            if (s.isOpen())
                mgr = s->getDepMgr().id();
        }
        DbRef<TsFwDepMgr> m(mgr, TsDb::kForRead);
        allowed = m.isOpen() ? m->allowableSketch(sketch.id()) : 0;
    }
    if (!allowed) {
        tsutPrintf("%s", msg(2607).c_str());
        return Gate::Refused;
    }
    if (suppressedSketchConstraintsBeDamned(DbRef<TsFwConstrainedSketch>(sketch.id()), 1) == Fw::eCancelled)
        return Gate::Declined;
    return Gate::Open;
}

// The status of an option whose sketch did not open: 5052 when refused, 0 (the
// option runs again, nothing made) when declined.
Fw::Status gateStatus(Gate g) { return g == Gate::Refused ? kSketchNotEditable : Fw::eOk; }

// One picked item of the point options: a point of a sketch of the active part
// (or the centre point of a curve), the own point of a sketched work point, a
// work point, or the end of a straight model edge. The last two are not in a
// sketch yet: they become points bound to what they came from in the sketch of
// the other item.
struct PointItem {
    TsFwPickList picks;
    DbRef<TsFwConstrainedGeometry> geometry;
    DbRef<TsFwConstraintGroup> group;
    TsDbObjectId profile;   // the sketch holding the geometry
    TsDbObjectId workPoint; // the sketched work point holding it
    DbRef__TsFwFeature datum;
    FwModelEdgeRep edge;
    const VERTEX* vertex = nullptr; // the end of a straight edge; none: a round edge's centre
    bool outside() const { return !datum.isNull() || edge.edge() != nullptr; }
};

// A point of a sketch of the active part at the pick; consumed sketches only
// when asked for.
DbRef<TsFwConstrainedGeometry> sketchPointAt(const TsFwPickList& picks, bool consumed,
                                             DbRef<TsFwConstraintGroup>& group)
{
    return findSketchPointAt(picks.pickPoint, picks.pickRay, group, consumed ? 2 : 1);
}

// The model edge of the active part under a point answer: a straight edge gives
// the end lying at the pick in the view (the pick is taken there exactly), a
// circle or ellipse its centre (no vertex); false for anything else.
bool modelPointAt(const TsFwPickList& picks, PointItem& item)
{
    TsFwPartInstance instance;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
        if (appl.open(TsDb::kForRead) != Tsrn::eOk)
            return false;
        instance = appl->activePartInst();
    }
    EDGE* edge = nullptr;
    double distance = 0;
    if (!instance.isValid())
        return false;
    // The edge the pick's marker names, else the one nearest the view ray.
    TsFwPartInstance marked;
    if (getEdgeFromPick(picks, edge, marked, 1 | 2 | 4, 1, 0) != Fw::eOk &&
        getEdgeUnderCursor(edge, instance, 1 | 2 | 4, picks.pickPoint, distance) != Fw::eOk)
        return false;
    if (edge == nullptr || edge->geometry() == nullptr)
        return false;
    item.edge.clear();
    item.edge.set(edge, transf(), position(picks.pickPoint.x, picks.pickPoint.y, picks.pickPoint.z));
    item.vertex = nullptr;
    // A circle or ellipse of the model stands for its centre.
    if (edge->geometry()->equation().type() == ellipse_type)
        return true;
    // Both points seen in the view plane: the pick and the vertex as shown.
    const TsGeMatrix3d toView = picks.viewTransform.inverse();
    TsGePoint3d q = TsGePoint3d(picks.pickPoint).transformBy(toView);
    q.z = 0;
    for (const VERTEX* v : {edge->start(), edge->end()}) {
        if (v == nullptr)
            continue;
        const position& at = v->coords();
        TsGePoint3d w(at.x(), at.y(), at.z());
        w.transformBy(toView * instance.cachedTransform());
        w.z = 0;
        if (w.distanceTo(q) < 1e-6) {
            item.vertex = v;
            return true;
        }
    }
    item.edge = FwModelEdgeRep();
    return false;
}

// Whether the pick hit a curve of a sketch a feature consumed: the model edge it
// made lies under it, and the model answers for the point there.
bool onConsumedSketchCurve(const TsFwPickList& picks)
{
    DbRef<TsDbEntity> entity(picks[0].entity, TsDb::kForRead);
    const DbRef<TsFwConstraintGroup> g =
        entity.isOpen() ? TsFwConstraintGroup::groupUsingEntity(entity.get()) : DbRef<TsFwConstraintGroup>();
    entity.release();
    DbRef<TsFwConstrainedSketch> sketch;
    if (!g.isNull())
        TsFwConstraintGroup::getAssociatedSketch(g, sketch);
    if (sketch.isNull())
        return false;
    const std::vector<TsDbObjectId> consumed = activePartSketches(2);
    return std::find(consumed.begin(), consumed.end(), sketch.id()) != consumed.end();
}

// Asks for a point item until one is picked; work points and sketched work
// points count only with work. 0, 5021 no input, 5014 cancelled.
Fw::Status pickPointItem(const char* prompt, PointSelector& selector, bool work, PointItem& item)
{
    item = PointItem();
    for (;;) {
        item.picks = TsFwPickList();
        const int rc = readEntityOrModelPick(prompt, item.picks);
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        if (rc != TSRT_NORM)
            return Fw::eCancelled;
        selector.snapPick(item.picks);
        const TsFwPickList& picks = item.picks;
        DbRef<TsFwConstraintGroup> g;
        // A work point picked through its display first: the pick names it.
        if (work) {
            TsFwPartInstance instance;
            DbRef__TsFwFeature feature;
            if (getWorkPointFromPick(picks, feature, instance, 1) == Fw::eOk) {
                DbRef<TsFwWorkPointSketch> w(feature.id(), TsDb::kForRead);
                if (w.isOpen() && !w->workPointNode().isNull()) {
                    item.geometry = w->workPointNode();
                    item.group = DbRef<TsFwConstraintGroup>(w->refConstraintGroup().id());
                    item.workPoint = feature.id();
                    return Fw::eOk;
                }
            } else if (getDatumPointFromPick(picks, feature, instance, 1) == Fw::eOk) {
                item.datum = feature;
                return Fw::eOk;
            }
        }
        // Then a sketch point; a point of a sketch that a feature consumed only
        // where the model has no point of its own.
        DbRef<TsFwConstrainedGeometry> point = sketchPointAt(picks, false, g);
        if (point.isNull() && (isModelPick(picks) || onConsumedSketchCurve(picks)) && modelPointAt(picks, item))
            return Fw::eOk;
        if (point.isNull())
            point = sketchPointAt(picks, true, g);
        if (!point.isNull()) {
            DbRef<TsFwConstrainedSketch> sketch;
            TsFwConstraintGroup::getAssociatedSketch(g, sketch);
            item.geometry = point;
            item.group = g;
            // The own point of a sketched work point is no point of a profile.
            if (work && TsFwWorkPointSketch::cast(tsmePeekObject(sketch.id())) != nullptr)
                item.workPoint = sketch.id();
            else if (TsFwWorkPointSketch::cast(tsmePeekObject(sketch.id())) == nullptr)
                item.profile = sketch.id();
            else
                item = PointItem();
            if (!item.geometry.isNull())
                return Fw::eOk;
        }
        tsutPrintf("%s", msg(2603).c_str());
    }
}

// The point of an item from outside the sketches made in the sketch: bound to the
// work point or to the model. 0, or the status of the step that failed.
Fw::Status bringIntoSketch(PointItem& item, const DbRef<TsFwConstraintGroup>& group)
{
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    if (sketch.isNull())
        return Fw::eGenericError;
    Fw::Status st = Fw::eOk;
    if (!item.datum.isNull()) {
        st = getPointDatumGeometry(item.datum, sketch, &item.geometry, 1);
    } else {
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return Fw::eGenericError;
        if (item.vertex != nullptr)
            st = s->getCornerGeometry(item.edge, item.vertex, item.geometry);
        else
            item.geometry = s->getCenterForConstraint(DbRef<TsFwConstrainedGeometry>(), item.edge);
    }
    if (st == Fw::eOk && item.geometry.isNull())
        st = Fw::eGenericError;
    if (st != Fw::eOk) {
        tsutPrintf("%s", msg(2603).c_str());
        return st;
    }
    item.group = group;
    return Fw::eOk;
}

// A sketched work point paired with an item of a sketch: a fixed copy of its
// point in that sketch, which then depends on the work point (refused, and told,
// when the work point comes after the sketch). first names the sketch's item.
Fw::Status bringWorkPointIn(PointItem& workItem, const TsDbObjectId& sketchOfOther, TsFwPickList& otherPicks,
                            DbRef<TsFwConstrainedGeometry>& otherGeometry)
{
    DbRef<TsFwProfile2d> p1(sketchOfOther), p2;
    DbRef<TsFwWorkPointSketch> w1, w2(workItem.workPoint);
    int k1 = kAddConPoint, k2 = kAddConPoint;
    const Fw::Status st =
        getFreeGeometry(otherPicks, p1, w1, otherGeometry, k1, workItem.picks, p2, w2, workItem.geometry, k2);
    if (st != Fw::eOk)
        return st;
    DbRef<TsFwConstrainedSketch> s(sketchOfOther, TsDb::kForRead);
    workItem.group =
        s.isOpen() ? DbRef<TsFwConstraintGroup>(s->refConstraintGroup().id()) : DbRef<TsFwConstraintGroup>();
    workItem.profile = sketchOfOther;
    workItem.workPoint = TsDbObjectId();
    return Fw::eOk;
}

// "PRoj" (a point onto a curve) and "Join" (two points). The point items may be
// sketch points, sketched work points and model points, and for a projection
// work points; the sketch of the other item takes them.
Fw::Status addPointConstraint(int kind)
{
    TsDbDatabase* db = tsdbWorkingDatabase();
    PointSelector selector(activePartSketches());
    const bool join = kind == kJoin;
    const std::string first = msg(join ? 2671 : 2669) + msg(join ? 2672 : 2668);
    PointItem a;
    Fw::Status st = pickPointItem(first.c_str(), selector, true, a);
    if (st != Fw::eOk)
        return st;
    showItemSketch(a.group);
    const std::string second = msg(join ? 2673 : 2667) + msg(join ? 2674 : 2670);
    PointItem b;
    if (join) {
        st = pickPointItem(second.c_str(), selector, true, b);
    } else {
        // A point is projected onto a line, circle, ellipse or spline of a sketch,
        // or of the model when the point is one of a sketch (the edge becomes
        // geometry of that sketch, bound to the model).
        DbRef<TsFwConstraintGroup> g;
        st = fwGetItemForAddConstraint(second.c_str(), kAddConLine | kAddConCircle | kAddConEllipse | kAddConSpline,
                                       b.picks, b.geometry, g, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       a.profile.isNull() ? nullptr : &b.edge);
        DbRef<TsFwConstrainedSketch> sketch;
        TsFwConstraintGroup::getAssociatedSketch(g, sketch);
        b.group = g;
        b.profile = sketch.id();
    }
    if (st != Fw::eOk)
        return st;
    if (!a.geometry.isNull() && a.geometry.id() == b.geometry.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
    }
    // The sketch that takes the constraint: the one both items lie in. Work
    // points and model items join the other item's sketch, so no sketched work
    // point names one here.
    const DbRef<TsFwProfile2d> profile1(a.profile), profile2(b.profile);
    DbRef<TsFwConstraintGroup> group;
    if (!findCommonConstraintGroupWithWorkPoint(profile1, profile2, DbRef<TsFwWorkPointSketch>(), group))
        return Fw::eGenericError;
    const TsDbObjectId sketch = getCommonProfile(profile1, profile2, DbRef<TsFwWorkPointSketch>()).id();
    if (const Gate gate = sketchGate(group); gate != Gate::Open)
        return gateStatus(gate);
    // A curve of the model to project onto: bound geometry of that sketch.
    if (!join && b.geometry.isNull() && b.edge.edge() != nullptr) {
        int made = 0;
        if (fwMakeDepIdItemForConstraint(b.edge, DbRef<TsFwConstrainedSketch>(sketch), b.geometry, &made) != Fw::eOk ||
            b.geometry.isNull()) {
            tsutPrintf("%s", msg(2617).c_str());
            return static_cast<Fw::Status>(5042);
        }
        b.group = group;
        b.edge = FwModelEdgeRep();
    }
    // A sketched work point comes into the sketch as a fixed copy: the other item moves.
    const bool firstIsWorkPoint = !a.workPoint.isNull();
    for (PointItem* item : {&a, &b}) {
        PointItem& other = item == &a ? b : a;
        if (!item->workPoint.isNull())
            st = bringWorkPointIn(*item, sketch, other.picks, other.geometry);
        else if (item->outside())
            st = bringIntoSketch(*item, group);
        if (st != Fw::eOk)
            return st;
    }
    if (a.geometry.id() == b.geometry.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
    }
    const TsDbObjectId c =
        join ? newConstraint<TsFwPointCoincidenceConstr>(db) : newConstraint<TsFwProjectionConstr>(db);
    // A model centre projected is held by the model: the lock holds nothing.
    const bool modelCentre = !join && a.edge.edge() != nullptr && a.vertex == nullptr;
    return addAndSolve(c, a.geometry, b.geometry, group, nullptr, !modelCentre, DbRef<TsFwConstrainedGeometry>(),
                       firstIsWorkPoint);
}

// Whether a round model edge stands edge-on to the sketch: its plane holds the
// sketch's normal. Edges of other curves are not judged.
bool seenEdgeOn(const FwModelEdgeRep& edge, const DbRef<TsFwConstraintGroup>& groupRef)
{
    const CURVE* curve = edge.edge() != nullptr ? edge.edge()->geometry() : nullptr;
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (curve == nullptr || curve->equation().type() != ellipse_type || !group.isOpen())
        return false;
    // The body's edges are in part coordinates, where the sketch stands by its
    // local-to-world placement.
    TsGeVector3d n = TsGeVector3d::kZAxis;
    n.transformBy(group->matLocalToWorldTrans());
    if (!(n.length() > 0))
        return false;
    n.normalize();
    const unit_vector& e = static_cast<const ellipse&>(curve->equation()).normal;
    return std::fabs(n.x * e.x() + n.y * e.y() + n.z * e.z()) < resnor;
}

// The centre of a round model edge in the group's sketch, made there bound to
// the edge; null for any other edge.
DbRef<TsFwConstrainedGeometry> modelCentre(const FwModelEdgeRep& edge, const DbRef<TsFwConstraintGroup>& group)
{
    const CURVE* curve = edge.edge() != nullptr ? edge.edge()->geometry() : nullptr;
    if (curve == nullptr || curve->equation().type() != ellipse_type)
        return DbRef<TsFwConstrainedGeometry>();
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
    return s.isOpen() ? s->getCenterForConstraint(DbRef<TsFwConstrainedGeometry>(), edge)
                      : DbRef<TsFwConstrainedGeometry>();
}

// "XValue" and "YValue": a line takes part through its end nearer the pick, a
// circle through its centre, a round model edge through its centre bound to
// the model (which holds it: the other item moves then). A straight model edge
// has no point to give and is refused.
Fw::Status addEqualValue(int kind, const TsFwPickList& picks1, DbRef<TsFwConstrainedGeometry> g1,
                         const TsFwPickList& picks2, DbRef<TsFwConstrainedGeometry> g2,
                         const DbRef<TsFwConstraintGroup>& group, const FwModelEdgeRep& edge)
{
    if (const Gate gate = sketchGate(group); gate != Gate::Open)
        return gateStatus(gate);
    const bool firstFromModel = g1.isNull();
    const int e1 = lineEndNearPick(g1, picks1.pickPoint, group);
    const DbRef<TsFwConstrainedGeometry> end1 = lineEndNode(g1, e1);
    const int e2 = lineEndNearPick(g2, picks2.pickPoint, group);
    g1 = firstFromModel ? modelCentre(edge, group) : centreIfCircle(g1, group);
    g2 = g2.isNull() ? modelCentre(edge, group) : centreIfCircle(g2, group);
    if (g1.isNull() || g2.isNull()) {
        tsutPrintf("%s", msg(2603).c_str());
        return static_cast<Fw::Status>(5021);
    }
    if (g1.id() == g2.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
    }
    TsDbDatabase* db = tsdbWorkingDatabase();
    const TsDbObjectId c = kind == kXValue ? newConstraint<TsFwXEqualConstr>(db) : newConstraint<TsFwYEqualConstr>(db);
    {
        DbRef<TsFwImplicitBinaryConstr> axis(c, TsDb::kForWrite);
        if (!axis.isOpen())
            return Fw::eGenericError;
        axis->setPointType(0, static_cast<TsFwImplicitPointType>(e1));
        axis->setPointType(1, static_cast<TsFwImplicitPointType>(e2));
    }
    return addAndSolve(c, g1, g2, group, nullptr, !firstFromModel, end1);
}

// Whether the node is one of the group's geometry nodes.
bool groupHolds(const DbRef<TsFwConstraintGroup>& group, const DbRef<TsFwConstrainedGeometry>& node)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen() || node.isNull())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    g->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i)
        if (nodes[i].id() == node.id())
            return true;
    return false;
}

// The name of a picked item's kind in the second mirrored item's prompt: a
// line, an arc (a bounded circle), a circle or an ellipse.
std::string mirroredKindName(int kind, const DbRef<TsFwConstrainedGeometry>& node)
{
    if (kind == kAddConLine)
        return msg(2692);
    if (kind == kAddConEllipse)
        return msg(2647);
    if (kind != kAddConCircle)
        return std::string();
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<TsFwVirtualCurve> curve(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    return msg(curve.isOpen() && curve->isBounded() ? 2650 : 2649);
}

// "Mir": two lines, or two circles, arcs or ellipses, made mirror images about
// a line. The line is a sketch line or a straight model edge (a line of the
// mirrored curves' sketch bound to the edge, made once both curves are picked);
// it is remembered across passes, and the keyword at the first curve's prompt
// forgets it. The first curve moves; the line and the second curve are held.
Fw::Status addMirrorConstraint(GeometryHighlight* remembered)
{
    TsDbDatabase* db = tsdbWorkingDatabase();
    DbRef<TsFwConstrainedGeometry> mirrorLine =
        remembered != nullptr ? remembered->geometry() : DbRef<TsFwConstrainedGeometry>();
    DbRef<TsFwConstraintGroup> lineGroup;
    FwModelEdgeRep lineEdge;
    TsFwPickList linePicks;
    if (mirrorLine.isNull()) {
        const std::string prompt = msg(2686) + msg(2687);
        int lineKind = 0;
        const Fw::Status st = fwGetItemForAddConstraint(prompt.c_str(), kAddConLine, linePicks, mirrorLine, lineGroup,
                                                        nullptr, nullptr, nullptr, nullptr, &lineKind, &lineEdge);
        if (st != Fw::eOk)
            return st;
        showItemSketch(lineGroup);
        // Drawn in the grip colour from now on, until the line is forgotten.
        if (!mirrorLine.isNull() && remembered != nullptr)
            remembered->set(mirrorLine);
    }
    TsFwPickList picks1, picks2;
    DbRef<TsFwConstrainedGeometry> g1, g2;
    DbRef<TsFwConstraintGroup> group1, group2;
    int keyword = 0, k1 = 0, k2 = 0;
    Fw::Status st = fwGetItemForAddConstraint(nullptr, kAddConLine | kAddConCircle | kAddConEllipse, picks1, g1,
                                              group1, &keyword, &constraintPickPrompt, nullptr, nullptr, &k1);
    if (st != Fw::eOk)
        return st;
    if (keyword != 0) { // a new mirror line is picked on the next pass
        if (remembered != nullptr)
            remembered->clear();
        return Fw::eOk;
    }
    showItemSketch(group1);
    // The second curve is of the first one's kind.
    char second[256];
    std::snprintf(second, sizeof(second), msg(2690).c_str(), mirroredKindName(k1, g1).c_str());
    st = fwGetItemForAddConstraint(second, k1, picks2, g2, group2, nullptr, nullptr, nullptr, nullptr, &k2);
    if (st != Fw::eOk)
        return st;
    if (g1.id() == g2.id() || g1.id() == mirrorLine.id() || g2.id() == mirrorLine.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
    }
    if (group1.id() != group2.id() || (!mirrorLine.isNull() && !groupHolds(group1, mirrorLine))) {
        tsutPrintf("%s", msg(2697).c_str());
        return Fw::eGenericError;
    }
    if (const Gate gate = sketchGate(group1); gate != Gate::Open)
        return gateStatus(gate);
    if (mirrorLine.isNull()) {
        // The model edge becomes the sketch's line, remembered as that line.
        DbRef<TsFwConstrainedSketch> sketch;
        TsFwConstraintGroup::getAssociatedSketch(group1, sketch);
        int made = 0;
        if (fwMakeDepIdItemForConstraint(lineEdge, sketch, mirrorLine, &made) != Fw::eOk || made != kAddConLine) {
            tsutPrintf("%s", msg(2617).c_str());
            return static_cast<Fw::Status>(5042);
        }
        if (remembered != nullptr)
            remembered->set(mirrorLine);
    }
    if (!TsFwMirrorConstraint::validate(mirrorLine, g1, g2)) {
        tsutPrintf("%s", msg(2652).c_str());
        return Fw::eGenericError;
    }
    const TsDbObjectId c = k1 == kAddConLine ? newMirror<TsFwMirrorStraightConstraint>(db)
                                             : newMirror<TsFwMirrorArcConstraint>(db);
    return addAndSolve(c, g1, g2, group1, &mirrorLine);
}

// One pass of an option; 0 when a constraint was added, 5014 after a cancel.
Fw::Status runOption(int kind, GeometryHighlight* remembered)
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
        if (const Gate gate = sketchGate(group1); gate != Gate::Open)
            return gateStatus(gate);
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
        if (const Gate gate = sketchGate(group1); gate != Gate::Open)
            return gateStatus(gate);
        return addAndSolve(newConstraint<TsFwFixedConstraint>(db), g1, DbRef<TsFwConstrainedGeometry>(), group1);
    }
    if (kind == kProjection || kind == kJoin)
        return addPointConstraint(kind);
    if (kind == kMirror)
        return addMirrorConstraint(remembered);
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
    // Model edges of the part may be one of the two items: they become geometry
    // of the other item's sketch, bound to the edge (for equal x or y a round
    // edge's centre).
    FwModelEdgeRep edge;
    DbRef__TsFwFeature work1, work2;
    int k1 = 0, k2 = 0;
    const std::string first = msg(items.first) + ": ";
    Fw::Status st = fwGetItemForAddConstraint(first.c_str(), items.kinds, picks1, g1, group1, nullptr, nullptr,
                                              nullptr, nullptr, &k1, &edge, &work1);
    if (st != Fw::eOk)
        return st;
    showItemSketch(group1);
    // A line is tangent only to a circle or an ellipse.
    std::string second = msg(items.second);
    if (kind == kConcentric)
        second += msg(2666);
    if (kind == kTan && k1 == kAddConLine) {
        items.secondKinds = kAddConCircle | kAddConEllipse;
        second = msg(2685) + ": ";
    }
    st = fwGetItemForAddConstraint(second.c_str(), items.secondKinds, picks2, g2, group2, nullptr, nullptr, nullptr,
                                   nullptr, &k2, !g1.isNull() ? &edge : nullptr, !g1.isNull() ? &work2 : nullptr);
    if (st != Fw::eOk)
        return st;
    if (!g1.isNull() && g1.id() == g2.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
    }
    // Items of two sketches make nothing, and the option is asked again.
    DbRef<TsFwConstraintGroup> group;
    if (!findCommonConstraintGroup(profileOfGroup(group1), profileOfGroup(group2), group))
        return Fw::eOk;
    if (kind == kXValue || kind == kYValue)
        return addEqualValue(kind, picks1, g1, picks2, g2, group, edge);
    // A line is tangent to a round model edge only when the sketch sees its
    // round shape, not its edge.
    if (kind == kTan && edge.edge() != nullptr) {
        const bool edgeFirst = g1.isNull() && k1 != kAddConLine && k2 == kAddConLine;
        const bool edgeSecond = g2.isNull() && k2 != kAddConLine && k1 == kAddConLine;
        if ((edgeFirst || edgeSecond) && seenEdgeOn(edge, group)) {
            tsutPrintf("%s", msg(2617).c_str());
            return Fw::eGenericError;
        }
    }
    if (const Gate gate = sketchGate(group); gate != Gate::Open)
        return gateStatus(gate);
    // The model item made geometry of the other item's sketch; of a kind the
    // option takes, else refused (the pass is taken back, and with it what was made).
    for (auto* item : {&g1, &g2}) {
        if (!item->isNull())
            continue;
        DbRef<TsFwConstrainedSketch> sketch;
        TsFwConstraintGroup::getAssociatedSketch(group, sketch);
        int made = 0;
        const DbRef__TsFwFeature& work = item == &g1 ? work1 : work2;
        Fw::Status madeSt = Fw::eOk;
        if (!work.isNull()) {
            madeSt = getStraightDatumGeometry(work, sketch, item, 1);
            made = kAddConLine;
        } else {
            madeSt = fwMakeDepIdItemForConstraint(edge, sketch, *item, &made);
        }
        const int allowed = item == &g1 ? items.kinds : items.secondKinds;
        if (madeSt != Fw::eOk || (made & allowed) == 0) {
            tsutPrintf("%s", msg(2617).c_str());
            return static_cast<Fw::Status>(5042);
        }
    }
    if (g1.id() == g2.id()) {
        tsutPrintf("%s", msg(2602).c_str());
        return static_cast<Fw::Status>(5025);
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
    // Equal length holds neither line: both may change.
    return addAndSolve(c, g1, g2, group, nullptr, kind != kLength);
}

// One pass with the command's display controller (or none): the glyphs it
// shows follow the items picked.
Fw::Status addConstraintFromSelection(int kind, GeometryHighlight* remembered,
                                      TsFwSketchDisplayController* display = nullptr)
{
    struct Scope {
        TsFwSketchDisplayController* outer = gPassDisplay;
        ~Scope() { gPassDisplay = outer; }
    } scope;
    gPassDisplay = display;
    return runOption(kind, remembered);
}
} // namespace

int constraintPickPrompt(TsFwPickList& picks, void*)
{
    const std::string prompt = msg(2688) + msg(2693);
    tsedInitGet(0, msg(2694).c_str());
    const int rc = readPickList(prompt.c_str(), picks);
    return rc == TSRT_KWORD ? kPickKeyword : rc == TSRT_NORM ? 0 : kPickCancelled;
}

std::vector<TsDbObjectId> activePartSketches(int which)
{
    std::vector<TsDbObjectId> sketches;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return sketches;
    const TsDbObjectId part = appl->activePart().id();
    appl.release();
    if (which != 2)
        FwProfilePick::getProfiles(part, nullptr, false, sketches);
    std::vector<TsDbObjectId> consumed;
    if (which != 1)
        FwProfilePick::getProfiles(part, nullptr, true, consumed);
    sketches.insert(sketches.end(), consumed.begin(), consumed.end());
    return sketches;
}

DbRef<TsFwConstrainedGeometry> findSketchPointAt(const TsGePoint3d& world, const TsGeVector3d& ray,
                                                 DbRef<TsFwConstraintGroup>& group, int which)
{
    constexpr double kTol = 1e-6;
    std::vector<TsDbObjectId> sketches = activePartSketches(which);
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

namespace {

// What the short form's prompt routine or point selector make of one pick,
// as the item pick's pick function.
struct PickAdapter {
    FwConstraintPickPrompt routine = nullptr;
    void* extra = nullptr;
    PointSelector* snap = nullptr;
    const char* prompt = nullptr;
};

int adaptedPick(TsFwPickList& picks, void* data)
{
    const auto* a = static_cast<const PickAdapter*>(data);
    if (a->routine != nullptr)
        return a->routine(picks, a->extra);
    // A point on a curve picks the curve and keeps the point; the selector
    // snaps the point to the end or centre it marks.
    const int rc = readEntityOrModelPick(a->prompt, picks);
    if (rc == TSRT_NONE)
        return kPickNoInput;
    if (rc != TSRT_NORM)
        return kPickCancelled;
    a->snap->snapPick(picks);
    return 0;
}

} // namespace

Fw::Status fwGetItemForAddConstraint(const char* prompt, int allowedKinds, TsFwPickList& picks,
                                     DbRef<TsFwConstrainedGeometry>& geometry, DbRef<TsFwConstraintGroup>& group,
                                     int* keyword, FwConstraintPickPrompt promptRoutine, void* extra,
                                     PointSelector* snap, int* kind, FwModelEdgeRep* edge,
                                     DbRef__TsFwFeature* workFeature)
{
    if (workFeature != nullptr)
        *workFeature = DbRef__TsFwFeature();
    if (keyword != nullptr)
        *keyword = 0;
    geometry = DbRef<TsFwConstrainedGeometry>();
    group = DbRef<TsFwConstraintGroup>();
    DbRef<TsFwPart> part;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
        if (appl.open(TsDb::kForRead) == Tsrn::eOk)
            part = appl->activePart();
    }
    PickAdapter adapter{promptRoutine, extra, snap, prompt};
    const bool adapted = promptRoutine != nullptr || snap != nullptr;
    // Model items only where the caller takes them: a work feature where only
    // an edge is taken is refused and asked again.
    const int model = edge != nullptr || workFeature != nullptr ? 1 : 0;
    for (;;) {
        DbRef<TsFwProfile2d> profile;
        DbRef<TsFwWorkPointSketch> workPoint;
        DbRef__TsFwFeature work;
        FwModelEdgeRep scratch;
        int k = 0, ended = 0;
        const Fw::Status st = fwGetItemForAddConstraint(
            prompt, allowedKinds, picks, part, profile, workPoint, model, &geometry, edge != nullptr ? edge : &scratch,
            &work, &k, nullptr, 0, 0, 0, adapted ? &adaptedPick : nullptr, &ended, &adapter);
        if (st != Fw::eOk)
            return st;
        if (ended == kPickKeyword && promptRoutine != nullptr) {
            if (keyword != nullptr)
                *keyword = ended;
            return Fw::eOk;
        }
        if (ended == kPickNoInput)
            return Fw::eNoInput;
        if (ended != 0)
            return Fw::eCancelled;
        if (!work.isNull() && workFeature == nullptr) {
            tsutPrintf("%s", messageOrDefault("\nSketch constraints cannot be added with this selection.", 130, 112));
            continue;
        }
        if (workFeature != nullptr)
            *workFeature = work;
        if (kind != nullptr)
            *kind = k;
        if (!geometry.isNull()) {
            if (edge != nullptr)
                edge->clear();
            group = DbRef<TsFwConstraintGroup>(groupOfSketch(!profile.isNull() ? profile.id() : workPoint.id()));
        }
        return Fw::eOk;
    }
}

void onAddConstraint()
{
    if (!FwCommandBracket::begin())
        return;
    if (activePartSketches().empty()) {
        tsutPrintf("%s", msg(2695).c_str());
        FwCommandBracket::end();
        return;
    }
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(tsdbWorkingDatabase());
    GeometryHighlight mirrorLine;
    mirrorLine.setEnabled(true);
    // A pick on a glyph reaches the curve beneath it.
    TsEdPickPassOver pastGlyphs(&TsFwConstraintDisplayBase::isGlyphEntity);
    std::vector<TsDbObjectId> sketches;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
        if (appl.open(TsDb::kForRead) == Tsrn::eOk && !appl->activePart().isNull()) {
            const DbRef<TsFwPart> part = appl->activePart();
            appl.release();
            getSketchesOfInterest(part, sketches);
        }
    }
    // Erases every glyph it showed whichever way the command ends.
    TsFwSketchDisplayController display;
    int kind = kExit;
    Fw::Status last = Fw::eOk;
    bool first = true;
    for (;;) {
        // The glyphs of every sketch, shown before the pass's transaction: they
        // are the session's, and taking a pass back leaves them alone.
        display.resetDisplay();
        display.resetDisplay(sketches, TsFwSketchDisplayController::kAllTypes);
        // One pass, one transaction: a refused pass is taken back whole, so that
        // nothing it made (a constraint node, geometry from the model) stays.
        if (tm != nullptr)
            tm->openTransaction();
        if (last != Fw::eOk || first) {
            promptConstraintType(kind);
            first = false;
            mirrorLine.clear();
        }
        if (kind == kExit) {
            if (tm != nullptr)
                tm->closeTransaction(true);
            break;
        }
        mirrorLine.highlight();
        last = addConstraintFromSelection(kind, &mirrorLine, &display);
        mirrorLine.unhighlight();
        if (tm != nullptr) {
            if (last == Fw::eOk)
                tm->closeTransaction(true);
            else
                tm->abortTransaction();
        }
        if (last == Fw::eCancelled)
            break;
    }
    mirrorLine.clear();
    FwCommandBracket::end();
}

Fw::Status createConstraint(int& kind, DbRefTsMeValArray<TsMeObject>& objects)
{
    (void)objects; // neither read nor filled: the items are picked
    if (kind < kHor || kind > kFix || kind == 14)
        return Fw::eOk;
    return addConstraintFromSelection(kind, nullptr);
}
