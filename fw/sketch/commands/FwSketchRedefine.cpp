#include "sketch/commands/FwSketchRedefine.h"

#include "sketch/commands/FwSketchFromSelection.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/commands/FwSketchQueries.h"
#include "depmgr/TsFwDepMgr.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwCutLine.h"

#include <gkr/tolerances.h>

#include <cmath>

#include <tsme/SelectionSet.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

void freeLoops(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops)
{
    for (auto* l : loops)
        delete l;
    loops.clear();
}

Fw::Status findClosedLoops(const DbRef<TsFwConstraintGroup>& group, TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops)
{
    Fw::Status found = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        found = g.isOpen() ? g->findProfiles(&loops, true) : Fw::eGenericError;
    }
    if (found == Fw::eOk && !loops.empty())
        return Fw::eOk;
    if (found == Fw::eOk)
        tsutPrintf("\nThe curves close no loop: a sketch needs a closed profile.");
    freeLoops(loops);
    return Fw::eGenericError;
}

namespace {
// The name of the first feature built on the sketch (the sketch's own when none has one).
std::string consumerName(const TsFwConstrainedSketch& sketch)
{
    TsMeDGrNodeTsMeDbRefArray successors;
    sketch.getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors, 0);
    for (int i = 0; i < successors.length(); ++i) {
        DbRef<TsFwFeature> f(successors[i].id(), TsDb::kForRead);
        if (f.isOpen() && f->isUserCreated() != 0 && f->name()[0] != '\0')
            return f->name();
    }
    return sketch.userName().c_str();
}

void eraseGroup(const DbRef<TsFwConstraintGroup>& group)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
    if (g.isOpen())
        g->erase();
}
} // namespace

namespace {
constexpr Fw::Status kRefused = static_cast<Fw::Status>(5000);

bool usesAny(const TsFwConstrainedSketch& s, const std::vector<TsDbObjectId>& curves)
{
    DbRef<TsFwConstraintGroup> g(s.refConstraintGroup().id(), TsDb::kForRead);
    for (std::size_t k = 0; g.isOpen() && k < curves.size(); ++k)
        if (!g->refFindHostEntity(curves[k]).isNull())
            return true;
    return false;
}

// Whether a geometry node of the sketch stands on the model or a work feature.
bool hasModelBoundGeometry(const TsFwConstrainedSketch& s)
{
    DbRef<TsFwConstraintGroup> g(s.refConstraintGroup().id(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    g->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (n.isOpen() && n->isReadOnly())
            return true;
    }
    return false;
}

bool coplanar(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    const TsGeVector3d za(a(0, 2), a(1, 2), a(2, 2)), zb(b(0, 2), b(1, 2), b(2, 2));
    const TsGeVector3d d = b.translation() - a.translation();
    return za.crossProduct(zb).length() < resabs && std::fabs(d.dotProduct(zb)) <= resabs;
}
} // namespace

Fw::Status eraseSketchByUpdate(const DbRef<TsFwConstrainedSketch>& sketch)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return kRefused;
    const TsDbObjectId deps = appl->depMgr().id();
    appl.release();
    // A model behind takes no erasure: it is brought up to date first.
    {
        DbRef<TsFwDepMgr> mgr(deps, TsDb::kForWrite);
        if (mgr.isOpen() && mgr->modelState() == FwModelState::Behind && mgr->updateModel(1, 1, nullptr) != Fw::eOk)
            return kRefused;
    }
    // The host curves outlive their sketch: the new one takes them over.
    blockSketchGeomAutoErase();
    Fw::Status st = kRefused;
    {
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
        st = s.isOpen() ? s->queueForErase() : kRefused;
    }
    if (st == Fw::eOk) {
        DbRef<TsFwDepMgr> mgr(deps, TsDb::kForWrite);
        st = mgr.isOpen() ? mgr->updateModel(1, 1, nullptr) : kRefused;
    }
    enableSketchGeomAutoErase();
    return st == Fw::eOk ? Fw::eOk : kRefused;
}

Fw::Status dropExistingSketch(const DbRef<TsFwConstrainedSketch>& sketch)
{
    const char* redefining = messageOrDefault("\nRedefining existing sketch.", 153, 58);
    const Fw::Status st = eraseSketchByUpdate(sketch);
    if (st == Fw::eOk)
        tsutPrintf("%s", redefining);
    return st;
}

bool curvesInSketch(const std::vector<TsDbObjectId>& curves)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return false;
    DbRef<TsFwPart> part(appl->activePart().id(), TsDb::kForRead);
    appl.release();
    if (!part.isOpen())
        return false;
    const TsFwFeatureTsMeDbRefArray features = part->getAllFeatures();
    part.release();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwConstrainedSketch> s(features[i].id(), TsDb::kForRead);
        if (s.isOpen() && !s->isErased() && usesAny(*s.get(), curves))
            return true;
    }
    return false;
}

namespace {
// The closed profile (wanted null) or the sketch of the wanted kind that the
// curves belong to: see getExistingSketch.
Fw::Status findExistingSketch(const std::vector<TsDbObjectId>& curves, const TsRxClass* wanted,
                              const TsGeMatrix3d* onPlane, TsDbObjectId& out)
{
    out = TsDbObjectId();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return Fw::eOk;
    const TsDbObjectId activePart = appl->activePart().id();
    DbRef<TsFwPart> part(activePart, TsDb::kForRead);
    appl.release();
    if (!part.isOpen())
        return Fw::eOk;
    const TsFwFeatureTsMeDbRefArray features = part->getAllFeatures();
    part.release();
    TsDbObjectId found;
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwConstrainedSketch> s(features[i].id(), TsDb::kForRead);
        if (!s.isOpen() || s->isErased() || !usesAny(*s.get(), curves))
            continue;
        // A curve shared with a sketch a feature uses would leave two sketches
        // driving one entity, and the drawing could no longer be saved.
        const auto* closed = TsFwClosedProfile2d::cast(s.get());
        const bool ofKind = wanted != nullptr && s->isKindOf(wanted);
        if (s->isConsumed() && (closed != nullptr || ofKind)) {
            tsutPrintf("\nSelected objects belong to the sketch of %s, which that feature uses: no sketch is made.",
                       consumerName(*s.get()).c_str());
            return kRefused;
        }
        if (s->isConsumed())
            continue;
        // A sketch whose geometry the system draws (a text box) takes no new
        // curves: re-defining it would give its box to the selection.
        if (!found.isNull() || (closed != nullptr && !closed->canAppend())) {
            tsutPrintf(messageOrDefault("\nSelected objects belong to more than one existing sketch.", 153, 56));
            return kRefused;
        }
        found = features[i].id();
    }
    // Curves of a sketch of another part cannot become a sketch of this one.
    TsFwFeatureTsMeDbRefArray others;
    getUnconsumedProfiles(DbRef<TsFwPart>(), &others, nullptr, false);
    for (int i = 0; i < others.length(); ++i) {
        DbRef<TsFwConstrainedSketch> s(others[i].id(), TsDb::kForRead);
        if (s.isOpen() && s->part().id() != activePart && usesAny(*s.get(), curves)) {
            tsutPrintf(messageOrDefault("\nSelected sketch objects do not belong to the active part.", 153, 57));
            return kRefused;
        }
    }
    if (found.isNull())
        return Fw::eOk;
    DbRef<TsFwConstrainedSketch> k(found, TsDb::kForRead);
    if (const auto* cut = TsFwCutLine::cast(k.get()); cut != nullptr && !cut->bIsValidCutLine()) {
        tsutPrintf(messageOrDefault(
            "\nSelected cutting line sketch can not be replaced. \nInvalid modification has been made.", 153, 60));
        return kRefused;
    }
    const bool sameKind = wanted != nullptr ? k->isKindOf(wanted)
                                            : TsFwClosedProfile2d::cast(k.get()) != nullptr &&
                                                  KlvxOpenProfile::cast(k.get()) == nullptr;
    const bool dependants = hasDependants(DbRef<TsMeDGrNode>(found));
    // A sketch of another kind goes, so that a closed profile is made of its curves,
    // unless something is built on it.
    if (!sameKind) {
        k.release();
        if (dependants) {
            tsutPrintf(
                messageOrDefault("\nThe existing sketch can not be replaced due to existing dependencies.", 153, 59));
            return kRefused;
        }
        return dropExistingSketch(DbRef<TsFwConstrainedSketch>(found));
    }
    // One off the plane the command sketches on, free and on no model edge, is made anew there.
    if (onPlane != nullptr && !dependants && !hasModelBoundGeometry(*k.get())) {
        DbRef<TsFwConstraintGroup> g(k->refConstraintGroup().id(), TsDb::kForRead);
        if (g.isOpen() && !coplanar(*onPlane, g->matLocalToWorldTrans())) {
            g.release();
            k.release();
            return dropExistingSketch(DbRef<TsFwConstrainedSketch>(found));
        }
    }
    out = found;
    return Fw::eOk;
}
} // namespace

Fw::Status getExistingSketch(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch,
                             const TsGeMatrix3d* onPlane)
{
    TsDbObjectId found;
    const Fw::Status st = findExistingSketch(curves, nullptr, onPlane, found);
    sketch = DbRef<TsFwClosedProfile2d>(found);
    return st;
}

Fw::Status getExistingSketch(const std::vector<TsDbObjectId>& curves, const TsRxClass* wanted,
                             DbRef<TsFwConstrainedSketch>& sketch)
{
    TsDbObjectId found;
    const Fw::Status st = findExistingSketch(curves, wanted, nullptr, found);
    sketch = DbRef<TsFwConstrainedSketch>(found);
    return st;
}

Fw::Status redefineSketchFromCurves(const DbRef<TsFwClosedProfile2d>& sketch, const std::vector<TsDbObjectId>& curves)
{
    TsGeMatrix3d placement;
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        placement = g->matLocalToWorldTrans();
    }
    // Curves of two planes would be moved onto one.
    if (!curvesShareAPlane(curves, placement)) {
        tsutPrintf("\nThe curves do not lie in one plane: no sketch is made.");
        return Fw::eGenericError;
    }
    tds_name ss = {0, 0};
    if (curves.empty() || tsrnMakeSelection(curves, ss) != TSRT_NORM)
        return kInvalidSketchItem;
    DbRef<TsFwConstraintGroup> group;
    DbRef<TsFwDatumOrientedPlane> unused;
    const Fw::Status made = makeConstraintGroupForSketch(SelectionSet(ss), placement, group, unused);
    tsedSSFree(ss);
    if (made != Fw::eOk)
        return made;
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    if (findClosedLoops(group, loops) != Fw::eOk) {
        eraseGroup(group);
        return Fw::eGenericError;
    }
    tsutPrintf(messageOrDefault("\nRedefining existing sketch.", 153, 58));
    // Written back before the sketch's reactor hears the new curves: a spline
    // new to the sketch would otherwise still hold fit data the sketch cannot
    // follow when the command ends.
    solveConstraintGroup(group, false);
    FwSketchLoopList newLoops;
    for (auto* l : loops)
        newLoops.push_back(new TsFwProfileDescriptor(*l));
    freeLoops(loops);
    int migrated = 0;
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForWrite);
        migrated = s.isOpen() ? s->migrate(group, newLoops) : 0;
        if (s.isOpen()) {
            // The profile took the new loops over unless the migration was refused.
            bool taken = false;
            for (const TsFwProfileDescriptor* d : s->ptrlstProfiles())
                taken = taken || (!newLoops.empty() && d == newLoops.front());
            if (!taken)
                for (FwSketchLoop* l : newLoops)
                    delete l;
        }
    }
    if (migrated == 0)
        return Fw::eCancelled;
    // The features built on the sketch follow at the next update.
    DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForWrite);
    if (s.isOpen())
        s->queueForUpdate();
    return Fw::eOk;
}
