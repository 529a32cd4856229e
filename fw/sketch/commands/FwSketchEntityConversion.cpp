/*
 * Replaces host curves by sketch entities and cuts polylines into sketch segments with records.
 * The five conversions share one routine and differ in the maker passed to it, which checks the
 * kind and builds the copy. The copy must be in the database before it can trade ids with the
 * selected curve, and the curve must be closed again by then. Polylines go another way: their
 * pieces become new entities, and no id is swapped.
 */
#include "sketch/commands/FwSketchEntityConversion.h"

#include "sketch/TsFwSketchEntities.h"
#include "sketch/SketchSplineCopy.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObjectId.h>
#include <tsrn/TsUtil.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsrn/TsApDocManager.h>

#include <memory>

namespace {
constexpr Fw::Status kUnusable = static_cast<Fw::Status>(5000);
// The kernel's absolute resolution: shorter segments are no sketch geometry.
constexpr double kResAbs = 1e-6;

// Builds the sketch entity for the open host entity: null when the host entity
// is not of the kind (`done` set when it already is the sketch class).
using Maker = TsDbEntity* (*)(const TsDbEntity* old, bool& done);

// The length test comes first, so a line of no length is refused even if it is already a sketch
// line.
TsDbEntity* makeLine(const TsDbEntity* old, bool& done)
{
    const auto* l = TsDbLine::cast(old);
    if (l == nullptr || l->startPoint().isEqualTo(l->endPoint()))
        return nullptr;
    done = TsFwLine::cast(old) != nullptr;
    return done ? nullptr : new TsFwLine(l->startPoint(), l->endPoint());
}

TsDbEntity* makeArc(const TsDbEntity* old, bool& done)
{
    const auto* a = TsDbArc::cast(old);
    if (a == nullptr)
        return nullptr;
    done = TsFwArc::cast(old) != nullptr;
    if (done)
        return nullptr;
    auto* arc = new TsFwArc(a->center(), a->radius(), a->startAngle(), a->endAngle());
    // The constructor takes no normal. Centre, radius and angles describe the same arc only
    // together with the plane it lies in, so the normal is copied separately.
    arc->setNormal(a->normal());
    return arc;
}

TsDbEntity* makeCircle(const TsDbEntity* old, bool& done)
{
    const auto* c = TsDbCircle::cast(old);
    if (c == nullptr)
        return nullptr;
    done = TsFwCircle::cast(old) != nullptr;
    return done ? nullptr : new TsFwCircle(c->center(), c->normal(), c->radius());
}

TsDbEntity* makeEllipse(const TsDbEntity* old, bool& done)
{
    const auto* e = TsDbEllipse::cast(old);
    if (e == nullptr)
        return nullptr;
    done = TsFwEllipse::cast(old) != nullptr;
    return done ? nullptr
                : new TsFwEllipse(e->center(), e->normal(), e->majorAxis(), e->radiusRatio(), e->startParam(),
                                  e->endParam());
}

TsDbEntity* makeSpline(const TsDbEntity* old, bool& done)
{
    const auto* s = TsDbSpline::cast(old);
    if (s == nullptr)
        return nullptr;
    done = TsFwSpline::cast(old) != nullptr;
    TsDbEntity* fresh = nullptr;
    // If the copy produces nothing, fresh stays null with done false, and the caller reports the
    // spline as unusable.
    if (!done)
        copySplineDefinition(s, &fresh);
    return fresh;
}

// A null result from the maker has two meanings, told apart by done: already a sketch entity,
// which is success, or not convertible.
Fw::Status convert(const TdsName entity, Maker make)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, entity) != Tsrn::eOk || id.isNull() || id.database() == nullptr)
        return kUnusable;
    TsDbEntity* fresh = nullptr;
    {
        TsDbEntity* old = nullptr;
        // The curve is just read here, but opening it for write turns away one that cannot be
        // changed before any copy is built.
        if (tsdbOpenObject(old, id, TsDb::kForWrite) != Tsrn::eOk || old == nullptr)
            return kUnusable;
        bool done = false;
        fresh = make(old, done);
        // Closed before any return and before the swap, which opens the same entity again by its
        // id.
        old->close();
        if (done)
            return Fw::eOk;
        if (fresh == nullptr)
            return kUnusable;
    }
    TsDbDatabase* db = id.database();
    TsDbBlockTableRecord* space = nullptr;
    // Model space of the curve's own database, which need not be the current one.
    Tsrn::ErrorStatus es = tsdbOpenObject(space, db->modelSpaceId(), TsDb::kForWrite);
    if (es != Tsrn::eOk) {
        delete fresh;
        return static_cast<Fw::Status>(es);
    }
    TsDbObjectId freshId;
    es = space->appendTsDbEntity(freshId, fresh);
    space->close();
    // Until the append succeeds the copy belongs to this function and is deleted on failure.
    // Afterwards the database owns it, so a failed swap erases and closes it instead.
    if (es != Tsrn::eOk) {
        delete fresh;
        return static_cast<Fw::Status>(es);
    }
    const Fw::Status swapped = swapInSketchEntity(fresh, entity);
    if (swapped != Fw::eOk) {
        // The selected entity stays as it was; the unused copy goes.
        fresh->erase(true);
    }
    fresh->close();
    return swapped;
}
} // namespace

Fw::Status swapInSketchEntity(TsDbEntity* sketchEntity, const TdsName old)
{
    TsDbObjectId oldId;
    if (sketchEntity == nullptr || tsdbGetObjectId(oldId, old) != Tsrn::eOk || oldId.isNull())
        return kUnusable;
    // Read before the swap: afterwards this id leads to the old entity, and that is how the old
    // one is found for erasing.
    const TsDbObjectId freshId = sketchEntity->objectId();
    {
        TsDbEntity* o = nullptr;
        if (tsdbOpenObject(o, oldId, TsDb::kForRead) == Tsrn::eOk && o != nullptr) {
            // Copying the properties is not a condition for the swap; if the old entity does not
            // open for read, the swap is still tried.
            sketchEntity->setPropertiesFrom(o);
            o->close();
        }
    }
    const Tsrn::ErrorStatus es = sketchEntity->swapIdWith(oldId, true, true);
    if (es != Tsrn::eOk)
        return static_cast<Fw::Status>(es);
    // The old entity now carries the id the new one was added with.
    TdsName retired = {0, 0};
    if (tsdbGetTdsName(retired, freshId) == Tsrn::eOk)
        autoEraseSketchEntity(retired);
    return Fw::eOk;
}

Fw::Status convertToSketchLine(const TdsName entity) { return convert(entity, makeLine); }
Fw::Status convertToSketchArc(const TdsName entity) { return convert(entity, makeArc); }
Fw::Status convertToSketchCircle(const TdsName entity) { return convert(entity, makeCircle); }
Fw::Status convertToSketchEllipse(const TdsName entity) { return convert(entity, makeEllipse); }
Fw::Status convertToSketchSpline(const TdsName entity) { return convert(entity, makeSpline); }

void alignLwPolylineNormal(TsDbPolyline* polyline, const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInverse)
{
    // The normal is taken from world to part and then to sketch coordinates. It serves the test
    // alone; the polyline itself is edited in its own coordinates.
    TsGeVector3d n = polyline->normal();
    n.transformBy(partInverse);
    n.transformBy(sketchTransform.inverse());
    if (n.z > 0.0)
        return;
    // The same curve seen from the other side of its plane.
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        TsGePoint2d p;
        double bulge = 0.0;
        polyline->getPointAt(i, p);
        polyline->getBulgeAt(i, bulge);
        // Reversing the normal reverses the x axis of the polyline's own plane system. With normal
        // (0,0,-1), vertex (3,2) lies at world x = -3; stored as (-3,2) under normal (0,0,1) it is
        // still there. The bulge changes sign because the turning sense is now seen from the other
        // side.
        polyline->setPointAt(i, TsGePoint2d(-p.x, p.y));
        polyline->setBulgeAt(i, -bulge);
    }
    polyline->setNormal(-polyline->normal());
    // The elevation is measured along the normal: 5 along (0,0,-1) and -5 along (0,0,1) are the
    // same height.
    polyline->setElevation(-polyline->elevation());
}

int explodeIntoSketchSegments(const TsDbPolyline* polyline, std::vector<TsDbObjectId>& records)
{
    std::vector<TsDbEntity*> pieces;
    if (polyline == nullptr || polyline->explode(pieces) != Tsrn::eOk)
        return 0;
    // A polyline that is not in a database yet puts its segments into the current one.
    TsDbDatabase* db = polyline->database() != nullptr ? polyline->database() : tsrnCurrentDatabase();
    TsDbBlockTableRecord* space = nullptr;
    if (db == nullptr || tsdbOpenObject(space, db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        // The exploded pieces belong to the caller and are in no database, so each must be deleted
        // on this way out too.
        for (TsDbEntity* e : pieces)
            delete e;
        return 0;
    }
    int result = 1;
    for (TsDbEntity* piece : pieces) {
        // Frees the exploded piece on each path through the loop; the sketch segment is a separate
        // object.
        std::unique_ptr<TsDbEntity> old(piece);
        TsDbEntity* segment = nullptr;
        bool isLine = false;
        if (const auto* l = TsDbLine::cast(piece)) {
            if (l->startPoint().isEqualTo(l->endPoint()))
                continue;
            segment = new TsFwLine(l->startPoint(), l->endPoint());
            isLine = true;
        } else if (const auto* a = TsDbArc::cast(piece)) {
            auto* arc = new TsFwArc(a->center(), a->radius(), a->startAngle(), a->endAngle());
            arc->setNormal(a->normal());
            segment = arc;
        } else {
            continue;
        }
        segment->setPropertiesFrom(polyline);
        TsDbObjectId id;
        // After one failure result stays 0 and the loop goes on just to free what is left.
        // Segments added earlier stay in model space, and their records stay in the list.
        if (result == 0 || space->appendTsDbEntity(id, segment) != Tsrn::eOk) {
            delete segment;
            result = 0;
            continue;
        }
        bool tiny = false;
        if (isLine) {
            // Measured while the segment is still open. The test is for lines; an arc gets its
            // record whatever its size.
            const auto* l = TsDbLine::cast(segment);
            tiny = l->startPoint().distanceTo(l->endPoint()) < kResAbs;
        }
        segment->close();
        TdsName name = {0, 0};
        if (tiny || tsdbGetTdsName(name, id) != Tsrn::eOk)
            continue; // a line below the resolution stays in the drawing, unsketched
        // The record refers to the segment by name, so it can be made only after the segment is in
        // the database.
        TsFwVirtualGeometry* record = isLine ? static_cast<TsFwVirtualGeometry*>(new TsFwVirtualBoundedLineTsrn(TsFwTdsID(name)))
                                             : new TsFwVirtualArcTsrn(TsFwTdsID(name));
        TsDbObjectId rid;
        if (db->addTsDbObject(rid, record) != Tsrn::eOk) {
            delete record;
            result = 0;
            continue;
        }
        // The record is still open from being added, so it can take in its curve before it is
        // closed.
        record->sketchCapture();
        record->close();
        records.push_back(rid);
    }
    space->close();
    return result;
}
