#include "sketch/commands/FwSketchRedefine.h"

#include "sketch/commands/FwSketchFromSelection.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/SketchSolve.h"

#include <tsme/SelectionSet.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

namespace {
void freeLoops(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops)
{
    for (auto* l : loops)
        delete l;
    loops.clear();
}

// The name of the first feature built on the sketch (the sketch's own when none has one).
std::string consumerName(const TsFwClosedProfile2d& sketch)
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

Fw::Status getExistingSketch(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch)
{
    sketch = DbRef<TsFwClosedProfile2d>();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return Fw::eOk;
    DbRef<TsFwPart> part(appl->activePart().id(), TsDb::kForRead);
    appl.release();
    if (!part.isOpen())
        return Fw::eOk;
    const TsFwFeatureTsMeDbRefArray features = part->getAllFeatures();
    part.release();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwClosedProfile2d> s(features[i].id(), TsDb::kForRead);
        if (!s.isOpen())
            continue;
        DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
        bool uses = false;
        for (std::size_t k = 0; g.isOpen() && k < curves.size() && !uses; ++k)
            uses = !g->refFindHostEntity(curves[k]).isNull();
        if (!uses)
            continue;
        // A curve shared with a sketch a feature uses would leave two sketches
        // driving one entity, and the drawing could no longer be saved.
        if (s->isConsumed()) {
            tsutPrintf("\nSelected objects belong to the sketch of %s, which that feature uses: no sketch is made.",
                       consumerName(*s.get()).c_str());
            sketch = DbRef<TsFwClosedProfile2d>();
            return Fw::eGenericError;
        }
        // A sketch whose geometry the system draws (a text box) takes no new
        // curves: re-defining it would give its box to the selection.
        if (!sketch.isNull() || !s->canAppend()) {
            tsutPrintf(messageOrDefault("\nSelected objects belong to more than one existing sketch.", 153, 56));
            sketch = DbRef<TsFwClosedProfile2d>();
            return Fw::eGenericError;
        }
        sketch = DbRef<TsFwClosedProfile2d>(features[i].id());
    }
    return Fw::eOk;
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
    Fw::Status found = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        found = g.isOpen() ? g->findProfiles(&loops, true) : Fw::eGenericError;
    }
    if (found != Fw::eOk || loops.empty()) {
        if (found == Fw::eOk)
            tsutPrintf("\nThe curves close no loop: a sketch needs a closed profile.");
        freeLoops(loops);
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
