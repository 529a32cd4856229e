/*
 * Ties one segment of a polyline to its container and two vertex records, and moves geometry
 * between them and the sketch. initCache refreshes those records, then builds the line or arc from
 * the vertex positions and, for an arc, the start bulge. commitUpdate runs the other way:
 * setVertices puts the solved ends into the vertex records, then container and vertices are told
 * to write. The template holds what both kinds share, and creating, erasing and finding the entity
 * go through the container.
 */
#include "sketch/TsFwVirtualPlineTsrn.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/GroupMembers.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeVector2d.h>

#include <cmath>
#include <memory>
#include <numbers>

FW_DEFINE_DATABASE(TsFwVirtualLinePlineTsrn, TsFwVirtualBoundedLine, "TSRNPLLINETSRN")
FW_DEFINE_DATABASE(TsFwVirtualArcPlineTsrn, TsFwVirtualArc, "TSRNPLARCTSRN")

namespace {
// Segments filed before containers existed carry only their ids.
const TsFwVersion kReferencesFrom(1, 2, 0, 15);

// Opens a record for the life of the returned pointer, null when the id is null or the open fails.
// The deleter closes the object instead of deleting it, because the database owns it. In an if
// statement the record stays open until that statement ends.
template <class T>
std::unique_ptr<T, void (*)(T*)> openFor(const TsDbObjectId& id, TsDb::OpenMode mode)
{
    T* obj = nullptr;
    if (id.isNull() || tsdbOpenObject(obj, id, mode) != Tsrn::eOk)
        obj = nullptr;
    return std::unique_ptr<T, void (*)(T*)>(obj, [](T* o) {
        if (o)
            o->close();
    });
}

TsGePoint3d flat(const TsGePoint3d& p) { return TsGePoint3d(p.x, p.y, 0.0); }
TsGeVector3d thirdColumn(const TsGeMatrix3d& m) { return TsGeVector3d(m(0, 2), m(1, 2), m(2, 2)); }

// The copy of the source container, null when it was not copied.
TsDbObjectId lookupReplicatedContainer(SketchResolverDb* resolver, const TsDbObjectId& c)
{
    if (resolver == nullptr || c.isNull())
        return TsDbObjectId();
    return resolver->newNode(c);
}

// The copy of a vertex: the vertex at the same index of the copied container.
TsDbObjectId lookupReplicatedVertex(SketchResolverDb* resolver, const TsDbObjectId& c, const TsDbObjectId& v)
{
    const TsDbObjectId copied = lookupReplicatedContainer(resolver, c);
    if (copied.isNull())
        return TsDbObjectId();
    std::vector<TsDbObjectId> from, to;
    if (auto src = openFor<TsFwVirtualContainer>(c, TsDb::kForRead))
        src->virtualVertices(from);
    if (auto dst = openFor<TsFwVirtualContainer>(copied, TsDb::kForRead))
        dst->virtualVertices(to);
    // Relies on both containers listing their vertices in the same order: the source vertex at
    // index 2 maps to index 2 of the copy. A vertex that is not listed, or a shorter list in the
    // copy, gives a null id.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] == v)
            return i < to.size() ? to[i] : TsDbObjectId();
    return TsDbObjectId();
}
} // namespace

// --- shared part -------------------------------------------------------------------

template <class Base>
void TsFwPlineSegment<Base>::setPlineVertex(const TsDbObjectId& container, const TsDbObjectId& start,
                                            const TsDbObjectId& end)
{
    mContainer = container;
    mStartVertex = start;
    mEndVertex = end;
}

template <class Base>
void TsFwPlineSegment<Base>::getVertexId(TsDbObjectId& start, TsDbObjectId& end) const
{
    start = FwHostBinding::entityId(mStartId);
    end = FwHostBinding::entityId(mEndId);
}

template <class Base>
int TsFwPlineSegment<Base>::matchingVirtualVertex(const TsDbObjectId& a, const TsDbObjectId& b) const
{
    return ((a == mStartVertex && b == mEndVertex) || (a == mEndVertex && b == mStartVertex)) ? 1 : 0;
}

template <class Base>
bool TsFwPlineSegment<Base>::containerExists() const
{
    auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForRead);
    return c && c->existsAsEntity();
}

template <class Base>
const TsFwGeometryID& TsFwPlineSegment<Base>::getGeometryID() const
{
    // A segment without a container answers with its start vertex id. Otherwise the polyline id is
    // looked up afresh and kept in the mutable member so that a reference can be returned; the
    // next call overwrites what that reference shows.
    if (mContainer.isNull())
        return mStartId;
    mPlineId = TsFwTdsID();
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite); c && c->existsAsEntity()) {
        DbRef<TsDbEntity> e;
        TdsName name;
        if (c->sketchEntity(e) == Fw::eOk && !e.isNull() && tsdbGetTdsName(name, e.id()) == Tsrn::eOk)
            mPlineId = TsFwTdsID(name);
    }
    return mPlineId;
}

template <class Base>
void TsFwPlineSegment<Base>::getContainer(std::vector<TsDbObjectId>& set) const
{
    // Without a container the stored polyline id is the link to the entity; when it resolves to
    // nothing the set is left as it was.
    if (mContainer.isNull()) {
        const TsDbObjectId id = FwHostBinding::entityId(mPlineId);
        if (!id.isNull())
            set.push_back(id);
        return;
    }
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite)) {
        DbRef<TsDbEntity> e;
        if (c->sketchEntity(e) == Fw::eOk && !e.isNull())
            set.push_back(e.id());
    }
}

template <class Base>
void TsFwPlineSegment<Base>::blank()
{
    this->assertWriteEnabled();
    sketchErase();
}

template <class Base>
void TsFwPlineSegment<Base>::unblank()
{
    this->assertWriteEnabled();
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite))
        c->unblank();
}

template <class Base>
Fw::Status TsFwPlineSegment<Base>::sketchCreate(const TsDbObjectId& owner)
{
    this->assertWriteEnabled();
    // Once the polyline exists the call does nothing, so several segments of one polyline can be
    // asked in turn.
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite); c && !c->existsAsEntity())
        c->sketchCreate(owner);
    return Fw::eOk;
}

template <class Base>
Fw::Status TsFwPlineSegment<Base>::sketchErase()
{
    this->assertWriteEnabled();
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite); c && c->existsAsEntity())
        c->erasePline();
    return Fw::eOk;
}

template <class Base>
Fw::Status TsFwPlineSegment<Base>::sketchEntity(DbRef<TsDbEntity>& out)
{
    auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite);
    if (!c || !c->existsAsEntity()) {
        // Emptied so that the caller cannot go on with an entity left in out from an earlier call.
        out = DbRef<TsDbEntity>();
        return static_cast<Fw::Status>(5034);
    }
    return c->sketchEntity(out);
}

template <class Base>
void TsFwPlineSegment<Base>::testConstruction()
{
    auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite);
    if (!c || !c->existsAsEntity())
        return;
    DbRef<TsDbEntity> e;
    if (c->sketchEntity(e) != Fw::eOk || e.isNull())
        return;
    const TsDbObjectId id = e.id();
    e = DbRef<TsDbEntity>();
    if (auto entity = openFor<TsDbEntity>(id, TsDb::kForRead))
        mFlags |= testConstructionLinetype(entity.get());
}

template <class Base>
bool TsFwPlineSegment<Base>::readVertices(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (mContainer.isNull() || mStartVertex.isNull() || mEndVertex.isNull())
        return false;
    // Each record is closed at the end of its if, so initCache can open the vertices again. One
    // that fails to open is passed over: true means the three ids are set, and the caller still
    // tests its own opens.
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite))
        c->initCache(a, b);
    if (auto v = openFor<TsFwVirtualVertex>(mStartVertex, TsDb::kForWrite))
        v->initCache(a, b);
    if (auto v = openFor<TsFwVirtualVertex>(mEndVertex, TsDb::kForWrite))
        v->initCache(a, b);
    return true;
}

template <class Base>
int TsFwPlineSegment<Base>::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite)) {
        DbRef<TsDbEntity> e;
        c->sketchEntity(e);
        // An entity that may not be updated is left alone. The early exits return 1 too, so the
        // result does not tell whether anything was written.
        if (!e.isNull() && isHostEntityUpdatable(e.id()) == 0)
            return 1;
    }
    if (TsFwEditorReactor::dcAcrossDatabases() != 0)
        return 1;
    if (mContainer.isNull() || mStartVertex.isNull() || mEndVertex.isNull())
        return 1;
    // Must come before the writes below: the vertices would otherwise commit the positions they
    // held before the solve. setVertices has closed both records by the time they are opened here.
    setVertices(a, b);
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite))
        c->commitUpdate(a, b);
    if (auto v = openFor<TsFwVirtualVertex>(mStartVertex, TsDb::kForRead))
        v->commitUpdate(a, b);
    if (auto v = openFor<TsFwVirtualVertex>(mEndVertex, TsDb::kForRead))
        v->commitUpdate(a, b);
    return 1;
}

template <class Base>
bool TsFwPlineSegment<Base>::auditNode()
{
    // A null container counts as broken. That includes a record filed before containers, whose
    // references dwgInFields empties, until setPlineVertex binds it.
    return Base::auditNode() || mContainer.isNull();
}

template <class Base>
Tsrn::ErrorStatus TsFwPlineSegment<Base>::subErase(bool erasing)
{
    // Un-erasing, undo and an aborted transaction stop here; passing an erase on during an undo
    // would remove the polyline as a new change.
    if (!erasing || this->isUndoing() || this->isTransactionAborting())
        return Tsrn::eOk;
    this->assertWriteEnabled();
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite); c && c->existsAsEntity())
        c->erasePline();
    Base::subErase(erasing);
    return Tsrn::eOk;
}

template <class Base>
void TsFwPlineSegment<Base>::captureSourceContainer(const TsFwPlineSegment& from)
{
    if (auto c = openFor<TsFwVirtualContainer>(from.mContainer, TsDb::kForWrite); c && c->existsAsEntity())
        c->sketchCapture();
}

template <class Base>
void TsFwPlineSegment<Base>::replicateSegment(SketchResolverDb* resolver, const TsFwPlineSegment& from)
{
    mFlags = from.mFlags & ~kHighlighted;
    // These ids name entities of the source polyline, so the copy starts without them.
    mStartId = mEndId = mPlineId = TsFwTdsID();
    // If the container was not copied, all three references become null and readVertices reports
    // the copy as not bound.
    mContainer = lookupReplicatedContainer(resolver, from.mContainer);
    mStartVertex = lookupReplicatedVertex(resolver, from.mContainer, from.mStartVertex);
    mEndVertex = lookupReplicatedVertex(resolver, from.mContainer, from.mEndVertex);
}

template <class Base>
Tsrn::ErrorStatus TsFwPlineSegment<Base>::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = Base::dwgOutFields(filer);
    if (es != Tsrn::eOk || !TsFwVirtualGeometry::filesOwnFields(filer))
        return es;
    mStartId.dwgOutFields(filer);
    mEndId.dwgOutFields(filer);
    mPlineId.dwgOutFields(filer);
    filer->writeUInt32(mFlags & ~kHighlighted);
    // Soft pointers, since the segment refers to these records without owning them. dwgInFields
    // reads them back in this order.
    filer->writeSoftPointerId(mStartVertex);
    filer->writeSoftPointerId(mEndVertex);
    filer->writeSoftPointerId(mContainer);
    return filer->filerStatus();
}

template <class Base>
Tsrn::ErrorStatus TsFwPlineSegment<Base>::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = Base::dwgInFields(filer);
    if (es != Tsrn::eOk || !TsFwVirtualGeometry::filesOwnFields(filer))
        return es;
    mStartId.dwgInFields(filer);
    mEndId.dwgInFields(filer);
    mPlineId.dwgInFields(filer);
    filer->readUInt32(&mFlags);
    mFlags &= ~kHighlighted;
    const TsFwVersion version =
        TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : this->database());
    if (filer->filerType() == TsDb::kFileFiler && version < kReferencesFrom) {
        mStartVertex = mEndVertex = mContainer = TsDbObjectId();
        return filer->filerStatus();
    }
    filer->readObjectId(&mStartVertex);
    filer->readObjectId(&mEndVertex);
    filer->readObjectId(&mContainer);
    return filer->filerStatus();
}

// The template's members are defined in this source file, so a further base class needs its own
// line here or it will not link.
template class TsFwPlineSegment<TsFwVirtualBoundedLine>;
template class TsFwPlineSegment<TsFwVirtualArc>;

// --- straight segment --------------------------------------------------------------

TsFwVirtualLinePlineTsrn::TsFwVirtualLinePlineTsrn(const TsDbObjectId& container, const TsDbObjectId& start,
                                                   const TsDbObjectId& end)
{
    setPlineVertex(container, start, end);
}

Fw::Status TsFwVirtualLinePlineTsrn::sketchCapture()
{
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite); c && c->existsAsEntity())
        return c->sketchCapture();
    return Fw::eOk;
}

void TsFwVirtualLinePlineTsrn::highlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite))
        c->highlight(a, b);
}

void TsFwVirtualLinePlineTsrn::unhighlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite))
        c->unhighlight(a, b);
}

bool TsFwVirtualLinePlineTsrn::highlightIs(bool on) const
{
    // Peeked: asked of every record in a walk, and a container open for write answers as read.
    bool is = false;
    thread_local FwRxKind<TsFwVirtualContainer> kind;
    // Without a reachable container the answer stays false, whichever state was asked for.
    sketchGroup::withMember(mContainer, kind, [&](const TsFwVirtualContainer& c) { is = c.highlightIs(on); });
    return is;
}

int TsFwVirtualLinePlineTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    assertWriteEnabled();
    if (!readVertices(a, b))
        return 0; // not bound yet: nothing to read
    testConstruction();
    auto s = openFor<TsFwVirtualVertex>(mStartVertex, TsDb::kForWrite);
    auto e = openFor<TsFwVirtualVertex>(mEndVertex, TsDb::kForWrite);
    if (!s || !e)
        return 0;
    // The height is dropped in the vertex records as well as in the segment, so both agree: (2, 3,
    // 0.5) becomes (2, 3, 0). setSegment then rebuilds the carrier from the same two points.
    const TsGePoint3d start = flat(s->position()), end = flat(e->position());
    s->setPosition(start);
    e->setPosition(end);
    setSegment(start, end);
    return 1;
}

void TsFwVirtualLinePlineTsrn::setVertices(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    if (auto s = openFor<TsFwVirtualVertex>(mStartVertex, TsDb::kForWrite))
        s->setPosition(startPoint());
    if (auto e = openFor<TsFwVirtualVertex>(mEndVertex, TsDb::kForWrite))
        e->setPosition(endPoint());
}

int TsFwVirtualLinePlineTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    const auto* from = TsFwVirtualLinePlineTsrn::cast(&source);
    // The capture has to precede the copying. A source of another kind gets neither capture nor
    // mapped references, just what the base class copies.
    if (from != nullptr)
        captureSourceContainer(*from);
    TsFwVirtualBoundedLine::replicateVirtualGeometry(resolver, source);
    if (from != nullptr)
        replicateSegment(resolver, *from);
    return 1;
}

// --- arc segment -------------------------------------------------------------------

TsFwVirtualArcPlineTsrn::TsFwVirtualArcPlineTsrn(const TsDbObjectId& container, const TsDbObjectId& start,
                                                 const TsDbObjectId& end)
{
    setPlineVertex(container, start, end);
}

Fw::Status TsFwVirtualArcPlineTsrn::sketchCapture()
{
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForWrite); c && c->existsAsEntity())
        c->sketchCapture();
    return Fw::eOk;
}

int TsFwVirtualArcPlineTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    assertWriteEnabled();
    if (!readVertices(a, b))
        return 0; // not bound yet: nothing to read
    // Without a polyline the arc keeps the geometry it has, and this counts as success.
    if (!containerExists())
        return 1;
    testConstruction();
    auto s = openFor<TsFwVirtualVertex>(mStartVertex, TsDb::kForWrite);
    auto e = openFor<TsFwVirtualVertex>(mEndVertex, TsDb::kForWrite);
    TsGeVector3d n(0, 0, 1);
    if (auto c = openFor<TsFwVirtualContainer>(mContainer, TsDb::kForRead))
        n = c->normal();
    if (!s || !e)
        return 0;
    TsGePoint3d start = s->position(), end = e->position();
    const double bulge = s->bulge();
    if (bulge > 0)
        mFlags |= kBulgePositive;
    // Back into the polyline's world frame to find the centre.
    const TsGeMatrix3d back = b.inverse() * a.inverse();
    // back undoes a * b: on the way into the sketch b is applied first, then a.
    const TsGePoint3d p1 = back * start, p2 = back * end;
    const TsGeVector3d c = p2 - p1;
    TsGePoint3d centre;
    // A zero bulge would divide by zero below, and a chord under 1e-6 fixes no circle, so the
    // centre is put one sketch unit along x from the start. Otherwise, for a chord from (0,0) to
    // (2,0), normal +z and bulge 0.4142, the factor is (0.4142 - 2.4142) / 4 = -0.5, the cross
    // product (0,-2) and the centre (1,1): a quarter arc.
    if (c.length() < 1e-6 || bulge == 0.0)
        centre = p1 + back * TsGeVector3d(1, 0, 0);
    else
        centre = p1 + c * 0.5 + c.crossProduct(n) * ((bulge - 1.0 / bulge) * 0.25);
    // Centre and start are both flattened before the radius is measured, so the circle passes
    // through the stored start.
    centre = flat(a * (b * centre));
    start = flat(start);
    end = flat(end);
    s->setPosition(start);
    e->setPosition(end);
    setCircArc(TsGeCircArc3d(centre, TsGeVector3d(0, 0, 1), start.distanceTo(centre)));
    if (bulge < 0)
        setEnds(end, start);
    else
        setEnds(start, end);
    return 1;
}

void TsFwVirtualArcPlineTsrn::setVertices(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    const TsGeMatrix3d m = b * a;
    // Maps into a frame whose z axis is the mapped sketch normal, so that the angles below can be
    // taken from x and y alone.
    const TsGeMatrix3d t = fwNormalToMatrix3d(thirdColumn(m), 0.0).inverse() * m;
    const TsGePoint3d k = t * centerPoint();
    TsGePoint3d s = t * startPoint(), e = t * endPoint();
    const bool positive = (mFlags & kBulgePositive) != 0;
    // Undoes the exchange initCache made for a negative bulge, so that s belongs to the start
    // vertex again.
    if (!positive)
        std::swap(s, e);
    double bulge = 0.0;
    // A vertex lying on the centre has no angle; the bulge then stays 0.
    if (s.distanceTo(k) > 1e-6 && e.distanceTo(k) > 1e-6) {
        const double a1 = TsGeVector2d(s.x - k.x, s.y - k.y).angle();
        const double a2 = TsGeVector2d(e.x - k.x, e.y - k.y).angle();
        double d = a2 - a1;
        const bool reverse = (mFlags & kReverseSweep) != 0;
        // Brings the sweep to the wanted sign. With a positive start bulge and angles of 225 and
        // 315 degrees, d is 90 and tan(22.5) gives 0.414; with kReverseSweep set it becomes -270
        // and tan(-67.5) gives -2.414, the rest of the same circle. From 315 to 45 degrees d is
        // -270, and adding 360 gives 90 again.
        if (positive != reverse) {
            if (d < 0)
                d += 2.0 * std::numbers::pi;
        } else if (d > 0) {
            d -= 2.0 * std::numbers::pi;
        }
        bulge = std::tan(d / 4.0);
    }
    auto sv = openFor<TsFwVirtualVertex>(mStartVertex, TsDb::kForWrite);
    auto ev = openFor<TsFwVirtualVertex>(mEndVertex, TsDb::kForWrite);
    if (!sv || !ev)
        return;
    // Taken from the stored arc, not from s and e, which are in the other frame. If either record
    // failed to open, neither is changed.
    sv->setPosition(positive ? startPoint() : endPoint());
    ev->setPosition(positive ? endPoint() : startPoint());
    sv->setBulge(bulge);
}

int TsFwVirtualArcPlineTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    const auto* from = TsFwVirtualArcPlineTsrn::cast(&source);
    if (from != nullptr)
        captureSourceContainer(*from);
    TsFwVirtualArc::replicateVirtualGeometry(resolver, source);
    if (from != nullptr)
        replicateSegment(resolver, *from);
    return 1;
}
