/*
 * Builds a constraint group from selected drawing entities. Both entry points first turn the
 * entities into geometry records, then hand them to one routine that fills the records' caches,
 * makes a node for each usable record and derives constraints from what is drawn. They differ in
 * strictness: a selection set may lose some items and go on, while a list of ids is taken whole or
 * refused. The tolerances follow the user's settings and the current zoom, so the same drawing can
 * give different constraints at another view size.
 */
#include "sketch/commands/FwSketchFromSelection.h"

#include "sketch/commands/FwSketchEntityConversion.h"
#include "sketch/commands/FwSketchItems.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbCircularCurve.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePlane.h>
#include <tsme/SelectionSet.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {
constexpr int kMsgModule = 153;

// Any failure on the way gives the fallback, so callers need no error path. When the read itself
// fails, the fallback is returned rather than v, whatever the call left in it.
int intVar(const char* name, int fallback)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->sysVarMgr().isNull())
        return fallback;
    DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
    int v = fallback;
    return vars.isOpen() && vars->readIntSysVar(name, v) == 0 ? v : fallback;
}

// The counterpart for real values, with the same rule: the fallback stands in for anything that
// cannot be read.
double realVar(const char* name, double fallback)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->sysVarMgr().isNull())
        return fallback;
    DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
    double v = fallback;
    return vars.isOpen() && vars->readRealSysVar(name, v) == 0 ? v : fallback;
}

// A point of the entity (world) in sketch coordinates.
TsGePoint3d inSketch(const TsGePoint3d& p, const TsGeMatrix3d& toSketch) { return toSketch * p; }

// The height above the sketch plane of a line, arc or circle lying in a plane parallel
// to it (sketch coordinates); false for a curve that does not, or another entity.
bool levelInSketch(const TsDbEntity* e, const TsGeMatrix3d& toSketch, double& level)
{
    constexpr double kTol = 1e-6;
    if (const auto* line = TsDbLine::cast(e)) {
        const double a = inSketch(line->startPoint(), toSketch).z, b = inSketch(line->endPoint(), toSketch).z;
        level = a;
        // A line is level when both ends have the same height; the height reported is that of its
        // start. It means something only when the result is true.
        return std::fabs(a - b) <= kTol;
    }
    const TsDbCircularCurve* round = TsDbArc::cast(e);
    if (round == nullptr)
        round = TsDbCircle::cast(e);
    if (round == nullptr)
        return false;
    const TsGeVector3d n = toSketch * round->normal();
    const double len = n.length();
    level = inSketch(round->center(), toSketch).z;
    // The z share of the unit normal is the cosine of the tilt, so 0.999999 allows about 0.08
    // degrees. The absolute value accepts a normal pointing down as well, and dividing by the
    // length keeps a scaling transform from upsetting the test.
    return len > 0 && std::fabs(n.z / len) >= 0.999999;
}
} // namespace

// Lines, arcs and circles decide the answer; other curves can supply a level but cannot make it
// false. An empty list gives true and level 0. On false, sharedLevel is left untouched.
bool curvesShareAPlane(const std::vector<TsDbObjectId>& curves, const TsGeMatrix3d& sketchTransform, double* sharedLevel)
{
    // Applied from right to left: world to part, then part to sketch.
    const TsGeMatrix3d toSketch = sketchTransform.inverse() * partInstanceTransform().inverse();
    bool first = true;
    double plane = 0;
    // Without a line, arc or circle, the first planar curve parallel to the sketch
    // plane gives the level.
    bool other = false;
    double otherPlane = 0;
    for (const TsDbObjectId& id : curves) {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        const auto* e = o.isOpen() ? TsDbEntity::cast(o.get()) : nullptr;
        // Ellipses and splines off the sketch plane are passed over, never moved.
        const bool curve = e != nullptr && (TsDbLine::cast(e) != nullptr || TsDbArc::cast(e) != nullptr ||
                                            TsDbCircle::cast(e) != nullptr);
        // Also taken by an id that does not open or is no entity: it then fails the curve cast and
        // is passed over.
        if (!curve) {
            const auto* c = e != nullptr ? TsDbCurve::cast(e) : nullptr;
            TsGePlane p;
            TsDb::Planarity planarity = TsDb::kNonPlanar;
            TsGePoint3d start;
            if (!other && c != nullptr && c->getPlane(p, planarity) == Tsrn::eOk && planarity == TsDb::kPlanar &&
                c->getStartPoint(start) == Tsrn::eOk) {
                const TsGeVector3d n = toSketch * p.normal();
                const double z = inSketch(start, toSketch).z;
                // All conditions must hold before this curve's height counts. otherPlane is set
                // regardless but is read only when other is true, and once other is true no later
                // curve replaces it.
                other = n.length() > 0 && std::fabs(n.z / n.length()) >= 0.999999 && std::isfinite(z);
                otherPlane = z;
            }
            continue;
        }
        double level = 0;
        if (!levelInSketch(e, toSketch, level))
            return false;
        // Each height is compared with the first one, not with its neighbour, so small steps
        // cannot add up. Heights 0, 0.0000008 and 0.0000016 fail at the third, although each step
        // is below the tolerance.
        if (!first && std::fabs(level - plane) > 1e-6)
            return false;
        plane = first ? level : plane;
        first = false;
    }
    // Order of preference: the level of the lines, arcs and circles, then that of the first
    // fitting other curve, then 0.
    if (sharedLevel != nullptr)
        *sharedLevel = !first ? plane : other ? otherPlane : 0.0;
    return true;
}

// If the application object cannot be opened, the matrix is returned as constructed.
TsGeMatrix3d partInstanceTransform()
{
    TsGeMatrix3d m;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        appl->activePartInst().transform(m, 1);
    return m;
}

// Returns a null reference when the group cannot be added to the database. A record that does not
// open, matches none of the classes or whose node cannot be added is skipped, so the group may
// hold fewer curves than there are records.
DbRef<TsFwConstraintGroup> buildConstraintGroupGeometry(const TsGeMatrix3d& localToWorld,
                                                        const TsGeMatrix3d& partInstance,
                                                        const std::vector<TsDbObjectId>& records)
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    auto* g = new TsFwConstraintGroup(localToWorld, partInstance);
    TsDbObjectId gid;
    if (db == nullptr || g->addToDatabaseWithDatums(db, gid) != Tsrn::eOk) {
        delete g;
        return DbRef<TsFwConstraintGroup>();
    }
    // The group is closed here and opened for write again for each node, since adding a spline
    // needs the group by its id while the loop holds no reference to it.
    g->close();
    for (const TsDbObjectId& r : records) {
        TsFwConstrainedGeometry* node = nullptr;
        {
            DbRef<TsDbObject> rec(r, TsDb::kForRead);
            if (!rec.isOpen())
                continue;
            if (TsFwVirtualLine::cast(rec.get()) != nullptr)
                node = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(r));
            else if (TsFwVirtualCircle::cast(rec.get()) != nullptr)
                node = new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(r));
            else if (TsFwVirtualEllipse::cast(rec.get()) != nullptr)
                node = new TsFwConstrainedEllipse(DbRef<TsFwVirtualEllipse>(r));
            else if (TsFwVirtualBoundedSpline::cast(rec.get()) != nullptr)
                node = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(r));
        }
        if (node == nullptr)
            continue;
        TsDbObjectId nid;
        if (auto* spline = TsFwConstrainedSegmentedSpline::cast(node)) {
            // The spline's control polygon enters the group before the spline.
            nid = spline->addToDatabase(db, DbRef<TsFwConstraintGroup>(gid));
            // A null id means the spline was not added, so the node still belongs to this function
            // and is deleted.
            if (nid.isNull()) {
                delete node;
                continue;
            }
            DbRef<TsFwConstraintGroup> group(gid, TsDb::kForWrite);
            group->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid));
            continue;
        }
        // The node needs an id of its own before the group can list it, so it goes into the
        // database first.
        if (db->addTsDbObject(nid, node) != Tsrn::eOk) {
            delete node;
            continue;
        }
        node->close();
        DbRef<TsFwConstraintGroup> group(gid, TsDb::kForWrite);
        group->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid));
    }
    return DbRef<TsFwConstraintGroup>(gid);
}

namespace {
Fw::Status makeFrom(const std::vector<TsDbObjectId>& records, long selected, long filtered,
                    const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInstance,
                    DbRef<TsFwConstraintGroup>& group)
{
    if (filtered > 0)
        tsutPrintf(messageOrDefault("\n%d items selected, %d filtered", kMsgModule, 35), static_cast<int>(selected),
                   static_cast<int>(filtered));
    // Refuses when nothing usable is left. With 5 selected and 2 filtered the message appears and
    // the other 3 go on; with 5 of 5 filtered the call ends here. A selection count of 0 is not
    // refused.
    if (selected > 0 && filtered == selected)
        return kInvalidSketchItem;
    const TsGeMatrix3d sInv = sketchTransform.inverse();
    const TsGeMatrix3d pInv = partInstance.inverse();
    for (const TsDbObjectId& r : records) {
        // The caches are filled from the inverse transforms before any node is built on the
        // records.
        DbRef<TsFwVirtualGeometry> rec(r, TsDb::kForWrite);
        if (rec.isOpen())
            rec->initCache(sInv, pInv);
    }
    group = buildConstraintGroupGeometry(sketchTransform, partInstance, records);
    if (group.isNull())
        return Fw::eGenericError;
    // What the drawing already shows becomes constraints: shared ends, and with the
    // rules on, the near-horizontal, parallel, tangent ... relations.
    const double d = getSketchDistanceTolerance();
    // The topological constraints come first and do not depend on the rule setting; the inferred
    // relations are added to them afterwards.
    TsFwConstraintMgr::createTopologicalConstraints(group, d);
    if (intVar("KVRULEMODE", 1) != 0)
        TsFwConstraintMgr::inferLogicalConstraints(group, d, getSketchAngleTolerance(), 1, false);
    return Fw::eOk;
}
} // namespace

// The status reports an error as soon as one item is filtered, yet the records of the good items
// remain in the list. A caller that accepts a partial result goes by the counts instead.
Fw::Status collectSketchItemsFromSet(const SelectionSet& selection, const TsGeMatrix3d& sketchTransform,
                                     const TsGeMatrix3d& partInverse, std::vector<TsDbObjectId>& records,
                                     long& filtered, long* parts)
{
    filtered = 0;
    if (parts != nullptr)
        *parts = 0;
    for (long i = 0; i < selection.length(); ++i) {
        TdsName name = {0, 0};
        const bool named = selection.name(i, name);
        // Parts are counted on their own and are neither recorded nor filtered.
        if (named && isPartEntity(name)) {
            if (parts != nullptr)
                ++*parts;
            continue;
        }
        // An entry without a name cannot be looked up and counts as filtered, like an entity that
        // yields no record.
        if (!named || addSelectedEntityToSketch(records, sketchTransform, name, partInverse) == 0)
            ++filtered;
    }
    return filtered > 0 ? kInvalidSketchItem : Fw::eOk;
}

Fw::Status collectSketchItemsFromSelection(const std::vector<TsDbObjectId>& entities,
                                           const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInverse,
                                           std::vector<TsDbObjectId>& records)
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    // A refusal takes back the curves already swapped and the records already
    // made: the drawing holds what it held before the call.
    const bool framed = db != nullptr && db->startTransaction() == Tsrn::eOk;
    // The caller's list may already hold records. A refusal cuts it back to this size: with 3
    // before and 2 added, it returns to 3.
    const std::size_t before = records.size();
    for (const TsDbObjectId& id : entities) {
        TdsName name = {0, 0};
        // A non-zero answer from collectSketchItems is success here, the reverse of the Fw::Status
        // convention used around it.
        if (tsdbGetTdsName(name, id) == Tsrn::eOk &&
            collectSketchItems(name, sketchTransform, partInverse, records) != 0)
            continue;
        records.resize(before);
        if (framed)
            db->abortTransaction();
        return kInvalidSketchItem;
    }
    // If no transaction could be started, the entities are still converted, but a refusal then
    // shortens the list without undoing changes in the drawing.
    if (framed)
        db->endTransaction();
    return Fw::eOk;
}

Fw::Status makeConstraintGroupForSketch(const SelectionSet& selection, const TsGeMatrix3d& sketchTransform,
                                        DbRef<TsFwConstraintGroup>& group, DbRef<TsFwDatumOrientedPlane>&)
{
    const TsGeMatrix3d p = partInstanceTransform();
    std::vector<TsDbObjectId> records;
    // Parts are taken off the selected count so that the test for nothing usable stays right. With
    // one part and five unusable curves, 6 - 1 = 5 equals the 5 filtered and the call is refused;
    // against 6 it would go on with no curves.
    long filtered = 0, parts = 0;
    collectSketchItemsFromSet(selection, sketchTransform, p.inverse(), records, filtered, &parts);
    // A part (taken by ALL beside the curves) is no item the user meant to sketch.
    return makeFrom(records, selection.length() - parts, filtered, sketchTransform, p, group);
}

Fw::Status makeConstraintGroupForSketch(const std::vector<TsDbObjectId>& entities, const TsGeMatrix3d& sketchTransform,
                                        DbRef<TsFwConstraintGroup>& group)
{
    const TsGeMatrix3d p = partInstanceTransform();
    std::vector<TsDbObjectId> records;
    // A single unusable entity ends the call here, which is why the filtered count passed on below
    // is 0 and no message about filtered items is printed.
    const Fw::Status st = collectSketchItemsFromSelection(entities, sketchTransform, p.inverse(), records);
    if (st != Fw::eOk)
        return st;
    return makeFrom(records, static_cast<long>(entities.size()), 0, sketchTransform, p, group);
}

double getSketchAngleTolerance()
{
    // With the mode at 0, near-parallel or near-horizontal is not enough: the tolerance drops to a
    // value that accepts practically exact angles.
    if (intVar("KVSKMODE", 1) == 0)
        return 1e-6;
    // The setting is in degrees and is converted to radians; the default of 4 gives about 0.0698.
    return realVar("KVSKANGTOL", 4.0) * 3.141592653589793 * 0.005555555555555556;
}

double getSketchDistanceTolerance()
{
    if (intVar("KVSKMODE", 1) == 0)
        return 1e-6;
    resbuf pick{}, screen{}, view{};
    // The screen height is a divisor, so zero is refused along with any variable that cannot be
    // read, and the strict tolerance is used instead.
    if (tsedGetVar("PICKBOX", &pick) != TSRT_NORM || tsedGetVar("SCREENSIZE", &screen) != TSRT_NORM ||
        tsedGetVar("VIEWSIZE", &view) != TSRT_NORM || screen.resval.rpoint[1] <= 0)
        return 1e-6;
    // Turns the pick box from pixels into drawing units at the current zoom. With a pick box of 3,
    // a screen height of 600 pixels and a view height of 120 units, the result is 3 / 600 * 120 *
    // 2 = 1.2. Zooming in to a view height of 12 reduces it to 0.12. The screen height is a real
    // number, so the division keeps its fraction.
    return (pick.resval.rint / screen.resval.rpoint[1]) * view.resval.rreal * 2;
}
