/*
 * Places copies of a feature's geometry in the part, and finds which feature made the faces beside
 * a kernel edge. getParentFeatureXForm walks an id's parent links, turns each pattern, hole array
 * or combine into a matrix and multiplies them up; the helpers before it work out the matrices for
 * arrays. getFeatIDFromEdge goes from an edge through the surfaces of its faces to the feature ids
 * tagged on them. Database objects are opened for read only, and a link that yields no transform
 * leaves the product as it was.
 */
#include "drawing/annotations/tskdFeatUtil.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "params/TsFwParam.h"

#include <gkr/attrib.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/DbRef.h>

#include <cmath>
#include <memory>

namespace {

// Whether the hole sits on a member of a feature array (its datum point, else its
// sketched work point, is one).
bool onArrayPoint(const TsFwHoleFeat& hole)
{
    TsDbObjectId point = hole.rDatumPoint().id();
    if (point.isNull())
        point = hole.rWorkPoint().id();
    // A hole with neither point leaves a null id here; the node then does not open and the answer
    // is false.
    DbRef<TsFwDepNode> node(point, TsDb::kForRead);
    return node.isOpen() && node->isInArray();
}

// A count parameter's value, truncated; false when it gives none.
bool countOf(const DbRef<TsFwParam>& param, int& out)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    double v = 0;
    // The 1e6 bound keeps the cast within int, and isfinite turns away NaN, which would pass the
    // bound because comparisons with NaN are false. A result of 3.9 becomes 3; on failure out is
    // left untouched.
    if (!p.isOpen() || p->getResult(v) != Fw::eOk || !std::isfinite(v) || std::fabs(v) > 1e6)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The array's transform for the link's instance; false to skip the link.
bool arrayTransform(const TsFwFeatureArray& array, long instance, bool onPoint, TsGeMatrix3d& A)
{
    if (const auto* rect = TsFwRectangularFeatArray::cast(&array)) {
        int row = 0, column = 0;
        TsFwRectangularFeatArray::rowCol(static_cast<std::uint32_t>(instance), row, column);
        if (rect->calcPatternTransform(row, column, A) != Fw::eOk)
            return false;
        // For a hole on an array member the transform is measured from the last member, which
        // itself then gets identity. With 3 rows and 4 columns, last belongs to row 2, column 3;
        // if columns step by 10, column 1 of that row has +10 against +30 and ends as -20. When a
        // count cannot be read, A stays as computed and the link still counts.
        if (onPoint) {
            DbRef<TsFwDatumOrientedPlane> plane;
            DbRef<TsFwParam> rows, rowSpacing, columns, columnSpacing;
            rect->getRectangularArrayParam(plane, rows, rowSpacing, columns, columnSpacing);
            int nr = 0, nc = 0;
            TsGeMatrix3d last;
            if (countOf(rows, nr) && countOf(columns, nc) &&
                rect->calcPatternTransform(nr - 1, nc - 1, last) == Fw::eOk)
                A = last.inverse() * A;
        }
        return true;
    }
    if (const auto* polar = TsFwPolarFeatArray::cast(&array)) {
        if (polar->calcPatternTransform(static_cast<double>(instance), A) != Fw::eOk)
            return false;
        // The same change of origin as for rectangles: with a count of 6, instance 5 becomes
        // identity. Only count is used; the other variables are there because the call fills them
        // all.
        if (onPoint) {
            DbRef<TsFwParam> count, angle;
            TsFwPolarFeatArray::PolarAngleType type{};
            DbRef<TsFwWorkPointSketch> centre, reference;
            DbRef<TsFwDatumAxis> axis;
            DbRef<TsFwDatumOrientedPlane> plane;
            bool rotate = false;
            polar->GetPolarArrayParam(count, type, angle, centre, axis, rotate, reference, plane);
            int n = 0;
            TsGeMatrix3d last;
            if (countOf(count, n) && polar->calcPatternTransform(static_cast<double>(n - 1), last) == Fw::eOk)
                A = last.inverse() * A;
        }
        return true;
    }
    return false;
}

} // namespace

TsGeMatrix3d tskdFeatUtil::getParentFeatureXForm(const TsFwFeatureId& id)
{
    // T x A applies T first: as matrices on points, A * T.
    TsGeMatrix3d T;
    // A copy, since remove() below takes the links out and hands each one over to be freed here.
    // Links with transforms A1, then A2, leave T = A2 * A1.
    TsFwParentFeatureIdList links = id.parentFeatures();
    while (links.nbrParents() > 0) {
        std::unique_ptr<TsFwParentFeatureId> link(links.remove());
        if (link == nullptr)
            break;
        DbRef<TsFwFeature> feature(link->feature().id(), TsDb::kForRead);
        if (!feature.isOpen())
            continue;
        const auto* arrayLink = dynamic_cast<const TsFwArrayParentFeatureId*>(link.get());
        const long instance = arrayLink != nullptr ? arrayLink->instanceId() : 0;
        if (const auto* pattern = TsFwPatternFeat::cast(feature.get())) {
            TsGeMatrix3d A;
            if (const TsFwInstanceSchedule* s = pattern->schedule();
                s != nullptr && s->getInstTransform(static_cast<std::uint32_t>(instance), A) == Fw::eOk)
                T = A * T;
        } else if (const auto* array = TsFwFeatureArray::cast(feature.get())) {
            // An array link counts only when the leaf is a hole. For another leaf the walk ends
            // with what has been gathered, and later links are not applied.
            DbRef<TsFwHoleFeat> hole(id.leafFeature().id(), TsDb::kForRead);
            if (!hole.isOpen())
                return T;
            TsGeMatrix3d A;
            if (arrayTransform(*array, instance, onArrayPoint(*hole.get()), A))
                T = A * T;
        } else if (TsFwParametricBoolean::cast(feature.get()) != nullptr) {
            // The id is read first because feature is closed before computeTransform, which gets
            // the id alone.
            const TsDbObjectId combine = feature->objectId();
            feature.release();
            T = TsFwParametricBoolean::computeTransform({combine}) * T;
        }
    }
    return T;
}

const TsFwFeatureId* tskdFeatUtil::getFeatIDFromEdge(EDGE* edge, const TsRxClass* featureClass, int surfaceType)
{
    if (edge == nullptr)
        return nullptr;
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    for (FACE* face : {f1, f2}) {
        const SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
        if (surface == nullptr)
            continue;
        if (surfaceType != 0 && surface->equation().type() != surfaceType)
            continue;
        // The tags hang on the surface, not on the face. One whose leaf does not open or is of
        // another class is passed over, so a later tag on the same surface can match before the
        // second face is tried.
        for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE())) {
            const TsFwFeatureId& id = static_cast<const ATTRIB_STAG*>(a)->featureId();
            DbRef<TsFwFeature> leaf(id.leafFeature().id(), TsDb::kForRead);
            if (!leaf.isOpen())
                continue;
            if (featureClass != nullptr && !leaf->isA()->isDerivedFrom(featureClass))
                continue;
            return &id;
        }
    }
    return nullptr;
}

long tskdFeatUtil::firstArrayInstance(const TsFwFeatureId& id)
{
    // This only looks at the front link and removes nothing. A result of 0 can mean no links, a
    // link of another kind, or instance 0 itself.
    const TsFwParentFeatureId* link = id.parentFeatures().start();
    return link != nullptr && link->isArrayParent() ? static_cast<const TsFwArrayParentFeatureId*>(link)->instanceId()
                                                    : 0;
}
