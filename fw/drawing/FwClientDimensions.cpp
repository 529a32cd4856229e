#include "drawing/FwClientDimensions.h"

#include "sketch/TsFwConstrDimId.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"
#include "sketch/TsFwRadiusConstr.h"

#include "feature/extrude/FwFeatureViewDims.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwCutLine.h"

#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"

#include <tsge/TsGeTol.h>

#include <optional>

namespace FwDrawing {
namespace {
// The parallel test of a sketch's normal against the view.
const TsGeTol kFlatTol(1e-6, 1e-6);
// The kernel's normal tolerance, for the ordinate axis test.
const TsGeTol kNormalTol(1e-10, 1e-10);

// The kinds that keep a host dimension.
bool offersHostDimension(const TsFwGeomConstraint* c)
{
    return TsFwTsrnDistanceConstr::cast(c) != nullptr || TsFwTsrnRadiusConstr::cast(c) != nullptr ||
           TsFwTsrnEllipseRadiusConstr::cast(c) != nullptr || TsFwTsrnDiameterConstr::cast(c) != nullptr ||
           TsFwTsrnAngleConstr::cast(c) != nullptr;
}

// The sketch's normal in the view's space (through the combines of the path);
// none when the plane does not open.
std::optional<TsGeVector3d> sketchNormal(const TsFwConstrainedSketch& sketch, const FwCombineChain& path)
{
    DbRef<TsFwDatumOrientedPlane> plane(sketch.sketchPlane(), TsDb::kForRead);
    TsGeMatrix3d toView;
    if (!plane.isOpen() || FwCombine::computeTransform(path, toView) != TsMe::eOk)
        return std::nullopt;
    return toView * (plane->getTransform() * TsGeVector3d(0, 0, 1));
}

// Whether the sketch's x axis lies along or across the view's horizontal,
// which ordinate dimensions need to be read in the view.
bool ordinatesReadable(const TsFwConstrainedSketch& sketch, const TsGeVector3d& first)
{
    DbRef<TsFwConstraintGroup> group(sketch.refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    const TsGeVector3d x =
        (group->matPartInstanceTrans() * (group->matLocalToWorldTrans() * TsGeVector3d(1, 0, 0))).normal();
    return x.isParallelTo(first, kNormalTol) || x.isPerpendicularTo(first, kNormalTol);
}

void collectSketch(const TsDbObjectId& part, const TsFwConstrainedSketch& sketch, const FwCombineChain& path,
                   const TsGeVector3d& first, const TsGeVector3d& second, TsKdClientDimIdPtrArray& ids)
{
    if (TsFwCutLine::cast(&sketch) != nullptr || TsFwBreakline::cast(&sketch) != nullptr)
        return;
    const std::optional<TsGeVector3d> normal = sketchNormal(sketch, path);
    if (!normal || !normal->isParallelTo(second, kFlatTol))
        return;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    if (!sketch.isConsumed() || sketch.getDrawableConstraints(constraints) != Fw::eOk)
        return;
    std::optional<bool> ordinates; // decided at the sketch's first ordinate
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen() || !offersHostDimension(c.get()))
            continue;
        if (TsFwOrdinateDistanceConstr::cast(c.get()) != nullptr) {
            if (!ordinates)
                ordinates = ordinatesReadable(sketch, first);
            if (!*ordinates)
                continue;
        }
        const auto* dimension = TsFwExplicitConstr::cast(c.get());
        ids.push_back(std::make_unique<TsFwConstrDimId>(part, dimension->refparamConstraintValue().id(), c.id(),
                                                        sketch.objectId(), path));
    }
}
} // namespace

namespace {
// Combines collect their tool parts' dimensions through this.
const bool gPartDimIdsInstalled = (FwFeatureViewDims::setPartDimIds(&getClientDimensionsFromSketches), true);
} // namespace

void getClientDimensionsFromSketches(const TsDbObjectId& part, FwCombineChain& instancePath,
                                     const TsGeVector3d& first, const TsGeVector3d& second,
                                     TsKdClientDimIdPtrArray& ids)
{
    (void)gPartDimIdsInstalled;
    TsFwFeatureTsMeDbRefArray features;
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        if (!p.isOpen())
            return;
        features = p->getAllFeatures();
    }
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwFeature> feature(features[i].id(), TsDb::kForRead);
        if (!feature.isOpen())
            continue;
        if (const auto* sketch = TsFwConstrainedSketch::cast(feature.get())) {
            collectSketch(part, *sketch, instancePath, first, second, ids);
            continue;
        }
        feature.release();
        FwFeatureViewDims::collectFeatureDimensionIds(features[i].id(), instancePath, first, second, ids);
    }
}
} // namespace FwDrawing
