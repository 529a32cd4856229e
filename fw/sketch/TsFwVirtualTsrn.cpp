// Host-bound line, circle and arc records, and what all host-bound records share.
#include "sketch/TsFwVirtualTsrn.h"

#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwStaticData.h"
#include "sketch/TsFwSketchEntities.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>

#include <algorithm>
#include <cmath>
#include <numbers>

FW_DEFINE_DATABASE(TsFwVirtualBoundedLineTsrn, TsFwVirtualBoundedLine, "TSRNLINETSRN")
FW_DEFINE_DATABASE(TsFwVirtualCircleTsrn, TsFwVirtualCircle, "TSRNCIRCLETSRN")
FW_DEFINE_DATABASE(TsFwVirtualArcTsrn, TsFwVirtualArc, "TSRNARCTSRN")

namespace {
// Set against the difference of two arc angles in commitUpdate, so it acts there as radians, not
// as a length.
constexpr double kResAbs = 1e-6;


// Opens the entity behind a record as an E. Null covers a null id, a failed open and an entity of
// another kind, so callers need a single test. A non-null result is open and has to be closed by
// the caller.
template <class E>
E* openEntity(const TsFwTdsID& id, TsDb::OpenMode mode)
{
    E* e = nullptr;
    const TsDbObjectId oid = FwHostBinding::entityId(id);
    if (oid.isNull() || tsdbOpenObject(e, oid, mode) != Tsrn::eOk)
        return nullptr;
    return e;
}

// Takes a host point into the sketch: b acts first, then a, and the remaining z is dropped, so
// (3,4,0.2) after both matrices is kept as (3,4,0). commitUpdate applies its own pair the other
// way round, a and then b, so a write undoes a read when that pair holds the inverses of the two
// matrices used here.
TsGePoint3d toSketch(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGePoint3d p)
{
    p.transformBy(b);
    p.transformBy(a);
    return TsGePoint3d(p.x, p.y, 0.0);
}

TsGePoint3d flat(const TsGePoint3d& p) { return TsGePoint3d(p.x, p.y, 0.0); }

// Exact, without a tolerance: a move in the last digit still counts as a change and is written. A
// NaN never equals itself, so it cannot pass for the value already held.
bool samePoint(const TsGePoint3d& a, const TsGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool sameVector(const TsGeVector3d& a, const TsGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// An arc's angle as the host keeps it (within the turn): the same when they
// differ by whole turns and the last places of that reduction.
bool sameAngle(double now, double to) { return std::fabs(std::remainder(now - to, 2.0 * std::numbers::pi)) <= 1e-14; }

// Writes what the solve changed of a circle or an arc's carrier. Every solve
// writes the whole sketch back: a value already held is not set again, so an
// entity the solve left alone records no undo and tells no reactor.
void writeCircular(TsDbCircularCurve* curve, const TsGePoint3d& centre, const TsGeVector3d& normal, double radius)
{
    // The host keeps the normal made unit again: compared as it would keep it.
    const TsGeVector3d unit = normal.normal();
    // Callers must have checked the centre, normal and radius beforehand: a normal of zero length
    // has no direction to make unit.
    if (!samePoint(curve->center(), centre))
        curve->setCenter(centre);
    if (!sameVector(curve->normal(), unit.normal()))
        curve->setNormal(unit);
    if (curve->radius() != radius)
        curve->setRadius(radius);
}

// Writing may go ahead: the entity was not deep-cloned in this command, and
// no deep clone runs from one drawing into another.
bool mayWrite(const TsFwTdsID& id)
{
    return isHostEntityUpdatable(id.tdsName()) != 0 && TsFwEditorReactor::dcAcrossDatabases() == 0;
}
} // namespace

// --- shared binding ------------------------------------------------------------------

TsDbObjectId FwHostBinding::entityId(const TsFwTdsID& id)
{
    // A null name and one the host cannot resolve both give a null id, which openEntity tests for
    // before it tries to open.
    TsDbObjectId oid;
    if (tdsNameNull(id.tdsName()) || tsdbGetObjectId(oid, id.tdsName()) != Tsrn::eOk)
        return TsDbObjectId();
    return oid;
}

void FwHostBinding::capture(const TsFwTdsID& id, TsFwEntityInfo& info, TsDbDatabase* db)
{
    // When the entity does not open, info keeps what it held, so the last captured properties
    // survive.
    auto* e = openEntity<TsDbEntity>(id, TsDb::kForRead);
    if (e == nullptr)
        return;
    info.capture(e, db);
    e->close();
}

void FwHostBinding::redraw(const TsFwTdsID& id, int mode)
{
    TdsName name;
    tdsNameSet(id.tdsName(), name);
    tsedRedraw(name, mode);
}

void FwHostBinding::unblank(const TsFwTdsID& id)
{
    auto* e = openEntity<TsDbEntity>(id, TsDb::kForWrite);
    if (e == nullptr)
        return;
    e->setVisibility(TsDb::kVisible);
    e->close();
}

// Takes over the entity: a failed open of the block or a failed append deletes it, and after a
// successful append the database owns it and it is only closed. The caller must not use the
// pointer again. Host errors are passed on by their number as Fw::Status.
Fw::Status FwHostBinding::append(const TsDbObjectId& owner, TsDbEntity* entity, const TsFwEntityInfo& info,
                                 TsFwTdsID& id)
{
    if (entity == nullptr)
        return static_cast<Fw::Status>(6);
    TsDbBlockTableRecord* block = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(block, owner, TsDb::kForWrite);
    if (es != Tsrn::eOk) {
        delete entity;
        return static_cast<Fw::Status>(es);
    }
    TsDbObjectId newId;
    es = block->appendTsDbEntity(newId, entity);
    // Closed before the append's result is looked at, so the failure path does not leave the block
    // open.
    block->close();
    if (es != Tsrn::eOk) {
        delete entity;
        return static_cast<Fw::Status>(es);
    }
    TdsName name;
    if (tsdbGetTdsName(name, newId) == Tsrn::eOk)
        id = TsFwTdsID(name);
    // The entity is still open from the append, so the captured properties can be put on it
    // without a second open.
    info.restore(entity);
    entity->close();
    return Fw::eOk;
}

// Answers 0 only for an entity found among the objects or parts deep-cloned in this command.
// Without static data, or while the clone context is 8, the lists are not consulted and writing is
// allowed.
int isHostEntityUpdatable(const TsDbObjectId& entity)
{
    TsFwStaticData* data = TsFwDocInfo::currentStaticData();
    if (data == nullptr || data->deepCloneContextWithinThisCommand() == 8)
        return 1;
    const auto& objects = data->listOfObjectsDeepClonedWithinThisCommand();
    const auto& parts = data->listOfPartsDeepClonedWithinThisCommand();
    const bool cloned = std::find(objects.begin(), objects.end(), entity) != objects.end() ||
                        std::find(parts.begin(), parts.end(), entity) != parts.end();
    return cloned ? 0 : 1;
}

int isHostEntityUpdatable(const TdsName name)
{
    TsDbObjectId oid;
    // A name that leads to no entity counts as updatable. commitUpdate then goes on to its own
    // open, which fails and gives the 0 of a missing entity rather than the 1 of a write that was
    // held back.
    if (tdsNameNull(name) || tsdbGetObjectId(oid, name) != Tsrn::eOk)
        return 1;
    return isHostEntityUpdatable(oid);
}

void addKvVisibleXdata(TsDbEntity* entity)
{
    // An entity already marked is left alone, so repeated commits do not write the data again.
    if (entity == nullptr || !entity->xData("VMEK_NO_VIS").isEmpty())
        return;
    // The application name has to be registered in the entity's database before xdata can be
    // attached under it.
    if (DbUtil::validateAppId(entity->database(), "VMEK_NO_VIS") != Tsrn::eOk)
        return;
    ResBufList data;
    // Group code 1001 names the application and has to come first; 1070 carries an integer that
    // belongs to it.
    data.append(TsResBufItem(1001, std::string("VMEK_NO_VIS")));
    data.append(TsResBufItem(1070, std::int64_t(1)));
    entity->setXData(data);
}

// --- line ----------------------------------------------------------------------------

bool TsFwVirtualBoundedLineTsrn::read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGePoint3d& start,
                                      TsGePoint3d& end, unsigned int* construction) const
{
    // On false the outputs are untouched, so callers must test the result first. A null
    // construction skips the linetype test; geometryHasChanged asks that way, so a new linetype
    // alone is no change of geometry.
    auto* line = openEntity<TsDbLine>(mId, TsDb::kForRead);
    if (line == nullptr)
        return false;
    start = toSketch(a, b, line->startPoint());
    end = toSketch(a, b, line->endPoint());
    if (construction != nullptr)
        *construction = testConstructionLinetype(line);
    line->close();
    return true;
}

int TsFwVirtualBoundedLineTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGePoint3d start, end;
    unsigned int construction = 0;
    // The read is complete before the record is touched: if the entity is gone, the last cached
    // ends and flags stay as they were and the answer is 0.
    if (!hasEntity() || !read(a, b, start, end, &construction))
        return 0;
    assertWriteEnabled();
    orFlags(construction);
    setSegment(start, end);
    return 1;
}

bool TsFwVirtualBoundedLineTsrn::geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGePoint3d start, end;
    if (!hasEntity() || !read(a, b, start, end, nullptr))
        return false;
    // isEqualTo works within a tolerance, so rounding left by a commit and the read after it does
    // not pass for an edit by the user. The comparison in commitUpdate is exact instead.
    return !start.isEqualTo(startPoint()) || !end.isEqualTo(endPoint());
}

int TsFwVirtualBoundedLineTsrn::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    // No entity, or one that must not be written now, counts as done and gives 1. The 0 is kept
    // for an entity that does not open and for a result that is not finite.
    if (!hasEntity() || !mayWrite(mId))
        return 1;
    TsGePoint3d s = startPoint(), e = endPoint();
    s.transformBy(a).transformBy(b);
    e.transformBy(a).transformBy(b);
    const bool ok = sketchFinite(s) && sketchFinite(e);
    // Every solve writes the whole sketch back: a line already where the
    // solve leaves it is not written again (nor its undo recorded, nor its
    // reactors told).
    if (ok) {
        if (auto* now = openEntity<TsDbLine>(mId, TsDb::kForRead)) {
            // The mark is part of the test: a line already in place but without VMEK_NO_VIS data
            // still goes on to the write below, where it receives it.
            const bool same = samePoint(now->startPoint(), s) && samePoint(now->endPoint(), e) &&
                              !now->xData("VMEK_NO_VIS").isEmpty();
            // Has to be closed on both paths: the open for write below would fail while this
            // reader still holds the line.
            now->close();
            if (same)
                return 1;
        }
    }
    auto* line = openEntity<TsDbLine>(mId, TsDb::kForWrite);
    if (line == nullptr)
        return 0;
    if (ok) {
        line->setStartPoint(s);
        line->setEndPoint(e);
        addKvVisibleXdata(line);
    }
    line->close();
    return ok ? 1 : 0;
}

Fw::Status TsFwVirtualBoundedLineTsrn::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    if (hasEntity())
        return Fw::eOk;
    // Made from the cached ends as they are, in sketch coordinates; no placement is applied here.
    // append stores the new name in mId, so a later call finds the entity and makes no second one.
    return FwHostBinding::append(owner, new TsFwLine(startPoint(), endPoint()), entityInfo(), mId);
}

int TsFwVirtualBoundedLineTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualBoundedLine::replicateVirtualGeometry(resolver, source);
    // The base class has copied the geometry by now; the answer returned is that of the binding
    // step alone.
    return replicateBinding(resolver, source);
}

// --- circle --------------------------------------------------------------------------

namespace {
// The host circle or arc read into sketch coordinates: its normal turned
// towards +z of the sketch, unless `mirrored` turns the rule over. Answers
// whether the normal was turned.
bool readCircular(const TsDbCircularCurve* c, const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGeCircArc3d& carrier)
{
    // The carrier is filled in host coordinates with the entity's own normal; only the copy v goes
    // through the matrices. The result says that this normal would point towards -z in the sketch
    // (a z of exactly 0 does not count), and each caller does the turning itself, since circles
    // and arcs follow different rules.
    TsGeVector3d n = c->normal();
    TsGeVector3d v = n;
    v.transformBy(a * b);
    carrier.set(c->center(), n, c->radius());
    return v.z < 0.0;
}
} // namespace

bool TsFwVirtualCircleTsrn::read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGeCircArc3d& carrier,
                                 unsigned int* construction) const
{
    auto* circle = openEntity<TsDbCircle>(mId, TsDb::kForRead);
    if (circle == nullptr)
        return false;
    const bool down = readCircular(circle, a, b, carrier);
    if (construction != nullptr)
        *construction = testConstructionLinetype(circle);
    circle->close();
    // A full circle has no running direction: its normal is turned up as a
    // plain vector, whatever the placement mirrors.
    const TsGeMatrix3d ab = a * b;
    TsGePoint3d c = carrier.center();
    // Turned before the transform. With a the identity and b flipping z, a host normal of (0,0,1)
    // is found to point down, so (0,0,-1) is sent through and comes out as (0,0,1).
    TsGeVector3d n = down ? -carrier.normal() : carrier.normal();
    c.transformBy(ab);
    n.transformBy(ab);
    // The radius passes through unscaled, so the matrices must not scale.
    carrier.set(flat(c), n.normal(), carrier.radius());
    return true;
}

int TsFwVirtualCircleTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGeCircArc3d carrier;
    unsigned int construction = 0;
    if (!hasEntity() || !read(a, b, carrier, &construction))
        return 0;
    assertWriteEnabled();
    orFlags(construction);
    setCircArc(carrier);
    return 1;
}

bool TsFwVirtualCircleTsrn::geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGeCircArc3d carrier;
    // A missing entity is no change here; initCache is the one that reports it, with 0.
    if (!hasEntity() || !read(a, b, carrier, nullptr))
        return false;
    return !carrier.center().isEqualTo(centerPoint()) || !carrier.normal().isEqualTo(normal()) ||
           std::fabs(carrier.radius() - radius()) > TsGeContext::gTol.equalPoint();
}

int TsFwVirtualCircleTsrn::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity() || !mayWrite(mId))
        return 1;
    auto* circle = openEntity<TsDbCircle>(mId, TsDb::kForWrite);
    if (circle == nullptr)
        return 0;
    const TsGeMatrix3d m = b * a;
    TsGePoint3d c = centerPoint();
    TsGeVector3d n = normal();
    c.transformBy(m);
    n.transformBy(m);
    // Everything is judged before anything is set, because writeCircular divides by the normal's
    // length and a circle needs a positive radius. On failure the host circle stays as it was and
    // the answer is 0.
    const bool ok = sketchFinite(c) && sketchFinite(n) && n.length() > 1e-12 && std::isfinite(radius()) && radius() > 0.0;
    if (ok)
        writeCircular(circle, c, n, radius());
    circle->close();
    return ok ? 1 : 0;
}

Fw::Status TsFwVirtualCircleTsrn::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    if (hasEntity())
        return Fw::eOk;
    return FwHostBinding::append(owner, new TsFwCircle(centerPoint(), normal(), radius()), entityInfo(), mId);
}

int TsFwVirtualCircleTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    // The properties the source's entity has now, not those captured last.
    TsFwVirtualCircle::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualCircleTsrn::cast(&source))
        FwHostBinding::capture(from->mId, entityInfo(), from->database());
    return replicateBinding(resolver, source);
}

// --- arc -----------------------------------------------------------------------------

bool TsFwVirtualArcTsrn::read(const TsGeMatrix3d& a, const TsGeMatrix3d& b, TsGeCircArc3d& carrier,
                              TsGePoint3d& start, TsGePoint3d& end, unsigned int* construction) const
{
    auto* arc = openEntity<TsDbArc>(mId, TsDb::kForRead);
    if (arc == nullptr)
        return false;
    const bool down = readCircular(arc, a, b, carrier);
    // The ends are taken while the carrier still has the host's normal, because the entity's
    // angles are counted about it. After the turn below, the same angles would give other points.
    start = TsFwVirtualCircle::pointOn(carrier, arc->startAngle());
    end = TsFwVirtualCircle::pointOn(carrier, arc->endAngle());
    if (construction != nullptr)
        *construction = testConstructionLinetype(arc);
    arc->close();
    const bool mirrored = b.det() < 0.0;
    // An arc runs counterclockwise about its normal, so turning the normal calls for swapped ends.
    // A mirroring b reverses the test, because carrier.transformBy turns the normal over by
    // itself. With a the identity and b negating x, an arc from (1,0) to (0,1) about +z is
    // mirrored but not down: it becomes (0,1) to (1,0) about -z, and the transform gives (0,1) to
    // (-1,0) about +z. Without the swap it would cover the other three quarters.
    if (down != mirrored) {
        carrier.set(carrier.center(), -carrier.normal(), carrier.radius());
        std::swap(start, end);
    }
    const TsGeMatrix3d ab = a * b;
    carrier.transformBy(ab);
    // The centre loses its z just as the ends do, so all three points lie in the sketch plane.
    carrier.setCenter(flat(carrier.center()));
    start = flat(start.transformBy(ab));
    end = flat(end.transformBy(ab));
    return true;
}

int TsFwVirtualArcTsrn::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGeCircArc3d carrier;
    TsGePoint3d start, end;
    unsigned int construction = 0;
    if (!hasEntity() || !read(a, b, carrier, start, end, &construction))
        return 0;
    assertWriteEnabled();
    orFlags(construction);
    setCircArc(carrier);
    setEnds(start, end);
    return 1;
}

bool TsFwVirtualArcTsrn::geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    TsGeCircArc3d carrier;
    TsGePoint3d start, end;
    if (!hasEntity() || !read(a, b, carrier, start, end, nullptr))
        return false;
    // The ends are compared besides the carrier: trimming an arc leaves centre, normal and radius
    // alone but is still an edit.
    return !carrier.center().isEqualTo(centerPoint()) || !carrier.normal().isEqualTo(normal()) ||
           std::fabs(carrier.radius() - radius()) > TsGeContext::gTol.equalPoint() ||
           !start.isEqualTo(startPoint()) || !end.isEqualTo(endPoint());
}

int TsFwVirtualArcTsrn::commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    if (!hasEntity() || !mayWrite(mId))
        return 1;
    auto* arc = openEntity<TsDbArc>(mId, TsDb::kForWrite);
    if (arc == nullptr)
        return 0;
    const TsGeMatrix3d m = b * a;
    // The carrier follows the placement with its running direction: under a
    // mirroring placement its normal turns over, so the arc written runs
    // through the same points in the same order.
    TsGeCircArc3d carrier = circArc();
    carrier.transformBy(m);
    TsGePoint3d s = startPoint(), e = endPoint();
    // Both angles are measured on the carrier after its move, so they are counted about the normal
    // that is written with them. transformBy moves s and e in place.
    const double sa = TsFwVirtualCircle::paramOn(carrier, s.transformBy(m));
    const double ea = TsFwVirtualCircle::paramOn(carrier, e.transformBy(m));
    const bool ok = sketchFinite(carrier.center()) && sketchFinite(carrier.normal()) &&
                    carrier.normal().length() > 1e-12 && std::isfinite(radius()) && radius() > 0.0 &&
                    std::isfinite(sa) && std::isfinite(ea);
    if (ok) {
        // A difference of angles, whatever the radius: 0.5 and 0.5000005 raise the alert.
        if (std::fabs(ea - sa) < kResAbs)
            tsedAlert(messageOrDefault("Current sketch contains zero length arc.", 131, 4));
        writeCircular(arc, carrier.center(), carrier.normal(), radius());
        // A start angle held as 0.5 and solved as 0.5 plus a full turn is the same angle, so
        // nothing is set.
        if (!sameAngle(arc->startAngle(), sa))
            arc->setStartAngle(sa);
        if (!sameAngle(arc->endAngle(), ea))
            arc->setEndAngle(ea);
    }
    arc->close();
    return ok ? 1 : 0;
}

Fw::Status TsFwVirtualArcTsrn::sketchCreate(const TsDbObjectId& owner)
{
    assertWriteEnabled();
    if (hasEntity())
        return Fw::eOk;
    // The record keeps end points while the entity wants angles, so paramAtPoint turns the cached
    // points back into angles.
    auto* arc = new TsFwArc(centerPoint(), radius(), paramAtPoint(startPoint()), paramAtPoint(endPoint()));
    return FwHostBinding::append(owner, arc, entityInfo(), mId);
}

int TsFwVirtualArcTsrn::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    // The properties the source's entity has now, not those captured last.
    TsFwVirtualArc::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualArcTsrn::cast(&source))
        FwHostBinding::capture(from->mId, entityInfo(), from->database());
    return replicateBinding(resolver, source);
}

// --- drag preview --------------------------------------------------------------------

void TsFwVirtualBoundedLineTsrn::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m)
{
    if (wd == nullptr)
        return;
    // Copies are moved, so a drag changes neither the cached ends nor the host line.
    TsGePoint3d pts[2] = {startPoint(), endPoint()};
    pts[0].transformBy(m);
    pts[1].transformBy(m);
    const TsGeVector3d none(0.0, 0.0, 0.0);
    wd->geometry().polyline(2, pts, &none, -1);
}

void TsFwVirtualCircleTsrn::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m)
{
    if (wd == nullptr)
        return;
    TsGePoint3d c = centerPoint();
    TsGeVector3d n = normal();
    c.transformBy(m);
    n.transformBy(m);
    // The radius stays as cached: placements do not scale sketches.
    wd->geometry().circle(c, radius(), n.normal());
}

void TsFwVirtualArcTsrn::drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m)
{
    if (wd == nullptr)
        return;
    TsGePoint3d c = centerPoint(), s = startPoint(), e = endPoint();
    TsGeVector3d n = normal();
    // Measured before anything is moved or swapped, so it is the angle from the cached start to
    // the cached end about the cached normal.
    const double sweep = TsFwVirtualCircle::angleBetween(c, s, e, &n);
    // A mirroring placement runs the arc the other way round its turned normal.
    if (m.det() < 0.0)
        std::swap(s, e);
    // For an arc from (1,0) to (0,1) about +z and an m negating x, the swap makes s (0,1), which
    // stays in place; a quarter turn about +z from there ends at (-1,0), the image of the cached
    // start. From here on only s is needed, as the sweep stands for the other end.
    c.transformBy(m);
    s.transformBy(m);
    n.transformBy(m);
    wd->geometry().circularArc(c, radius(), n.normal(), s - c, sweep, kTsGiArcSimple);
}
