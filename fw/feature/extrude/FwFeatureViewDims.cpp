/*
 * Finds which depth and angle dimensions a feature can show in a view, and builds such dimensions
 * in model space. Collecting ids looks at the feature's kind first: combines hand over to their
 * tool part, features placed on a point to the work point hook, and extrusions and revolutions are
 * tested against the view direction. Building a dimension starts from the start and end cap faces
 * of the feature, picks vertices on them as seen in the view, and returns those vertices with the
 * new entity. Geometry is worked out in part space, with the view direction brought there through
 * the inverse of the instance path's transform. The hooks for points and parts are file-wide
 * pointers that must be set before the collecting code can use them.
 */
#include "feature/extrude/FwFeatureViewDims.h"

#include "feature/extrude/TsFwFeatDimId.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/FwToolBodyAttribs.h"

#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedSketch.h"

#include "app/TsFwGrefModulePrototype.h"
#include "depid/ATTRIB_STAG.h"
#include "feature/FwCombineQueries.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/tolerances.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsge/TsGeTol.h>
#include <tsme/DbUtil.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace FwFeatureViewDims {
namespace {
// Directions are parallel or perpendicular within this.
const TsGeTol kDirectionTol(0.00001, 0.00001);
// How far a start vertex may lie from the sketch plane and still serve the angle dimension.
constexpr double kOnProfilePlane = 0.001;
constexpr double kDepthOffset = 0.33;
constexpr double kArcOffset = 0.05, kArcScale = 1.2;

TsGePoint3d toGe(const position& p) { return {p.x(), p.y(), p.z()}; }
TsGeVector3d toGe(const vector& v) { return {v.x(), v.y(), v.z()}; }

TsGeMatrix3d pathTransform(const FwCombineChain& path)
{
    TsGeMatrix3d m;
    // A path whose transform cannot be computed counts as the identity, so part space is then
    // taken as the space of the view.
    if (FwCombine::computeTransform(path, m) != TsMe::eOk)
        m = TsGeMatrix3d();
    return m;
}

// The part's body; null when the part does not open or has none.
BODY* partBody(const TsFwFeature& feature)
{
    DbRef<TsFwPart> part(feature.part().id(), TsDb::kForRead);
    return part.isOpen() ? part->getBody() : nullptr;
}

// The surface id the feature gave the face; none when it gave none.
std::optional<long> surfaceIdOf(const FACE* face, const TsDbObjectId& feature)
{
    // The tags sit on the face's surface, and one surface can carry tags of several features, so
    // the search goes on until the leaf feature of a tag is the one asked for.
    for (ATTRIB* a = find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE())) {
        const auto* tag = static_cast<const ATTRIB_STAG*>(a);
        if (tag->featureId().leafFeature().id() == feature)
            return tag->featureId().surfaceId();
    }
    return std::nullopt;
}

std::vector<FACE*> faces(BODY* body)
{
    std::vector<FACE*> out;
    if (body != nullptr)
        for (ENTITY* e : body->entities(GK_FACE))
            out.push_back(static_cast<FACE*>(e));
    return out;
}

std::vector<COEDGE*> coedgesOf(const FACE* face)
{
    std::vector<COEDGE*> out;
    for (LOOP* l = face->loop(); l != nullptr; l = l->next())
        for (COEDGE* c : l->coedges())
            out.push_back(c);
    return out;
}

// Both ends of every coedge of the faces, each vertex once.
std::vector<VERTEX*> verticesOf(const std::vector<FACE*>& list)
{
    // The order of first appearance is kept; the searches for near and far vertices settle ties by
    // it.
    std::vector<VERTEX*> out;
    for (FACE* f : list)
        for (COEDGE* c : coedgesOf(f))
            for (VERTEX* v : {c->start(), c->end()})
                if (v != nullptr && std::find(out.begin(), out.end(), v) == out.end())
                    out.push_back(v);
    return out;
}

// The profile of an extrusion or a revolution; null for other features.
TsDbObjectId profileOf(const TsFwVolFeatWithTrim& feature)
{
    TsFwExtrusionTraits extrusion(feature.part(), 0);
    TsFwRevolutionTraits revolution(feature.part(), 0);
    TsFwVolWithTrimTraits* traits = nullptr;
    // Type 2 is read as an extrusion and type 3 as a revolution. Both traits objects live until
    // the end of the function because the pointer refers to one of them.
    if (feature.getVolumeFeatureType() == 2)
        traits = &extrusion;
    else if (feature.getVolumeFeatureType() == 3)
        traits = &revolution;
    if (traits == nullptr || feature.getTraits(*traits, 0) != Fw::eOk)
        return TsDbObjectId();
    return traits->profile().id();
}

// The sketch plane of the feature's profile (sketch to part coordinates).
std::optional<TsGeMatrix3d> sketchPlaneOf(const TsFwVolFeatWithTrim& feature, TsDbObjectId* planeId = nullptr)
{
    DbRef<TsFwConstrainedSketch> sketch(profileOf(feature), TsDb::kForRead);
    if (!sketch.isOpen())
        return std::nullopt;
    DbRef<TsFwDatumOrientedPlane> plane(sketch->sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen())
        return std::nullopt;
    if (planeId != nullptr)
        *planeId = plane.id();
    return plane->getTransform();
}

double distanceToPlane(const TsGePoint3d& p, const TsGeMatrix3d& plane)
{
    const TsGePoint3d origin = plane * TsGePoint3d(0, 0, 0);
    // The distance is signed along the plane's normal: for a plane shifted 5 along z, the point
    // (1,2,8) gives 3 and (1,2,1) gives -4.
    return (p - origin).dotProduct((plane * TsGeVector3d(0, 0, 1)).normal());
}

// The depth of a blind extrusion; 0 for the other features.
double capDistance(const TsFwVolFeatWithTrim& feature)
{
    if (feature.getVolumeFeatureType() != 2 || feature.getTrimType() != 0)
        return 0;
    DbRef<TsFwParam> depth;
    double value = 0;
    // A parameter that is missing, does not open, does not evaluate or gives an infinite or NaN
    // value also counts as depth 0.
    if (feature.getDepth(depth) != Fw::eOk || depth.open(TsDb::kForRead) != Tsrn::eOk ||
        depth->getResult(value) != Fw::eOk || !std::isfinite(value))
        return 0;
    return value;
}

template <class T>
bool contains(const std::vector<T>& list, T item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The logical counterpart of a vertex of the part.
VERTEX* logical(const TsFwVolFeatWithTrim& feature, VERTEX* v)
{
    DbRef<TsFwPart> part(feature.part().id(), TsDb::kForRead);
    if (!part.isOpen())
        return v;
    // A vertex without a counterpart stands for itself, as it does when the part does not open, so
    // a vertex passed in never turns into null here.
    auto* mapped = static_cast<VERTEX*>(part->toLogical(v));
    return mapped != nullptr ? mapped : v;
}

// Appends a new entity to model space of the feature's drawing; its id, or
// null (the entity deleted) when it cannot be added.
TsDbObjectId addToModelSpace(const TsFwVolFeatWithTrim& feature, TsDbEntity* entity)
{
    TsDbBlockTableRecord* ms = nullptr;
    TsDbObjectId id;
    if (feature.database() == nullptr ||
        tsdbOpenObject(ms, DbUtil::getMSpace(feature.database()), TsDb::kForWrite) != Tsrn::eOk) {
        delete entity;
        return id;
    }
    // On success the database owns the entity, which must then be closed and not deleted; on
    // failure it still belongs to this function. Callers must not use their pointer after the call
    // in either case.
    if (ms->appendTsDbEntity(id, entity) != Tsrn::eOk) {
        delete entity;
        id = TsDbObjectId();
    } else {
        entity->close();
    }
    ms->close();
    return id;
}
} // namespace

namespace {
// Null until set. Without the first hook a feature placed on a point is treated like other
// features; without either of the other two the matching branch offers no dimensions.
PlacedOnPointQuery gPlacedOnPoint = nullptr;
WorkPointDimIds gWorkPointDimIds = nullptr;
PartDimIds gPartDimIds = nullptr;

bool isCombine(const TsDbObjectId& feature)
{
    // The class is looked up by its run-time name, so while no such class is registered no feature
    // counts as a combine.
    const TsRxClass* combine = tsrxClassByName("TsFwParametricBoolean");
    const TsDbObject* obj = tsmePeekObject(feature);
    return combine != nullptr && obj != nullptr && obj->isKindOf(combine);
}

// A combine offers its tool part's dimensions, seen through it.
int collectThroughCombine(const TsDbObjectId& combine, FwCombineChain& instancePath, const TsGeVector3d& auxiliary,
                          const TsGeVector3d& viewDirection, TsKdClientDimIdPtrArray& ids)
{
    TsFwPartInstance tool;
    if (combine.isErased() || gPartDimIds == nullptr || !FwCombineQueries::toolBodyInst(combine, tool) ||
        tool.part().isNull())
        return 0;
    // The hook appends to the shared list, so its yield is the growth of that list: from 3 ids to
    // 5 means 2.
    const std::size_t before = ids.size();
    // The combine is on the path just while the hook runs, so that the tool part's ids carry it;
    // the pop gives the caller its path back unchanged.
    instancePath.push_back(combine);
    gPartDimIds(tool.part().id(), instancePath, auxiliary, viewDirection, ids);
    instancePath.pop_back();
    return static_cast<int>(ids.size() - before);
}
} // namespace

// These setters replace whatever was set before, and passing null switches the branch off again.
void setPlacedOnPointQuery(PlacedOnPointQuery query) { gPlacedOnPoint = query; }
void setWorkPointDimIds(WorkPointDimIds dims) { gWorkPointDimIds = dims; }
void setPartDimIds(PartDimIds dims) { gPartDimIds = dims; }

int collectFeatureDimensionIds(const TsDbObjectId& featureId, FwCombineChain& instancePath,
                               const TsGeVector3d& auxiliary, const TsGeVector3d& viewDirection,
                               TsKdClientDimIdPtrArray& ids)
{
    // Combines are settled before the feature is opened as a volume feature with a trim, and the
    // placed-on-point test follows for the same reason: both have their own source of dimensions.
    if (isCombine(featureId))
        return collectThroughCombine(featureId, instancePath, auxiliary, viewDirection, ids);
    const TsGeMatrix3d toView = pathTransform(instancePath);
    TsGeVector3d axis;
    TsDbObjectId point;
    if (gPlacedOnPoint != nullptr && gPlacedOnPoint(featureId, axis, point)) {
        // Point dimensions are offered just when the placement axis, taken into the view's space,
        // runs along the view direction. A feature that is placed on a point but fails this gives
        // 0 and does not fall through to the depth and angle tests.
        if (point.isNull() || gWorkPointDimIds == nullptr || axis.isZeroLength() ||
            !(toView * axis).isParallelTo(viewDirection, kDirectionTol))
            return 0;
        return gWorkPointDimIds(point, viewDirection, featureId, instancePath, ids);
    }
    DbRef<TsFwVolFeatWithTrim> feature(featureId, TsDb::kForRead);
    if (!feature.isOpen())
        return 0;
    const int type = feature->getVolumeFeatureType(), trim = feature->getTrimType();
    DbRef<TsFwParam> param;
    if (type == 2 && (trim == 0 || trim == 4)) {
        const std::optional<TsGeMatrix3d> plane = sketchPlaneOf(*feature.get());
        if (!plane)
            return 0;
        const TsGeVector3d normal = toView * (*plane * TsGeVector3d(0, 0, 1));
        // A depth shows at true length when the extrusion is seen from the side. With the sketch
        // normal at (0,0,1), a view along (1,0,0) passes, while a view along (0,0,1) would see the
        // depth as a point.
        if (!normal.isPerpendicularTo(viewDirection, kDirectionTol) || feature->getDepth(param) != Fw::eOk)
            return 0;
    } else if (type == 3 && (trim == 0 || trim == 4)) {
        TsFwRevolutionTraits traits(feature->part(), 0);
        straight axis;
        if (feature->getTraits(traits, 0) != Fw::eOk || traits.getAxis(axis) != Fw::eOk)
            return 0;
        const TsGeVector3d direction = toView * toGe(axis.direction);
        // An angle is the reverse case: it shows undistorted when the view looks along the axis of
        // revolution, in either sense.
        if (!direction.isParallelTo(viewDirection, kDirectionTol) || feature->getAngle(param) != Fw::eOk)
            return 0;
    } else {
        return 0;
    }
    // The parameter was filled in by the depth or angle query that ended the test above, so the id
    // refers to the right one for both kinds.
    ids.push_back(std::make_unique<TsFwFeatDimId>(viewDirection, feature->part().id(), param.id(), featureId,
                                                  instancePath));
    return 1;
}

// Several features can be built on one sketch, and the start face may carry the tag of another of
// them. The features that share this profile are therefore gathered first, and then the first body
// face is taken that one of them tagged as its start cap and that lies in the sketch plane.
FACE* findStartCapFaceOnSketchPlane(const TsFwVolFeatWithTrim& feature)
{
    const std::optional<TsGeMatrix3d> plane = sketchPlaneOf(feature);
    const TsDbObjectId profile = profileOf(feature);
    if (!plane || profile.isNull())
        return nullptr;
    // The volume features built on the same sketch.
    std::vector<TsDbObjectId> candidates;
    {
        DbRef<TsFwPart> part(feature.part().id(), TsDb::kForRead);
        if (!part.isOpen())
            return nullptr;
        const TsFwFeatureTsMeDbRefArray& all = part->getAllFeatures();
        for (int i = 0; i < all.length(); ++i) {
            DbRef<TsFwVolFeatWithTrim> other(all[i].id(), TsDb::kForRead);
            if (other.isOpen() && profileOf(*other.get()) == profile)
                candidates.push_back(all[i].id());
        }
    }
    for (FACE* face : faces(partBody(feature))) {
        bool startCap = false;
        for (const TsDbObjectId& c : candidates)
            startCap = startCap || surfaceIdOf(face, c) == FwVolume::kStartCap;
        if (!startCap)
            continue;
        const std::vector<VERTEX*> vs = verticesOf({face});
        // The whole face has to lie in the plane, so its vertices are tested together. The empty
        // test is needed because all_of is true for an empty list, which would let a face without
        // vertices through.
        if (!vs.empty() && std::all_of(vs.begin(), vs.end(), [&](VERTEX* v) {
                return std::fabs(distanceToPlane(toGe(v->coords()), *plane)) < resabs;
            }))
            return face;
    }
    return nullptr;
}

// Faces carrying this feature's id are sorted into start caps, end caps and sides. When one kind
// of cap is missing, it is looked for among the untagged neighbours of the sides, by where the
// shared edges lie relative to the sketch plane.
void findCapFaces(const TsFwVolFeatWithTrim& feature, std::vector<FACE*>& startCaps, std::vector<FACE*>& endCaps)
{
    startCaps.clear();
    endCaps.clear();
    std::vector<FACE*> sides;
    const std::vector<FACE*> all = faces(partBody(feature));
    for (FACE* face : all) {
        const std::optional<long> id = surfaceIdOf(face, feature.objectId());
        if (!id)
            continue;
        (*id == FwVolume::kStartCap ? startCaps : *id == FwVolume::kEndCap ? endCaps : sides).push_back(face);
    }
    // Equal means both kinds were found, so there is nothing left to do, or neither was, in which
    // case no search is made.
    if (startCaps.empty() == endCaps.empty())
        return;
    const std::optional<TsGeMatrix3d> plane = sketchPlaneOf(feature);
    if (plane) {
        const double depth = capDistance(feature);
        const bool findStart = startCaps.empty();
        for (FACE* side : sides)
            for (COEDGE* c : coedgesOf(side)) {
                // The partner coedge belongs to the face on the other side of the same edge; an
                // open edge has none and is passed over.
                COEDGE* partner = c->partner();
                FACE* neighbour = partner != nullptr && partner->loop() != nullptr ? partner->loop()->face() : nullptr;
                // Faces already sorted are skipped, which also keeps a neighbour that touches
                // several sides from being added twice.
                if (neighbour == nullptr || contains(startCaps, neighbour) || contains(endCaps, neighbour) ||
                    contains(sides, neighbour) || c->edge() == nullptr)
                    continue;
                const double a = distanceToPlane(toGe(c->edge()->start_pos()), *plane);
                const double b = distanceToPlane(toGe(c->edge()->end_pos()), *plane);
                // A start edge has both ends on the sketch plane. For an end edge the size of the
                // distance counts and not its sign, so the extrusion may run either way: with
                // depth 10, ends at -10 and -10 pass, but 10 and 0, a side's own upright edge, do
                // not.
                if (findStart && std::fabs(a) < resabs && std::fabs(b) < resabs)
                    startCaps.push_back(neighbour);
                else if (!findStart && std::fabs(std::fabs(a) - depth) < resabs &&
                         std::fabs(std::fabs(b) - depth) < resabs)
                    endCaps.push_back(neighbour);
            }
    }
    // Last resort for the start side, for when the neighbours gave nothing or the sketch plane was
    // not available.
    if (startCaps.empty())
        if (FACE* face = findStartCapFaceOnSketchPlane(feature))
            startCaps.push_back(face);
}

// Works in three directions in part space: d along the extrusion, v along the view, and w across
// both, which is sideways on the screen. The dimension measures along d between a start and an end
// vertex and is placed beyond the part on the w side.
bool makeExtrusionDepthViewDimension(const TsFwVolFeatWithTrim& feature, const TsGeVector3d& viewDirection,
                                     const FwCombineChain& instancePath, VERTEX*& start, VERTEX*& end,
                                     TsDbObjectId& dimension)
{
    start = end = nullptr;
    dimension = TsDbObjectId();
    if (feature.getVolumeFeatureType() != 2)
        return false;
    std::vector<FACE*> startCaps, endCaps;
    findCapFaces(feature, startCaps, endCaps);
    if (startCaps.empty() || endCaps.empty())
        return false;
    const std::vector<VERTEX*> startVs = verticesOf(startCaps), endVs = verticesOf(endCaps);
    TsFwExtrusionTraits traits(feature.part(), 0);
    unit_vector dir;
    if (feature.getTraits(traits, 0) != Fw::eOk || traits.getExtrusionDirection(dir) != Fw::eOk)
        return false;
    const TsGeVector3d d = toGe(dir).normal();
    const TsGeVector3d v = (pathTransform(instancePath).inverse() * viewDirection).normal();
    // For d = (0,0,1) and v = (1,0,0) this is (0,-1,0). Its length is the sine of the angle
    // between them, so it vanishes when they are parallel and could not be normalised.
    const TsGeVector3d across = v.crossProduct(d);
    if (across.length() < 1e-12)
        return false; // the view looks along the extrusion
    const TsGeVector3d w = across.normal();
    BODY* body = partBody(feature);
    if (body == nullptr)
        return false;
    // A point of the part's outline on the w side.
    const box b = get_body_box(body);
    const TsGePoint3d lo = toGe(b.low()), hi = toGe(b.high());
    // The bounds start inverted so that the first corner sets both. The bits of i choose the
    // corner: i = 5 takes high x, low y and high z.
    double wMin = std::numeric_limits<double>::max(), wMax = -wMin;
    for (int i = 0; i < 8; ++i) {
        const TsGePoint3d corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const double t = (corner - TsGePoint3d(0, 0, 0)).dotProduct(w);
        wMin = std::min(wMin, t);
        wMax = std::max(wMax, t);
    }
    // From the middle of the box, half the part's width along w. A box from (0,0,0) to (4,6,10)
    // with w = (0,-1,0) spans -6 to 0, so c is (2,3,5) moved by 3, which is (2,0,5).
    const TsGePoint3d c = lo + (hi - lo) * 0.5 + w * ((wMax - wMin) / 2);
    // The vertex nearest the line through c along d, measured in the view plane.
    auto nearest = [&](const std::vector<VERTEX*>& list) -> VERTEX* {
        VERTEX* best = nullptr;
        double bestDistance = std::numeric_limits<double>::max();
        for (VERTEX* vx : list) {
            const TsGePoint3d p = toGe(vx->coords());
            // The foot is the point of the line level with p. Taking just the w part of the gap
            // ignores how deep the vertex lies along the view.
            const TsGePoint3d foot = c + d * (p - c).dotProduct(d);
            const double distance = std::fabs((p - foot).dotProduct(w));
            // A strict comparison, so among equally near vertices the first in the list stays.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = vx;
            }
        }
        return best;
    };
    start = nearest(startVs);
    end = nearest(endVs);
    if (start == nullptr || end == nullptr)
        return false;
    // The search is done on the body's own vertices and mapped afterwards. The points below come
    // from the mapped vertices, so the dimension agrees with the vertices handed back.
    start = logical(feature, start);
    end = logical(feature, end);
    const TsGePoint3d ps = toGe(start->coords()), pe = toGe(end->coords());
    // The line stands off by a third of the measured depth: depth 10 puts it 3.3 beyond c, so c =
    // (2,0,5) with w = (0,-1,0) gives (2,-3.3,5).
    const TsGePoint3d linePoint = c + w * (kDepthOffset * std::fabs((pe - ps).dotProduct(d)));
    // This is v with its part along d taken away, so the dimension's plane contains d even when
    // the view is slanted to the extrusion.
    const TsGeVector3d normal = d.crossProduct(w).normal();
    // The angle from the reference direction across v to d, counted about v; it turns the
    // measuring direction along the extrusion.
    const double rotation = v.perpVector().angleTo(d, v);
    auto* dim = new TsDbRotatedDimension(rotation, ps, pe, linePoint, "", TsDbObjectId());
    dim->setNormal(normal);
    dim->setTextPosition(linePoint);
    dim->setHorizontalRotation(rotation);
    dimension = addToModelSpace(feature, dim);
    return !dimension.isNull();
}

// Flattens the caps into the view plane and takes from each the vertices nearest to and farthest
// from the axis. These two pairs span the two lines of the angle, and the arc is put just outside
// the part on the side to which the revolution turns.
bool makeRevolutionAngleViewDimension(const TsFwVolFeatWithTrim& feature, const TsGeVector3d& viewDirection,
                                      const FwCombineChain& instancePath, std::array<VERTEX*, 4>& vertices,
                                      TsDbObjectId& dimension)
{
    vertices = {};
    dimension = TsDbObjectId();
    if (feature.getVolumeFeatureType() != 3)
        return false;
    std::vector<FACE*> startCaps, endCaps;
    findCapFaces(feature, startCaps, endCaps);
    if (startCaps.empty() || endCaps.empty())
        return false;
    // The view frame: T from the view plane to part space.
    const TsGeVector3d v = (pathTransform(instancePath).inverse() * viewDirection).normal();
    const TsGeMatrix3d T = TsGeMatrix3d::planeToWorld(v), Ti = T.inverse();
    auto flat = [&](const TsGePoint3d& p) {
        TsGePoint3d q = Ti * p;
        // Dropping z removes the depth along the view, so the distances that follow are those seen
        // on the screen.
        q.z = 0;
        return q;
    };
    TsFwRevolutionTraits traits(feature.part(), 0);
    straight axis;
    const std::optional<TsGeMatrix3d> plane = sketchPlaneOf(feature);
    if (!plane || feature.getTraits(traits, 0) != Fw::eOk || traits.getAxis(axis) != Fw::eOk)
        return false;
    const TsGePoint3d A = flat(toGe(axis.root_point));
    // The nearest and the farthest from the axis (start vertices only on the
    // profile plane); the first found wins a tie.
    auto extremes = [&](const std::vector<VERTEX*>& list, bool onProfile, VERTEX*& nearV, VERTEX*& farV) {
        // Starting at -1 lets a vertex lying on the axis, at distance 0, still be taken as the
        // farthest when it is the first one.
        double nearD = std::numeric_limits<double>::max(), farD = -1;
        for (VERTEX* vx : list) {
            const TsGePoint3d p = toGe(vx->coords());
            if (onProfile && std::fabs(distanceToPlane(p, *plane)) >= kOnProfilePlane)
                continue;
            const double dist = flat(p).distanceTo(A);
            if (dist > farD) {
                farD = dist;
                farV = vx;
            }
            if (dist < nearD) {
                nearD = dist;
                nearV = vx;
            }
        }
    };
    VERTEX *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    extremes(verticesOf(startCaps), true, a, b);
    extremes(verticesOf(endCaps), false, c, d);
    // Each line needs two different vertices, so a cap that yields a single usable vertex is
    // refused.
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr || a == b || c == d)
        return false;
    a = logical(feature, a);
    b = logical(feature, b);
    c = logical(feature, c);
    d = logical(feature, d);
    const TsGePoint3d pa = flat(toGe(a->coords())), pb = flat(toGe(b->coords())), pc = flat(toGe(c->coords())),
                      pd = flat(toGe(d->coords()));
    // The direction of turning, brought into the view frame. A mirrored part turns the other way,
    // so it is reversed before it is flattened.
    TsGeVector3d r = Ti * toGe(traits.getRevolutionDirection());
    {
        DbRef<TsFwPart> part(feature.part().id(), TsDb::kForRead);
        if (part.isOpen() && part->isMirrored())
            r = -r;
    }
    r.z = 0;
    // Steps from the outer start point a little way into the sweep, by 5 percent of the end line's
    // outer radius, and then 20 percent outward from the axis. With A at the origin, pb = (10,0),
    // pd = (0,10) and r = (0,1), x is (10,0.5) and the arc point (12,0.6).
    const TsGePoint3d x = pb + r * (kArcOffset * pd.distanceTo(A));
    TsGePoint3d arc = A + (x - A) * kArcScale;
    arc.z = 0;
    // The flattened points go back through T, so the five of them lie in one plane facing the
    // view, which the normal set below matches.
    auto* dim = new TsDb2LineAngularDimension(T * pa, T * pb, T * pc, T * pd, T * arc, "", TsDbObjectId());
    dim->setNormal(T * TsGeVector3d(0, 0, 1));
    dimension = addToModelSpace(feature, dim);
    if (dimension.isNull())
        return false;
    // The four vertices in the order of the dimension's points.
    DbRef<TsDb2LineAngularDimension> made(dimension, TsDb::kForRead);
    if (!made.isOpen())
        return false;
    // The points are read back from the stored dimension, as their order there decides the order
    // of the vertices returned.
    const std::array<TsGePoint3d, 4> shown = {made->xLine1Start(), made->xLine1End(), made->xLine2Start(),
                                              made->xLine2End()};
    const std::array<std::pair<TsGePoint3d, VERTEX*>, 4> known = {
        {{T * pa, a}, {T * pb, b}, {T * pc, c}, {T * pd, d}}};
    // Matching is by position within the direction tolerance. Where two known points coincide, the
    // later of a, b, c, d is the one kept.
    for (int i = 0; i < 4; ++i)
        for (const auto& [p, vx] : known)
            if (shown[i].isEqualTo(p, kDirectionTol))
                vertices[i] = vx;
    // A stored point that matches none of the four leaves its slot null and makes the result
    // false.
    return std::all_of(vertices.begin(), vertices.end(), [](VERTEX* vx) { return vx != nullptr; });
}

int makeVertexPointRefFromGrefModule(TsDbDatabase* database, VERTEX* vertex, const TsDbObjectId& part,
                                     const TsGeMatrix3d& matrix, const FwCombineChain& instancePath,
                                     TsRfPoint* reference)
{
    // The reference is made by a module object that has to be opened from the database first; a
    // non-zero status from opening is returned as it is, and the reference is then left untouched.
    DbRef<TsFwGrefModulePrototype> module;
    if (const int st = TsFwGrefModulePrototype::open(database, module); st != 0)
        return st;
    return module->makeVertexPointRef(database, vertex, DbRef<TsFwPart>(part), matrix, instancePath, reference);
}
} // namespace FwFeatureViewDims
