#include "sketch/commands/FwSketchCommand.h"
#include "sketch/commands/FwExistingDimensions.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumPlane.h"
#include "select/FwFeedbackGraphics.h"
#include "select/FwTopologyPick.h"
#include "part/TsFwPart.h"
#include "profile/FwPartEdgePick.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwPath2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/SketchSolve.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstrainedSplineSegment.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchQueries.h"
#include "sketch/commands/FwSketchRedefine.h"
#include "feature/FwAddFeature.h"

#include <tsdb/TdsName.h>
#include <tsme/SelectionSet.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>
#include <tsrn/TsEdUcs.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGePlane.h>

#include <gkr/geometry.h>

#include <cmath>
#include <strings.h>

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

// The profile command shows, while it runs, what is left to constrain in every
// sketch whose group it writes back; when it ends (made, refused or cancelled)
// none of that stays lit. Only records lit now are told.
void unhighlightActivePartSketches()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return;
    const TsDbObjectId partId = appl->activePart().id();
    appl.release();
    std::vector<TsDbObjectId> groups;
    {
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        if (!part.isOpen())
            return;
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        for (int i = 0; i < features.length(); ++i) {
            const auto* sketch = TsFwConstrainedSketch::cast(tsmePeekObject(features[i].id()));
            if (sketch != nullptr && !sketch->isErased() && !sketch->refConstraintGroup().isNull())
                groups.push_back(sketch->refConstraintGroup().id());
        }
    }
    for (const TsDbObjectId& g : groups)
        unhighlightConstraintGroup(DbRef<TsFwConstraintGroup>(g));
}

// The ends of the profile command: its highlights taken off first.
void endProfileCommand()
{
    unhighlightActivePartSketches();
    FwCommandBracket::end();
}
void abortProfileCommand(bool refused = true)
{
    unhighlightActivePartSketches();
    FwCommandBracket::abort(refused);
}

// Tells why no sketch or path was made of the curves, when not told before, and
// takes the command back.
int abortUnmade(Fw::Status st)
{
    if (st == kNoActivePart)
        tsutPrintf("\nNo active part: make or activate a part first.");
    else if (st == kInvalidSketchItem)
        tsutPrintf("\nNo curve to sketch: select lines, arcs, circles or ellipses.");
    abortProfileCommand();
    return 0;
}
} // namespace

namespace {
enum class SketchKind {
    kClosedProfile,
    kPath,
    kCutLine,  // one open chain, as a path
    kBreakLine // closed loops, as a profile
};

// The chain a path follows: the group's one closed loop, or its one open chain.
// 5000 (told) when the curves branch or make more than one chain.
Fw::Status findPathChain(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    TsMeUGrNodeTsMeDbRefArray ends;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        g->findProfiles(&loops, false);
        if (g->findPathTerminalNodes(&ends) != Fw::eOk) {
            freeLoops(loops);
            tsutPrintf("\nThe curves branch: a path is one chain without a branch.");
            return Fw::eGenericError;
        }
    }
    const std::size_t loopCount = loops.size();
    if (loopCount == 1 && ends.length() == 0)
        out.push_back(new TsFwProfileDescriptor(*loops.front()));
    freeLoops(loops);
    if (loopCount == 1 && ends.length() == 0)
        return Fw::eOk;
    if (loopCount > 1) {
        tsutPrintf("\nThe curves make more than one loop: a path is one chain.");
        return Fw::eGenericError;
    }
    // A loop with a tail, or an end shared by two chains.
    if (loopCount == 1 || !KlvxOpenProfile::findOpenChains(group, out)) {
        tsutPrintf("\nThe curves branch: a path is one chain without a branch.");
        return Fw::eGenericError;
    }
    if (out.size() != 1) {
        for (auto* d : out)
            delete d;
        out.clear();
        tsutPrintf("\nThe curves make more than one chain: a path is one chain.");
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

// Where a path starts: the point of its chain nearest the first curve's start
// (an open chain's ends only). Null for a chain without points (a lone circle).
TsDbObjectId pathStartPoint(const TsFwProfileDescriptor& chain, const DbRef<TsFwConstraintGroup>& group,
                            const TsDbObjectId& firstCurve)
{
    TsGePoint3d near;
    {
        DbRef<TsDbObject> o(firstCurve, TsDb::kForRead);
        const auto* c = o.isOpen() ? TsDbCurve::cast(o.get()) : nullptr;
        if (c == nullptr || c->getStartPoint(near) != Tsrn::eOk)
            return TsDbObjectId();
    }
    {
        // Into sketch coordinates, where the group's points are.
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return TsDbObjectId();
        near.transformBy((partInstanceTransform() * g->matLocalToWorldTrans()).inverse());
    }
    const TsFwConstrainedGeometryTsMeDbRefArray& nodes = chain.geometry();
    const int n = nodes.length();
    auto isPoint = [](const TsDbObjectId& id) { return TsFwConstrainedPoint::cast(tsmePeekObject(id)) != nullptr; };
    const bool open = n > 1 && isPoint(nodes[0].id()) && isPoint(nodes[n - 1].id());
    TsDbObjectId best;
    double bestDistance = 0;
    for (int i = 0; i < n; ++i) {
        if (open && i != 0 && i != n - 1)
            continue;
        DbRef<TsFwConstrainedPoint> p(nodes[i].id(), TsDb::kForRead);
        if (!p.isOpen() || TsFwConstrainedPoint::cast(p.get()) == nullptr)
            continue;
        const TsGePoint3d at = p->thePoint();
        const double d = std::hypot(at.x - near.x, at.y - near.y);
        if (best.isNull() || d < bestDistance) {
            best = nodes[i].id();
            bestDistance = d;
        }
    }
    return best;
}

// True when the group's curves are sound but close no loop (open curves that
// edges of the part may close).
bool closesNoLoop(const DbRef<TsFwConstraintGroup>& group)
{
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    Fw::Status found = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        found = g.isOpen() ? g->findProfiles(&loops, false) : Fw::eGenericError;
    }
    const bool none = found == Fw::eOk && loops.empty();
    freeLoops(loops);
    return none;
}

// A closed-profile sketch or a path of the curves into out: see makeSketchFromCurves.
Fw::Status makeSketchOfKind(const std::vector<TsDbObjectId>& curves, SketchKind kind, TsDbObjectId& out, int* taken,
                            const TsDbObjectId& workPlane, const TsGeMatrix3d& onPlane)
{
    out = TsDbObjectId();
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
    // The curves are taken on the given plane, on a work plane's on the drawing's XY
    // plane (and carried onto the work plane last).
    TsGeMatrix3d placement = workPlane.isNull() ? onPlane : TsGeMatrix3d();
    // Curves of two planes would be moved onto one.
    double level = 0;
    if (!curvesShareAPlane(curves, placement, &level)) {
        tsutPrintf("\nThe curves do not lie in one plane: no sketch is made.");
        return Fw::eGenericError;
    }
    // Without a work plane the sketch sits where its curves are: the plane given
    // only orients it (a box's top face is no sketch plane's origin).
    if (workPlane.isNull() && std::fabs(level) > 1e-10)
        placement = placement * TsGeMatrix3d::translation(TsGeVector3d(0, 0, level));
    // Curves in the current sketch plane share it; curves in the UCS's XY plane get a
    // new sketch plane on the UCS, which the next sketches there share. Elsewhere
    // (a level of their own, or a work plane picked) the sketch has a plane of its own.
    TsDbObjectId sharedPlane;
    bool onUcs = false;
    if (workPlane.isNull()) {
        DbRef<TsFwDatumOrientedPlane> current;
        getCurrentSketchPlane(current, 0);
        DbRef<TsFwDatumOrientedPlane> p(current.id(), TsDb::kForRead);
        if (p.isOpen() && isFiniteMatrix(p->getTransform()) && isSamePlane(p->getTransform(), placement)) {
            sharedPlane = current.id();
            placement = p->getTransform();
        } else {
            const TsGeMatrix3d ucs = partInstanceTransform().inverse() * fwUCSToMatrix3d();
            onUcs = isFiniteMatrix(ucs) && isSamePlane(ucs, placement);
        }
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
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (taken != nullptr && g.isOpen())
            *taken = curveCount(*g.get());
    }
    TsFwProfileDescriptorTsMePtrList descriptors;
    TsFwConstrainedGeometryTsMeDbRefArray fromEdges;
    if (kind == SketchKind::kPath || kind == SketchKind::kCutLine) {
        if (findPathChain(group, descriptors) != Fw::eOk)
            return Fw::eGenericError;
    } else {
        TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
        if (closesNoLoop(group)) {
            // Edges of the part may close the open curves.
            const Fw::Status picked =
                FwProfile::pickPartEdgesForProfile(group, fromEdges, descriptors, FwProfile::kCloseProfile);
            if (picked != Fw::eOk || descriptors.empty()) {
                for (auto* d : descriptors)
                    delete d;
                if (picked == Fw::eCancelled)
                    return picked;
                tsutPrintf("\nThe curves close no loop: a sketch needs a closed profile.");
                return Fw::eGenericError;
            }
        } else {
            if (findClosedLoops(group, loops) != Fw::eOk)
                return Fw::eGenericError;
            for (auto* l : loops)
                descriptors.push_back(new TsFwProfileDescriptor(*l));
            freeLoops(loops);
        }
    }
    TsDbObjectId planeId = sharedPlane;
    if (onUcs) {
        // The current sketch plane when the part has none, else a new one on the UCS.
        DbRef<TsFwDatumOrientedPlane> made;
        getCurrentSketchPlane(made, 0);
        if (made.isNull())
            getCurrentSketchPlane(made, 1);
        else
            makeSketchPlaneOnUcs(part, partInstanceTransform(), made);
        planeId = made.id();
    } else if (planeId.isNull()) {
        auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part.id()), workPlane, TsDbObjectId(), 1, 0, 0);
        plane->setTransform(placement);
        planeId = addFeature(db, mgr, plane);
    }
    if (planeId.isNull()) {
        for (auto* d : descriptors)
            delete d;
        return Fw::eGenericError;
    }
    const TsDbObjectId start =
        kind == SketchKind::kPath ? pathStartPoint(*descriptors.front(), group, curves.front()) : TsDbObjectId();
    TsFwProfile2d* feature = nullptr;
    switch (kind) {
    case SketchKind::kPath:
        feature = new TsFwPath2d(DbRef__TsFwPart(part.id()), planeId, group, descriptors);
        break;
    case SketchKind::kCutLine:
        feature = new TsFwCutLine(DbRef__TsFwPart(part.id()), planeId, group, descriptors);
        break;
    case SketchKind::kBreakLine:
        feature = new TsFwBreakline(DbRef__TsFwPart(part.id()), planeId, group, descriptors);
        break;
    default:
        feature = new TsFwClosedProfile2d(DbRef__TsFwPart(part.id()), planeId, group, descriptors);
    }
    const TsDbObjectId id = addFeature(db, mgr, feature);
    if (id.isNull())
        return Fw::eGenericError;
    if (kind == SketchKind::kPath) {
        DbRef<TsFwPath2d> p(id, TsDb::kForWrite);
        if (!p.isOpen())
            return Fw::eGenericError;
        p->setStartPoint(DbRef<TsFwConstrainedPoint>(start));
        p->setPickedStartPoint(DbRef<TsFwConstrainedPoint>(start));
        // A path that crosses itself could never be swept.
        position at;
        if (p->getPathStart(at, nullptr) != Fw::eOk) {
            tsutPrintf("\nThe path crosses itself: no path is made.");
            return Fw::eGenericError;
        }
    } else if (kind == SketchKind::kCutLine) {
        DbRef<TsFwCutLine> c(id, TsDb::kForRead);
        if (!c.isOpen() || !c->bIsValidCutLine()) {
            tsutPrintf("\nA cut line is straight segments, two at any angle or more square to one another: no cut line is made.");
            return Fw::eGenericError;
        }
    } else {
        // Geometry bound to picked edges follows them: the sketch depends on their ids.
        if (fromEdges.length() != 0) {
            DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
            if (p.isOpen())
                p->connectNewDepIDs(fromEdges);
        }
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
    }
    // Solved and written back before the sketch hears its curves: a spline
    // still holding the fit data the sketch has not written yet would count as
    // changed beyond what the sketch can follow when the command ends.
    solveConstraintGroup(group, false);
    if (!workPlane.isNull()) {
        TsGeMatrix3d onWorkPlane;
        {
            DbRef<TsFwDatumOrientedPlane> p(planeId, TsDb::kForWrite);
            if (!p.isOpen() || p->placeOnWorkPlane() != Fw::eOk) {
                tsutPrintf("\nThe work plane has no placement: no sketch is made.");
                return Fw::eGenericError;
            }
            onWorkPlane = p->getTransform();
        }
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (!g.isOpen() || g->transformBy(onWorkPlane * g->matLocalToWorldTrans().inverse(), 1) == Fw::eBadInput)
            return Fw::eGenericError;
    }
    // From now on the sketch hears edits, copies and erasures of its curves,
    // not only once the drawing has been opened again.
    {
        DbRef<TsFwProfile2d> p(id, TsDb::kForWrite);
        const Fw::Status planted = p.isOpen() ? p->plantReactor() : Fw::eGenericError;
        if (planted != Fw::eOk)
            return planted;
    }
    out = id;
    return Fw::eOk;
}
} // namespace

Fw::Status makeSketchFromCurves(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch, int* taken,
                                const TsDbObjectId& workPlane, const TsGeMatrix3d& onPlane)
{
    TsDbObjectId made;
    const Fw::Status st = makeSketchOfKind(curves, SketchKind::kClosedProfile, made, taken, workPlane, onPlane);
    sketch = DbRef<TsFwClosedProfile2d>(made);
    return st;
}

Fw::Status makeSectionLineFromCurves(const std::vector<TsDbObjectId>& curves, bool breakLine, TsDbObjectId& made,
                                     int* taken, const TsGeMatrix3d& onPlane)
{
    return makeSketchOfKind(curves, breakLine ? SketchKind::kBreakLine : SketchKind::kCutLine, made, taken,
                            TsDbObjectId(), onPlane);
}

Fw::Status makePathFromCurves(const std::vector<TsDbObjectId>& curves, DbRef<TsFwPath2d>& path, int* taken,
                              const TsDbObjectId& workPlane, const TsGeMatrix3d& onPlane)
{
    TsDbObjectId made;
    const Fw::Status st = makeSketchOfKind(curves, SketchKind::kPath, made, taken, workPlane, onPlane);
    path = DbRef<TsFwPath2d>(made);
    return st;
}

namespace {
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The normal (world) of the orientation all the curves share: planar curves'
// normals parallel, lines square to it (two lines that are not parallel give it
// when no curve does). False when they share none or give none (one line).
// The unit directions of the lines among the curves (lines of no length left out).
std::vector<TsGeVector3d> lineDirections(const std::vector<TsDbObjectId>& curves)
{
    std::vector<TsGeVector3d> directions;
    for (const TsDbObjectId& id : curves) {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        const auto* line = o.isOpen() ? TsDbLine::cast(o.get()) : nullptr;
        if (line == nullptr)
            continue;
        const TsGeVector3d d = line->endPoint() - line->startPoint();
        if (finite(d) && d.length() > 1e-10)
            directions.push_back(d.normal());
    }
    return directions;
}

// True when every line among the curves runs square to the normal (world): curves
// that give no orientation of their own (a lone line, parallel lines) lie in a
// plane of that orientation.
bool linesSquareTo(const std::vector<TsDbObjectId>& curves, const TsGeVector3d& normal)
{
    const TsGeVector3d n = normal.normal();
    for (const TsGeVector3d& d : lineDirections(curves))
        if (std::fabs(d.dotProduct(n)) > 1e-9)
            return false;
    return true;
}

bool curvesNormal(const std::vector<TsDbObjectId>& curves, TsGeVector3d& normal)
{
    std::vector<TsGeVector3d> normals;
    const std::vector<TsGeVector3d> directions = lineDirections(curves);
    for (const TsDbObjectId& id : curves) {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        const auto* c = o.isOpen() ? TsDbCurve::cast(o.get()) : nullptr;
        if (c == nullptr || TsDbLine::cast(c) != nullptr)
            continue;
        TsGePlane plane;
        TsDb::Planarity planarity = TsDb::kNonPlanar;
        if (c->getPlane(plane, planarity) != Tsrn::eOk || planarity != TsDb::kPlanar)
            continue;
        const TsGeVector3d n = plane.normal();
        if (finite(n) && n.length() > 0)
            normals.push_back(n.normal());
    }
    if (!normals.empty())
        normal = normals.front();
    else {
        bool found = false;
        for (std::size_t i = 1; i < directions.size() && !found; ++i) {
            const TsGeVector3d n = directions.front().crossProduct(directions[i]);
            found = n.length() > 1e-9;
            if (found)
                normal = n.normal();
        }
        if (!found)
            return false;
    }
    for (const TsGeVector3d& n : normals)
        if (n.crossProduct(normal).length() > 1e-9)
            return false;
    for (const TsGeVector3d& d : directions)
        if (std::fabs(d.dotProduct(normal)) > 1e-9)
            return false;
    return true;
}

// The curves' plane when their orientation is not the UCS's: asks whether the UCS
// is to be re-oriented to them. eOk with nothing asked or Yes (the UCS then lies
// on their plane, its x axis the old one's as seen on it); eCancelled for No or a
// cancel (the UCS stays).
Fw::Status reorientUcsToCurves(const std::vector<TsDbObjectId>& curves)
{
    const TsGeMatrix3d ucs = fwUCSToMatrix3d();
    const TsGeVector3d z(ucs(0, 2), ucs(1, 2), ucs(2, 2)), x(ucs(0, 0), ucs(1, 0), ucs(2, 0));
    TsGeVector3d n;
    if (!curvesNormal(curves, n) || n.crossProduct(z.normal()).length() <= 1e-9)
        return Fw::eOk;
    char answer[133] = {};
    int rc = TSRT_ERROR;
    // An answer that is no keyword is asked again (a bounded number of times, so
    // that input that never ends in one cannot hold the command).
    for (int tries = 0; tries < 100 && rc == TSRT_ERROR; ++tries) {
        tsedInitGet(0, "Yes No");
        rc = tsedGetKword("\nThe curves do not lie in the UCS's XY plane. Re-orient the UCS to them? [Yes/No] <Yes>: ",
                          answer);
    }
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR || (rc == TSRT_NORM && strcasecmp(answer, "No") == 0))
        return Fw::eCancelled;
    // The new z keeps the side of the old one where it can.
    if (n.dotProduct(z) < 0)
        n = -n;
    TsGeVector3d nx = x - n * x.dotProduct(n);
    if (nx.length() <= 1e-9) {
        const TsGeVector3d y(ucs(0, 1), ucs(1, 1), ucs(2, 1));
        nx = y - n * y.dotProduct(n);
    }
    nx = nx.normal();
    // The origin: the old one carried along the new normal onto the curves' plane.
    TsGePoint3d on;
    {
        DbRef<TsDbObject> o(curves.front(), TsDb::kForRead);
        const auto* c = o.isOpen() ? TsDbCurve::cast(o.get()) : nullptr;
        if (c == nullptr || c->getStartPoint(on) != Tsrn::eOk)
            return Fw::eGenericError;
    }
    const TsGePoint3d origin = TsGePoint3d() + ucs.translation();
    const TsGePoint3d o2 = origin + n * (on - origin).dotProduct(n);
    TsGeMatrix3d frame;
    frame.setCoordSystem(o2, nx, n.crossProduct(nx), n);
    return fwAlignUCSToMatrix3d(frame) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

bool parallel(const TsGeVector3d& a, const TsGeVector3d& b)
{
    return a.normal().crossProduct(b.normal()).length() <= 1e-9;
}

// Where the curves are sketched (sketch to part coordinates): on the current
// sketch plane when they lie in its orientation (or give none); else on the
// UCS's XY plane, re-oriented to them first when they do not lie in that
// orientation either and the user agrees. eCancelled for No; eBadInput (told)
// for a UCS that is not finite.
Fw::Status chooseSketchPlacement(const std::vector<TsDbObjectId>& curves, TsGeMatrix3d& placement)
{
    placement = TsGeMatrix3d();
    {
        // Without an active part the sketch is refused for that.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
        if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
            return Fw::eOk;
    }
    DbRef<TsFwDatumOrientedPlane> current;
    getCurrentSketchPlane(current, 0);
    TsGeVector3d n;
    const bool oriented = curvesNormal(curves, n);
    if (!current.isNull()) {
        DbRef<TsFwDatumOrientedPlane> p(current.id(), TsDb::kForRead);
        const TsGeMatrix3d t = p.isOpen() ? p->getTransform() : TsGeMatrix3d();
        const TsGeMatrix3d w = partInstanceTransform() * t;
        const TsGeVector3d planeNormal(w(0, 2), w(1, 2), w(2, 2));
        // Lines that give no orientation must still lie in the plane's.
        const bool fits = oriented ? parallel(n, planeNormal) : linesSquareTo(curves, planeNormal);
        if (p.isOpen() && isFiniteMatrix(t) && fits) {
            placement = t;
            return Fw::eOk;
        }
    }
    if (!isFiniteMatrix(fwUCSToMatrix3d())) {
        tsutPrintf("\nThe UCS holds a value that is not finite: no sketch is made.");
        return Fw::eBadInput;
    }
    const Fw::Status asked = reorientUcsToCurves(curves);
    if (asked != Fw::eOk)
        return asked;
    const TsGeMatrix3d ucs = fwUCSToMatrix3d();
    if (!oriented && !linesSquareTo(curves, TsGeVector3d(ucs(0, 2), ucs(1, 2), ucs(2, 2)))) {
        tsutPrintf("\nThe lines lie neither in the sketch plane's orientation nor in the UCS's XY plane: "
                   "pick a work plane (PLane) or set the UCS.");
        return Fw::eBadInput;
    }
    placement = partInstanceTransform().inverse() * ucs;
    return Fw::eOk;
}

// "PLane" at the selection: a work plane of the active part picked (its
// display), Enter for the XY plane. False on a cancel or a pick of anything else (told).
bool askSketchWorkPlane(TsDbObjectId& workPlane, const char* nothingMade = "no sketch is made")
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
        tsutPrintf("\nThat is no work plane of the active part: %s.", nothingMade);
        return false;
    }
    workPlane = feature.id();
    return true;
}
} // namespace

namespace {
// Host dimensions the user selected with the curves become dimensions of the new
// sketch, so that dimensions drawn before it stay meaningful; the sketch is
// solved with them. One that cannot be attached is told and the others still are.
void attachSelectedDimensions(const std::vector<TsDbObjectId>& selected, const TsDbObjectId& sketch)
{
    int attached = 0;
    addExistingDimensionsToSketch(selected, sketch, &attached);
    if (attached == 0)
        return;
    solveConstraintGroups(DbRef<TsFwConstrainedSketch>(sketch), 1);
    tsutPrintf("\n%d dimension%s attached to the sketch.", attached, attached == 1 ? "" : "s");
}
} // namespace

int onSketchTDS(bool emptyEndsQuietly)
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
            abortProfileCommand();
            return 0;
        }
        rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    }
    if (rc == TSRT_NORM) {
        curves = tsrnSelectionIds(ss);
        tsedSSFree(ss);
    } else if (emptyEndsQuietly) {
        // Enter with nothing selected, or Escape: the user made nothing, nothing refused.
        tsutPrintf(rc == TSRT_CANCEL ? "\nCancelled: no sketch is made." : "\nNothing selected: no sketch is made.");
        abortProfileCommand(false);
        return 0;
    }
    DbRef<TsFwClosedProfile2d> sketch;
    // Curves of an existing sketch re-define it.
    Fw::Status st = getExistingSketch(curves, sketch);
    if (st == Fw::eOk && !sketch.isNull() && !workPlane.isNull()) {
        tsutPrintf("\nThe curves already form a sketch: it stays where it is.");
        abortProfileCommand();
        return 0;
    }
    if (st == Fw::eOk && !sketch.isNull()) {
        st = redefineSketchFromCurves(sketch, curves);
        if (st == Fw::eOk) {
            endProfileCommand();
            return 0;
        }
        if (st == kInvalidSketchItem)
            tsutPrintf("\nNo curve to sketch: select lines, arcs, circles or ellipses.");
        // The user keeping dimensions that cannot be attached takes the command back.
        abortProfileCommand(st != Fw::eCancelled);
        return 0;
    }
    if (st != Fw::eOk) {
        abortProfileCommand();
        return 0;
    }
    TsGeMatrix3d placement;
    if (workPlane.isNull() && !curves.empty()) {
        const Fw::Status chosen = chooseSketchPlacement(curves, placement);
        if (chosen != Fw::eOk) {
            if (chosen != Fw::eBadInput)
                tsutPrintf("\nNo sketch is made.");
            abortProfileCommand(chosen != Fw::eCancelled);
            return 0;
        }
    }
    int taken = 0;
    st = makeSketchFromCurves(curves, sketch, &taken, workPlane, placement);
    if (st == Fw::eOk) {
        // What the sketch highlighted (its geometry left to constrain) is drawn first.
        FwSelect::FwFlushGraphics();
        tsutPrintf("\nSketch made of %d curves.", taken);
        const TsDbObjectId made = sketch.id();
        sketch.release();
        attachSelectedDimensions(curves, made);
        endProfileCommand();
        return 0;
    }
    return abortUnmade(st);
}

int onSectionLineTDS(bool breakLine)
{
    const char* what = breakLine ? "break line" : "cut line";
    if (!FwCommandBracket::begin())
        return 0;
    tds_name ss = {0, 0};
    const int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == TSRT_CANCEL) {
        tsutPrintf("\nCancelled: no %s is made.", what);
        FwCommandBracket::abort(false);
        return 0;
    }
    std::vector<TsDbObjectId> curves;
    if (rc == TSRT_NORM) {
        curves = tsrnSelectionIds(ss);
        tsedSSFree(ss);
    }
    if (curves.empty()) {
        tsutPrintf("\nNothing selected: a %s needs curves.", what);
        FwCommandBracket::abort();
        return 0;
    }
    Fw::Status st = Fw::eOk;
    if (curvesInSketch(curves)) {
        tsutPrintf("\nThe curves already belong to a sketch: no %s is made.", what);
        st = Fw::eGenericError;
    }
    TsGeMatrix3d placement;
    if (st == Fw::eOk) {
        st = chooseSketchPlacement(curves, placement);
        if (st == Fw::eCancelled) {
            tsutPrintf("\nNo %s is made.", what);
            FwCommandBracket::abort(false);
            return 0;
        }
    }
    int taken = 0;
    TsDbObjectId made;
    if (st == Fw::eOk)
        st = makeSectionLineFromCurves(curves, breakLine, made, &taken, placement);
    if (st == Fw::eOk) {
        tsutPrintf("\n%s %s made of %d curves.", breakLine ? "Break line" : "Cut line",
                   made.handle().toString().c_str(), taken);
        FwCommandBracket::end();
        return 0;
    }
    return abortUnmade(st);
}

int onPathTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    tds_name ss = {0, 0};
    TsDbObjectId workPlane;
    tsedInitGet(0, "PLane");
    int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == TSRT_KWORD) {
        if (!askSketchWorkPlane(workPlane, "no path is made")) {
            const bool cancelled = TsRnCommandRunner::cancelled();
            if (cancelled)
                tsutPrintf("\nCancelled: no path is made.");
            FwCommandBracket::abort(!cancelled);
            return 0;
        }
        rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    }
    if (rc == TSRT_CANCEL) {
        tsutPrintf("\nCancelled: no path is made.");
        FwCommandBracket::abort(false);
        return 0;
    }
    std::vector<TsDbObjectId> curves;
    if (rc == TSRT_NORM) {
        curves = tsrnSelectionIds(ss);
        tsedSSFree(ss);
    }
    if (curves.empty()) {
        tsutPrintf("\nNothing selected: a path needs curves of one chain.");
        FwCommandBracket::abort();
        return 0;
    }
    // Curves of a sketch stay with it when a work plane is given (its erasure would
    // take work features built since along); else a free sketch of another kind
    // is made anew as the path.
    Fw::Status st = Fw::eOk;
    if (!workPlane.isNull() && curvesInSketch(curves)) {
        tsutPrintf("\nThe curves already form a sketch: no path is made.");
        st = Fw::eGenericError;
    }
    DbRef<TsFwClosedProfile2d> existing;
    if (st == Fw::eOk)
        st = getExistingSketch(curves, existing);
    if (st == Fw::eOk && !existing.isNull()) {
        tsutPrintf("\nThe curves already form a sketch: no path is made.");
        st = Fw::eGenericError;
    }
    // What holds them still (a path a sweep uses) would share them with the new path.
    if (st == Fw::eOk && curvesInSketch(curves)) {
        tsutPrintf("\nThe curves belong to a sketch a feature uses: no path is made.");
        st = Fw::eGenericError;
    }
    TsGeMatrix3d placement;
    if (st == Fw::eOk && workPlane.isNull()) {
        st = chooseSketchPlacement(curves, placement);
        if (st == Fw::eCancelled) {
            tsutPrintf("\nNo path is made.");
            FwCommandBracket::abort(false);
            return 0;
        }
    }
    int taken = 0;
    DbRef<TsFwPath2d> path;
    if (st == Fw::eOk)
        st = makePathFromCurves(curves, path, &taken, workPlane, placement);
    if (st == Fw::eOk) {
        tsutPrintf("\n2D path made of %d curves", taken);
        position at;
        unit_vector along;
        DbRef<TsFwPath2d> p(path.id(), TsDb::kForWrite);
        if (p.isOpen() && p->getPathStart(at, &along) == Fw::eOk)
            tsutPrintf(", %s, starting at %.4f,%.4f,%.4f along %.5f,%.5f,%.5f.", p->closed() ? "closed" : "open",
                       at.x(), at.y(), at.z(), along.x(), along.y(), along.z());
        else
            tsutPrintf(".");
        p.release();
        FwCommandBracket::end();
        return 0;
    }
    return abortUnmade(st);
}
