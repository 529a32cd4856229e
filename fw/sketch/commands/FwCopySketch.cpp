/*
 * Copies a sketch onto the plane of the current UCS in the active part and lets the user place it.
 * onCopySketch checks the plane and the UCS, has a source chosen, reduces it to one profile,
 * replicates that node with its parameters through the dependency graph, cuts the copy loose from
 * its old inputs, moves it and updates the model. The order matters, since the source is judged
 * fit before anything is created and the resolver is filled before replication. Once the command
 * bracket has begun, each way out ends or aborts it, and a UCS changed for placement is put back
 * first.
 */
#include "sketch/commands/FwCopySketch.h"

#include "sketch/commands/FwProfileToConsume.h"
#include "sketch/commands/FwSketchQueries.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/extrude/TsFwRibTraits.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwProfileMidpoint.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"
#include "profile/TsFwProfile2d.h"
#include "select/FwFeedbackGraphics.h"
#include "feature/TsFwPickFeature.h"
#include "select/FwSketchedFeatPick.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsme/CommandData.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeDGraphReplicate.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

constexpr int kCancelled = 1013;
constexpr int kNoPlane = 5000;
constexpr const char* kBrowserKey = "KVBROWSERACTION";

void say(int number, const char* text) { tsutPrintf("%s", messageOrDefault(text, 115, number)); }

// The class is looked up by name at run time. A null object or a name that is not registered gives
// false rather than an error.
bool isKind(const TsDbObject* object, const char* className)
{
    TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isKindOf(cls);
}

// A command started from the browser has the option answer pending: it is read
// and dropped when the command stops before its option prompt.
void dropBrowserAnswer(const char* keywords)
{
    if (!CommandData::cmdData().has(kBrowserKey))
        return;
    // Cleared before the answer is read, so the same browser request cannot be taken up a second
    // time.
    CommandData::cmdData().clear(kBrowserKey);
    char answer[133] = {};
    // The keywords must be those of the real option prompt, because the waiting answer is one of
    // them. What was answered does not matter here.
    tsedInitGet(0, keywords);
    tsedGetKword("", answer);
}

// The x and z axes of the UCS match those of the sketch plane placed by P.
bool ucsMatchesSketchPlane(const TsGeMatrix3d& P, const TsGeMatrix3d& S, bool mirrored)
{
    const TsGeMatrix3d U = fwUCSToMatrix3d();
    const TsGeMatrix3d PS = P * S;
    const TsGeVector3d zU = TsGeVector3d(0, 0, 1).transformBy(U);
    TsGeVector3d zS = TsGeVector3d(0, 0, 1).transformBy(PS);
    // In a mirrored part the plane's z axis may point the opposite way. With zU = (0, 0, 1) and zS
    // = (0, 0, -1) the axes count as equal; a tilted zS still fails, and the x axes have to agree
    // in either case.
    if (mirrored && zU.isEqualTo(-zS))
        zS = zU;
    const TsGeVector3d xU = TsGeVector3d(1, 0, 0).transformBy(U);
    const TsGeVector3d xS = TsGeVector3d(1, 0, 0).transformBy(PS);
    return xU.isEqualTo(xS) && zU.isEqualTo(zS);
}

// The plane the copy goes onto: the current sketch plane when the UCS's XY plane
// is that plane, else a new sketch plane on the UCS (as a sketch of curves drawn
// there gets). Only the axes were checked, so a UCS moved along its z axis (onto a
// face) must not leave the copy on the plane it was moved from.
Fw::Status planeForCopy(const DbRef<TsFwPart>& part, const TsGeMatrix3d& P, DbRef<TsFwDatumOrientedPlane>& plane,
                        TsGeMatrix3d& S)
{
    // P takes part coordinates to the world, so its inverse brings the UCS into the part, the
    // space S is given in. A frame with a number that is not finite is refused before it is
    // compared or built on.
    const TsGeMatrix3d ucs = P.inverse() * fwUCSToMatrix3d();
    if (!isFiniteMatrix(ucs))
        return Fw::eBadInput;
    // On this return plane and S keep the caller's values, which already describe the right plane.
    if (isSamePlane(S, ucs))
        return Fw::eOk;
    DbRef<TsFwDatumOrientedPlane> made;
    const Fw::Status st = makeSketchPlaneOnUcs(part, P, made);
    DbRef<TsFwDatumOrientedPlane> p(made.id(), TsDb::kForRead);
    // A plane can be reported as made and still not open. The generic error then keeps the caller
    // from going on with a transform that was not read.
    if (st != Fw::eOk || !p.isOpen())
        return st != Fw::eOk ? st : Fw::eGenericError;
    // plane and S change together: the caller links the copy to the one and computes positions
    // with the other, so they must describe the same plane.
    plane = made;
    S = p->getTransform();
    return Fw::eOk;
}

TsGeMatrix3d translation(const TsGeVector3d& d)
{
    TsGeMatrix3d m;
    m.setToTranslation(d);
    return m;
}

} // namespace

// Builds the two lists that bound the replication: start gets the sketch and the parameters it
// reads, stop gets their successors outside start. If sketch K reads parameters a and b, feature F
// uses K and feature G uses a, then start is K, a, b and stop is F, G. That keeps the copying from
// running on into features that merely use these nodes. Both lists are appended to, so they should
// come in empty.
int collectSketchReplicationNodes(const DbRef<TsMeDGrNode>& sketch, TsMeDGrNodeTsMeDbRefArray& start,
                                  TsMeDGrNodeTsMeDbRefArray& stop)
{
    start.append(sketch);
    TsMeDGrNodeTsMeDbRefArray predecessors;
    {
        DbRef<TsMeDGrNode> s(sketch.id(), TsDb::kForRead);
        if (!s.isOpen())
            return TsMe::eWrongObject;
        if (const int st = s->getPredecessors(TsMeDGraph::bExcludeEdgeNodes, predecessors); st != TsMe::eOk)
            return st;
    }
    // Other predecessors are left out. The sketch plane is one of them, and transferCopiedInputs
    // pairs it with the target plane instead.
    for (int i = 0; i < predecessors.length(); ++i)
        if (TsFwParam::cast(tsmePeekObject(predecessors[i].id())) != nullptr)
            start.append(predecessors[i]);
    // Filled once start is complete. The sketch is itself a successor of its parameters, and
    // without this set it would land in stop as well as in start.
    std::unordered_set<TsDbObjectId> inStart;
    for (int i = 0; i < start.length(); ++i)
        inStart.insert(start[i].id());
    for (int i = 0; i < start.length(); ++i) {
        TsMeDGrNodeTsMeDbRefArray successors;
        DbRef<TsMeDGrNode> n(start[i].id(), TsDb::kForRead);
        if (!n.isOpen())
            return TsMe::eWrongObject;
        if (const int st = n->getSuccessors(TsMeDGraph::bExcludeEdgeNodes, successors); st != TsMe::eOk)
            return st;
        // A node that follows two start nodes is appended twice, so the length of stop is not a
        // count of distinct nodes.
        for (int k = 0; k < successors.length(); ++k)
            if (inStart.count(successors[k].id()) == 0)
                stop.append(successors[k]);
    }
    return TsMe::eOk;
}

// Pairs the source's sketch plane with the target plane in the resolver, so it has to run before
// the graph is replicated. Without a target plane, a sketch or a plane on that sketch there is
// nothing to pair, and 5000 is returned.
int transferCopiedInputs(DGrNodeResolveDb& resolver, const DbRef<TsMeDGrNode>& sketch,
                         const DbRef<TsFwDatumOrientedPlane>& plane)
{
    const auto* s = TsFwSketchFeat::cast(tsmePeekObject(sketch.id()));
    if (plane.id().isNull() || s == nullptr || s->sketchPlane().isNull())
        return kNoPlane;
    resolver.addPair(s->sketchPlane(), plane.id());
    return TsMe::eOk;
}

// Removes what still ties the copy to the surroundings of its source: read-only geometry is
// deleted from the group first, then links to predecessors that are neither oriented planes nor
// parameters are cut. An error part way returns at once and leaves the copy half detached, so the
// caller has to abort.
int detachCopiedSketch(const DbRef<TsMeDGrNode>& copy)
{
    DbRef<TsFwConstraintGroup> groupRef;
    {
        DbRef<TsFwConstrainedSketch> s(copy.id(), TsDb::kForRead);
        if (!s.isOpen())
            return TsMe::eWrongObject;
        groupRef = s->refConstraintGroup();
    }
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    {
        DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForRead);
        if (!g.isOpen())
            return TsMe::eWrongObject;
        if (const int st = g->getGeometryNodes(geometry); st != TsMe::eOk)
            return st;
    }
    for (int i = 0; i < geometry.length(); ++i) {
        // Looked up again on each pass because the group changes during the loop; a node that is
        // no longer there gives null and is passed over.
        const auto* node = TsFwConstrainedGeometry::cast(tsmePeekObject(geometry[i].id()));
        if (node == nullptr || !node->isReadOnly())
            continue;
        // Opened for write inside the loop, so a sketch without read-only geometry is not opened
        // for write here at all.
        DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForWrite);
        if (!g.isOpen())
            return TsMe::eWrongObject;
        if (const Fw::Status st = g->deleteGeometryNode(geometry[i], 1); st != Fw::eOk)
            return st;
    }
    DbRef<TsMeDGrNode> c(copy.id(), TsDb::kForWrite);
    if (!c.isOpen())
        return TsMe::eWrongObject;
    TsMeDGrNodeTsMeDbRefArray predecessors;
    // The predecessors are collected before the first link is cut, so the loop does not walk a
    // list that it is changing.
    c->getPredecessors(nullptr, predecessors);
    for (int i = 0; i < predecessors.length(); ++i) {
        const TsDbObject* p = tsmePeekObject(predecessors[i].id());
        // The two kinds kept are the inputs the replication provided for: the plane paired in the
        // resolver and the parameters in the start list.
        if (TsFwDatumOrientedPlane::cast(p) == nullptr && TsFwParam::cast(p) == nullptr)
            c->disconnectNode(predecessors[i]);
    }
    return TsMe::eOk;
}

// Puts the geometry and the dimensions of a sketch on one layer. The layer is held in two places:
// the virtual geometry record of a curve or point, and the dimension info of a constraint. Nodes
// without such a record are passed over.
void setCopiedSketchLayer(const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& layer)
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return;
        g->getGeometryNodes(geometry);
        g->getConstraintNodes(constraints);
    }
    for (int i = 0; i < geometry.length(); ++i) {
        const auto* node = TsFwConstrainedGeometry::cast(tsmePeekObject(geometry[i].id()));
        DbRef<TsFwVirtualGeometry> record(node != nullptr ? node->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                          TsDb::kForWrite);
        if (record.isOpen())
            record->entityInfo().setEntLayerId(layer);
    }
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        TsFwDimInfo* info = nullptr;
        // Looked at for read first, so constraints that carry no dimension info are not opened for
        // write.
        if (!c.isOpen() || c->dimInfo(info) == 0 || info == nullptr)
            continue;
        // The read open has to end before the same object is opened for write. info is then
        // fetched again, because the first pointer came from the open that has just been released.
        c.release();
        DbRef<TsFwGeomConstraint> w(constraints[i].id(), TsDb::kForWrite);
        if (w.isOpen() && w->dimInfo(info) != 0 && info != nullptr)
            info->setEntLayerId(layer);
    }
}

// Reduces the chosen node to the one sketch to copy. eOk with a null sketch means that none was
// found, so callers must test the output as well as the status; an error comes back just when the
// user cancels the profile or path question.
Fw::Status getSketchToCopy(const DbRef<TsMeDGrNode>& source, DbRef<TsMeDGrNode>& sketch)
{
    sketch = DbRef<TsMeDGrNode>();
    DbRef<TsFwFeature> f(source.id(), TsDb::kForRead);
    if (!f.isOpen())
        return Fw::eOk;
    if (TsFwProfile2d::cast(f.get()) != nullptr) {
        sketch = source;
        return Fw::eOk;
    }
    if (const auto* volume = TsFwVolFeatWithTrim::cast(f.get())) {
        const DbRef__TsFwPart part = f->part();
        DbRef<TsFwClosedProfile2d> profile;
        switch (volume->getVolumeFeatureType()) {
        // This case can offer two sketches, a profile and a path, so the user is asked which one.
        // Without a path there is no question and the profile is taken.
        case 1: {
            TsFwSweepTraits traits(part, 0);
            if (f->getTraits(traits, 0) != Fw::eOk)
                return Fw::eOk;
            DbRef<TsFwPath2d> path;
            traits.getPath(path);
            traits.getProfile(profile);
            if (!path.id().isNull()) {
                char answer[133] = {};
                std::strcpy(answer, "Profile");
                tsedInitGet(0, messageOrDefault("Profile pAth", 115, 42));
                const int rc = tsedGetKword(messageOrDefault("Enter an option [Profile/pAth] <Profile>: ", 115, 43),
                                            answer);
                if (rc == TSRT_CANCEL)
                    return Fw::eCancelled;
                // Anything but an explicit pAth, pressing Enter included, falls through to the
                // profile.
                if (rc == TSRT_NORM && std::strcmp(answer, "pAth") == 0) {
                    sketch = DbRef<TsMeDGrNode>(path.id());
                    return Fw::eOk;
                }
            }
            break;
        }
        case 2: {
            TsFwExtrusionTraits traits(part, 0);
            if (f->getTraits(traits, 0) == Fw::eOk)
                traits.getProfile(profile);
            break;
        }
        case 3: {
            TsFwRevolutionTraits traits(part, 0);
            if (f->getTraits(traits, 0) == Fw::eOk)
                traits.getProfile(profile);
            break;
        }
        case 4: {
            TsFwRibTraits traits(part, 0);
            if (f->getTraits(traits, 0) == Fw::eOk)
                traits.getProfile(profile);
            break;
        }
        default:
            break;
        }
        // When the feature type has no case above, or its traits could not be read, profile is
        // still null and so is the sketch handed back.
        sketch = DbRef<TsMeDGrNode>(profile.id());
        return Fw::eOk;
    }
    // Features that are not a TsFwVolFeatWithTrim are read through their consumed sketches, of
    // which the first is taken.
    TsFwFeatureTsMeDbRefArray consumed;
    if (f->getConsumedSketch(consumed) == Fw::eOk && consumed.length() > 0)
        sketch = DbRef<TsMeDGrNode>(consumed[0].id());
    return Fw::eOk;
}

namespace {

// What the copy is made from. object may be a profile or a whole feature, which getSketchToCopy
// later reduces to a sketch; Q places its part in the world; part may belong to another database
// than the current one.
struct Source {
    TsDbObjectId object;
    TsGeMatrix3d Q;
    DbRef<TsFwPart> part;
};

// The instance of the source's part: the active one when it is the active part.
TsGeMatrix3d instanceTransform(const DbRef<TsFwPart>& part, const TsFwPartInstance& active, const TsGeMatrix3d& P)
{
    // The same part can have instances at several places, so for the active part the transform of
    // the active instance is reused and not worked out from the part alone.
    if (part.id() == active.part().id())
        return P;
    TsGeMatrix3d Q;
    TsFwPartInstance(part).transform(Q, 1);
    return Q;
}

DbRef<TsFwPart> partOf(const TsDbObjectId& feature)
{
    DbRef<TsFwFeature> f(feature, TsDb::kForRead);
    return f.isOpen() ? DbRef<TsFwPart>(f->part().id()) : DbRef<TsFwPart>();
}

// Option Sketch: an unconsumed profile of any part. False (told) when there is none.
bool chooseProfile(const TsDbObjectId& browser, Source& source, const TsFwPartInstance& active, const TsGeMatrix3d& P)
{
    TsFwFeatureTsMeDbRefArray candidates;
    // The list just answers whether there is anything to choose from; the choice itself comes from
    // the browser or from the pick below.
    if (getUnconsumedProfiles(DbRef<TsFwPart>(), &candidates, TsFwProfile2d::desc(), true) != Fw::eOk) {
        say(36, "\nCould not find sketch to copy.");
        return false;
    }
    if (candidates.length() == 0) {
        say(34, "\nNo sketch to copy. Use KVPROFILE or KV2DPATH to make a profile or path.");
        return false;
    }
    if (!browser.isNull()) {
        source.object = browser;
    } else {
        const std::string prompt = messageOrDefault("\nSelect sketch to copy: ", 115, 35);
        if (getProfileToConsume(DbRef<TsFwPart>(), source.object, prompt.c_str(), TsFwProfile2d::desc(), 1) !=
            Fw::eOk) {
            say(63, "\nCould not find sketch to copy.");
            return false;
        }
    }
    source.part = partOf(source.object);
    source.Q = instanceTransform(source.part, active, P);
    return true;
}

// Option Feature: a sketched feature, picked again while the pick is of no use.
bool chooseFeature(TsDbObjectId browser, Source& source, const TsFwPartInstance& active, const TsGeMatrix3d& P,
                   TsDbDatabase* db)
{
    // These lists filter the interactive pick. Names that are not registered as classes are left
    // out, so a null class does not get into the filter.
    TsRxClassTsMePtrArray include, exclude;
    for (const char* name : {"TsFwVolumeFeat", "TsFwSplitFeat", "TsFwBendFeat"})
        if (const TsRxClass* c = tsrxClassByName(name))
            include.push_back(c);
    for (const char* name : {"TsFwHoleFeat", "TsFwBase", "TsFwLoftFeat", "TsFwParametricBoolean"})
        if (const TsRxClass* c = tsrxClassByName(name))
            exclude.push_back(c);
    const std::string prompt = messageOrDefault("\nSelect sketched feature:", 115, 66);
    for (;;) {
        DbRef<TsFwFeature> feature;
        TsFwPartInstance instance;
        if (!browser.isNull()) {
            feature = DbRef<TsFwFeature>(browser);
            const DbRef<TsFwPart> part = partOf(browser);
            instance = part.id() == active.part().id() ? active : TsFwPartInstance(part);
            // Used once and then cleared: if the browser's feature is refused below, the next pass
            // goes on to the interactive pick and does not try the same feature for ever.
            browser = TsDbObjectId();
        } else if (pickFeature(feature, instance, prompt.c_str(), nullptr, nullptr, 0, 0, &include, &exclude, 0) !=
                   Fw::eOk) {
            return false;
        }
        const TsDbObject* f = tsmePeekObject(feature.id());
        // Repeats the rules of the pick filter, because a feature that came from the browser has
        // not passed through pickFeature. The excluded kinds need tests of their own, since
        // isKindOf is also true for classes derived from the named one.
        const bool volume = isKind(f, "TsFwVolumeFeat") && !isKind(f, "TsFwHoleFeat") &&
                            !isKind(f, "TsFwParametricBoolean") && !isKind(f, "TsFwLoftFeat") &&
                            !isKind(f, "TsFwBase");
        const bool split = isKind(f, "TsFwSplitFeat");
        if (!volume && !split && !isKind(f, "TsFwBendFeat")) {
            const DbRef<TsFwPart> part = partOf(feature.id());
            const TsDbObject* p = tsmePeekObject(part.id());
            // The message depends on whether the feature's part lies in the current database:
            // there the user is told which features fit, otherwise the answer is just refused.
            if (p != nullptr && p->database() == db)
                say(37, "\nThe picked feature must be an Extrusion, Revolution or Sweep Feature.");
            else
                say(40, "\nBad input. Try again.");
            continue;
        }
        // A split has to own exactly one sketch, so that there is no doubt which one is meant;
        // with none or with two the user is asked again.
        if (split) {
            TsFwFeatureTsMeDbRefArray consumed;
            const auto* asFeature = TsFwFeature::cast(f);
            if (asFeature == nullptr || asFeature->getConsumedSketch(consumed) != Fw::eOk || consumed.length() != 1) {
                say(83, "\nSelected feature does not contain a sketch. Try again.");
                continue;
            }
        }
        source.object = feature.id();
        source.part = partOf(feature.id());
        // The transform comes from the instance that was picked, so a part with several instances
        // supplies the placement the user pointed at.
        instance.transform(source.Q, 1);
        return true;
    }
}

bool isConsumedSketch(const TsDbObjectId& id)
{
    const auto* s = TsFwSketchFeat::cast(tsmePeekObject(id));
    return s != nullptr && s->isConsumed();
}

// Sets the transform from the sketch's part to the world, one half of the group's sketch-to-world
// mapping. An object that is no constrained sketch, or a group that does not open, is silently
// left alone.
void setGroupPartInstance(const TsDbObjectId& sketch, const TsGeMatrix3d& Q)
{
    const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(sketch));
    if (s == nullptr)
        return;
    DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForWrite);
    if (g.isOpen())
        g->setPartInstanceTrans(Q);
}

// The transform is set before unconsume, so the copy already has its placement when its state
// changes.
void unconsumeCopy(const TsDbObjectId& copy, const TsGeMatrix3d& Q)
{
    setGroupPartInstance(copy, Q);
    DbRef<TsFwConstrainedSketch> c(copy, TsDb::kForWrite);
    if (c.isOpen())
        c->unconsume();
}

} // namespace

// Returns 1013 when the user cancels or a precondition is not met, and the failing status when the
// copy cannot be made. 0 is returned on success, but also when the bracket does not begin or the
// final update fails, so 0 alone does not prove that a copy exists.
int onCopySketch()
{
    if (!FwCommandBracket::begin())
        return 0;
    // Fetched once, because the option prompt and dropBrowserAnswer have to work with the same
    // keyword list.
    const std::string keywords = messageOrDefault("Feature Sketch", 115, 32);
    DbRef<TsFwDatumOrientedPlane> plane;
    getCurrentSketchPlane(plane, 0);
    if (plane.id().isNull()) {
        say(kCopyNoSketchPlaneMessage, "No active sketch plane, cannot copy sketch.\n");
        FwCommandBracket::abort();
        dropBrowserAnswer(keywords.c_str());
        return kCancelled;
    }
    TsDbDatabase* db = tsrnCurrentDatabase();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (db == nullptr || appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull()) {
        FwCommandBracket::abort();
        return kCancelled;
    }
    // What is needed from the application object is taken out here, so that it can be released
    // before the command starts to change the model.
    const TsFwPartInstance active(appl->activePartInst());
    const DbRef<TsFwPart> activePart(appl->activePart().id());
    const TsDbObjectId deps = appl->depMgr().id();
    appl.release();
    // P takes the active part to the world and S takes the sketch plane to the part, so P * S
    // takes sketch-plane coordinates to the world.
    TsGeMatrix3d P, S;
    active.transform(P, 1);
    bool mirrored = false;
    {
        DbRef<TsFwDatumOrientedPlane> p(plane.id(), TsDb::kForRead);
        DbRef<TsFwPart> part(activePart.id(), TsDb::kForRead);
        if (!p.isOpen() || !part.isOpen()) {
            FwCommandBracket::abort();
            return kCancelled;
        }
        S = p->getTransform();
        mirrored = part->isMirrored();
    }
    if (!ucsMatchesSketchPlane(P, S, mirrored)) {
        dropBrowserAnswer(keywords.c_str());
        say(60, "\nCurrent UCS does not match current sketch plane.");
        FwCommandBracket::abort();
        return kCancelled;
    }
    TsDbObjectId browser;
    // The key is taken here and not earlier, since the exits that call dropBrowserAnswer look for
    // it to know whether an answer is waiting. Of several items the first one counts.
    if (const auto items = CommandData::cmdData().items(kBrowserKey, CommandData::kObjectId); !items.empty()) {
        browser = items.front().id;
        CommandData::cmdData().clear(kBrowserKey);
    }

    bool sketchOption = true;
    for (;;) {
        char answer[133] = "Sketch";
        tsedInitGet(0, keywords.c_str());
        const int rc = tsedGetKword(messageOrDefault("\nEnter an option [Feature/Sketch] <Sketch>: ", 115, 33), answer);
        if (rc == TSRT_CANCEL) {
            FwCommandBracket::abort(false);
            return kCancelled;
        }
        // Enter and Sketch mean the same. An answer that is neither an option nor a cancel goes
        // round the loop and is asked for again.
        if (rc == TSRT_NONE || (rc == TSRT_NORM && std::strcmp(answer, "Sketch") == 0))
            break;
        if (rc == TSRT_NORM && std::strcmp(answer, "Feature") == 0) {
            sketchOption = false;
            break;
        }
    }
    Source source;
    const bool chosen =
        sketchOption ? chooseProfile(browser, source, active, P) : chooseFeature(browser, source, active, P, db);
    if (!chosen) {
        FwCommandBracket::abort(!sketchOption ? false : true);
        return kCancelled;
    }
    bool shown = sketchOption; // a Sketch copy stays blanked until placed
    // Decides later whether the copy must change layers. A part that cannot be looked at counts as
    // belonging to this drawing.
    const TsDbObject* sourcePart = tsmePeekObject(source.part.id());
    const bool otherDatabase = sourcePart != nullptr && sourcePart->database() != db;

    DbRef<TsMeDGrNode> K;
    if (getSketchToCopy(DbRef<TsMeDGrNode>(source.object), K) != Fw::eOk || K.id().isNull()) {
        FwCommandBracket::abort(false);
        return kCancelled;
    }
    // K may have come from a profile, a path or a consumed sketch, so its class is tested here for
    // all of them, and before planeForCopy can add a new plane to the part.
    if (TsFwProfile2d::cast(tsmePeekObject(K.id())) == nullptr || bIsFitToCopy(DbRef<TsFwProfile2d>(K.id())) == 0) {
        say(38, "\nCannot copy a sketch which uses model edges.");
        FwCommandBracket::abort();
        return kCancelled;
    }

    // Replication: the sketch and the parameters it reads, onto the sketch plane of the UCS.
    if (planeForCopy(activePart, P, plane, S) != Fw::eOk) {
        FwCommandBracket::abort();
        return kCancelled;
    }
    TsMeDGrNodeTsMeDbRefArray start, stop;
    // st runs through the following steps, which test it before doing work that depends on the one
    // before.
    int st = collectSketchReplicationNodes(K, start, stop);
    DepResolverDb resolver{DbRef<TsMeDGraph>(deps)};
    resolver.setNewModelFlag(0);
    resolver.SetPartRef(activePart);
    if (st == TsMe::eOk)
        st = transferCopiedInputs(resolver, K, plane);
    if (st != TsMe::eOk) {
        FwCommandBracket::abort();
        return st;
    }
    const auto* sketch = TsFwConstrainedSketch::cast(tsmePeekObject(K.id()));
    // The source group's own transform is kept while source.Q stands in for it during the
    // replication, so that the copy is made with the placement of the chosen instance.
    const TsGeMatrix3d kept = [&] {
        const auto* g = TsFwConstraintGroup::cast(tsmePeekObject(sketch->refConstraintGroup().id()));
        return g != nullptr ? g->matPartInstanceTrans() : TsGeMatrix3d();
    }();
    setGroupPartInstance(K.id(), source.Q);
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(sketch->getDepMgr().id()));
    st = graph == nullptr ? TsMe::eWrongObject
                          : tsmeReplicateGraph(*graph, TsMeDGraph::rFIFOSelectNode, TsMeDGraph::bExcludeEdgeNodes,
                                               TsMeDGraph::bIncludeEdgeNodes, start, stop, resolver,
                                               DbRef<TsMeDGraph>(deps));
    // Put back before st is looked at, so the source sketch gets its transform back after a failed
    // replication too.
    setGroupPartInstance(K.id(), kept);
    const TsDbObjectId copy = resolver.refNewNode(K, 1).id();
    // A replication that reports success but yields no node for K is turned into a failure,
    // because the steps below need the copy's id.
    if (st == TsMe::eOk && copy.isNull())
        st = TsMe::eFail;
    if (st == TsMe::eOk && sketchOption) {
        const auto* c = TsFwConstrainedSketch::cast(tsmePeekObject(copy));
        DbRef<TsFwConstraintGroup> g(c != nullptr ? c->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForWrite);
        if (g.isOpen())
            g->blank();
        shown = false;
    }
    if (st == TsMe::eOk)
        st = detachCopiedSketch(DbRef<TsMeDGrNode>(copy));
    if (st != TsMe::eOk) {
        FwCommandBracket::abort();
        return st;
    }

    // Placement: points in sketch-plane coordinates.
    const TsGeMatrix3d keptUcs = fwUCSToMatrix3d();
    // The UCS is laid on the copy's plane for the point prompt. From here on the ways out have to
    // restore keptUcs, as the cancel branch and the end of the command do.
    fwAlignUCSToMatrix3d(P * S);
    // A sketch of a part of another drawing: the copy takes this drawing's
    // current layer (its own layers are not here), and shows consumed in place
    // when its source was not.
    if (otherDatabase && source.part.id() != activePart.id()) {
        if (!isConsumedSketch(K.id())) {
            // The identity transform is temporary: the copy is consumed here, so the test below
            // finds it consumed, gives it source.Q and unconsumes it again.
            setGroupPartInstance(copy, TsGeMatrix3d());
            DbRef<TsFwConstrainedSketch> c(copy, TsDb::kForWrite);
            if (c.isOpen())
                c->consume();
        }
        const auto* c = TsFwConstrainedSketch::cast(tsmePeekObject(copy));
        if (c != nullptr)
            setCopiedSketchLayer(c->refConstraintGroup(), db->clayer());
    }
    // Covers a sketch taken out of a feature as well as the copy consumed just above. Both are
    // shown at the place of their source while the user chooses the new centre.
    if (isConsumedSketch(K.id()) || isConsumedSketch(copy)) {
        unconsumeCopy(copy, source.Q);
        shown = true;
    }
    FwSelect::FwFlushGraphics();
    TsGePoint3d m;
    // A closed profile is placed by its midpoint, brought from part into sketch-plane coordinates.
    // For any other profile m stays at the origin, so it is the sketch's origin that goes to the
    // chosen point.
    if (TsFwClosedProfile2d::cast(tsmePeekObject(copy)) != nullptr) {
        const position mid = profileMidpoint(DbRef<TsFwClosedProfile2d>(copy));
        m = TsGePoint3d(mid.x(), mid.y(), mid.z()).transformBy(S.inverse());
    }
    TsGeVector3d d;
    bool placed = false;
    // P and S do not change during the prompt, so one inverse serves all the points.
    const TsGeMatrix3d toSketch = (P * S).inverse();
    // The prompt repeats so that the user can correct the position: the last usable point counts,
    // and Enter accepts it. The geometry is not moved until the loop is over.
    for (int unusable = 0;;) {
        double pt[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr, messageOrDefault("\nSketch center: ", 115, 39), pt);
        // Typed points are world points in this host: taken into the sketch plane.
        const bool usable = rc == TSRT_NORM && std::isfinite(pt[0]) && std::isfinite(pt[1]) &&
                            std::isfinite(pt[2]) && std::abs(pt[0]) <= 1e10 && std::abs(pt[1]) <= 1e10 &&
                            std::abs(pt[2]) <= 1e10;
        if (usable) {
            const TsGePoint3d at = TsGePoint3d(pt[0], pt[1], pt[2]).transformBy(toSketch);
            // Measured from m each time and not from the previous point. With m = (2, 1), a point
            // at (10, 5) gives (8, 4, 0), and a second one at (3, 1) replaces it with (1, 0, 0).
            // The zero z keeps the copy in its plane.
            d = TsGeVector3d(at.x - m.x, at.y - m.y, 0);
            if (!shown) {
                // Done at the first usable point for a copy still hidden, with P because the copy
                // belongs to the active part.
                unconsumeCopy(copy, P);
                shown = true;
            }
            FwSelect::FwFlushGraphics();
            placed = true;
            continue;
        }
        // Enter before any point has been given is no answer: it drops through, is told as bad
        // input and adds to the count.
        if (rc == TSRT_NONE && placed)
            break;
        // A script that runs dry answers cancel; a host answering nothing else is given up on.
        if (rc == TSRT_CANCEL || ++unusable > 100) {
            fwAlignUCSToMatrix3d(keptUcs);
            FwCommandBracket::abort(false);
            return kCancelled;
        }
        say(40, "\nBad input. Try again.");
    }

    {
        // One move by the final offset. The block ends the group's write open before the model
        // update starts.
        const auto* c = TsFwConstrainedSketch::cast(tsmePeekObject(copy));
        DbRef<TsFwConstraintGroup> g(c != nullptr ? c->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForWrite);
        if (g.isOpen())
            g->transformInSketchPlane(translation(d));
    }
    fwAlignUCSToMatrix3d(keptUcs);
    DbRef<TsFwDepMgr> mgr(deps, TsDb::kForWrite);
    if (!mgr.isOpen() || mgr->updateModel(1, 1, nullptr) != Fw::eOk) {
        // Released before the message and the abort, so that the dependency manager is not held
        // open for write while the bracket is closed; the normal ending does the same.
        mgr.release();
        say(41, "\nFailed to update model.");
        FwCommandBracket::abort();
        return 0;
    }
    mgr.release();
    FwCommandBracket::end();
    return 0;
}
