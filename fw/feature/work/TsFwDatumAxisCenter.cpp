/*
 * Places a work axis on the centre line of a cone or torus surface and follows that surface
 * through a dependency node. make creates the axis and setFromTraits names the face, connects the
 * node as input and takes the first line. Later computes run the base class and then readAxis,
 * which fetches the surface again. The last line read is kept in mLine, and placedAxis answers
 * from it without opening the node.
 */
#include "feature/work/TsFwDatumAxisCenter.h"

#include "depid/TsFwBodyId.h"
#include "depid/TsFwSurfGeomId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/work/FwAxisLine.h"
#include "feature/work/TsFwDatumAxisTraits.h"
#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwDatumAxisCenter, TsFwDatumAxis, "FWDATUMAXISCENTER")


TsFwDatumAxisCenter::TsFwDatumAxisCenter(const DbRef__TsFwPart& part) : TsFwDatumAxis(part, 0, 0) {}

Fw::Status TsFwDatumAxisCenter::centreLineOf(const surface& s, straight& line)
{
    // A cylinder has no case of its own and comes in as cone_type. Any other type leaves `line`
    // untouched.
    switch (s.type()) {
    case cone_type: {
        const auto& c = static_cast<const cone&>(s);
        line = straight(c.base.centre, c.base.normal);
        return Fw::eOk;
    }
    case torus_type: {
        const auto& t = static_cast<const torus&>(s);
        line = straight(t.centre, t.normal);
        return Fw::eOk;
    }
    default:
        return Fw::eGenericError;
    }
}

Fw::Status TsFwDatumAxisCenter::make(DbRef__TsFwDatumAxisCenter& axis, TsFwDatumAxisTraits& traits)
{
    auto* made = new (std::nothrow) TsFwDatumAxisCenter(traits.getPart());
    if (made == nullptr)
        return Fw::eGenericError;
    // Until the database has taken the object it is still ours to delete; after that it has to be
    // erased and closed instead.
    if (made->addToDatabase(1, nullptr, 1) == nullptr) {
        delete made;
        return Fw::eGenericError;
    }
    const TsDbObjectId id = made->objectId();
    const Fw::Status st = made->setFromTraits(traits);
    if (st != Fw::eOk) {
        // Nothing of a failed creation stays in the drawing.
        DbRef<TsFwSurfGeomId> surfaceId(made->mSurface.id(), TsDb::kForWrite);
        // The id may never have been made, for instance when the face had no centre line; the open
        // then fails and there is nothing to erase.
        if (surfaceId.isOpen())
            surfaceId->erase();
        made->erase();
        made->close();
        return st;
    }
    made->close();
    axis = DbRef__TsFwDatumAxisCenter(id);
    return Fw::eOk;
}

Fw::Status TsFwDatumAxisCenter::setFromTraits(const TsFwDatumAxisTraits& traits)
{
    FACE* face = traits.faceForAxis();
    straight line;
    // The face is tested before any node is created, so an unsuitable one fails without leaving an
    // id to remove.
    if (face == nullptr || face->geometry() == nullptr || centreLineOf(face->geometry()->equation(), line) != Fw::eOk)
        return Fw::eGenericError;
    DbRef__TsFwBodyId bodyId;
    {
        // The block limits the read-open of the part to this lookup; just the body id is carried
        // out of it.
        DbRef<TsFwPart> part(traits.getPart().id(), TsDb::kForRead);
        if (!part.isOpen() || part->bodyId().isNull())
            return Fw::eGenericError;
        bodyId = DbRef__TsFwBodyId(part->bodyId().id());
    }
    assertWriteEnabled();
    auto* surfaceId = new (std::nothrow) TsFwSurfGeomId(bodyId, face);
    if (surfaceId == nullptr)
        return Fw::eGenericError;
    if (surfaceId->addToDatabase(1, database(), 1, nullptr) == nullptr) {
        delete surfaceId;
        return Fw::eGenericError;
    }
    // Stored before the steps that can still fail, because make finds the node to erase through
    // this member.
    mSurface = DbRef<TsFwSurfGeomId>(surfaceId->objectId());
    // A new id computes at once only in a stable model; the axis needs its target now.
    surfaceId->compute(TsFwComputeAsNormalContext());
    // Closed before readAxis, which opens the same node for reading.
    surfaceId->close();
    const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(mSurface.id()));
    return st != Fw::eOk ? st : readAxis();
}

Fw::Status TsFwDatumAxisCenter::readAxis()
{
    std::unique_ptr<surface> s;
    {
        DbRef<TsFwSurfGeomId> id(mSurface.id(), TsDb::kForRead);
        if (!id.isOpen())
            return Fw::eGenericError;
        const Fw::Status st = id->getTarget(s);
        // Several faces carrying the name still share one centre line only by
        // chance: the axis keeps what it had.
        if (st != Fw::eOk)
            return st;
    }
    straight line;
    // The name may now lead to a surface of another type. The compute then reports 5000 while
    // mLine keeps the last good line.
    if (s == nullptr || centreLineOf(*s, line) != Fw::eOk)
        return Fw::eGenericError;
    // Write access is asked for once there is a line to store, so the failures above change
    // nothing.
    assertWriteEnabled();
    mLine.root = line.root_point;
    mLine.direction = line.direction;
    return Fw::eOk;
}

bool TsFwDatumAxisCenter::placedAxis(straight& axis) const
{
    assertReadEnabled();
    // Before the first successful read the direction is zero, so this answers false.
    return mLine.get(axis);
}

Fw::Status TsFwDatumAxisCenter::compute(const TsFwComputeContext& context)
{
    const Fw::Status st = TsFwDatumAxis::compute(context);
    // The base class's failure is passed on and the surface is not read.
    return st != Fw::eOk ? st : readAxis();
}

int TsFwDatumAxisCenter::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwDatumAxis::replicateFrom(source, resolver);
    const auto* axis = TsFwDatumAxisCenter::cast(&source);
    if (st != TsMe::eOk || axis == nullptr)
        return st;
    const TsDbObjectId from = axis->mSurface.id();
    // The resolver gives the input the copy should refer to. Without a resolver, or for a null id,
    // the source's own id is taken over.
    mSurface = DbRef<TsFwSurfGeomId>(
        resolver != nullptr && !from.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(from)).id() : from);
    // Copied as well, so the replica has a placement before its first compute.
    mLine = axis->mLine;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDatumAxisCenter::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwAxisLine::filesGeometry(filer))
        return es;
    // The id goes before the line; dwgInFields reads them in this order.
    filer->writeSoftPointerId(mSurface.id());
    mLine.write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumAxisCenter::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgInFields(filer);
    if (es != Tsrn::eOk || !FwAxisLine::filesGeometry(filer))
        return es;
    TsDbObjectId surfaceId;
    filer->readObjectId(&surfaceId);
    FwAxisLine line;
    if (!FwAxisLine::read(filer, line))
        return filer->filerStatus();
    // Both members are set together after the line was read, so a failed read does not pair a new
    // id with an old line.
    mSurface = DbRef<TsFwSurfGeomId>(surfaceId);
    mLine = line;
    return Tsrn::eOk;
}
