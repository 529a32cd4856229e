/*
 * Turns an axis of a part's sketch plane into a line and keeps that line as the resolver's state.
 * make, lineAr and attachReactor go through updateState, which reads the plane's transform again,
 * so they work from the plane as it is now. The state is in the part's own coordinates; lineAr
 * applies the combine chain on top of it, and geomObject wraps lineAr's result. attachReactor puts
 * a filter between the plane and a reactor and records both ids, which detachReactor clears again.
 * dwgOutFields and dwgInFields must keep the same field order.
 */
#include "sketch/TsFwPartSketchPlaneAxisRes.h"

#include "app/TsFwAppl.h"
#include "feature/work/TsFwDatumOrientedPlane.h"

#include <kd/TsRfFilterReactor.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeLine3d.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>

#include <new>

FW_DEFINE_DATABASE(TsFwPartSketchPlaneAxisRes, TsDbCurveRes, "TSRNPARTSKETCHPLANEAXISRES")

namespace {
// Files of drawings older than this have no combine chain.
const TsFwVersion kAxisChainFiled(2, 0, 0, 30);
// Upper limit for a chain count read from a drawing, so that a damaged count cannot start a huge
// read loop.
constexpr std::int32_t kMaxChain = 256;

// The axis in the plane's own coordinates, before the plane's transform. The axis byte is not
// range checked when it is read, so a value outside 1 to 3 can get here and takes the default
// branch.
TsGeVector3d unitAxis(std::uint8_t axis)
{
    switch (axis) {
    case TsFwPartSketchPlaneAxisRes::kXAxis:
        return {1, 0, 0};
    case TsFwPartSketchPlaneAxisRes::kYAxis:
        return {0, 1, 0};
    case TsFwPartSketchPlaneAxisRes::kZAxis:
        return {0, 0, 1};
    default:
        return {};
    }
}
} // namespace

// Keeps the plane by id only; methods that need the plane open it themselves for as long as they
// read it.
TsFwPartSketchPlaneAxisRes::TsFwPartSketchPlaneAxisRes(const TsDbObjectId& part,
                                                       const DbRef<TsFwDatumOrientedPlane>& plane,
                                                       SketchPlaneAxis axis, const FwCombineChain& chain)
    : TsDbCurveRes(part), mPlane(plane.id()), mAxis(axis), mChain(chain)
{}

int TsFwPartSketchPlaneAxisRes::make(TsDbDatabase* database, const DbRef<TsFwDatumOrientedPlane>& plane,
                                     const TsDbObjectId& part, SketchPlaneAxis axis, const FwCombineChain& chain,
                                     TsRfGeom* reference)
{
    // Only a line reference can hold this resolver, so any other kind is refused before anything
    // is allocated.
    if (reference == nullptr || reference->kind() != TsRfGeom::kLine)
        return TsMe::eFail;
    // Both allocations are tested together: deleting a null resolver does nothing, and the
    // unique_ptr frees the state by itself.
    auto* resolver = new (std::nothrow) TsFwPartSketchPlaneAxisRes(part, plane, axis, chain);
    auto state = std::unique_ptr<TsRfLineState>(new (std::nothrow) TsRfLineState);
    if (resolver == nullptr || state == nullptr) {
        delete resolver;
        return TsRf::eNoMemory;
    }
    resolver->setState(std::move(state));
    int changed = 0;
    // The line is worked out before the resolver joins the database, so a plane that is unloaded,
    // excluded or cannot be opened makes the call fail with nothing added.
    const int es = resolver->updateState(changed, nullptr, 0, true, nullptr);
    if (es != TsMe::eOk) {
        delete resolver;
        return es;
    }
    TsDbObjectId id;
    // Until this succeeds the resolver belongs to this function and must be deleted on failure.
    // Afterwards it belongs to the database and is reached through its id.
    if (TsDbGeomRes::addToDatabase(database, resolver, id) != TsMe::eOk) {
        delete resolver;
        return TsMe::eFail;
    }
    return reference->setResolver(id);
}

int TsFwPartSketchPlaneAxisRes::updateState(int& changed, const TsDbObject*, int, bool quiet, TsRfContext*)
{
    changed = 0;
    // Tested first, so that a plane in an unloaded xref gets its own status instead of the general
    // failure of an open that cannot work.
    if (mPlane.isUnloaded())
        return TsMe::eInUnloadedXref;
    TsGeMatrix3d t;
    {
        // The transform is copied out inside this block, so the plane is not held open while the
        // state is refreshed.
        DbRef<TsFwDatumOrientedPlane> plane(mPlane.id(), TsDb::kForRead);
        if (!plane.isOpen())
            return TsMe::eFail;
        if (plane->isExcluded())
            return TsRf::eExcluded;
        t = plane->getTransform();
    }
    // A vector takes only the rotation part of the transform, so moving the plane without turning
    // it leaves the line as it was. With a plane turned 90 degrees about Z, the Y axis (0, 1, 0)
    // becomes (-1, 0, 0), and the state is the line from (0, 0, 0) to (-1, 0, 0).
    TsGeVector3d direction = unitAxis(mAxis);
    direction.transformBy(t);
    const TsGePoint3d origin = TsGePoint3d::kOrigin;
    return FwSketchResolve::refreshState(*this, std::make_unique<TsRfLineState>(origin, origin + direction), quiet,
                                         changed);
}

int TsFwPartSketchPlaneAxisRes::endPoints(TsGePoint3d&, TsGePoint3d&, const TsDbObject*, TsRfContext*)
{
    return TsRf::eNoEndPoints;
}

// Refreshes the state first, then moves its two points by the combine chain. The state itself
// stays without the chain: with points (0, 0, 0) and (1, 0, 0) and a chain that shifts by (5, 0,
// 0), the line runs through (5, 0, 0) and (6, 0, 0). `out` is set only on success.
int TsFwPartSketchPlaneAxisRes::lineAr(TsGeLine3d& out, TsRfContext* context)
{
    int changed = 0;
    const int es = updateState(changed, nullptr, 0, false, context);
    if (es != TsMe::eOk)
        return es;
    const auto* state = dynamic_cast<const TsRfLineState*>(this->state());
    TsGeMatrix3d chainMove;
    if (state == nullptr || FwSketchResolve::chainTransform(mChain, chainMove) != TsMe::eOk)
        return TsMe::eFail;
    out.set(chainMove * state->point1(), chainMove * state->point2());
    return TsMe::eOk;
}

// Checks everything that can refuse the attachment before it creates the filter. The resolver's
// own ids change only at the end, so a failure on the way leaves them as they were.
int TsFwPartSketchPlaneAxisRes::attachReactor(const TsDbObjectId& reactor, TsRfContext* context)
{
    if (mPlane.isNull() && !mPlane.isUnloaded())
        return TsMe::eFail;
    bool active = true;
    {
        TsRfReactor* r = nullptr;
        if (tsdbOpenObject(r, reactor, TsDb::kForRead) != Tsrn::eOk || r == nullptr)
            return TsMe::eFail;
        active = r->activeNotification();
        r->close();
    }
    // An unloaded plane would make updateState fail, so the refresh is skipped for it. It is also
    // skipped for a reactor without active notification.
    if (!mPlane.isUnloaded() && active) {
        int changed = 0;
        const int es = updateState(changed, nullptr, 0, false, context);
        if (es != TsMe::eOk)
            return es;
    }
    if (!adjusterId().isNull()) {
        TsRfInsAdjuster* adjuster = nullptr;
        if (tsdbOpenObject(adjuster, adjusterId(), TsDb::kForRead) != Tsrn::eOk || adjuster == nullptr)
            return TsMe::eFail;
        const int es = adjuster->checkAttach();
        adjuster->close();
        if (es != TsMe::eOk)
            return es;
    }
    auto* filter = new (std::nothrow) TsRfFilterReactor;
    if (filter == nullptr)
        return TsRf::eNoMemory;
    if (!active)
        filter->setActiveNotification(false);
    filter->setReactorId(reactor);
    filter->setOwningResolver(objectId());
    TsDbObjectId filterId;
    // A filter the database did not take is still owned here and is deleted. Once added it may
    // only be erased and closed, as the failed attach below does.
    if (database() == nullptr || database()->addTsDbObject(filterId, filter) != Tsrn::eOk) {
        delete filter;
        return TsMe::eFail;
    }
    if (filter->attach(mPlane.id()) != Tsrn::eOk) {
        filter->erase();
        filter->close();
        return TsMe::eFail;
    }
    filter->close();
    assertWriteEnabled();
    setReactorId(reactor);
    mFilter = filterId;
    return TsMe::eOk;
}

// Does nothing when no reactor is recorded, so it can be called twice. Both ids are cleared even
// if the filter can no longer be opened.
int TsFwPartSketchPlaneAxisRes::detachReactor()
{
    if (reactorId().isNull())
        return TsMe::eOk;
    TsRfFilterReactor* filter = nullptr;
    if (tsdbOpenObject(filter, mFilter, TsDb::kForWrite) == Tsrn::eOk && filter != nullptr) {
        filter->detach(mPlane.id());
        filter->erase();
        filter->close();
    }
    assertWriteEnabled();
    setReactorId(TsDbObjectId());
    mFilter = TsDbObjectId();
    return TsMe::eOk;
}

int TsFwPartSketchPlaneAxisRes::getEntity(TsDbObjectId& entity, int& count,
                                          std::vector<std::vector<TsDbObjectId>>*& paths, int& flag)
{
    const int valid = isValid();
    if (valid != TsMe::eOk)
        return valid;
    if (!mPlane.isNull()) {
        DbRef<TsFwDatumOrientedPlane> plane(mPlane.id(), TsDb::kForRead);
        if (plane.isOpen())
            entity = plane->datumDisplay().id();
    }
    // There is one path, holding just the plane's datum display. The vector is newly allocated and
    // no pointer to it is kept here, so it passes to the caller.
    count = 1;
    paths = new std::vector<std::vector<TsDbObjectId>>{{entity}};
    flag = 1;
    return entityId().isNull() ? TsMe::eFail : TsMe::eOk;
}

// Reports the plane only when no part is asked for or when the plane belongs to the part asked
// for. The chain's ids are added in both cases, but a null plane adds nothing at all.
int TsFwPartSketchPlaneAxisRes::getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out)
{
    if (mPlane.isNull())
        return TsMe::eOk;
    TsDbObjectId planePart;
    {
        DbRef<TsFwDatumOrientedPlane> plane(mPlane.id(), TsDb::kForRead);
        if (plane.isOpen())
            planePart = plane->partId();
    }
    if (forId.isNull() || forId == planePart)
        out.push_back(mPlane.id());
    out.insert(out.end(), mChain.begin(), mChain.end());
    return TsMe::eOk;
}

int TsFwPartSketchPlaneAxisRes::geomObject(TsGeEntity3d*& out, TsRfContext* context)
{
    out = nullptr;
    TsGeLine3d line;
    const int es = lineAr(line, context);
    if (es != TsMe::eOk)
        return es;
    // A new line handed over to the caller; on failure `out` stays null.
    out = new TsGeLine3d(line);
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwPartSketchPlaneAxisRes::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                        int isPrimary) const
{
    const Tsrn::ErrorStatus es = DbUtil::deepCloneSelf(this, owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk)
        return es;
    if (clone != nullptr)
        clone->close();
    return TsDbCurveRes::deepClone(owner, clone, idMap, isPrimary);
}

// Builds a second resolver through make from the same plane, part, axis and chain, then copies the
// adjuster, which make does not know about. The reactor and its filter are not carried over.
int TsFwPartSketchPlaneAxisRes::copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext*)
{
    TsRfLine reference;
    const int es = make(database, mPlane, entityId(), mAxis, mChain, &reference);
    if (es != TsMe::eOk)
        return es;
    newId = reference.getResolver();
    TsDbObject* copy = nullptr;
    if (tsdbOpenObject(copy, newId, TsDb::kForWrite) != Tsrn::eOk || copy == nullptr)
        return TsRf::eNullReference;
    auto* axis = TsFwPartSketchPlaneAxisRes::cast(copy);
    const int copied = axis != nullptr ? axis->copyAdjuster(*this) : TsRf::eNullReference;
    copy->close();
    return copied;
}

int TsFwPartSketchPlaneAxisRes::isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const
{
    equivalent = 0;
    const auto* o = TsFwPartSketchPlaneAxisRes::cast(other);
    if (o == nullptr)
        return TsMe::eOk;
    // An unloaded plane still has an identity to compare, so only a plane that is null without
    // being unloaded is an error. A resolver of another class is simply not equivalent.
    if ((mPlane.isNull() && !mPlane.isUnloaded()) || (o->mPlane.isNull() && !o->mPlane.isUnloaded()))
        return TsRf::eNullReference;
    // The axis is not compared: the axes of one plane are one target.
    equivalent = entityId() == o->entityId() && mPlane.id() == o->mPlane.id() ? 1 : 0;
    return TsMe::eOk;
}

// Writes the base fields, plane, axis byte, chain count and chain ids, in the order dwgInFields
// reads them. The filter id is left out.
Tsrn::ErrorStatus TsFwPartSketchPlaneAxisRes::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbCurveRes::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mPlane.id());
    filer->writeUInt8(mAxis);
    filer->writeInt32(static_cast<std::int32_t>(mChain.size()));
    for (const TsDbObjectId& id : mChain)
        filer->writeSoftPointerId(id);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPartSketchPlaneAxisRes::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbCurveRes::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId plane;
    std::uint8_t axis = 0;
    filer->readSoftPointerId(&plane);
    filer->readUInt8(&axis);
    // Checked before the members are assigned, so a failed read does not replace the plane or the
    // axis.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mPlane = DbRef<TsFwDatumOrientedPlane>(TsDbObjectId(plane));
    mAxis = static_cast<SketchPlaneAxis>(axis);
    mChain.clear();
    // Only a drawing file can lack the chain. Other filers, such as undo, carry what dwgOutFields
    // writes today, so they are read in full whatever the drawing's version.
    if (filer->filerType() == TsDb::kFileFiler && TsFwAppl::getDatabaseVersion(filer->database()) < kAxisChainFiled)
        return Tsrn::eOk;
    std::int32_t count = 0;
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A count of 0 is a valid empty chain and 256 is the largest accepted.
    if (count < 0 || count > kMaxChain)
        return Tsrn::eInvalidInput;
    for (std::int32_t i = 0; i < count; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        mChain.push_back(TsDbObjectId(id));
    }
    return filer->filerStatus();
}
