/*
 * Traces a projected curve back to the face or edge it came from, and turns circles, arcs and
 * ellipses into points. The trace goes from the stored object id to its body and then by index
 * into the body's faces or edges. Circles and arcs compute their points on request, while an
 * ellipse fills its list when it is constructed.
 */
#include "TsKdViewEntity.h"

#include "TsKdDwgView.h"

#include <gkr/api.h>
#include <tsdb/entities/TsDbModelerEntity.h>

#include <cmath>
#include <numbers>

namespace {
// Points per whole turn when a circle or ellipse is drawn as a polyline.
constexpr int kStepsPerTurn = 128;

TsGeVector3d unitOr(const TsGeVector3d& v, const TsGeVector3d& fallback)
{
    const double l = v.length();
    // The length test also fails for a NaN, so zero, infinite and undefined vectors all give the
    // fallback.
    return l > 1e-12 && std::isfinite(l) ? v / l : fallback;
}
} // namespace

ENTITY* TsKdViewEntity::sourceEntity() const
{
    const std::vector<TsDbObjectId>& ids = mSource.objectIds();
    if (ids.empty())
        return nullptr;
    TsDbObject* object = nullptr;
    // The last id of the path is the object that holds the subentity; the ids before it are its
    // containers.
    if (tsdbOpenObject(object, ids.back(), TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    const auto* modeler = dynamic_cast<TsDbModelerEntity*>(object);
    const auto* body = modeler != nullptr ? dynamic_cast<const BODY*>(modeler->body()) : nullptr;
    object->close();
    return sourceEntityIn(body);
}

ENTITY* TsKdViewEntity::sourceEntityIn(const BODY* body) const
{
    if (body == nullptr)
        return nullptr;
    // Only faces and edges can be looked up; other subentity types give null.
    const TsDbSubentId& id = mSource.subentId();
    const gkr_kind kind = id.type() == TsDb::kFaceSubentType ? GK_FACE
                          : id.type() == TsDb::kEdgeSubentType ? GK_EDGE
                                                               : GK_COUNT;
    if (kind == GK_COUNT)
        return nullptr;
    const std::vector<ENTITY*>& all = body->entities(kind);
    // Indices count from 1, so index 1 is all[0]. An index below 1 or past the end, as after the
    // body lost faces, gives null.
    return id.index() >= 1 && id.index() <= static_cast<std::intptr_t>(all.size())
               ? all[static_cast<size_t>(id.index() - 1)]
               : nullptr;
}

void TsKdViewEdgeCircle::points(std::vector<TsGePoint3d>& out) const
{
    const TsGeVector3d n = unitOr(mNormal, TsGeVector3d(0, 0, 1));
    const TsGeVector3d u = n.perpVector().normal(), v = n.crossProduct(u);
    out.clear();
    // The loop includes the last step, so 129 points come out and the final one closes the circle
    // on the first.
    for (int i = 0; i <= kStepsPerTurn; ++i) {
        const double a = 2 * std::numbers::pi * i / kStepsPerTurn;
        out.push_back(mCenter + (u * std::cos(a) + v * std::sin(a)) * mRadius);
    }
}

TsGePoint3d TsKdViewEdgeArc::pointAt(double angle) const
{
    const TsGeVector3d n = unitOr(mNormal, TsGeVector3d(0, 0, 1));
    const TsGeVector3d u = unitOr(mReference, n.perpVector().normal()), v = n.crossProduct(u);
    return mCenter + (u * std::cos(angle) + v * std::sin(angle)) * mRadius;
}

void TsKdViewEdgeArc::points(std::vector<TsGePoint3d>& out) const
{
    // The steps are in proportion to the angle: a quarter turn takes 32 steps and gives 33 points.
    // At least two steps are used, so even a tiny arc has a middle point.
    const int steps = std::max(2, static_cast<int>(std::ceil((mEnd - mStart) / (2 * std::numbers::pi) * kStepsPerTurn)));
    out.clear();
    for (int i = 0; i <= steps; ++i)
        out.push_back(pointAt(mStart + (mEnd - mStart) * i / steps));
}

TsKdViewEdgeSpline::TsKdViewEdgeSpline(const TsGePoint3d& center, const TsGeVector3d& major, const TsGeVector3d& minor,
                                       double start, double end)
    : mEllipse(true), mCenter(center), mMajor(major), mMinor(minor), mT0(start), mT1(end)
{
    const int steps = std::max(2, static_cast<int>(std::ceil((end - start) / (2 * std::numbers::pi) * kStepsPerTurn)));
    for (int i = 0; i <= steps; ++i) {
        // The parameter isn't the true angle from the centre unless both axes are equally long; t
        // = 0 is the tip of the major axis.
        const double t = start + (end - start) * i / steps;
        mPoints.push_back(center + major * std::cos(t) + minor * std::sin(t));
    }
}
