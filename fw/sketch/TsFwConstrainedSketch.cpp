/*
 * Places a sketch's constraint group on its sketch plane and solves it, and takes the group along
 * when the sketch is activated, moved, restored, audited, filed or copied. The curves and
 * constraints live in the group, which the methods open by the id in mGroup for as long as they
 * need it. A compute runs in a fixed order: placement, edited host entities, model-bound geometry,
 * then the solve; a bad placement or lost model geometry stops it before the solver. Replicating
 * from another sketch builds a new group through a resolver map, while replicating in place only
 * moves the inputs of the existing nodes.
 */
#include "sketch/TsFwConstrainedSketch.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/SketchModelBound.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwExplicitConstr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

FW_DEFINE_RUNTIME(TsFwConstrainedSketch, TsFwSketchFeat)

namespace {
// Whether the sketch plane stands on a work plane, whose moves the curves follow.
bool followsWorkPlane(const TsDbObjectId& sketchPlane)
{
    // A sketch plane that does not resolve to a datum oriented plane answers false, so compute
    // then sets the placement directly and does not move the curves.
    const auto* plane = TsFwDatumOrientedPlane::cast(tsmePeekObject(sketchPlane));
    return plane != nullptr && !plane->rDatumPlane().isNull();
}

// Drawings before this modeller version may hold a group off its plane.
const TsFwVersion kGroupFollowsPlane(1, 2, 0, 20);

// Axes of zero length or a singular matrix cannot place a sketch.
bool degenerate(const TsGeMatrix3d& m)
{
    // Non-finite entries must be caught first: comparisons with NaN are false, so neither the
    // length test nor the determinant test below would reject them.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c]))
                return true;
    double len[3];
    for (int c = 0; c < 3; ++c)
        len[c] =
            std::sqrt(m.entry[0][c] * m.entry[0][c] + m.entry[1][c] * m.entry[1][c] + m.entry[2][c] * m.entry[2][c]);
    // The same tolerance serves twice: as an absolute limit for the axis lengths here and as a
    // relative one for the determinant below.
    const double tol = 1e-10;
    if (len[0] < tol || len[1] < tol || len[2] < tol)
        return true;
    const double det = m.entry[0][0] * (m.entry[1][1] * m.entry[2][2] - m.entry[1][2] * m.entry[2][1]) -
                       m.entry[0][1] * (m.entry[1][0] * m.entry[2][2] - m.entry[1][2] * m.entry[2][0]) +
                       m.entry[0][2] * (m.entry[1][0] * m.entry[2][1] - m.entry[1][1] * m.entry[2][0]);
    // Dividing out the axis lengths makes the test independent of scale. Three perpendicular axes
    // of length 0.0001 give a determinant of 1e-12, far above the limit of 1e-22, and pass; two
    // parallel axes give about 0 and fail. The absolute value lets a mirrored placement through.
    return std::fabs(det) < tol * len[0] * len[1] * len[2];
}

// A resource text with its one "%s" replaced by the argument (appended when it has none).
std::string withArgument(const std::string& text, const char* arg)
{
    const std::string a = arg != nullptr ? arg : "";
    const std::size_t at = text.find("%s");
    // Skips the two characters of the marker: "Sketch %s failed" with "S1" becomes "Sketch S1
    // failed". Only the first marker is replaced, and a null argument counts as empty text.
    return at == std::string::npos ? text + a : text.substr(0, at) + a + text.substr(at + 2);
}

const char* stateWord(Fw::Status s)
{
    switch (static_cast<int>(s)) {
    case Fw::eOk:
        return "well constrained";
    case Fw::eUnderConstrained:
        return "under-constrained";
    case Fw::eOverConstrained:
        return "over-constrained";
    case Fw::eInconsistent:
        return "inconsistent";
    // Takes in every status not listed above, so a solve that failed for some other reason still
    // prints a readable word.
    default:
        return "cannot be solved";
    }
}
} // namespace

TsFwConstrainedSketch::TsFwConstrainedSketch() = default;

TsFwConstrainedSketch::TsFwConstrainedSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                                             const DbRef<TsFwConstraintGroup>& group)
    : TsFwSketchFeat(part, plane), mGroup(group)
{}

TsFwConstrainedSketch::~TsFwConstrainedSketch() = default;

Fw::Status TsFwConstrainedSketch::planeTransform(TsGeMatrix3d& out) const
{
    // The open test must stay first in the condition, since the transform is read through the
    // opened plane.
    DbRef<TsFwDatumOrientedPlane> plane(sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen() || degenerate(plane->getTransform()) || !isRigidPlacement(plane->getTransform())) {
        tsutPrintf("%s", messageOrDefault("\nSketch plane transformation is singular.", 47, 2));
        return Fw::eUpdateFailed;
    }
    // Written only on success: a refused plane leaves the caller's matrix as it was.
    out = plane->getTransform();
    return Fw::eOk;
}

Fw::Status TsFwConstrainedSketch::compute(const TsFwComputeContext& context)
{
    Fw::Status r = TsFwFeature::compute(context);
    if (r != Fw::eOk)
        return r;
    TsGeMatrix3d placement;
    // The plane is checked before the group is opened, so a missing or singular plane leaves the
    // group at its old placement.
    if ((r = planeTransform(placement)) != Fw::eOk)
        return r;
    {
        // The enclosing block ends this write access before the later steps are given mGroup.
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
        if (!group.isOpen())
            return Fw::eBadInput;
        // The move is the new placement times the inverse of the old one: from a shift of 10 along
        // x to a shift of 15, the curves move by 5. The old placement must be rigid before it is
        // inverted. Only eBadInput from the move fails the compute; other statuses let it go on.
        // An unchanged work plane takes the else branch, which sets the same placement again.
        if (followsWorkPlane(sketchPlane()) && !(group->matLocalToWorldTrans() == placement)) {
            // The work plane moved: the curves and dimensions go along with it.
            if (!isRigidPlacement(group->matLocalToWorldTrans()) ||
                group->transformBy(placement * group->matLocalToWorldTrans().inverse(), 1) == Fw::eBadInput)
                return Fw::eUpdateFailed;
        } else if (group->setLocalToWorldTrans(placement) != Tsrn::eOk)
            return Fw::eUpdateFailed;
    }
    {
        // Entities the user edited since the last solve are read first.
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
        if (group.isOpen())
            group->refreshFromHostEntities();
    }
    std::vector<TsDbObjectId> unresolved;
    // Has to run before the solve, both to bring the model-bound geometry up to date and to
    // collect the nodes whose model geometry was not found.
    updateReadOnlyGeometries(mGroup, &unresolved);
    if (!unresolved.empty()) {
        // Model geometry the sketch stands on is gone: solving would leave the
        // sketch where the last body had it, as if nothing had happened.
        reportUnresolvedReferences(unresolved);
        return Fw::eUpdateFailed;
    }
    // Without a reachable dependency manager the model state is unknown, and the sketch is solved
    // as in an ordinary update.
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(getDepMgr().id()));
    if (mgr != nullptr && mgr->modelState() == FwModelState::FeatureDeleted)
        return Fw::eOk; // a deletion moves the sketch but leaves the solve to the update after it
    r = solveConstraintGroup(mGroup, false);
    // Maps solver states to feature results: a sketch with freedom left still counts as computed.
    // A plain eOk has no case of its own and leaves through the default.
    switch (static_cast<int>(r)) {
    case Fw::eUnderConstrained:
        return Fw::eOk;
    case Fw::eInconsistent:
        // Such sketches keep the geometry their host entities hold.
        return isFlagBitOn(kRereadOnInconsistent) ? Fw::eOk : r;
    case Fw::eOverConstrained:
        // The finished text is printed through "%s", so a percent sign in the sketch's name is not
        // taken for a format.
        tsutPrintf("%s", withArgument(TsFwAppl::getMessage(2006), name()).c_str());
        return Fw::eOk;
    default:
        return r;
    }
}

void TsFwConstrainedSketch::reportUnresolvedReferences(const std::vector<TsDbObjectId>& nodes) const
{
    // The dimensions that hold the lost geometry, by their parameters' names.
    std::vector<std::string> names;
    for (const TsDbObjectId& id : nodes) {
        DbRef<TsFwConstrainedGeometry> node(id, TsDb::kForRead);
        // Nodes that cannot be opened add no names; if no name is found at all, the shorter
        // message below is printed.
        if (!node.isOpen())
            continue;
        TsFwGeomConstraintTsMeDbRefArray constraints;
        node->getConnectedConstraints(constraints);
        for (int i = 0; i < constraints.length(); ++i) {
            const auto* dim = TsFwExplicitConstr::cast(tsmePeekObject(constraints[i].id()));
            // Constraints other than explicit dimensions fail the cast and leave param null, so
            // they are passed over.
            const auto* param =
                dim != nullptr ? TsFwParam::cast(tsmePeekObject(dim->refparamConstraintValue().id())) : nullptr;
            // A dimension between two lost nodes is reached from both of them; the search keeps
            // its parameter name from being listed twice.
            if (param != nullptr && !param->name().empty() &&
                std::find(names.begin(), names.end(), param->name()) == names.end())
                names.push_back(param->name());
        }
    }
    std::string list;
    // The separator goes before every name but the first: "d1" and "d2" give "d1, d2".
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + n;
    // An unnamed feature is reported by its user name. The text is copied into a string at once,
    // so it does not depend on how long the result of userName() lives.
    const std::string sketch = *name() != '\0' ? name() : userName().c_str();
    if (list.empty())
        tsutPrintf("\n%s: the model geometry it refers to is gone.", sketch.c_str());
    else
        tsutPrintf("\n%s: the model geometry that dimension%s %s refers to is gone.", sketch.c_str(),
                   names.size() > 1 ? "s" : "", list.c_str());
}

int TsFwConstrainedSketch::makeActive(const TsGeMatrix3d& partInstance, const TsDbObjectId&, int, int)
{
    // The host entities of a part held in a block lie beside it, in the
    // block's coordinates: the block's reference places them, not the group.
    bool inBlock = false;
    // The part counts as held in a block when its owner is not the model space of its own
    // database. A part that is not found, or has no database, counts as lying in model space.
    if (const TsDbObject* part = tsmePeekObject(partId()); part != nullptr && part->database() != nullptr)
        inBlock = part->ownerId() != part->database()->modelSpaceId();
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (group.isOpen()) {
        // Called before the part instance is changed, just as consume does before it sets its
        // flag.
        group->backup();
        group->setPartInstanceTrans(inBlock ? TsGeMatrix3d() : partInstance);
    }
    // The answer is 0 even when the group did not open; callers cannot tell from it whether the
    // placement was set.
    return 0;
}

void TsFwConstrainedSketch::showInOwner(const TsGeMatrix3d& partInstance, const TsDbObjectId& owner, int show)
{
    // Runs before the consumed and excluded test, so a sketch that stays hidden still gets its
    // part instance, and a shown one has it before its host entities are made.
    makeActive(partInstance, owner, show, 1);
    if (isConsumed() || isExcluded())
        return;
    // The reactor is planted before this method takes its own write access to the group.
    if (show != 0)
        plantReactor();
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return;
    if (show != 0)
        group->unblank(owner, TsDbObjectId());
    else
        group->blank();
}

void TsFwConstrainedSketch::consume()
{
    // While the manager is in its transient update state the request is dropped and the flag stays
    // unset. Without a manager the sketch is consumed at once.
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(getDepMgr().id()));
    if (mgr != nullptr && mgr->isInTransientUpdateState() != 0)
        return;
    backup();
    setFlagBitOn(kConsumed);
}

Fw::Status TsFwConstrainedSketch::transformBy(const TsGeMatrix3d& m)
{
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eBadInput;
    // A part moved as an inserted whole carries its sketches along unchanged.
    bool inInsert = false;
    {
        // The part is closed again at the end of this block, before the group is moved.
        DbRef<TsFwPart> p(partId(), TsDb::kForRead);
        inInsert = p.isOpen() && p->isInInsertTransform();
    }
    // The flag is 1 for an ordinary move, the value compute also passes when the curves follow
    // their work plane, and 0 inside an insert.
    const int r = group->transformBy(m, inInsert ? 0 : 1);
    return static_cast<Fw::Status>(r); // 5032 refused, 1000 not written back
}

void TsFwConstrainedSketch::postRestore()
{
    TsFwSketchFeat::postRestore();
    if (TsFwAppl::getDatabaseVersion(database()) < kGroupFollowsPlane) {
        DbRef<TsFwDatumOrientedPlane> plane(sketchPlane(), TsDb::kForRead);
        const TsGeMatrix3d placement = plane.isOpen() ? plane->getTransform() : TsGeMatrix3d();
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
        // Only a plane that opened and can place a sketch overrides the stored placement;
        // otherwise the group stays where the file had it.
        if (plane.isOpen() && group.isOpen() && !degenerate(placement) && !(group->matLocalToWorldTrans() == placement))
            group->setLocalToWorldTrans(placement);
    }
    // Comes after the placement is corrected, so the group's own restore works with the corrected
    // one.
    TsFwConstraintGroup::subPostRestore(mGroup.id(), this);
    // The reactor is not read from a file: a new one hears the host entities.
    plantReactor();
}

int TsFwConstrainedSketch::audit(int& errorsFound, int& errorsFixed)
{
    // A sketch without a part is not audited at all, and neither error count changes.
    if (partId().isNull())
        return 1;
    const int r = TsFwSketchFeat::audit(errorsFound, errorsFixed);
    // The base audit may have erased the sketch; its plane and group are then left alone.
    if (isErased())
        return r;
    // False means that the sketch and its dependants were erased and already counted, so the group
    // is not audited any more.
    if (!auditPlane(errorsFound, errorsFixed))
        return 0;
    TsMeAuditContext context;
    DbRef<TsFwFeature> self(objectId());
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (group.isOpen())
        group->audit(context, self);
    // The group's audit counts in a context of its own; its numbers are added to the caller's
    // totals, not put in their place.
    errorsFound += context.numErrors();
    errorsFixed += context.numFixes();
    return r;
}

void TsFwConstrainedSketch::printNodeSpecificData(std::string& out) const
{
    TsFwSketchFeat::printNodeSpecificData(out);
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        // Held only while the node lists are copied out, so that the group is closed again before
        // the trial solve takes it.
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen()) {
            out += "\nSketch\t: no constraint group";
            return;
        }
        group->getGeometryNodes(geometry);
        group->getConstraintNodes(constraints);
    }
    // A trial solve: the state without moving anything.
    const Fw::Status state = trySolveConstraintGroup(mGroup, true);
    char line[160];
    // The count covers every node the group returned, so it can be higher than the number of
    // entries listed below, which leaves out the datum lines and other kinds of record. snprintf
    // cuts a text that is too long at the buffer's end.
    std::snprintf(line, sizeof line, "\nSketch\t: %d geometry, %d constraints, %s", geometry.length(),
                  constraints.length(), stateWord(state));
    out += line;
    // The sketch's own geometry as it stands (the two datum lines left out).
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
    for (int i = 0; i < geometry.length() && group.isOpen(); ++i) {
        if (geometry[i].id() == group->refHorizontalDatum().id() || geometry[i].id() == group->refVerticalDatum().id())
            continue;
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (const auto* p = v.isOpen() ? TsFwVirtualPoint::cast(v.get()) : nullptr) {
            const TsGePoint3d at = p->thePoint();
            std::snprintf(line, sizeof line, "\n\tpoint (%.6g, %.6g)", at.x, at.y);
        } else if (const auto* l = v.isOpen() ? TsFwVirtualLine::cast(v.get()) : nullptr) {
            const TsGeLine3d at = l->theLine();
            const TsGePoint3d p = at.pointOnLine();
            const TsGeVector3d d = at.direction();
            std::snprintf(line, sizeof line, "\n\tline (%.6g, %.6g) along (%.6g, %.6g)", p.x, p.y, d.x, d.y);
        } else {
            // Needed for more than brevity: the buffer still holds the previous entry, which would
            // otherwise be appended a second time.
            continue;
        }
        out += line;
    }
}

Tsrn::ErrorStatus TsFwConstrainedSketch::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwSketchFeat::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // The order here must match dwgInFields: base fields, group id, then the undo flag. Other
    // kinds of filer carry neither the id nor the flag.
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->writeHardPointerId(mGroup.id());
    // The flag travels with undo only; a sketch read from a drawing starts with the member's
    // default of 0.
    if (kind == TsDb::kUndoFiler)
        filer->writeBool(mAllEntitiesErased != 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstrainedSketch::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwSketchFeat::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Values are read into locals and stored only after the filer status is checked, so a failed
    // read leaves the group reference and the flag unchanged.
    TsDbObjectId group;
    bool erased = false;
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->readObjectId(&group);
    if (kind == TsDb::kUndoFiler)
        filer->readBool(&erased);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mGroup.setId(group);
    if (kind == TsDb::kUndoFiler)
        mAllEntitiesErased = erased ? 1 : 0;
    return Tsrn::eOk;
}

void TsFwConstrainedSketch::getConstrainedGeometryOnPart(const DbRef__TsFwPart& partRef,
                                                         TsFwConstrainedGeometryTsMeDbRefArray& out)
{
    // Cleared before the part is opened, so a part that does not open gives an empty list and not
    // the caller's old contents.
    out.removeAll();
    DbRef<TsFwPart> part(partRef.id(), TsDb::kForRead);
    if (!part.isOpen())
        return;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwConstrainedSketch> sketch(features[i].id(), TsDb::kForRead);
        // The mask is virtual, so a derived kind that answers without this bit is left out
        // although the cast succeeds.
        if (!sketch.isOpen() || (sketch->maskBit() & kSketchMask) == 0)
            continue;
        DbRef<TsFwConstraintGroup> group(sketch->refConstraintGroup().id(), TsDb::kForRead);
        // The same array is passed on from sketch to sketch; the result for a part with several
        // sketches relies on the nodes being appended.
        if (group.isOpen())
            group->getGeometryNodes(out);
    }
}

DbRef<TsFwConstrainedSketch> TsFwConstrainedSketch::getCommonSketch(const DbRef<TsFwConstrainedSketch>& s1,
                                                                    const DbRef<TsFwConstrainedSketch>& s2)
{
    // With both references null this returns the null s2, so a null answer means either that no
    // sketch was named or that two different ones were.
    if (s1.isNull())
        return s2;
    if (s2.isNull() || s1.id() == s2.id())
        return s1;
    return {};
}

int TsFwConstrainedSketch::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    // In place the feature stays what it is; only its inputs move.
    if (&source == this)
        return transferInputDepNodes(resolver);
    const int st = TsFwSketchFeat::replicateFrom(source, resolver);
    const auto* sketch = TsFwConstrainedSketch::cast(&source);
    // A source that is not a constrained sketch has no group to copy, and the status of the base
    // copy stands.
    if (st != TsMe::eOk || sketch == nullptr)
        return st;
    DbRef<TsFwConstraintGroup> from(sketch->mGroup.id(), TsDb::kForRead);
    if (!from.isOpen())
        return TsMe::eFail;
    // The map is owned here and has to be deleted on both ways out below, after a failed group
    // copy and after the nodes are replicated.
    auto* map = new SketchResolverDb(resolver);
    DbRef<TsFwConstraintGroup> copy;
    const Fw::Status r = from->replicateConstraintGroup(map, &copy);
    if (r != Fw::eOk) {
        delete map;
        return TsMe::eFail;
    }
    // Unresolved nodes are only reported; the copy goes on with the group it has.
    if (!map->unresolved().isEmpty())
        tsutPrintf("%s", messageOrDefault("\nUnresolved nodes in sketch", 47, 1));
    // Set before the call below, so that an override of replicateSketchNodes already finds the new
    // group in this sketch.
    mGroup = copy;
    const int kept = replicateSketchNodes(*sketch, *map);
    // Nothing reads the sketch map after the copy: it goes with the copy.
    delete map;
    return kept;
}

int TsFwConstrainedSketch::transferInputDepNodes(DGrNodeResolveDb* resolver)
{
    // The node lists are copied out under read access and the group is closed before each node is
    // opened for write in turn.
    TsFwGeomConstraintTsMeDbRefArray constraints;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen())
            return TsMe::eFail;
        group->getConstraintNodes(constraints);
        group->getGeometryNodes(geometry);
    }
    for (int i = 0; i < constraints.length(); ++i) {
        TsMeWriteAccess access(constraints[i].id());
        auto* dimension = TsFwExplicitConstr::cast(access.object());
        if (dimension == nullptr)
            continue; // other constraints take no input from the graph
        const Fw::Status st = dimension->transferInputDepNode(resolver);
        // Stops at the first failure. Nodes handled before it keep their moved inputs, as nothing
        // here puts them back.
        if (st != Fw::eOk)
            return st;
    }
    for (int i = 0; i < geometry.length(); ++i) {
        TsMeWriteAccess access(geometry[i].id());
        auto* node = TsFwConstrainedGeometry::cast(access.object());
        if (node == nullptr)
            continue;
        const Tsrn::ErrorStatus es = node->transferInputDepNode(resolver);
        if (es != Tsrn::eOk)
            return es;
    }
    return TsMe::eOk;
}

void TsFwConstrainedSketch::getOwnedObjects(std::vector<TsDbObjectId>& out) const
{
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
    if (!group.isOpen())
        return;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group->getConstraintNodes(constraints);
    group->getGeometryNodes(geometry);
    for (int i = 0; i < constraints.length(); ++i)
        out.push_back(constraints[i].id());
    for (int i = 0; i < geometry.length(); ++i) {
        out.push_back(geometry[i].id());
        // Each record follows directly after its node; a node that does not resolve is listed
        // without one.
        if (const auto* node = TsFwConstrainedGeometry::cast(tsmePeekObject(geometry[i].id())))
            out.push_back(node->refTsFwVirtualGeometry().id());
    }
    for (int i = 0; i < group->containers().length(); ++i)
        out.push_back(group->containers()[i].id());
    // The group comes last, after the nodes, records and containers reached through it.
    out.push_back(mGroup.id());
}

int TsFwConstrainedSketch::replicateSketchNodes(const TsFwConstrainedSketch&, const SketchResolverDb&)
{
    // A plain sketch holds nothing beside its group that must follow the copy. What an override
    // returns becomes the result of replicateFrom.
    return TsMe::eOk;
}
