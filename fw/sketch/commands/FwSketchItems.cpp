/*
 * Turns one picked entity into the records a sketch group is built from. Both entry points run the
 * same dispatcher and differ in one flag, which switches on the stricter tests of a plain
 * selection. The dispatcher reads what it needs while the entity is open, closes it, has it
 * swapped for a sketch entity, and then adds a record made from the same entity name. Polylines go
 * another way: they are exploded into several records, after which the source goes to auto-erase
 * and the segments are drawn. All results are appended to the caller's vector, so its size before
 * an explosion marks where the new records begin.
 */
#include "sketch/commands/FwSketchItems.h"

#include "sketch/commands/FwSketchEntityConversion.h"

#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/DbRef.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
constexpr int kMsgModule = 153;
constexpr double kTwoPi = 6.283185307179586;

const char* offPlaneText()
{
    return messageOrDefault("\nHighlighted object does not lie in the sketch plane.", kMsgModule, 9);
}

void refuseKind(const char* className)
{
    tsutPrintf(messageOrDefault("\nInvalid item type for sketch: %s", kMsgModule, 11), className);
}

TsDbObjectId addRecord(TsDbDatabase* db, TsFwVirtualGeometry* record)
{
    TsDbObjectId id;
    // The database owns the record only once this succeeds. After a failure it still belongs to
    // this function, which deletes it and returns a null id.
    if (db->addTsDbObject(id, record) != Tsrn::eOk) {
        delete record;
        return TsDbObjectId();
    }
    // Must come before close(), while the new record is still open from being added.
    record->sketchCapture(); // the record keeps its entity's layer, colour and linetype
    record->close();
    return id;
}

void keep(std::vector<TsDbObjectId>& records, const TsDbObjectId& record)
{
    // A null id stands for a record the database did not take. Dropping it here keeps the vector
    // free of ids that later loops could not open.
    if (!record.isNull())
        records.push_back(record);
}

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Every vertex a finite point and every bulge a finite arc a sketch can hold;
// a bulge of NaN or of 1e300 would explode into an arc without a usable centre.
bool polylineIsSketchable(const TsDbPolyline& p)
{
    // A normal of no length gives the polyline no plane, so it is refused like a value that is not
    // finite.
    if (!std::isfinite(p.elevation()) || !std::isfinite(p.normal().length()) || p.normal().length() <= 0)
        return false;
    for (unsigned int i = 0; i < p.numVerts(); ++i) {
        TsGePoint2d v;
        double bulge = 0;
        if (p.getPointAt(i, v) != Tsrn::eOk || p.getBulgeAt(i, bulge) != Tsrn::eOk)
            return false;
        // The sign of a bulge only gives the arc's direction, so its size is tested: -2e6 is
        // refused, while 1e6 itself still passes.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(bulge) || std::fabs(bulge) > kMaxSketchBulge)
            return false;
    }
    return true;
}

void refusePolyline() { tsutPrintf("\nThe polyline's vertices or bulges make no finite curve: it is not sketched."); }

// The sketch-to-part and world-to-part matrices turned into world to sketch.
TsGeMatrix3d worldToSketch(const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInverse)
{
    // The product works from right to left: a world point goes to part coordinates first, then to
    // the sketch. With the part at the world origin and the sketch plane at part z = 5, a world
    // point at z = 5 comes out at z = 0, which is what the plane tests below look for.
    return sketchTransform.inverse() * partInverse;
}

bool ellipseInPlane(const TsDbEllipse& e, const TsGeMatrix3d& toSketch)
{
    const TsGePoint3d c = toSketch * e.center();
    const TsGeVector3d n = toSketch * e.normal();
    const double len = n.length();
    // The centre must be within 1e-6 of the plane and the normal within about 0.08 degrees of its
    // z axis (cosine 0.999999). The absolute value accepts a normal pointing the other way, and
    // the length is tested before it is used as a divisor.
    return std::fabs(c.z) <= 1e-6 && len > 0 && std::fabs(n.z / len) >= 0.999999;
}

bool splineInPlane(const TsDbSpline& s, const TsGeMatrix3d& toSketch)
{
    const int n = s.numControlPoints();
    // Testing control points is enough: a spline's points are weighted averages of them, so if
    // they all lie in the plane the curve does too. Fewer than two points never count as flat.
    bool flat = n >= 2;
    for (int i = 0; flat && i < n; ++i) {
        TsGePoint3d p;
        flat = s.getControlPointAt(i, p) == Tsrn::eOk && std::fabs((toSketch * p).z) <= 1e-6;
    }
    return flat;
}

// Explodes the lightweight polyline (open for write, or a copy not in the
// database) into the records and finishes it: 1, or 0 when it cannot be exploded.
int takePolyline(TsDbPolyline* polyline, const TdsName source, const TsGeMatrix3d& sketchTransform,
                 const TsGeMatrix3d& partInverse, std::vector<TsDbObjectId>& records, DbRef<TsDbPolyline>* opened)
{
    // The normal is turned before the explosion because the segments are made from the polyline as
    // it stands then.
    alignLwPolylineNormal(polyline, sketchTransform, partInverse);
    const std::size_t first = records.size();
    // On a failed explosion the function leaves before the auto-erase step, so the source polyline
    // stays in the drawing.
    if (explodeIntoSketchSegments(polyline, records) == 0)
        return 0;
    // The write open ends before the entity is passed on by name to be erased. For a copy that is
    // not in the database there is no open to end, and the caller passes null.
    if (opened != nullptr)
        opened->release();
    // A polyline of no segment (one vertex) stays: nothing stands for it.
    if (records.size() > first)
        drawConvertedSketchEntities(first, records, source);
    return 1;
}

// The order of steps matters. The cast pointers are valid only while `o` is open, so geometry is
// tested and measured first, then `o` is released, and only then is the entity converted. A record
// is added only after a successful conversion.
int takeEntity(std::vector<TsDbObjectId>& records, const TsGeMatrix3d& sketchTransform, const TdsName entity,
               const TsGeMatrix3d& partInverse, bool filtered)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, entity) != Tsrn::eOk || id.isNull() || id.database() == nullptr)
        return 0;
    TsDbDatabase* db = id.database();
    DbRef<TsDbObject> o(id, TsDb::kForRead);
    if (!o.isOpen())
        return 0;
    const auto* e = TsDbEntity::cast(o.get());
    // Copied into a string because a refused spline is named after its object has been closed.
    const std::string className = o->isA()->name();
    // A part has no geometry to give, wherever it lies: passed by both variants.
    if (TsFwPart::cast(o.get()) != nullptr)
        return 1;
    if (filtered) {
        // Curves of a block or of paper space, and hidden ones, are no sketch items.
        const bool vertex = std::string(o->isA()->dxfName()) == "VERTEX";
        // A vertex is owned by its polyline, not by model space, so it is exempt from the owner
        // test. It matches none of the kinds below and is refused at the end with its class named,
        // instead of being dropped here silently.
        if (e == nullptr || (!vertex && e->ownerId() != db->modelSpaceId()) || e->visibility() != TsDb::kVisible)
            return 0;
    }
    if (e == nullptr) {
        // Only the list's call gets this far with a null `e`; the filtered one has already
        // returned 0 above.
        refuseKind(className.c_str());
        return 0;
    }
    // Dimensions have no geometry to give: the plain selection counts them as
    // filtered, the list passes them (they join by a step of their own).
    if (TsDbDimension::cast(e) != nullptr)
        return filtered ? 0 : 1;
    const TsGeMatrix3d toSketch = worldToSketch(sketchTransform, partInverse);
    const TsFwTdsID tds(entity);
    if (const auto* line = TsDbLine::cast(e)) {
        if (line->startPoint().distanceTo(line->endPoint()) <= 1e-10)
            return 1; // nothing to sketch, nothing to refuse
        // `line` must not be used from here on: the conversion replaces the entity it points to.
        o.release();
        if (convertToSketchLine(entity) == Fw::eOk)
            keep(records, addRecord(db, new TsFwVirtualBoundedLineTsrn(tds)));
        return 1;
    }
    if (TsDbArc::cast(e) != nullptr || TsDbCircle::cast(e) != nullptr) {
        // Remembered now, since the kind can no longer be asked of `e` once the object is
        // released.
        const bool arc = TsDbArc::cast(e) != nullptr;
        o.release();
        // a curve that cannot become a sketch entity is passed over, not refused
        if ((arc ? convertToSketchArc(entity) : convertToSketchCircle(entity)) == Fw::eOk)
            keep(records,
                 arc ? addRecord(db, new TsFwVirtualArcTsrn(tds)) : addRecord(db, new TsFwVirtualCircleTsrn(tds)));
        return 1;
    }
    if (const auto* ellipse = TsDbEllipse::cast(e)) {
        // Only the plain selection tests the plane. The list's call converts the ellipse wherever
        // it lies.
        if (filtered && !ellipseInPlane(*ellipse, toSketch)) {
            tsutPrintf("%s", offPlaneText());
            return 0;
        }
        const double sweep = std::fabs(ellipse->endParam() - ellipse->startParam());
        // A full turn of the parameter gets the unbounded record, anything less the bounded one.
        // From 1 to 7.283185307179586 is closed although it does not start at 0; from 0 to 3.14 is
        // bounded.
        const bool closed = std::fabs(sweep - kTwoPi) < 1e-10;
        o.release();
        if (convertToSketchEllipse(entity) == Fw::eOk)
            keep(records, closed ? addRecord(db, new TsFwVirtualEllipseTsrn(tds))
                                 : addRecord(db, new TsFwVirtualBoundedEllipseTsrn(tds)));
        return 1;
    }
    if (const auto* spline = TsDbSpline::cast(e)) {
        if (filtered && !splineInPlane(*spline, toSketch)) {
            tsutPrintf("%s", offPlaneText());
            return 0;
        }
        const bool valid = isValidSketchSpline(*spline);
        o.release();
        // An invalid spline is never handed to the conversion. Unlike a line, arc or ellipse, a
        // spline whose conversion fails is refused with 0, not passed over.
        if (!valid || convertToSketchSpline(entity) != Fw::eOk) {
            tsutPrintf("\n%s", messageOrDefault("Invalid spline curve for sketch.\n", kMsgModule, 61));
            refuseKind(className.c_str());
            return 0;
        }
        keep(records, addRecord(db, new TsFwVirtualBoundedSplineTsrn(tds)));
        return 1;
    }
    if (TsDbPolyline::cast(e) != nullptr) {
        const bool usable = polylineIsSketchable(*TsDbPolyline::cast(e));
        o.release();
        if (!usable) {
            refusePolyline();
            return 0;
        }
        // Opened for write only after the check made for read, so an unusable polyline is refused
        // without having been touched.
        DbRef<TsDbPolyline> pline(id, TsDb::kForWrite);
        if (!pline.isOpen())
            return 0;
        return takePolyline(pline.get(), entity, sketchTransform, partInverse, records, &pline);
    }
    if (TsDb3dPolyline::cast(e) != nullptr) {
        refuseKind("3DPOLYLINE");
        return 0;
    }
    if (TsDb2dPolyline::cast(e) != nullptr) {
        o.release();
        // Its segments are taken from a lightweight copy; the polyline keeps its id.
        TsDbEntity* source = nullptr;
        if (tsdbOpenObject(source, id, TsDb::kForRead) != Tsrn::eOk || source == nullptr)
            return 0;
        auto copy = std::make_unique<TsDbPolyline>();
        const Tsrn::ErrorStatus converted = copy->convertFrom(source, false);
        // Closed before the status is looked at, so a failed conversion does not leave the source
        // open.
        source->close();
        if (converted != Tsrn::eOk)
            return 0;
        if (!polylineIsSketchable(*copy)) {
            refusePolyline();
            return 0;
        }
        // `entity` names the original, so it is the original polyline that goes to auto-erase. The
        // copy is freed when this block ends.
        return takePolyline(copy.get(), entity, sketchTransform, partInverse, records, nullptr);
    }
    // A polyface mesh and every other kind.
    refuseKind(className.c_str());
    return 0;
}
} // namespace

bool isValidSketchSpline(const TsDbSpline& spline)
{
    if (spline.hasFitData()) {
        std::vector<TsGePoint3d> fit;
        int degree = 0;
        double tol = 0;
        bool tangents = false;
        TsGeVector3d t0, t1;
        // Fit data decides alone: the control points are not looked at, and two equal fit points
        // in a row are accepted.
        if (spline.getFitData(fit, degree, tol, tangents, t0, t1) != Tsrn::eOk || fit.size() < 2)
            return false;
        for (const TsGePoint3d& p : fit)
            if (!finite(p))
                return false;
        return true;
    }
    const int n = spline.numControlPoints();
    if (n < 2)
        return false;
    TsGePoint3d previous;
    for (int i = 0; i < n; ++i) {
        TsGePoint3d p;
        // `previous` starts as a default point, so it is compared only from the second point on.
        // Only neighbours are compared: A, B, A passes, while A, A, B does not.
        if (spline.getControlPointAt(i, p) != Tsrn::eOk || !finite(p) || (i > 0 && p.isEqualTo(previous)))
            return false;
        previous = p;
    }
    return true;
}

void drawConvertedSketchEntities(std::size_t first, const std::vector<TsDbObjectId>& records, const TdsName source)
{
    // The segments stand for the polyline now.
    autoEraseSketchEntity(source);
    // Records before `first` came from other entities and are left alone. If three were there and
    // the polyline added two, only indexes 3 and 4 are drawn.
    for (std::size_t i = first; i < records.size(); ++i) {
        DbRef<TsFwVirtualGeometry> record(records[i], TsDb::kForWrite);
        DbRef<TsDbEntity> entity;
        if (record.isOpen() && record->sketchEntity(entity) == Fw::eOk && !entity.isNull()) {
            DbRef<TsDbEntity> shown(entity.id(), TsDb::kForRead);
            if (shown.isOpen())
                shown->draw();
        }
    }
}

int collectSketchItems(const TdsName entity, const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInverse,
                       std::vector<TsDbObjectId>& records)
{
    return takeEntity(records, sketchTransform, entity, partInverse, false);
}

bool isPartEntity(const TdsName entity)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, entity) != Tsrn::eOk || id.isNull())
        return false;
    DbRef<TsDbObject> o(id, TsDb::kForRead);
    return o.isOpen() && TsFwPart::cast(o.get()) != nullptr;
}

int addSelectedEntityToSketch(std::vector<TsDbObjectId>& records, const TsGeMatrix3d& sketchTransform,
                              const TdsName entity, const TsGeMatrix3d& partInverse)
{
    return takeEntity(records, sketchTransform, entity, partInverse, true);
}
