/*
 * Turns picked host curves, part edges or both into a split line feature of the active part,
 * inside one command bracket that is either ended or aborted. onSplitLine settles the part, the
 * selection and its planarity, then branches: a split line that already uses one of the curves
 * supplies its own placement, otherwise a sketch plane is found from the UCS and the selection.
 * Both branches yield a constraint group, which completeSplitLine builds into a new feature or
 * migrates into the existing one before it solves, updates the model and shows the result. The
 * steps hand each other ids and unopened references, and each opens what it needs for itself.
 */
#include "sketch/commands/FwSplitLineCommand.h"

#include "acisutil/KLVXCurveUtils.h"
#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "feature/FwAddFeature.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/TsFwSplitLine.h"
#include "sketch/SketchMigration.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/commands/FwExistingDimensions.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchQueries.h"
#include "sketch/commands/FwSketchRedefine.h"
#include "sketch/commands/FwSplitLinePlane.h"

#include <qit/CI_SelectionSet.h>
#include <tsdb/TsDb.h>
#include <tsme/SelectionSet.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {

// Compared with the status of makeDefaultPart to decide whether the active-part message is shown.
constexpr Fw::Status kNoPartMade = static_cast<Fw::Status>(5033);

// Printed through "%s" so that a percent sign in the message is not taken for a format.
void tell(int number, const char* text) { tsutPrintf("%s", messageOrDefault(text, 115, number)); }

// Every way out after the command began: the transaction goes back, with the
// sketch plane, group and records made on the way.
void abortSplitLine(bool refused = true) { FwCommandBracket::abort(refused); }

// Columns 0 to 2 of a placement are its x, y and z axes, so column(W, 2) is the normal of a plane
// placed by W.
TsGeVector3d column(const TsGeMatrix3d& m, int c) { return TsGeVector3d(m(0, c), m(1, c), m(2, c)); }

// Opposite vectors do not count as the same: (0,0,2) and (0,0,5) differ by 0 once normalized,
// (0,0,1) and (0,0,-1) by 2. For small angles the difference is about the angle in radians, so the
// tolerance is an angular one.
bool sameDirection(const TsGeVector3d& a, const TsGeVector3d& b)
{
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    return (a.normal() - b.normal()).length() <= 1e-9;
}

// The active part, made when there is none: null after telling why not.
DbRef<TsFwPart> activeOrDefaultPart()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    // Opened for write because makeDefaultPart may be called on it below.
    if (appl.open(TsDb::kForWrite) != Tsrn::eOk)
        return DbRef<TsFwPart>();
    DbRef<TsFwPart> part = appl->activePart();
    if (!part.isNull())
        return part;
    const Fw::Status made = appl->makeDefaultPart(part, 0);
    if (made == kNoPartMade)
        tell(75, "\nActive part required - use KVACTIVATE or KVNEW to continue part editing.");
    return made == Fw::eOk ? part : DbRef<TsFwPart>();
}

// The reference comes back unopened, and null when the application object cannot be read.
DbRef<TsFwDepMgr> dependencyManager()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return DbRef<TsFwDepMgr>();
    return appl->depMgr();
}

// The manager is open for write only during the call; one that cannot be opened counts as a failed
// update.
Fw::Status updateModel(const DbRef<TsFwDepMgr>& mgr)
{
    DbRef<TsFwDepMgr> m(mgr.id(), TsDb::kForWrite);
    return m.isOpen() ? m->updateModel(1, 1, nullptr) : Fw::eGenericError;
}

// The selection as the toolkit's set, for the plane helpers that read it.
void fillToolkitSet(const std::vector<TsDbObjectId>& ids, CI_SelectionSet& set)
{
    set.setMaxAmount(32767);
    for (const TsDbObjectId& id : ids) {
        auto* pick = new CI_Selection;
        pick->entity = id;
        pick->subEntity = id;
        // An accepted pick belongs to the set; a refused one is still ours to delete.
        if (!set.addSelection(pick, 0))
            delete pick;
    }
}

// The split line's group of the selection on the plane (sketch to part):
// entities that cannot be sketched (the dimensions among them) are passed
// over; an empty selection gives a group for part edges only.
Fw::Status makeGroupOfSelection(const std::vector<TsDbObjectId>& selected, const TsGeMatrix3d& placement,
                                DbRef<TsFwConstraintGroup>& group)
{
    // Stays {0, 0} for an empty selection, so there is nothing to free afterwards. A filled set
    // must live until the group has been made from it.
    tds_name ss = {0, 0};
    if (!selected.empty() && tsrnMakeSelection(selected, ss) != TSRT_NORM)
        return Fw::eGenericError;
    DbRef<TsFwDatumOrientedPlane> unused;
    const Fw::Status made = makeConstraintGroupForSketch(SelectionSet(ss), placement, group, unused);
    if (!selected.empty())
        tsedSSFree(ss);
    if (made == kInvalidSketchItem)
        tsutPrintf("\nNo curve to sketch: select lines, arcs, circles, ellipses, polylines or splines.");
    // A good status with a null group is a failure too, so callers need to test only the status.
    return made == Fw::eOk && !group.isNull() ? Fw::eOk : Fw::eGenericError;
}

// The UCS against the sketch plane (part placement P, plane transform T):
// true when they agree or the user had the UCS aligned with the plane.
bool ucsAgreesWithPlane(const DbRef<TsFwPart>& part, const TsGeMatrix3d& P, const TsGeMatrix3d& T)
{
    const TsGeMatrix3d U = fwUCSToMatrix3d();
    // T takes sketch to part and P part to world, so W takes sketch to world. With P moving by
    // (10,0,0) and T by (0,5,0), the sketch origin lands on (10,5,0).
    const TsGeMatrix3d W = P * T;
    // Tested first because a NaN fails every comparison below, and the user would then be asked to
    // align the UCS with a matrix that is not finite.
    if (!isFiniteMatrix(U) || !isFiniteMatrix(W)) {
        tsutPrintf("\nThe UCS holds a value that is not finite: no split line is made.");
        return false;
    }
    const TsGeVector3d uz = column(U, 2), ux = column(U, 0);
    const TsGeVector3d pz = column(W, 2), px = column(W, 0);
    bool normalsMatch = sameDirection(uz, pz);
    {
        // A mirrored part turns its planes over.
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!normalsMatch && p.isOpen() && (p->partFlags() & TsFwPart::kMirrored) != 0 && sameDirection(uz, -pz))
            normalsMatch = true;
    }
    // Matching normals are not enough: a UCS turned 90 degrees about the normal has the same z but
    // another x, and leads to the question. The origins are not compared.
    if (normalsMatch && sameDirection(ux, px))
        return true;
    return checkForReorientingUCS(W);
}

// The split line's loop or path, the new split line (or the re-defined one)
// and what follows it: 0, or 5000 after telling why (the caller aborts).
Fw::Status completeSplitLine(const DbRef<TsFwPart>& part, const TsDbObjectId& planeId,
                             const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& existing,
                             const std::vector<TsDbObjectId>& selected, const DbRef<TsFwDepMgr>& mgr)
{
    TsFwProfileDescriptorTsMePtrList descriptors;
    TsFwConstrainedGeometryTsMeDbRefArray fromEdges;
    // Frees the descriptors when no split line is found or the migration is refused. Once the
    // constructor or a successful migrate has them, this function must not delete them.
    const auto dropDescriptors = [&descriptors] {
        for (auto* d : descriptors)
            delete d;
        descriptors.clear();
    };
    // A successful search that gives no descriptor is treated as a failure.
    if (!TsFwSplitLine::findSplitLine(group, descriptors, fromEdges) || descriptors.empty()) {
        dropDescriptors();
        return Fw::eGenericError;
    }
    TsDbObjectId splitLine = existing;
    if (splitLine.isNull()) {
        auto* made = new TsFwSplitLine(DbRef__TsFwPart(part.id()), planeId, group, descriptors);
        splitLine = addFeature(tsrnCurrentDatabase(), mgr, made);
        if (splitLine.isNull())
            return Fw::eGenericError;
    } else {
        // Copies the pointers, not the descriptors: both lists name the same objects, so after a
        // refusal they are deleted through one list only.
        FwSketchLoopList loops(descriptors.begin(), descriptors.end());
        DbRef<TsFwSplitLine> s(splitLine, TsDb::kForWrite);
        const int migrated = s.isOpen() ? s->migrate(group, loops) : 0;
        if (migrated == 0) {
            dropDescriptors();
            return Fw::eGenericError;
        }
        tsutPrintf("%s", messageOrDefault("\nRedefining existing sketch.", 153, 58));
        // Only marks the split line; the work is done by updateModel further down.
        s->queueForUpdate();
    }
    // Geometry bound to picked edges follows them: the split line depends on their ids.
    if (fromEdges.length() != 0) {
        DbRef<TsFwSplitLine> s(splitLine, TsDb::kForWrite);
        if (s.isOpen())
            s->connectNewDepIDs(fromEdges);
    }
    bool materialized = true;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        // A part that cannot be opened is treated like one without a body.
        materialized = p.isOpen() && p->isMaterialized();
    }
    if (!materialized) {
        // Without a body the sketch has nothing to hold it: its fixed point does.
        DbRef<TsFwConstrainedPoint> fixed;
        Fw::Status st = Fw::eGenericError;
        {
            DbRef<TsFwSplitLine> s(splitLine, TsDb::kForRead);
            if (s.isOpen())
                st = s->getSketchFixedPoint(&fixed);
        }
        if (st == Fw::eOk && !fixed.isNull())
            setDatumPoint(group, fixed);
    }
    solveConstraintGroup(DbRef<TsFwConstrainedSketch>(splitLine), 1, true);
    // Host dimensions among the selection: matched against the solved sketch.
    int attached = 0;
    if (addExistingDimensionsToSketch(selected, splitLine, &attached) != Fw::eOk)
        return Fw::eGenericError;
    if (attached != 0) {
        tsutPrintf("\n%d dimension%s attached to the split line.", attached, attached == 1 ? "" : "s");
        // Solved a second time because the dimensions just attached were not there for the first
        // solve.
        solveConstraintGroup(DbRef<TsFwConstrainedSketch>(splitLine), 1, true);
    }
    if (updateModel(mgr) != Fw::eOk) {
        tell(13, "\nFailed to update model.");
        return Fw::eGenericError;
    }
    showSplitLine(splitLine);
    int curves = 0;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        // A polyline selected was replaced by its segments (and erased): it counts.
        for (const TsDbObjectId& id : selected)
            curves += g.isOpen() && (!g->refFindHostEntity(id).isNull() || id.isErased()) ? 1 : 0;
    }
    if (curves == 0)
        tsutPrintf("\nSplit line made of part edges.");
    else
        tsutPrintf("\nSplit line made of %d curve%s%s.", curves, curves == 1 ? "" : "s",
                   fromEdges.length() != 0 ? " and part edges" : "");
    return Fw::eOk;
}

} // namespace

void showSplitLine(const TsDbObjectId& splitLine)
{
    // The id is copied out so that the split line is closed again before it is opened for write
    // below.
    TsDbObjectId groupId;
    {
        DbRef<TsFwSplitLine> s(splitLine, TsDb::kForRead);
        if (!s.isOpen())
            return;
        groupId = s->refConstraintGroup().id();
    }
    // One container with a heavy header is enough, so the loop stops at the first.
    bool fromPolyline2d = false;
    {
        DbRef<TsFwConstraintGroup> g(groupId, TsDb::kForRead);
        if (g.isOpen())
            for (int i = 0; i < g->containers().length() && !fromPolyline2d; ++i) {
                DbRef<TsFwVirtualContainer> c(g->containers()[i].id(), TsDb::kForRead);
                fromPolyline2d = c.isOpen() && !c->heavyHeader().isNull();
            }
    }
    DbRef<TsFwSplitLine> s(splitLine, TsDb::kForWrite);
    if (!s.isOpen())
        return;
    if (fromPolyline2d) {
        s->blank();
        s->unblank();
    } else {
        s->plantReactor();
    }
}

// No (0) and a cancel (-1) both answer false, and so does a UCS that could not be aligned;
// ucsAgreesWithPlane passes the false on and the command is aborted.
bool checkForReorientingUCS(const TsGeMatrix3d& planeToWorld)
{
    if (askYesNoOnCommandLine("\nThe UCS does not lie on the sketch plane. Re-orient the UCS to it?", true) != 1)
        return false;
    return fwAlignUCSToMatrix3d(planeToWorld) == Tsrn::eOk;
}

// Once begin has succeeded, each way out must pass through abortSplitLine or end. The false
// argument is given after a cancelled selection and after the steps that may put a question to the
// user.
void onSplitLine()
{
    if (!FwCommandBracket::begin())
        return;
    const DbRef<TsFwPart> part = activeOrDefaultPart();
    if (part.isNull())
        return abortSplitLine();
    // Read after activeOrDefaultPart, which may only just have made the part.
    const TsGeMatrix3d P = partInstanceTransform();
    const DbRef<TsFwDepMgr> mgr = dependencyManager();

    tsutPrintf("%s", messageOrDefault("\nSelect objects for sketch", 115, 10));
    tds_name ss = {0, 0};
    const int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == TSRT_CANCEL) {
        tsutPrintf("\nCancelled: no split line is made.");
        return abortSplitLine(false);
    }
    // Stays empty for any result other than a normal selection or a cancel, and the command goes
    // on with part edges only.
    std::vector<TsDbObjectId> selected;
    if (rc == TSRT_NORM) {
        // The ids are kept and the set is freed at once; later steps build short-lived sets of
        // their own from the ids.
        selected = tsrnSelectionIds(ss);
        tsedSSFree(ss);
    }

    // Set when the curves lie on one straight line. Such a line lies in many planes, so getPlane's
    // normal is replaced further down by one chosen from the work plane and the UCS.
    bool linear = false;
    TsGePoint3d point;
    TsGeVector3d normal;
    if (!selected.empty()) {
        tds_name set = {0, 0};
        if (tsrnMakeSelection(selected, set) != TSRT_NORM)
            return abortSplitLine();
        const int planarity = KLVXCurveUtils::getPlane(SelectionSet(set), point, normal);
        tsedSSFree(set);
        if (planarity == TsDb::kNonPlanar) {
            tell(81, "\nThe selected entities are not planar.");
            return abortSplitLine();
        }
        linear = planarity == TsDb::kLinear;
    }

    DbRef<TsFwConstrainedSketch> existing;
    // Success with a null sketch means the curves are free, either because no sketch uses them or
    // because a free sketch of another kind was just erased. An empty selection matches no sketch.
    if (getExistingSketch(selected, TsFwSplitLine::desc(), existing) != Fw::eOk) {
        tell(11, "\nNew sketch not created.");
        return abortSplitLine();
    }

    DbRef<TsFwConstraintGroup> group;
    // Stays null when a split line is re-defined; completeSplitLine reads it only to construct a
    // new one.
    TsDbObjectId planeId;
    if (!existing.isNull()) {
        // The split line keeps its plane; the selection makes its new group there.
        TsGeMatrix3d placement;
        {
            DbRef<TsFwConstrainedSketch> s(existing.id(), TsDb::kForRead);
            // A sketch that fails to open passes a null id on, so the one isOpen test below covers
            // both objects.
            DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
            if (!g.isOpen())
                return abortSplitLine();
            placement = g->matLocalToWorldTrans();
        }
        if (makeGroupOfSelection(selected, placement, group) != Fw::eOk)
            return abortSplitLine();
    } else {
        DbRef<TsFwDatumOrientedPlane> plane;
        getCurrentSketchPlane(plane, 1);
        if (plane.isNull()) {
            tsutPrintf("\nNo sketch plane on the UCS: no split line is made.");
            return abortSplitLine();
        }
        {
            DbRef<TsFwDepMgr> m(mgr.id(), TsDb::kForRead);
            const bool behind = m.isOpen() && m->modelState() == FwModelState::Behind;
            // Released before updateModel opens the same manager for write.
            m.release();
            if (behind)
                updateModel(mgr);
        }
        if (!selected.empty()) {
            CI_SelectionSet set("", "", 0, 32767, CI_Bitfield(), 4, 0);
            fillToolkitSet(selected, set);
            if (linear)
                getSplitLineFromUcs(set, point, normal, plane);
            // Checked before the normal is compared with the work plane's, since a zero or
            // non-finite vector has no usable direction.
            const bool finite = std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z) &&
                                std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
            if (!finite || normal.isZeroLength()) {
                tsutPrintf("\nThe selection gives no plane: no split line is made.");
                return abortSplitLine();
            }
            if (getSplitLineFromWorkPlane(set, plane, point, normal) != Fw::eOk)
                return abortSplitLine(false);
        }
        // Read only now, because the model update may have moved the plane and
        // getSplitLineFromWorkPlane may have put another in its place.
        TsGeMatrix3d T;
        {
            DbRef<TsFwDatumOrientedPlane> p(plane.id(), TsDb::kForRead);
            if (!p.isOpen())
                return abortSplitLine();
            T = p->getTransform();
        }
        if (!ucsAgreesWithPlane(part, P, T))
            return abortSplitLine(false);
        if (makeGroupOfSelection(selected, T, group) != Fw::eOk)
            return abortSplitLine();
        planeId = plane.id();
    }
    // A null existing id makes a new split line; any other is re-defined.
    if (completeSplitLine(part, planeId, group, existing.id(), selected, mgr) != Fw::eOk)
        return abortSplitLine();
    FwCommandBracket::end();
}
