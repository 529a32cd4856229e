/*
 * Resolves references to the points, lines, circular arcs and ellipses of a constrained sketch
 * into geometry in part space, and carries the answer on through a chain of combine features. The
 * make functions build a resolver, let it compute a first state quietly, add it to the database
 * and bind the caller's reference to it. Later queries go through freshState, which runs
 * updateState to read the sketch again, and then apply the chain's move to a copy, so the stored
 * state never contains that move. The updateState methods leave storing, comparing and reporting
 * to FwSketchResolve::refreshState. FwSketchResolverRefs holds and files the ids of sketch, node
 * and chain for both the point and the curve resolvers.
 */
#include "sketch/TsFwSketchGeomRes.h"

#include "app/TsFwAppl.h"
#include "feature/FwCombineQueries.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualLine.h"

#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGePolyline3d.h>
#include <tsge/TsGePosition3d.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwSketchPointRes, TsDbGeomRes, "TSRNSKETCHPOINTRES")
FW_DEFINE_DATABASE(TsFwSketchLineRes, TsDbCurveRes, "TSRNSKETCHLINERES")
FW_DEFINE_DATABASE(TsFwSketchCircArcRes, TsDbCurveRes, "TSRNSKETCHCIRCARCRES")
FW_DEFINE_DATABASE(TsFwSketchEllipseRes, TsDbCurveRes, "TSRNSKETCHELLIPSERES")

namespace {
// Files of drawings older than this have no combine chain.
const TsFwVersion kChainFiled(2, 0, 0, 29);
// Before this the sketch reference named the sketch's constraint group.
const TsFwVersion kSketchReferenced(3, 0, 0, 4);
// Longer chains than any assembly nests: a damaged record.
constexpr std::int32_t kMaxChain = 256;
// The fit-point tolerance of the arcs' display.
constexpr double kDisplayDeviation = 0.01;

// Shared step 4 of `make`: state, quiet first answer, database, binding.
int addAndBind(TsDbDatabase* database, TsDbGeomRes* resolver, std::unique_ptr<TsRfGeomState> state,
               TsRfGeom* reference)
{
    // The empty state goes in first, so updateState finds one of the right kind and fills it in
    // place instead of replacing it.
    resolver->setState(std::move(state));
    int changed = 0;
    // The quiet flag keeps this first computation from being reported: changed stays 0 and
    // setChangedState is not called.
    const int es = resolver->updateState(changed, nullptr, 0, true, nullptr);
    if (es != TsMe::eOk) {
        // Until addToDatabase succeeds the resolver belongs to this function, so both failure
        // paths delete it.
        delete resolver;
        return es;
    }
    TsDbObjectId id;
    if (TsDbGeomRes::addToDatabase(database, resolver, id) != TsMe::eOk) {
        delete resolver;
        return TsMe::eFail;
    }
    // The database owns the resolver from here on, so it must not be deleted any more, whatever
    // status the binding gives.
    return reference->setResolver(id);
}

// copyResolver's shared end: the new resolver takes this one's adjuster.
int takeAdjuster(const TsDbGeomRes& from, const TsRfGeom& reference, TsDbObjectId& newId)
{
    // make has just bound the reference, so its resolver is the new one. The id is handed out
    // before the open, so the caller has it even when the adjuster cannot be copied.
    newId = reference.getResolver();
    TsDbGeomRes* copy = nullptr;
    if (tsdbOpenObject(copy, newId, TsDb::kForWrite) != Tsrn::eOk || copy == nullptr)
        return TsRf::eNullReference;
    // The status is kept until after close, so a failed copy does not leave the new resolver open
    // for write.
    const int es = copy->copyAdjuster(from);
    copy->close();
    return es;
}

// Asserts write on an object that is not yet in a database (its id is null) or that is open for
// write. One that is open only for read is passed over without an error, and the caller carries
// on.
void markForUndo(TsDbObject& object)
{
    if (object.objectId().isNull() || object.isWriteEnabled())
        object.assertWriteEnabled();
}

// The display lists hold raw pointers, so each point needs a heap copy that outlives the call.
// Nothing here deletes them; they go out with the list.
TsGePoint3d* heapPoint(const TsGePoint3d& p) { return new TsGePoint3d(p); }

// Replaces the curve by a polyline within the fixed tolerance and appends its points. The list is
// not cleared, so points already in it stay.
void appendFitPoints(const TsGeCurve3d& curve, std::vector<TsGePoint3d*>& out)
{
    const TsGePolyline3d fit(curve, kDisplayDeviation);
    for (int i = 0; i < fit.numFitPoints(); ++i)
        out.push_back(heapPoint(fit.fitPointAt(i)));
}

// The resolver's state brought up to date, with the move of its combine chain;
// null on failure, the status in `es`.
template <class State>
const State* freshState(TsDbGeomRes& resolver, const FwCombineChain& chain, TsRfContext* context,
                        TsGeMatrix3d& chainMove, int& es)
{
    int changed = 0;
    // This update is not quiet: a mere query that finds the sketch geometry altered also reports
    // it through setChangedState. The local changed flag is dropped.
    es = resolver.updateState(changed, nullptr, 0, false, context);
    if (es != TsMe::eOk)
        return nullptr;
    // The pointer leads to the resolver's own state, which a later updateState may overwrite or
    // replace. Callers copy what they need at once and do not keep it.
    const auto* state = dynamic_cast<const State*>(resolver.state());
    // A chain whose transform fails makes the whole query fail, so no caller is given geometry
    // that lacks its combine move.
    if (state == nullptr || FwSketchResolve::chainTransform(chain, chainMove) != TsMe::eOk) {
        es = TsMe::eFail;
        return nullptr;
    }
    return state;
}

// A full circle or ellipse of the sketch has no end points.
template <class Node>
bool isUnboundedCurve(const TsDbObjectId& node)
{
    // A node or geometry that does not open gives false rather than an error. endPoints then goes
    // on to the state update, which meets the same obstacle and returns the proper failure status.
    DbRef<Node> n(node, TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> g(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* curve = TsFwVirtualCurve::cast(g.get());
    return curve != nullptr && !curve->isBounded();
}

// geomObject's shared end: a heap copy of the curve read with status `es`.
template <class Curve>
int heapCopy(int es, const Curve& curve, TsGeEntity3d*& out)
{
    // The output is set in both cases, so after a failure the caller holds null and not an old
    // pointer. On success the new curve is the caller's.
    out = es == TsMe::eOk ? new Curve(curve) : nullptr;
    return es;
}

// copyResolver: a new reference of the same kind made for the resolver's node,
// taking this one's adjuster.
template <class Reference, class Resolver>
int copyOf(const Resolver& resolver, TsDbDatabase* database, TsDbObjectId& newId)
{
    // This local reference only carries the id: make binds it to the new resolver and takeAdjuster
    // reads the id back from it. The first state is computed before the adjuster arrives; since
    // queries update first, they take it in then.
    Reference reference;
    const int es =
        Resolver::make(database, resolver.sketch(), resolver.constrainedGeom(), resolver.chain(), &reference);
    if (es != TsMe::eOk)
        return es;
    return takeAdjuster(resolver, reference, newId);
}
} // namespace

namespace FwCombine {
int computeTransform(const FwCombineChain& chain, TsGeMatrix3d& out)
{
    return FwCombineQueries::chainTransform(chain, out);
}
} // namespace FwCombine

// ---------------------------------------------------------------------------
// Shared fields

void FwSketchResolverRefs::write(TsDbDwgFiler* filer) const
{
    // The order of sketch, node, count and chain ids is the layout that read expects, so both must
    // change together. The ids are soft pointers: the resolver refers to these objects but does
    // not own them.
    filer->writeSoftPointerId(sketch.id());
    filer->writeSoftPointerId(node.id());
    filer->writeInt32(static_cast<std::int32_t>(chain.size()));
    for (const TsDbObjectId& id : chain)
        filer->writeSoftPointerId(id);
}

Tsrn::ErrorStatus FwSketchResolverRefs::read(TsDbDwgFiler* filer)
{
    // Both ids go into locals first, so if reading them fails, the members keep their former
    // values.
    TsDbSoftPointerId s, n;
    filer->readSoftPointerId(&s);
    filer->readSoftPointerId(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    sketch = DbRef<TsFwConstrainedSketch>(TsDbObjectId(s));
    node = DbRef<TsFwConstrainedGeometry>(TsDbObjectId(n));
    // Clearing comes before the version test, so a record without a filed chain ends with an empty
    // one, and a second read into the same object does not append to the first.
    chain.clear();
    // Only a file can hold the older layout. Other filers, such as those for undo or copying, get
    // their data from write in this session, so the count is present even when the drawing itself
    // is old.
    if (filer->filerType() == TsDb::kFileFiler && TsFwAppl::getDatabaseVersion(filer->database()) < kChainFiled)
        return Tsrn::eOk;
    std::int32_t count = 0;
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The count is checked before the loop, since it decides how many ids are read: 0 and 256
    // pass, while -1 and 257 end with eInvalidInput and an empty chain.
    if (count < 0 || count > kMaxChain)
        return Tsrn::eInvalidInput;
    for (std::int32_t i = 0; i < count; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        chain.push_back(TsDbObjectId(id));
    }
    return filer->filerStatus();
}

// Gives 1 as soon as the sketch, its constraint group or the node cannot be opened for read,
// whatever the reason. The group is not stored here but reached through the sketch, which is why
// the sketch is opened first.
int FwSketchResolverRefs::deleted() const
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
    if (!s.isOpen())
        return 1;
    DbRef<TsFwConstraintGroup> group(s->refConstraintGroup().id(), TsDb::kForRead);
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    return group.isOpen() && n.isOpen() ? 0 : 1;
}

// Null when the sketch does not open; the constructors then leave the entity id unset.
TsDbObjectId FwSketchResolverRefs::partOfSketch() const
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
    return s.isOpen() ? s->partId() : TsDbObjectId();
}

// Appends to the list without clearing it. If the sketch does not open nothing is added, not even
// the chain.
void FwSketchResolverRefs::dependencies(const TsDbObjectId& forId, bool skipAllForOtherPart,
                                        std::vector<TsDbObjectId>& out) const
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
    if (sketch.isNull() || !s.isOpen())
        return;
    // A null forId counts as the sketch's own part. So null or the own part gives the sketch's
    // successors and the chain, while another part gives the chain alone, or nothing when
    // skipAllForOtherPart is set.
    const bool otherPart = !forId.isNull() && forId != s->partId();
    if (otherPart && skipAllForOtherPart)
        return;
    if (!otherPart) {
        TsMeDGrNodeTsMeDbRefArray successors;
        s->getSuccessors(nullptr, successors);
        for (int i = 0; i < successors.length(); ++i)
            out.push_back(successors[i].id());
    }
    out.insert(out.end(), chain.begin(), chain.end());
}

// Must run once on a record, and only on one whose sketch field still holds a group id. On a
// converted record the id would no longer open as a group and the reference would end up null.
void FwSketchResolverRefs::convertGroupReference()
{
    const TsDbObjectId groupId = sketch.id();
    // Cleared before the lookup, so a group that does not open leaves a null sketch and not a
    // group id posing as one.
    sketch = DbRef<TsFwConstrainedSketch>();
    DbRef<TsFwConstraintGroup> group(groupId);
    {
        // This open only tests that the group exists. It ends with the block, so the group is
        // closed again before getAssociatedSketch receives it.
        DbRef<TsFwConstraintGroup> open(groupId, TsDb::kForRead);
        if (!open.isOpen())
            return;
    }
    DbRef<TsFwConstrainedSketch> owner;
    TsFwConstraintGroup::getAssociatedSketch(group, owner);
    sketch = DbRef<TsFwConstrainedSketch>(owner.id());
}

// On eOk the geometry is left open for read and the caller has to release it. Points do not come
// this way, as they read their node directly.
int FwSketchResolverRefs::open(bool unloadedCheck, DbRef<TsFwVirtualGeometry>& geometry, TsGeMatrix3d& toPart) const
{
    // Tested ahead of the opens, which would fail too but give only eFail, so that a caller can
    // tell an unloaded external drawing from a broken reference.
    if (unloadedCheck && (sketch.isUnloaded() || node.isUnloaded()))
        return TsMe::eInUnloadedXref;
    // The id is carried out of the block, so sketch and node are closed before matSketchToPart
    // works on the sketch and before the geometry is opened.
    TsDbObjectId geometryId;
    {
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
        DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
        if (!s.isOpen() || !n.isOpen())
            return TsMe::eFail;
        geometryId = n->refTsFwVirtualGeometry().id();
    }
    if (matSketchToPart(sketch, toPart) != Fw::eOk)
        return TsMe::eFail;
    geometry.setId(geometryId);
    geometry.open(TsDb::kForRead);
    return geometry.isOpen() ? TsMe::eOk : TsMe::eFail;
}

// ---------------------------------------------------------------------------
// Shared steps

namespace FwSketchResolve {
// Takes a state in part space without the adjuster, stores it if it differs from the present one,
// and sets changed to 1 only when something was stored and the call is not quiet.
int refreshState(TsDbGeomRes& resolver, std::unique_ptr<TsRfGeomState> fresh, bool quiet, int& changed)
{
    changed = 0;
    TsGeMatrix3d adjust;
    const int es = resolver.adjusterTransform(adjust);
    if (es != TsMe::eOk)
        return es;
    // The stored state already contains the adjuster, so the fresh one needs it before the
    // comparison. With a point at (1,0,0) and an adjuster that moves by (0,0,5), (1,0,5) is
    // stored; comparing the bare (1,0,0) with it would report a change at each update.
    fresh->transformBy(adjust);
    // An unchanged state ends here without any write, so repeated queries neither touch the
    // resolver nor notify its dependents.
    if (resolver.state() != nullptr && resolver.state()->isEqual(*fresh))
        return TsMe::eOk;
    // set can only take over values of the same kind, so a missing state or one of another kind is
    // replaced as a whole.
    if (resolver.state() == nullptr || resolver.state()->kind() != fresh->kind()) {
        resolver.setState(std::move(fresh));
    } else {
        // set alters the state object directly, without the resolver taking part, so the resolver
        // has to be marked before its old values are gone.
        markForUndo(resolver);
        const int set = resolver.state()->set(*fresh);
        if (set != TsMe::eOk)
            return set;
    }
    // A quiet call has stored the new state all the same; it only leaves out the report.
    if (!quiet) {
        changed = 1;
        resolver.setChangedState();
    }
    return TsMe::eOk;
}

int chainTransform(const FwCombineChain& chain, TsGeMatrix3d& out)
{
    // Failure statuses are folded into eFail, so freshState has just two outcomes to tell apart.
    return FwCombine::computeTransform(chain, out) == TsMe::eOk ? TsMe::eOk : TsMe::eFail;
}
} // namespace FwSketchResolve

// ---------------------------------------------------------------------------
// Point

TsFwSketchPointRes::TsFwSketchPointRes(const DbRef<TsFwConstrainedSketch>& sketch,
                                       const DbRef<TsFwConstrainedPoint>& node, const FwCombineChain& chain)
{
    // The references are rebuilt from ids alone, so the resolver does not depend on the caller's
    // references or on whether they are open.
    mRefs.sketch = DbRef<TsFwConstrainedSketch>(sketch.id());
    mRefs.node = DbRef<TsFwConstrainedGeometry>(node.id());
    mRefs.chain = chain;
    // The entity id names the part that owns the sketch, not the sketch or its node.
    // isEquivalentEnt compares it later.
    const TsDbObjectId part = mRefs.partOfSketch();
    if (!part.isNull())
        setEntityId(part);
}

int TsFwSketchPointRes::make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                             const DbRef<TsFwConstrainedPoint>& node, const FwCombineChain& chain,
                             TsRfGeom* reference)
{
    // The kind is checked before anything is allocated, so a null reference or one of another kind
    // costs nothing and leaves the database alone.
    if (reference == nullptr || reference->kind() != TsRfGeom::kPoint)
        return TsMe::eFail;
    auto* resolver = new (std::nothrow) TsFwSketchPointRes(sketch, node, chain);
    auto state = std::unique_ptr<TsRfPointState>(new (std::nothrow) TsRfPointState);
    // Either allocation may have failed. Deleting a null resolver does no harm, and the state, if
    // there is one, is freed by its unique_ptr.
    if (resolver == nullptr || state == nullptr) {
        delete resolver;
        return TsRf::eNoMemory;
    }
    return addAndBind(database, resolver, std::move(state), reference);
}

DbRef<TsFwConstrainedPoint> TsFwSketchPointRes::constrainedGeom() const
{
    return DbRef<TsFwConstrainedPoint>(mRefs.node.id());
}

int TsFwSketchPointRes::updateState(int& changed, const TsDbObject*, int, bool quiet, TsRfContext*)
{
    changed = 0;
    TsGePoint3d p;
    {
        // The block closes sketch and node before matSketchToPart is called with the same sketch.
        // The point is copied out as a value and does not need the node afterwards.
        DbRef<TsFwConstrainedSketch> s(mRefs.sketch.id(), TsDb::kForRead);
        DbRef<TsFwConstrainedPoint> n(mRefs.node.id(), TsDb::kForRead);
        if (!s.isOpen() || !n.isOpen())
            return TsMe::eFail;
        p = n->thePoint();
    }
    TsGeMatrix3d toPart;
    if (matSketchToPart(mRefs.sketch, toPart) != Fw::eOk)
        return TsMe::eFail;
    return FwSketchResolve::refreshState(*this, std::make_unique<TsRfPointState>(toPart * p), quiet, changed);
}

int TsFwSketchPointRes::pointAr(TsGePoint3d& out, TsRfContext* context)
{
    TsGeMatrix3d chainMove;
    int es = TsMe::eOk;
    const auto* state = freshState<TsRfPointState>(*this, mRefs.chain, context, chainMove, es);
    if (state == nullptr)
        return es;
    // The chain's move goes into the result only. Written back into the state, it would be applied
    // again at the next query.
    out = chainMove * state->point();
    return TsMe::eOk;
}

int TsFwSketchPointRes::objectWasDeleted(int& deleted, TsRfContext*)
{
    markForUndo(*this);
    // An unloaded external drawing is not a deletion: the status says so and deleted keeps the
    // value the caller gave it.
    if (mRefs.sketch.isUnloaded())
        return TsMe::eInUnloadedXref;
    deleted = mRefs.deleted();
    return TsMe::eOk;
}

int TsFwSketchPointRes::getEntity(TsDbObjectId&, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                                  int& flag)
{
    // Succeeds with nothing to report: the count is 0, the paths are null and the id argument is
    // not written, so a caller has to look at the count and not only at the status.
    count = 0;
    paths = nullptr;
    flag = 0;
    return TsMe::eOk;
}

int TsFwSketchPointRes::getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out)
{
    // With false, a point still lists its combine chain when asked on behalf of another part.
    // Curves leave that choice to skipsAllForOtherPart.
    mRefs.dependencies(forId, false, out);
    return TsMe::eOk;
}

int TsFwSketchPointRes::geomObject(TsGeEntity3d*& out, TsRfContext* context)
{
    out = nullptr;
    TsGePoint3d p;
    const int es = pointAr(p, context);
    if (es != TsMe::eOk)
        return es;
    out = new TsGePosition3d(p);
    return TsMe::eOk;
}

int TsFwSketchPointRes::copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext*)
{
    return copyOf<TsRfPoint>(*this, database, newId);
}

int TsFwSketchPointRes::isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const
{
    // A resolver of another class is a valid question with the answer 0, not an error.
    equivalent = 0;
    const auto* o = TsFwSketchPointRes::cast(other);
    if (o == nullptr)
        return TsMe::eOk;
    // A null node id is an error only if the node is not merely unloaded; an unloaded reference
    // still goes on to the comparison.
    if ((mRefs.node.isNull() && !mRefs.node.isUnloaded()) || (o->mRefs.node.isNull() && !o->mRefs.node.isUnloaded()))
        return TsRf::eNullReference;
    // Same part and same node make two resolvers equivalent. The combine chain is not compared, so
    // resolvers that differ only in their chains count as equivalent.
    equivalent = entityId() == o->entityId() && mRefs.node.id() == o->mRefs.node.id() ? 1 : 0;
    return TsMe::eOk;
}

int TsFwSketchPointRes::displayRep(double, std::vector<TsGePoint3d*>& out)
{
    TsGePoint3d p;
    const int es = pointAr(p, nullptr);
    if (es != TsMe::eOk)
        return es;
    out.push_back(heapPoint(p));
    return TsMe::eOk;
}

// The conversion opens the group and looks up its sketch, so it waits for this call instead of
// running in dwgInFields, where other objects may not have been read yet.
void TsFwSketchPointRes::postRestore()
{
    TsDbGeomRes::postRestore();
    if (TsFwAppl::getDatabaseVersion(database()) < kSketchReferenced)
        mRefs.convertGroupReference();
}

Tsrn::ErrorStatus TsFwSketchPointRes::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbGeomRes::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mRefs.write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSketchPointRes::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbGeomRes::dwgInFields(filer);
    // The base class fields come first, as in dwgOutFields, and the references are read only if
    // those succeeded, since the filer would otherwise stand at the wrong place.
    return es != Tsrn::eOk ? es : mRefs.read(filer);
}

// ---------------------------------------------------------------------------
// Curves

TsFwSketchCurveRes::TsFwSketchCurveRes(const DbRef<TsFwConstrainedSketch>& sketch, const TsDbObjectId& node,
                                       const FwCombineChain& chain)
{
    mRefs.sketch = DbRef<TsFwConstrainedSketch>(sketch.id());
    mRefs.node = DbRef<TsFwConstrainedGeometry>(node);
    mRefs.chain = chain;
    const TsDbObjectId part = mRefs.partOfSketch();
    if (!part.isNull())
        setEntityId(part);
}

int TsFwSketchCurveRes::objectWasDeleted(int& deleted, TsRfContext*)
{
    markForUndo(*this);
    deleted = mRefs.deleted();
    return TsMe::eOk;
}

int TsFwSketchCurveRes::getEntity(TsDbObjectId&, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                                  int& flag)
{
    count = 0;
    paths = nullptr;
    flag = 0;
    return TsMe::eOk;
}

int TsFwSketchCurveRes::getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out)
{
    mRefs.dependencies(forId, skipsAllForOtherPart(), out);
    return TsMe::eOk;
}

int TsFwSketchCurveRes::isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const
{
    equivalent = 0;
    // isA gives the concrete class of this resolver, so this one body serves lines, arcs and
    // ellipses and still answers 0 when a line is compared with an arc.
    if (other == nullptr || !other->isKindOf(isA()))
        return TsMe::eOk;
    const auto* o = dynamic_cast<const TsFwSketchCurveRes*>(other);
    if (o == nullptr)
        return TsMe::eOk;
    if ((mRefs.node.isNull() && !mRefs.node.isUnloaded()) || (o->mRefs.node.isNull() && !o->mRefs.node.isUnloaded()))
        return TsRf::eNullReference;
    equivalent = entityId() == o->entityId() && mRefs.node.id() == o->mRefs.node.id() ? 1 : 0;
    return TsMe::eOk;
}

void TsFwSketchCurveRes::postRestore()
{
    TsDbCurveRes::postRestore();
    if (TsFwAppl::getDatabaseVersion(database()) < kSketchReferenced)
        mRefs.convertGroupReference();
}

Tsrn::ErrorStatus TsFwSketchCurveRes::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbCurveRes::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mRefs.write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSketchCurveRes::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbCurveRes::dwgInFields(filer);
    return es != Tsrn::eOk ? es : mRefs.read(filer);
}

// Line

TsFwSketchLineRes::TsFwSketchLineRes(const DbRef<TsFwConstrainedSketch>& sketch,
                                     const DbRef<TsFwConstrainedLine>& node, const FwCombineChain& chain)
    : TsFwSketchCurveRes(sketch, node.id(), chain)
{}

int TsFwSketchLineRes::make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                            const DbRef<TsFwConstrainedLine>& node, const FwCombineChain& chain, TsRfGeom* reference)
{
    if (reference == nullptr || reference->kind() != TsRfGeom::kLine)
        return TsMe::eFail;
    auto* resolver = new (std::nothrow) TsFwSketchLineRes(sketch, node, chain);
    auto state = std::unique_ptr<TsRfLineState>(new (std::nothrow) TsRfLineState);
    if (resolver == nullptr || state == nullptr) {
        delete resolver;
        return TsRf::eNoMemory;
    }
    return addAndBind(database, resolver, std::move(state), reference);
}

DbRef<TsFwConstrainedLine> TsFwSketchLineRes::constrainedGeom() const
{
    return DbRef<TsFwConstrainedLine>(mRefs.node.id());
}

int TsFwSketchLineRes::updateState(int& changed, const TsDbObject*, int, bool quiet, TsRfContext*)
{
    changed = 0;
    DbRef<TsFwVirtualGeometry> geometry;
    TsGeMatrix3d toPart;
    const int es = mRefs.open(true, geometry, toPart);
    if (es != TsMe::eOk)
        return es;
    const auto* line = TsFwVirtualLine::cast(geometry.get());
    if (line == nullptr)
        return TsMe::eFail;
    // An unbounded line is kept as two points on it, the root and the root plus the direction:
    // root (1,2,0) with direction (1,0,0) gives (1,2,0) and (2,2,0). Unlike full circles, such a
    // line therefore does answer endPoints, with these two points.
    TsGePoint3d p1 = line->rootPoint(), p2 = p1 + line->direction();
    if (line->isBounded()) {
        p1 = line->startPoint();
        p2 = line->endPoint();
    }
    // The points are values by now, so the geometry can be closed before the state is stored and
    // dependents hear of it. The line pointer must not be used after this.
    geometry.release();
    return FwSketchResolve::refreshState(*this, std::make_unique<TsRfLineState>(toPart * p1, toPart * p2), quiet,
                                         changed);
}

int TsFwSketchLineRes::endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject*, TsRfContext* context)
{
    TsGeMatrix3d chainMove;
    int es = TsMe::eOk;
    const auto* state = freshState<TsRfLineState>(*this, mRefs.chain, context, chainMove, es);
    if (state == nullptr)
        return es;
    start = chainMove * state->point1();
    end = chainMove * state->point2();
    return TsMe::eOk;
}

// Gives the infinite line through the two points, where lineSeg gives only the stretch between
// them. On failure both leave the output as it was.
int TsFwSketchLineRes::lineAr(TsGeLine3d& out, TsRfContext* context)
{
    TsGePoint3d a, b;
    const int es = endPoints(a, b, nullptr, context);
    if (es == TsMe::eOk)
        out.set(a, b);
    return es;
}

int TsFwSketchLineRes::lineSeg(TsGeLineSeg3d& out, TsRfContext* context)
{
    TsGePoint3d a, b;
    const int es = endPoints(a, b, nullptr, context);
    if (es == TsMe::eOk)
        out.set(a, b);
    return es;
}

int TsFwSketchLineRes::geomObject(TsGeEntity3d*& out, TsRfContext* context)
{
    TsGeLineSeg3d seg;
    // heapCopy takes seg by reference and reads it in its body, after lineSeg has filled it, so
    // the order in which the arguments are evaluated does not matter. The arc and ellipse versions
    // rely on the same thing.
    return heapCopy(lineSeg(seg, context), seg, out);
}

int TsFwSketchLineRes::copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext*)
{
    return copyOf<TsRfLine>(*this, database, newId);
}

int TsFwSketchLineRes::displayRep(double, std::vector<TsGePoint3d*>& out)
{
    TsGePoint3d a, b;
    endPoints(a, b, nullptr, nullptr);
    out.push_back(heapPoint(a));
    out.push_back(heapPoint(b));
    return TsMe::eOk;
}

// Circle and arc

TsFwSketchCircArcRes::TsFwSketchCircArcRes(const DbRef<TsFwConstrainedSketch>& sketch,
                                           const DbRef<TsFwConstrainedCircle>& node, const FwCombineChain& chain)
    : TsFwSketchCurveRes(sketch, node.id(), chain)
{}

int TsFwSketchCircArcRes::make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                               const DbRef<TsFwConstrainedCircle>& node, const FwCombineChain& chain,
                               TsRfGeom* reference)
{
    if (reference == nullptr || reference->kind() != TsRfGeom::kCircArc)
        return TsMe::eFail;
    auto* resolver = new (std::nothrow) TsFwSketchCircArcRes(sketch, node, chain);
    auto state = std::unique_ptr<TsRfCircArcState>(new (std::nothrow) TsRfCircArcState);
    if (resolver == nullptr || state == nullptr) {
        delete resolver;
        return TsRf::eNoMemory;
    }
    return addAndBind(database, resolver, std::move(state), reference);
}

DbRef<TsFwConstrainedCircle> TsFwSketchCircArcRes::constrainedGeom() const
{
    return DbRef<TsFwConstrainedCircle>(mRefs.node.id());
}

int TsFwSketchCircArcRes::updateState(int& changed, const TsDbObject*, int, bool quiet, TsRfContext*)
{
    changed = 0;
    DbRef<TsFwVirtualGeometry> geometry;
    TsGeMatrix3d toPart;
    const int es = mRefs.open(true, geometry, toPart);
    if (es != TsMe::eOk)
        return es;
    const auto* circle = TsFwVirtualCircle::cast(geometry.get());
    if (circle == nullptr)
        return TsMe::eFail;
    // The radius is taken over as read while centre and normal are moved, which is right only as
    // long as the sketch-to-part matrix does not scale.
    const double r = circle->radius();
    const TsGePoint3d c = toPart * circle->centerPoint();
    TsGeVector3d n = circle->normal();
    n.transformBy(toPart);
    TsGeCircArc3d arc(c, n, r);
    if (circle->isBounded()) {
        // The start direction becomes the arc's reference vector, so the arc runs from 0 to the
        // angle between start and end, counted about the normal. With the centre at the origin and
        // the normal along z, start (2,0,0) and end (0,2,0) give 0 to pi/2; exchanged, they give 0
        // to 3pi/2.
        TsGeVector3d u = toPart * circle->startPoint() - c, v = toPart * circle->endPoint() - c;
        // An end point at the centre has no direction to normalize, so no arc can be built from
        // it.
        if (u.isZeroLength() || v.isZeroLength())
            return TsMe::eFail;
        u.normalize();
        v.normalize();
        arc.set(c, n, u, r, 0.0, u.angleTo(v, n));
    }
    geometry.release();
    return FwSketchResolve::refreshState(*this, std::make_unique<TsRfCircArcState>(arc), quiet, changed);
}

int TsFwSketchCircArcRes::arc(TsGeCircArc3d& out, TsRfContext* context)
{
    TsGeMatrix3d chainMove;
    int es = TsMe::eOk;
    const auto* state = freshState<TsRfCircArcState>(*this, mRefs.chain, context, chainMove, es);
    if (state == nullptr)
        return es;
    out = state->arc();
    out.transformBy(chainMove);
    return TsMe::eOk;
}

int TsFwSketchCircArcRes::endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject*, TsRfContext* context)
{
    // Asked before the arc is fetched, because a full circle's arc object would still answer with
    // a start and an end point, and those mean nothing in the sketch.
    if (isUnboundedCurve<TsFwConstrainedCircle>(mRefs.node.id()))
        return TsRf::eNoEndPoints;
    TsGeCircArc3d a;
    const int es = arc(a, context);
    if (es != TsMe::eOk)
        return es;
    start = a.startPoint();
    end = a.endPoint();
    return TsMe::eOk;
}

int TsFwSketchCircArcRes::geomObject(TsGeEntity3d*& out, TsRfContext* context)
{
    TsGeCircArc3d a;
    return heapCopy(arc(a, context), a, out);
}

int TsFwSketchCircArcRes::copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext*)
{
    return copyOf<TsRfCircArc>(*this, database, newId);
}

int TsFwSketchCircArcRes::displayRep(double, std::vector<TsGePoint3d*>& out)
{
    TsGeCircArc3d a;
    arc(a, nullptr);
    appendFitPoints(a, out);
    return TsMe::eOk;
}

// Ellipse

TsFwSketchEllipseRes::TsFwSketchEllipseRes(const DbRef<TsFwConstrainedSketch>& sketch,
                                           const DbRef<TsFwConstrainedEllipse>& node, const FwCombineChain& chain)
    : TsFwSketchCurveRes(sketch, node.id(), chain)
{}

int TsFwSketchEllipseRes::make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                               const DbRef<TsFwConstrainedEllipse>& node, const FwCombineChain& chain,
                               TsRfGeom* reference)
{
    if (reference == nullptr || reference->kind() != TsRfGeom::kEllipse)
        return TsMe::eFail;
    auto* resolver = new (std::nothrow) TsFwSketchEllipseRes(sketch, node, chain);
    auto state = std::unique_ptr<TsRfEllipseState>(new (std::nothrow) TsRfEllipseState);
    if (resolver == nullptr || state == nullptr) {
        delete resolver;
        return TsRf::eNoMemory;
    }
    return addAndBind(database, resolver, std::move(state), reference);
}

DbRef<TsFwConstrainedEllipse> TsFwSketchEllipseRes::constrainedGeom() const
{
    return DbRef<TsFwConstrainedEllipse>(mRefs.node.id());
}

int TsFwSketchEllipseRes::updateState(int& changed, const TsDbObject*, int, bool quiet, TsRfContext*)
{
    changed = 0;
    DbRef<TsFwVirtualGeometry> geometry;
    TsGeMatrix3d toPart;
    const int es = mRefs.open(true, geometry, toPart);
    if (es != TsMe::eOk)
        return es;
    const auto* ellipse = TsFwVirtualEllipse::cast(geometry.get());
    if (ellipse == nullptr)
        return TsMe::eFail;
    const TsGeVector3d n = ellipse->normal();
    TsGeVector3d a = ellipse->majorAxis();
    // The minor axis is built in sketch space and then moved like the major one, so both follow
    // the same matrix. With normal (0,0,1), major axis (4,0,0) and ratio 0.5 it is (0,2,0), and
    // the radii below become 4 and 2.
    TsGeVector3d b = n.crossProduct(a) * ellipse->radiusRatio();
    const TsGePoint3d c = toPart * ellipse->centerPoint();
    a.transformBy(toPart);
    b.transformBy(toPart);
    // Zero axes have no direction to normalize. A ratio of 0 ends here too, through the minor
    // axis.
    if (a.isZeroLength() || b.isZeroLength())
        return TsMe::eFail;
    TsGeEllipArc3d arc(c, a.normal(), b.normal(), a.length(), b.length());
    if (ellipse->isBounded()) {
        // Both parameters are taken while the arc is still the whole ellipse, before setAngles
        // cuts it down.
        const double s = arc.paramOf(toPart * ellipse->startPoint());
        double e = arc.paramOf(toPart * ellipse->endPoint());
        // The end must lie after the start, so an arc that crosses parameter 0 gets a full turn
        // added: start 3pi/2 and end pi/2 become 3pi/2 and 5pi/2, a sweep of pi. The small margin
        // makes ends that coincide but for rounding a full turn and not an empty arc.
        if (e <= s + 1e-12)
            e += 2.0 * M_PI;
        arc.setAngles(s, e);
    }
    geometry.release();
    return FwSketchResolve::refreshState(*this, std::make_unique<TsRfEllipseState>(arc), quiet, changed);
}

int TsFwSketchEllipseRes::ellipseArc(TsGeEllipArc3d& out, TsRfContext* context)
{
    TsGeMatrix3d chainMove;
    int es = TsMe::eOk;
    const auto* state = freshState<TsRfEllipseState>(*this, mRefs.chain, context, chainMove, es);
    if (state == nullptr)
        return es;
    // The ellipse is copied out and only the copy takes the chain's move, as with the arc.
    out = state->ellipse();
    out.transformBy(chainMove);
    return TsMe::eOk;
}

int TsFwSketchEllipseRes::endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject*, TsRfContext* context)
{
    // As with circles, a full ellipse is turned away before its state is brought up to date.
    if (isUnboundedCurve<TsFwConstrainedEllipse>(mRefs.node.id()))
        return TsRf::eNoEndPoints;
    TsGeEllipArc3d a;
    const int es = ellipseArc(a, context);
    if (es != TsMe::eOk)
        return es;
    start = a.startPoint();
    end = a.endPoint();
    return TsMe::eOk;
}

int TsFwSketchEllipseRes::geomObject(TsGeEntity3d*& out, TsRfContext* context)
{
    TsGeEllipArc3d a;
    return heapCopy(ellipseArc(a, context), a, out);
}

int TsFwSketchEllipseRes::copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext*)
{
    return copyOf<TsRfEllipse>(*this, database, newId);
}

int TsFwSketchEllipseRes::displayRep(double, std::vector<TsGePoint3d*>& out)
{
    TsGeEllipArc3d a;
    ellipseArc(a, nullptr);
    appendFitPoints(a, out);
    return TsMe::eOk;
}
