/*
 * Serves the ends of one straight side by opening the segment node in mContainer for each query,
 * so no geometry is cached here and a record without a node gives neutral answers and drops the
 * points set on it. On commit the same ends go through both matrices into the host line, which the
 * constructor can make and which starts out hidden. The container must be set before the ends mean
 * anything. Copying, saving and loading carry the node's id along after the base record's data.
 */
#include "sketch/TsFwVirtualSplineSegment.h"

#include "sketch/TsFwConstrainedSplineSegment.h"
#include "sketch/TsFwSketchEntities.h"

#include "app/TsFwAppl.h"

#include <gkr/tolerances.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwVirtualSplineSegment, TsFwVirtualBoundedLineTsrn, "KLVXVIRTSPLINESEG")

namespace {
// The construction line of a record, open in `mode`; null without one or
// when the entity is no line.
TsDbLine* openLine(const TsFwTdsID& id, TsDb::OpenMode mode)
{
    // The line comes back open, and the caller has to close it.
    const TsDbObjectId oid = FwHostBinding::entityId(id);
    TsDbObject* o = nullptr;
    if (oid.isNull() || tsdbOpenObject(o, oid, mode) != Tsrn::eOk)
        return nullptr;
    if (auto* line = TsDbLine::cast(o))
        return line;
    // An entity of another kind has been opened all the same; left open, it would block later
    // opens for write.
    o->close();
    return nullptr;
}
} // namespace

TsFwVirtualSplineSegment::TsFwVirtualSplineSegment(const TsFwTdsID& id, int makeLine, TsDbDatabase* db)
{
    // With makeLine set, the given id is ignored. If no line can be made, the record keeps a
    // default id and works without a host line.
    mId = makeLine != 0 ? makeGeometry(db) : id;
}

void TsFwVirtualSplineSegment::setContainer(const DbRef<TsMeObject>& segment)
{
    assertWriteEnabled();
    // Rebuilt from the id alone, so an open state of the given reference is not taken over.
    mContainer = DbRef<TsMeObject>(segment.id());
}

TsGePoint3d TsFwVirtualSplineSegment::startPoint() const
{
    DbRef<TsFwConstrainedSplineSegment> s(mContainer.id(), TsDb::kForRead);
    return s.isOpen() ? s->startPoint() : TsGePoint3d();
}

TsGePoint3d TsFwVirtualSplineSegment::endPoint() const
{
    DbRef<TsFwConstrainedSplineSegment> s(mContainer.id(), TsDb::kForRead);
    return s.isOpen() ? s->endPoint() : TsGePoint3d();
}

TsGePoint3d TsFwVirtualSplineSegment::midPoint() const
{
    const TsGePoint3d s = startPoint();
    // The middle of the straight side, not a point of the spline: ends (0,0,0) and (4,2,0) give
    // (2,1,0).
    return s + (endPoint() - s) * 0.5;
}

TsGeVector3d TsFwVirtualSplineSegment::direction() const
{
    const TsGeVector3d d = endPoint() - startPoint();
    const double len = d.length();
    // The negated comparison also catches a NaN length; len < resabs would be false for it and let
    // the division go ahead.
    if (!(len >= resabs))
        return TsGeVector3d(1, 0, 0);
    return d / len;
}

TsGePoint3d TsFwVirtualSplineSegment::project(const TsGePoint3d& p) const
{
    DbRef<TsFwConstrainedSplineSegment> s(mContainer.id(), TsDb::kForRead);
    return s.isOpen() ? s->project(p) : p;
}

void TsFwVirtualSplineSegment::setStartPoint(const TsGePoint3d& p)
{
    DbRef<TsFwConstrainedSplineSegment> s(mContainer.id(), TsDb::kForRead);
    if (s.isOpen())
        s->setStartPoint(p);
}

void TsFwVirtualSplineSegment::setEndPoint(const TsGePoint3d& p)
{
    DbRef<TsFwConstrainedSplineSegment> s(mContainer.id(), TsDb::kForRead);
    if (s.isOpen())
        s->setEndPoint(p);
}

int TsFwVirtualSplineSegment::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    return commitLine(a, b, startPoint(), endPoint());
}

int TsFwVirtualSplineSegment::commitLine(const TsGeMatrix3d& a, const TsGeMatrix3d& b, const TsGePoint3d& start,
                                         const TsGePoint3d& end)
{
    if (!hasEntity())
        return 1;
    TsDbLine* line = openLine(mId, TsDb::kForWrite);
    if (line == nullptr)
        return 0;
    // a acts first, then b. With a moving by (1,0,0) and b turning 90 degrees about z, a start at
    // the origin lands on (0,1,0).
    const TsGeMatrix3d m = b * a;
    const TsGePoint3d s = m * start, e = m * end;
    // Both ends are checked before either is set, so a non-finite result leaves the old line whole
    // and is answered with 0.
    const bool ok = sketchFinite(s) && sketchFinite(e);
    if (ok) {
        line->setStartPoint(s);
        line->setEndPoint(e);
    }
    line->close();
    return ok ? 1 : 0;
}

int TsFwVirtualSplineSegment::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    const int r = TsFwVirtualBoundedLineTsrn::replicateVirtualGeometry(resolver, source);
    // The segmented spline's copy binds the copy to its own segment node later.
    if (const auto* from = TsFwVirtualSplineSegment::cast(&source))
        mContainer = DbRef<TsMeObject>(from->mContainer.id());
    return r;
}

bool TsFwVirtualSplineSegment::auditNode()
{
    // True reports a broken record, hence the reversed test; a missing host line does not count.
    DbRef<TsFwConstrainedSplineSegment> s(mContainer.id(), TsDb::kForRead);
    return !s.isOpen();
}

void TsFwVirtualSplineSegment::setVisible(bool visible) const
{
    if (!hasEntity())
        return;
    TsDbLine* line = openLine(mId, TsDb::kForWrite);
    if (line == nullptr)
        return;
    line->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible, true);
    // Set anew at each show, so a GRIPCOLOR changed since the line was made is picked up.
    if (visible)
        line->setColorIndex(getColor(), true);
    line->close();
}

void TsFwVirtualSplineSegment::hide() const { setVisible(false); }

void TsFwVirtualSplineSegment::show() const { setVisible(true); }

short TsFwVirtualSplineSegment::getColor()
{
    resbuf rb{};
    if (tsedGetVar("GRIPCOLOR", &rb) != TSRT_NORM)
        return 150;
    return static_cast<short>(rb.resval.rint);
}

TsFwTdsID TsFwVirtualSplineSegment::makeGeometry(TsDbDatabase* db)
{
    if (db == nullptr)
        return TsFwTdsID();
    // A stand-in position: the first commit puts the line on its side.
    auto* line = new TsFwLine(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 0, 1));
    line->setDatabaseDefaults(db);
    line->setColorIndex(getColor(), true);
    // Without a name in the message file the line keeps the linetype of the database defaults.
    const std::string& linetype = TsFwAppl::getMessage(4409);
    if (!linetype.empty())
        line->setLinetype(linetype.c_str(), true);
    line->setVisibility(TsDb::kInvisible, true);
    TsDbBlockTableRecord* space = nullptr;
    if (tsdbOpenObject(space, db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        // Until the append succeeds the line belongs to this function, so both failure paths
        // delete it; afterwards the database owns it and it is only closed.
        delete line;
        return TsFwTdsID();
    }
    TsDbObjectId made;
    const Tsrn::ErrorStatus es = space->appendTsDbEntity(made, line);
    space->close();
    if (es != Tsrn::eOk) {
        delete line;
        return TsFwTdsID();
    }
    line->close();
    TdsName name;
    return tsdbGetTdsName(name, made) == Tsrn::eOk ? TsFwTdsID(name) : TsFwTdsID();
}

Tsrn::ErrorStatus TsFwVirtualSplineSegment::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualBoundedLineTsrn::dwgOutFields(filer);
    // The container id follows the base fields under the same test as in dwgInFields. Changing one
    // side alone would shift whatever is read after it.
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    filer->writeSoftPointerId(mContainer.id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualSplineSegment::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualBoundedLineTsrn::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    TsDbObjectId id;
    filer->readObjectId(&id);
    mContainer = DbRef<TsMeObject>(id);
    return filer->filerStatus();
}
