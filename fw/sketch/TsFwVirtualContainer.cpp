/*
 * Keeps a sketch's record of a host polyline, heavy or lightweight, as one container plus a record
 * per vertex, and moves geometry between the two. Building a container reads the host once; after
 * that initCache pulls host coordinates into sketch space and commitUpdate pushes solved positions
 * back, to lightweight polylines only. The container and its vertices are separate database
 * objects linked by id, so nearly every step opens a record briefly and tolerates one that will
 * not open. The order of the container's vertex list is the vertex order of any polyline made from
 * it, and creating, erasing or copying that polyline rebinds the vertex records to match. The
 * filing code at the end of each class must read fields in exactly the order they are written,
 * allowing for two older layouts.
 */
#include "sketch/TsFwVirtualContainer.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depid/TsFwTdsID.h"
#include "part/TsFwPart.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwHostBound.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDbObjectIterator.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsEdDisplay.h>

#include <cmath>
#include <memory>

FW_DEFINE_DATABASE(TsFwVirtualVertex, TsFwVirtualGeometry, "FWVIRTUALVERTEX")
FW_DEFINE_DATABASE(TsFwVirtualContainer, TsFwVirtualGeometry, "FWVIRTUALCONTAINER")

namespace {
// Older record layouts, by the modeller version that wrote the drawing.
const TsFwVersion kLightweightFrom(2, 0, 0, 14);
const TsFwVersion kPlaneFrom(1, 2, 0, 15);
// A damaged vertex count must not exhaust memory.
constexpr std::uint32_t kMaxVertices = 1u << 20;

// getGeometryID returns a reference, so the empty id has to outlive the call; a function-local
// static does that for both classes.
const TsFwTdsID& emptyTdsId()
{
    static const TsFwTdsID id;
    return id;
}

// A filer without a database falls back on the object's own, so the version can still be looked
// up.
TsFwVersion fileVersion(const TsDbDwgFiler* filer, const TsDbObject* self)
{
    return TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : self->database());
}

bool finitePoint(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The image of the z axis under the matrix, without its translation. The commitUpdate methods use
// it as the polyline's new normal.
TsGeVector3d thirdColumn(const TsGeMatrix3d& m) { return TsGeVector3d(m(0, 2), m(1, 2), m(2, 2)); }

// True only when the id is set, the host gives a name for it and that name is not null; callers
// touch the host entity only after this succeeds.
bool nameOf(const TsDbObjectId& id, TdsName name)
{
    return !id.isNull() && tsdbGetTdsName(name, id) == Tsrn::eOk && !tdsNameNull(name);
}

// Opens an object and closes it again when the pointer goes out of scope or is reset. A null id or
// a failed open gives an empty pointer, so every caller must test the result before using it.
template <class T>
std::unique_ptr<T, void (*)(T*)> openFor(const TsDbObjectId& id, TsDb::OpenMode mode, bool openErased = false)
{
    T* obj = nullptr;
    if (id.isNull() || tsdbOpenObject(obj, id, mode, openErased) != Tsrn::eOk)
        obj = nullptr;
    return std::unique_ptr<T, void (*)(T*)>(obj, [](T* o) {
        if (o)
            o->close();
    });
}
} // namespace

// The elevation shift is applied first, along the plane's own z, and the rotation into world space
// second. With normal (1,0,0) and elevation 5 the plane's origin goes to (0,0,5) and then to
// (5,0,0).
TsGeMatrix3d fwNormalToMatrix3d(const TsGeVector3d& normal, double elevation)
{
    TsGeMatrix3d m = TsGeMatrix3d::planeToWorld(normal);
    return m * TsGeMatrix3d::translation(TsGeVector3d(0, 0, elevation));
}

// --- vertex ------------------------------------------------------------------------

TsFwVirtualVertex* TsFwVirtualVertex::make(const TsDbObjectId& polyline, const TsDbObjectId& vertex, int number)
{
    auto v = openFor<TsDb2dVertex>(vertex, TsDb::kForRead);
    if (!v)
        return nullptr;
    // The record is not in a database yet, so the caller owns it and must either add it or delete
    // it, as the container's make does.
    auto* r = new TsFwVirtualVertex;
    r->mHeavyPolyline = polyline;
    r->mHeavyVertex = vertex;
    r->mVertexNum = static_cast<std::uint32_t>(number);
    r->mPosition = v->position();
    r->mBulge = v->bulge();
    return r;
}

TsFwVirtualVertex* TsFwVirtualVertex::make(const TsDbObjectId& polyline, int index)
{
    auto p = openFor<TsDbPolyline>(polyline, TsDb::kForRead);
    if (!p)
        return nullptr;
    auto* r = new TsFwVirtualVertex;
    r->mLight = polyline;
    r->mVertexNum = static_cast<std::uint32_t>(index);
    p->getPointAt(static_cast<unsigned int>(index), r->mPosition);
    p->getBulgeAt(static_cast<unsigned int>(index), r->mBulge);
    return r;
}

// Changes only the lightweight binding and the number; position, bulge and any heavy ids stay. A
// null polyline id unbinds the record while still renumbering it, which is how erasePline uses it.
Tsrn::ErrorStatus TsFwVirtualVertex::setVertex(const TsDbObjectId& polyline, int index)
{
    assertWriteEnabled();
    mLight = polyline;
    mVertexNum = static_cast<std::uint32_t>(index);
    return Tsrn::eOk;
}

// Copies the host ids as well, so the copy refers to the same polyline; replicateVirtualGeometry
// clears them instead.
void TsFwVirtualVertex::copyFields(TsFwVirtualVertex* other) const
{
    other->mHeavyPolyline = mHeavyPolyline;
    other->mHeavyVertex = mHeavyVertex;
    other->mLight = mLight;
    other->mVertexNum = mVertexNum;
    other->mReserved = mReserved;
    other->mPosition = mPosition;
    other->mBulge = mBulge;
}

const TsFwGeometryID& TsFwVirtualVertex::getGeometryID() const { return emptyTdsId(); }

int TsFwVirtualVertex::transform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mPosition.transformBy(m);
    return 0;
}

// Reloads position and bulge from the host, then takes the position from the polyline's plane
// through b and then a. A heavy binding is preferred to a lightweight one.
int TsFwVirtualVertex::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    assertWriteEnabled();
    TsGeVector3d n(0, 0, 1);
    if (!mHeavyPolyline.isNull() && !mHeavyVertex.isNull()) {
        auto pl = openFor<TsDb2dPolyline>(mHeavyPolyline, TsDb::kForRead);
        auto v = openFor<TsDb2dVertex>(mHeavyVertex, TsDb::kForRead);
        if (pl && v) {
            const TsGePoint3d p = v->position();
            // The elevation becomes z here, which is why the plane matrix below is built with
            // elevation 0; passing it there too would count it twice. Point (2,3) at elevation 5
            // enters the matrices as (2,3,5).
            mPosition = TsGePoint3d(p.x, p.y, pl->elevation());
            n = pl->normal();
            mBulge = v->bulge();
        }
    } else if (!mLight.isNull()) {
        if (auto pl = openFor<TsDbPolyline>(mLight, TsDb::kForRead)) {
            TsGePoint2d p;
            if (pl->getPointAt(mVertexNum, p) == Tsrn::eOk) {
                mPosition = TsGePoint3d(p.x, p.y, pl->elevation());
                n = pl->normal();
                pl->getBulgeAt(mVertexNum, mBulge);
            }
        }
    }
    mPosition = a * (b * (fwNormalToMatrix3d(n, 0.0) * mPosition));
    return 1;
}

// Writes the solved position back in the polyline's plane coordinates. A record without a
// lightweight polyline is left alone and still answers 1.
int TsFwVirtualVertex::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (mLight.isNull())
        return 1;
    // Applies a first and then b, whereas initCache applies b first.
    const TsGeMatrix3d m = b * a;
    const TsGeVector3d n = thirdColumn(m);
    // Undoing the plane rotation of the new normal leaves plane coordinates. Only x and y are
    // stored per vertex; the height goes into the polyline's elevation, which the container's
    // commitUpdate sets from the same matrices.
    const TsGePoint3d p = fwNormalToMatrix3d(n, 0.0).inverse() * m * mPosition;
    if (auto pl = openFor<TsDbPolyline>(mLight, TsDb::kForWrite)) {
        pl->setPointAt(mVertexNum, TsGePoint2d(p.x, p.y));
        pl->setBulgeAt(mVertexNum, mBulge);
    }
    return 1;
}

int TsFwVirtualVertex::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualGeometry::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualVertex::cast(&source)) {
        mReserved = from->mReserved;
        mPosition = from->mPosition;
        mBulge = from->mBulge;
        mVertexNum = from->mVertexNum;
    }
    // The ids name the source's polyline, which the copy must not write to. The container binds
    // the copy to its own polyline afterwards with setVertex.
    mHeavyPolyline = mHeavyVertex = mLight = TsDbObjectId();
    return 1;
}

Tsrn::ErrorStatus TsFwVirtualVertex::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualGeometry::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    filer->writeSoftPointerId(mHeavyVertex);
    filer->writeSoftPointerId(mHeavyPolyline);
    filer->writeUInt32(mReserved);
    filer->writePoint3d(mPosition);
    filer->writeDouble(mBulge);
    filer->writeSoftPointerId(mLight);
    filer->writeUInt16(static_cast<std::uint16_t>(mVertexNum));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualVertex::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualGeometry::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // Only drawing files can carry the old layout; for other kinds of filer the current one is
    // assumed.
    const bool older = filer->filerType() == TsDb::kFileFiler && fileVersion(filer, this) < kLightweightFrom;
    TsDbObjectId heavyVertex, heavyPolyline, light;
    std::uint32_t reserved = 0;
    TsGePoint3d position;
    double bulge = 0.0;
    std::uint16_t number = 0;
    filer->readObjectId(&heavyVertex);
    filer->readObjectId(&heavyPolyline);
    filer->readUInt32(&reserved);
    filer->readPoint3d(&position);
    filer->readDouble(&bulge);
    // The old layout has a byte and a double where the lightweight id and vertex number now stand.
    // They must be read to keep the filer in step, and the record ends up with no lightweight
    // binding and number 0.
    if (older) {
        std::uint8_t unusedByte = 0;
        double unusedReal = 0.0;
        filer->readUInt8(&unusedByte);
        filer->readDouble(&unusedReal);
    } else {
        filer->readObjectId(&light);
        filer->readUInt16(&number);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A NaN or infinite value would spread through every later transform, so the record is refused
    // and the filer marked as failed.
    if (!finitePoint(position) || !std::isfinite(bulge)) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return filer->filerStatus();
    }
    // The members are assigned only after all reads and checks have passed, so a failed read
    // leaves this class's own fields as they were.
    mHeavyVertex = heavyVertex;
    mHeavyPolyline = heavyPolyline;
    mReserved = reserved;
    mPosition = position;
    mBulge = bulge;
    mLight = light;
    mVertexNum = number;
    return Tsrn::eOk;
}

// --- container ---------------------------------------------------------------------

TsDbObjectId TsFwVirtualContainer::make(const TsDbObjectId& polyline)
{
    TsDbDatabase* db = polyline.database();
    if (db == nullptr)
        return TsDbObjectId();
    auto* c = new TsFwVirtualContainer;
    // Takes ownership of the new record: it is either added to the database, closed and listed, or
    // deleted. A vertex that could not be made or added simply gets no entry.
    auto add = [&](TsFwVirtualVertex* v) {
        if (v == nullptr)
            return;
        TsDbObjectId id;
        if (db->addTsDbObject(id, v) != Tsrn::eOk) {
            delete v;
            return;
        }
        v->close();
        c->mVertices.push_back(id);
    };
    if (auto heavy = openFor<TsDb2dPolyline>(polyline, TsDb::kForRead)) {
        c->mHeavy = polyline;
        c->mClosed = heavy->isClosed() ? 1 : 0;
        c->mNormal = heavy->normal();
        c->mElevation = heavy->elevation();
        std::unique_ptr<TsDbObjectIterator> it(heavy->vertexIterator());
        std::vector<TsDbObjectId> vertices;
        for (it->start(); !it->done(); it->step())
            vertices.push_back(it->objectId());
        // The ids are collected while the polyline is open; it is closed before its vertices are
        // opened one by one.
        heavy.reset();
        int count = 0;
        for (const TsDbObjectId& v : vertices)
            add(TsFwVirtualVertex::make(polyline, v, count++));
    } else if (auto light = openFor<TsDbPolyline>(polyline, TsDb::kForRead)) {
        c->mLight = polyline;
        c->mClosed = light->isClosed() ? 1 : 0;
        c->mNormal = light->normal();
        c->mElevation = light->elevation();
        light.reset();
        // The polyline is reopened for its vertex count on each pass and closed again before the
        // vertex record opens it. If it no longer opens, the count stays 0 and the loop ends.
        for (unsigned int i = 0;; ++i) {
            unsigned int count = 0;
            if (auto p = openFor<TsDbPolyline>(polyline, TsDb::kForRead))
                count = p->numVerts();
            if (i >= count)
                break;
            add(TsFwVirtualVertex::make(polyline, static_cast<int>(i)));
        }
    } else {
        delete c;
        return TsDbObjectId();
    }
    TsDbObjectId id;
    if (db->addTsDbObject(id, c) != Tsrn::eOk) {
        delete c;
        return TsDbObjectId();
    }
    // Has to follow the add, because the capture uses the container's database, and precede the
    // close, because it needs write access.
    c->sketchCapture();
    c->close();
    return id;
}

// The copy lists the same vertex records by id; no new ones are made.
void TsFwVirtualContainer::copyFields(TsFwVirtualContainer* other) const
{
    other->mFlags = mFlags;
    other->mHeavy = mHeavy;
    other->mVertices = mVertices;
    other->mLight = mLight;
    other->mClosed = mClosed;
    other->mNormal = mNormal;
    other->mElevation = mElevation;
}

const TsFwGeometryID& TsFwVirtualContainer::getGeometryID() const { return emptyTdsId(); }

// The new id goes to the end, and its place in the list decides its vertex index in the next
// polyline made. Duplicates are not checked for.
Fw::Status TsFwVirtualContainer::addVertex(const TsDbObjectId& v)
{
    assertWriteEnabled();
    mVertices.push_back(v);
    return Fw::eOk;
}

// Takes out the first match only and neither erases the record nor renumbers the others. An id
// that is not listed still gives eOk.
Fw::Status TsFwVirtualContainer::removeVertex(const TsDbObjectId& v)
{
    assertWriteEnabled();
    for (auto it = mVertices.begin(); it != mVertices.end(); ++it)
        if (*it == v) {
            mVertices.erase(it);
            break;
        }
    return Fw::eOk;
}

// Appends to the list, so entries already in it are kept.
Fw::Status TsFwVirtualContainer::virtualVertices(std::vector<TsDbObjectId>& out) const
{
    out.insert(out.end(), mVertices.begin(), mVertices.end());
    return Fw::eOk;
}

// Appends one point and one bulge per listed vertex. A record that will not open gives the origin
// and a zero bulge, keeping both arrays in step with mVertices.
Fw::Status TsFwVirtualContainer::collectVertices(std::vector<TsGePoint3d>& points, std::vector<double>& bulges) const
{
    for (const TsDbObjectId& id : mVertices) {
        auto v = openFor<TsFwVirtualVertex>(id, TsDb::kForRead);
        points.push_back(v ? v->position() : TsGePoint3d());
        bulges.push_back(v ? v->bulge() : 0.0);
    }
    return Fw::eOk;
}

TsDbObjectId TsFwVirtualContainer::virtualVertexFromRealVertex(const TsDbObjectId& hostVertex) const
{
    for (const TsDbObjectId& id : mVertices)
        if (auto v = openFor<TsFwVirtualVertex>(id, TsDb::kForRead); v && v->heavyVertex() == hostVertex)
            return id;
    return TsDbObjectId();
}

// Compares the number stored in each record, not its place in the list; the two can differ after
// removeVertex.
TsDbObjectId TsFwVirtualContainer::virtualVertexFromVertexNum(unsigned int n) const
{
    for (const TsDbObjectId& id : mVertices)
        if (auto v = openFor<TsFwVirtualVertex>(id, TsDb::kForRead); v && v->vertexNum() == n)
            return id;
    return TsDbObjectId();
}

int TsFwVirtualContainer::transform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    for (const TsDbObjectId& id : mVertices)
        if (auto v = openFor<TsFwVirtualVertex>(id, TsDb::kForWrite))
            v->transform(m);
    return 1;
}

// Blanking gives the host polyline up altogether: the ids are cleared, and sketchCreate can make a
// new one later.
void TsFwVirtualContainer::blank()
{
    assertWriteEnabled();
    sketchErase();
}

void TsFwVirtualContainer::unblank()
{
    assertWriteEnabled();
    TdsName name;
    if (nameOf(mLight, name))
        FwHostBinding::unblank(TsFwTdsID(name));
}

// The flag makes a second call do nothing. Without a lightweight polyline it is not set, and
// highlightIs then agrees with whatever is asked.
void TsFwVirtualContainer::highlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    if ((mFlags & kHighlighted) != 0 || mLight.isNull())
        return;
    mFlags |= kHighlighted;
    TdsName name;
    if (nameOf(mLight, name))
        tsedRedraw(name, 3);
}

void TsFwVirtualContainer::unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    if ((mFlags & kHighlighted) == 0 || mLight.isNull())
        return;
    mFlags &= ~kHighlighted;
    TdsName name;
    if (nameOf(mLight, name))
        tsedRedraw(name, 4);
}

// Stores the entity's properties in entityInfo(), which is what sketchCreate hands to the append
// for the next polyline.
void TsFwVirtualContainer::capture(const TsDbObjectId& entity)
{
    if (auto e = openFor<TsDbEntity>(entity, TsDb::kForRead))
        entityInfo().capture(e.get(), database());
}

Fw::Status TsFwVirtualContainer::sketchCapture()
{
    assertWriteEnabled();
    TdsName name;
    if (nameOf(hostPolyline(), name))
        capture(hostPolyline());
    return Fw::eOk;
}

Fw::Status TsFwVirtualContainer::sketchErase()
{
    assertWriteEnabled();
    TdsName name;
    if (nameOf(hostPolyline(), name)) {
        // The properties must be taken before the erase, while the entity can still be opened.
        capture(hostPolyline());
        autoEraseSketchEntity(name);
    }
    mHeavy = mLight = TsDbObjectId();
    return Fw::eOk;
}

int TsFwVirtualContainer::erasePline()
{
    assertWriteEnabled();
    auto alive = [](const TsDbObjectId& id) {
        auto e = openFor<TsDbEntity>(id, TsDb::kForRead);
        return e && !e->isErased();
    };
    // Takes the heavy polyline if it still opens unerased, otherwise the lightweight one,
    // otherwise null, in which case nothing is captured or erased.
    const TsDbObjectId pline = alive(mHeavy) ? mHeavy : alive(mLight) ? mLight : TsDbObjectId();
    TdsName name;
    if (nameOf(pline, name)) {
        capture(pline);
        autoEraseSketchEntity(name);
    }
    // Unbinds each vertex record but gives it its list index as number, so lookups by number go on
    // working without a polyline.
    for (std::size_t i = 0; i < mVertices.size(); ++i)
        if (auto v = openFor<TsFwVirtualVertex>(mVertices[i], TsDb::kForWrite))
            v->setVertex(TsDbObjectId(), static_cast<int>(i));
    mHeavy = mLight = TsDbObjectId();
    return 1;
}

// Needs at least as many bulges as points. The z of each point is dropped, since the height comes
// from mElevation, and the caller owns the result until it is appended.
TsDbPolyline* TsFwVirtualContainer::makePolyline(const std::vector<TsGePoint3d>& points,
                                                 const std::vector<double>& bulges) const
{
    auto* pl = new (std::nothrow) TsDbPolyline(static_cast<unsigned int>(points.size()));
    if (pl == nullptr)
        return nullptr;
    pl->setNormal(mNormal);
    pl->setElevation(mElevation);
    pl->setClosed(mClosed != 0);
    pl->setConstantWidth(-1.0);
    for (std::size_t i = 0; i < points.size(); ++i)
        pl->addVertexAt(static_cast<unsigned int>(i), TsGePoint2d(points[i].x, points[i].y), bulges[i], -1.0, -1.0);
    return pl;
}

Fw::Status TsFwVirtualContainer::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    // An existing lightweight binding means there is nothing to make, so repeated calls do not
    // produce a second polyline.
    if (!mLight.isNull())
        return Fw::eOk;
    std::vector<TsGePoint3d> points;
    std::vector<double> bulges;
    collectVertices(points, bulges);
    TsDbPolyline* pl = makePolyline(points, bulges);
    if (pl == nullptr)
        return static_cast<Fw::Status>(5000);
    TsFwTdsID id;
    // A failed append disposes of the polyline itself, so it is not deleted here. The container
    // stays unbound and the call can be repeated.
    const Fw::Status st = FwHostBinding::append(owner, pl, entityInfo(), id);
    if (st != Fw::eOk)
        return st;
    mLight = FwHostBinding::entityId(id);
    // Binds each record to the new polyline under its list index. If vertex 1 of 0, 1, 2 was
    // removed earlier, the record numbered 2 becomes 1 here.
    for (std::size_t i = 0; i < mVertices.size(); ++i)
        if (auto v = openFor<TsFwVirtualVertex>(mVertices[i], TsDb::kForWrite))
            v->setVertex(mLight, static_cast<int>(i));
    return Fw::eOk;
}

Fw::Status TsFwVirtualContainer::sketchEntity(DbRef<TsDbEntity>& out)
{
    const TsDbObjectId pline = hostPolyline();
    if (pline.isNull()) {
        out = DbRef<TsDbEntity>();
        return static_cast<Fw::Status>(5034);
    }
    TdsName name;
    if (nameOf(pline, name))
        out = DbRef<TsDbEntity>(pline, TsDb::kForWrite);
    return Fw::eOk;
}

// Refreshes the plane from the host, trying the heavy polyline first; if neither opens, the stored
// values stay. The matrices are not used, so normal and elevation remain in the host's terms while
// the vertices convert their positions to sketch space.
int TsFwVirtualContainer::initCache(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    if (auto heavy = openFor<TsDb2dPolyline>(mHeavy, TsDb::kForRead)) {
        setElevation(heavy->elevation());
        setNormal(heavy->normal());
    } else if (auto light = openFor<TsDbPolyline>(mLight, TsDb::kForRead)) {
        setElevation(light->elevation());
        setNormal(light->normal());
    }
    return 1;
}

int TsFwVirtualContainer::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (mLight.isNull())
        return 1;
    assertWriteEnabled();
    const TsGeMatrix3d m = b * a;
    const TsGeVector3d n = thirdColumn(m);
    mNormal = n;
    // Expresses the sketch-to-host mapping in the new plane's coordinates, so its z translation is
    // the height of the sketch origin along the normal. If m only shifts by (1,2,5), the normal is
    // (0,0,1) and the elevation 5.
    const TsGeMatrix3d t = fwNormalToMatrix3d(n, 0.0).inverse() * m;
    if (auto pl = openFor<TsDbPolyline>(mLight, TsDb::kForWrite)) {
        pl->setElevation(t(2, 3));
        pl->setNormal(n);
    }
    return 1;
}

// Gives the copy its own polyline and its own vertex records. The result is 0 when the source is
// not a container or the polyline could not be cloned or appended.
int TsFwVirtualContainer::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualGeometry::replicateVirtualGeometry(resolver, source);
    const auto* from = TsFwVirtualContainer::cast(&source);
    if (from == nullptr)
        return 0;
    mFlags = from->mFlags & ~kHighlighted;
    // The closed state, normal and elevation must be in place before makePolyline runs below,
    // since it reads them from this object and not from the source.
    mClosed = from->mClosed;
    mNormal = from->mNormal;
    mElevation = from->mElevation;
    mHeavy = TsDbObjectId();
    mLight = TsDbObjectId();
    int result = 1;
    if (TsFwEditorReactor::dcInProgress() != 0) {
        // In this mode the source's polyline is cloned, not rebuilt from points. The result starts
        // at 0 and turns to 1 only if the clone succeeds; a source without a polyline leaves it at
        // 1.
        if (from->existsAsEntity()) {
            result = 0;
            TdsName name;
            if (nameOf(from->hostPolyline(), name)) {
                TsDbObjectId clone;
                result = TsFwPart::cloneAndAddToMap(from->hostPolyline(), clone) == Tsrn::eOk ? 1 : 0;
                TdsName cloneName;
                mLight = nameOf(clone, cloneName) ? clone : TsDbObjectId();
            }
        }
    } else {
        std::vector<TsGePoint3d> points;
        std::vector<double> bulges;
        from->collectVertices(points, bulges);
        TsDbPolyline* pl = makePolyline(points, bulges);
        TsFwTdsID made;
        // Without a database there is no model space to append to, and the polyline still belongs
        // to this method, so it is deleted here.
        if (database() == nullptr) {
            delete pl;
            result = 0;
        } else if (FwHostBinding::append(DbUtil::getMSpace(database()), pl, entityInfo(), made) != Fw::eOk) {
            result = 0; // the append deleted the polyline
        } else {
            mLight = FwHostBinding::entityId(made);
        }
    }
    TsDbDatabase* db = database();
    // The index is the source's, even when a record is skipped. The rebuilt polyline has a vertex
    // for every source entry, so the numbers still point at the right ones.
    for (std::size_t i = 0; i < from->mVertices.size(); ++i) {
        auto src = openFor<TsFwVirtualVertex>(from->mVertices[i], TsDb::kForRead);
        if (!src || db == nullptr)
            continue;
        auto* v = new TsFwVirtualVertex;
        TsDbObjectId id;
        if (db->addTsDbObject(id, v) != Tsrn::eOk) {
            delete v;
            continue;
        }
        // Replication clears the host ids, so the binding to the new polyline has to come after
        // it.
        v->replicateVirtualGeometry(resolver, *src);
        v->setVertex(mLight, static_cast<int>(i));
        v->close();
        mVertices.push_back(id);
    }
    return result;
}

// The vertex records go with the container, except during undo, when each record's own undo data
// restores its state.
Tsrn::ErrorStatus TsFwVirtualContainer::subErase(bool erasing)
{
    if (erasing && !isUndoing()) {
        for (const TsDbObjectId& id : mVertices)
            if (auto v = openFor<TsFwVirtualVertex>(id, TsDb::kForWrite); v && !v->isErased())
                v->erase(true);
    }
    return TsFwVirtualGeometry::subErase(erasing);
}

Tsrn::ErrorStatus TsFwVirtualContainer::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualGeometry::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // Highlighting is a display state of the running session, so its bit is removed here and again
    // on reading.
    filer->writeUInt32(mFlags & ~kHighlighted);
    filer->writeSoftPointerId(mHeavy);
    filer->writeUInt32(static_cast<std::uint32_t>(mVertices.size()));
    for (const TsDbObjectId& v : mVertices)
        filer->writeSoftPointerId(v);
    filer->writeSoftPointerId(mLight);
    filer->writeUInt8(static_cast<std::uint8_t>(mClosed != 0));
    filer->writeVector3d(mNormal);
    filer->writeDouble(mElevation);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualContainer::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualGeometry::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    const bool fileKind = filer->filerType() == TsDb::kFileFiler;
    const TsFwVersion version = fileVersion(filer, this);
    std::uint32_t flags = 0, count = 0;
    TsDbObjectId heavy, light;
    filer->readUInt32(&flags);
    filer->readObjectId(&heavy);
    filer->readUInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Tested before the vector is sized: 1,048,576 entries are accepted, one more is refused.
    if (count > kMaxVertices) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return filer->filerStatus();
    }
    std::vector<TsDbObjectId> vertices(count);
    for (TsDbObjectId& v : vertices)
        filer->readObjectId(&v);
    // The old layout holds one byte in place of the lightweight id; reading it keeps the following
    // fields aligned.
    if (fileKind && version < kLightweightFrom) {
        std::uint8_t unused = 0;
        filer->readUInt8(&unused);
    } else {
        filer->readObjectId(&light);
    }
    std::uint8_t closed = 0;
    filer->readUInt8(&closed);
    TsGeVector3d normal(0, 0, 1);
    double elevation = 0.0;
    if (!(fileKind && version < kPlaneFrom)) {
        filer->readVector3d(&normal);
        filer->readDouble(&elevation);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A zero or non-finite normal defines no plane, and fwNormalToMatrix3d could not build a
    // usable matrix from it.
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) || normal.isZeroLength() ||
        !std::isfinite(elevation)) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return filer->filerStatus();
    }
    // Reached only when everything was read and accepted, so a damaged record never leaves these
    // fields half replaced.
    mFlags = flags & ~kHighlighted;
    mHeavy = heavy;
    mVertices = std::move(vertices);
    mLight = light;
    mClosed = closed != 0 ? 1 : 0;
    mNormal = normal;
    mElevation = elevation;
    return Tsrn::eOk;
}
