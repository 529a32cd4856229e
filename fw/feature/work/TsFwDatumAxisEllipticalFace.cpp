/*
 * Places a work axis at the centre of an elliptical edge, along the normal of a planar face beside
 * it. make tests the edge, creates the axis and lets bindEdge name the edge and the face by two
 * dependency nodes, which become the axis's inputs. Each compute reads both nodes again through
 * readAxis and stores centre and normal together in mLine. placedAxis answers from that stored
 * line, so it outlasts a compute in which either node has no target.
 */
#include "feature/work/TsFwDatumAxisEllipticalFace.h"

#include "depid/TsFwBodyId.h"
#include "depid/TsFwEllipseRefId.h"
#include "depid/TsFwPlaneId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwDatumAxisEllipticalFace, TsFwDatumAxis, "FWDATUMAXISELLIPTICALFACE")

namespace {
// A null coedge, or one without a loop, gives null, which planeOf accepts in turn.
FACE* faceOf(const COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// Null for a face without geometry or on a surface that is not a plane; otherwise the plane
// belongs to the face's geometry and lives no longer than it.
const plane* planeOf(const FACE* f)
{
    if (f == nullptr || f->geometry() == nullptr || f->geometry()->equation().type() != plane_type)
        return nullptr;
    return &static_cast<const plane&>(f->geometry()->equation());
}

// An id that cannot be opened is passed over, so make can call this for nodes that were never
// created.
void eraseNode(const TsDbObjectId& id)
{
    DbRef<TsFwDepNode> node(id, TsDb::kForWrite);
    if (node.isOpen())
        node->erase();
}
} // namespace

TsFwDatumAxisEllipticalFace::TsFwDatumAxisEllipticalFace(const DbRef__TsFwPart& part, int flag1, int flag2)
    : TsFwDatumAxis(part, 0, 0), mFlags((flag1 != 0 ? 1 : 0) | (flag2 != 0 ? 2 : 0))
{}

// `line` and `face` are written at the end, after every test has passed.
Fw::Status TsFwDatumAxisEllipticalFace::getAxisFromEdge(EDGE* edge, straight& line, FACE*& face)
{
    if (edge == nullptr || edge->geometry() == nullptr || edge->geometry()->equation().type() != ellipse_type)
        return Fw::eGenericError;
    // Exactly two faces meet at a manifold edge: the coedge and its partner,
    // which has the first as its own partner.
    const COEDGE* first = edge->coedge();
    const COEDGE* second = first != nullptr ? first->partner() : nullptr;
    // An edge with one coedge has no partner, or is its own, and is refused. With three coedges in
    // a ring, a to b to c to a, the partner of b is c and not a, so that edge is refused as well.
    if (second == nullptr || second == first || second->partner() != first)
        return Fw::eGenericError;
    FACE* planar = nullptr;
    // When both faces are planar, the one of the edge's first coedge is taken.
    for (FACE* f : {faceOf(first), faceOf(second)})
        if (planar == nullptr && planeOf(f) != nullptr)
            planar = f;
    if (planar == nullptr)
        return Fw::eGenericError;
    const auto& e = static_cast<const ellipse&>(edge->geometry()->equation());
    const plane& p = *planeOf(planar);
    // A reversed face points against its surface: a plane normal of (0,0,1) gives an axis along
    // (0,0,-1).
    const unit_vector normal = planar->sense() == REVERSED ? -p.normal : p.normal;
    line = straight(e.centre, normal);
    face = planar;
    return Fw::eOk;
}

Fw::Status TsFwDatumAxisEllipticalFace::make(DbRef__TsFwDatumAxisEllipticalFace& axis, const DbRef__TsFwPart& part,
                                             EDGE* edge, int flag1, int flag2)
{
    straight line;
    FACE* face = nullptr;
    // The edge is tested before anything is created. The line found here is not stored; the face
    // goes on to bindEdge, and the axis gets its line from the nodes.
    if (getAxisFromEdge(edge, line, face) != Fw::eOk)
        return Fw::eGenericError;
    auto* made = new (std::nothrow) TsFwDatumAxisEllipticalFace(part, flag1, flag2);
    if (made == nullptr)
        return Fw::eGenericError;
    if (made->addToDatabase(1, nullptr, 1) == nullptr) {
        delete made;
        return Fw::eGenericError;
    }
    const TsDbObjectId id = made->objectId();
    // From here the axis is in the database, so a failure has to erase it and its nodes; deleting
    // is right just for an object that was never added.
    if (made->bindEdge(edge, face) != Fw::eOk) {
        // Nothing of a failed creation stays in the drawing.
        eraseNode(made->mEllipse.id());
        eraseNode(made->mPlane.id());
        made->erase();
        made->close();
        return Fw::eGenericError;
    }
    made->close();
    axis = DbRef__TsFwDatumAxisEllipticalFace(id);
    return Fw::eOk;
}

// Makes and computes the two nodes, connects both as inputs and reads the first line. It does not
// clean up after a failure: make erases whatever mEllipse and mPlane refer to by then.
Fw::Status TsFwDatumAxisEllipticalFace::bindEdge(EDGE* edge, FACE* face)
{
    DbRef__TsFwBodyId bodyId;
    {
        DbRef<TsFwPart> part(this->part().id(), TsDb::kForRead);
        if (!part.isOpen() || part->bodyId().isNull())
            return Fw::eGenericError;
        // Both nodes are made on this one body id, so the edge and the face are looked up in the
        // same body.
        bodyId = DbRef__TsFwBodyId(part->bodyId().id());
    }
    assertWriteEnabled();
    auto* ellipseId = new (std::nothrow) TsFwEllipseRefId(bodyId, edge);
    if (ellipseId == nullptr)
        return Fw::eGenericError;
    if (ellipseId->addToDatabase(1, database(), 1, nullptr) == nullptr) {
        delete ellipseId;
        return Fw::eGenericError;
    }
    // Set before the later steps, so that make can find this node if one of them fails.
    mEllipse = DbRef<TsFwEllipseRefId>(ellipseId->objectId());
    // New ids compute at once only in a stable model; the axis needs their targets now.
    ellipseId->compute(TsFwComputeAsNormalContext());
    // Closed here because readAxis opens the node again for reading.
    ellipseId->close();
    if (TsFwPlaneId::make(mPlane, bodyId, face) != Fw::eOk)
        return Fw::eGenericError;
    {
        // Opened for write to compute it; the block ends this before readAxis opens the same node.
        DbRef<TsFwPlaneId> planeId(mPlane.id(), TsDb::kForWrite);
        if (!planeId.isOpen())
            return Fw::eGenericError;
        planeId->compute(TsFwComputeAsNormalContext());
    }
    // The plane is connected only if the ellipse was, and one failure fails the whole binding.
    if (connectDepNode(DbRef__TsFwDepNode(mEllipse.id())) != Fw::eOk ||
        connectDepNode(DbRef__TsFwDepNode(mPlane.id())) != Fw::eOk)
        return Fw::eGenericError;
    return readAxis();
}

Fw::Status TsFwDatumAxisEllipticalFace::readAxis()
{
    ellipse e;
    plane p;
    {
        // Both nodes must open and both targets must be had before mLine changes, so a new centre
        // is never combined with an old normal.
        DbRef<TsFwEllipseRefId> ellipseId(mEllipse.id(), TsDb::kForRead);
        DbRef<TsFwPlaneId> planeId(mPlane.id(), TsDb::kForRead);
        if (!ellipseId.isOpen() || !planeId.isOpen())
            return Fw::eGenericError;
        Fw::Status st = ellipseId->getTarget(e, 0);
        // The plane is not asked for after the ellipse failed, so the status returned is that of
        // the first failure.
        if (st == Fw::eOk)
            st = planeId->getTarget(p);
        if (st != Fw::eOk)
            return st;
        // A good status alone is not enough: the id must also report a plane before `p` is used.
        if (!planeId->hasPlane())
            return Fw::eGenericError;
    }
    assertWriteEnabled();
    mLine.root = e.centre;
    mLine.direction = p.normal;
    return Fw::eOk;
}

bool TsFwDatumAxisEllipticalFace::placedAxis(straight& axis) const
{
    assertReadEnabled();
    // False until a first read has given the line a direction.
    return mLine.get(axis);
}

Fw::Status TsFwDatumAxisEllipticalFace::compute(const TsFwComputeContext& context)
{
    const Fw::Status st = TsFwDatumAxis::compute(context);
    // A failed read is reported as the compute's status, while the line from the last good one
    // stays in use.
    return st != Fw::eOk ? st : readAxis();
}

int TsFwDatumAxisEllipticalFace::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwDatumAxis::replicateFrom(source, resolver);
    const auto* axis = TsFwDatumAxisEllipticalFace::cast(&source);
    if (st != TsMe::eOk || axis == nullptr)
        return st;
    // Shared by both inputs: the resolver supplies the id the copy should use, and a null id or a
    // missing resolver leaves the source's id as it is.
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    mEllipse = DbRef<TsFwEllipseRefId>(input(axis->mEllipse.id()));
    mPlane = DbRef<TsFwPlaneId>(input(axis->mPlane.id()));
    mFlags = axis->mFlags;
    // Gives the copy a placement at once, without waiting for a compute.
    mLine = axis->mLine;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDatumAxisEllipticalFace::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwAxisLine::filesGeometry(filer))
        return es;
    filer->writeSoftPointerId(mEllipse.id());
    filer->writeSoftPointerId(mPlane.id());
    // The constructor hands zeros to the base class and keeps its flags here: flag1 as bit 1 and
    // flag2 as bit 2, so flag2 alone is filed as 2.
    filer->writeInt32(mFlags);
    mLine.write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumAxisEllipticalFace::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgInFields(filer);
    if (es != Tsrn::eOk || !FwAxisLine::filesGeometry(filer))
        return es;
    // Read in the order of dwgOutFields: ellipse id, plane id, flags, line. Locals take the
    // values, and the members change together once the line has been read.
    TsDbObjectId ellipseId, planeId;
    std::int32_t flags = 0;
    filer->readObjectId(&ellipseId);
    filer->readObjectId(&planeId);
    filer->readInt32(&flags);
    FwAxisLine line;
    if (!FwAxisLine::read(filer, line))
        return filer->filerStatus();
    mEllipse = DbRef<TsFwEllipseRefId>(ellipseId);
    mPlane = DbRef<TsFwPlaneId>(planeId);
    mFlags = flags;
    mLine = line;
    return Tsrn::eOk;
}
