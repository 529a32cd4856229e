/*
 * Carries the shared part of every path input (path kind, work-plane type, edited feature) through
 * clearing, copying and resetting, and gathers the points a path may be tied to. The edited
 * feature steers both jobs: while one is set, reset leaves the input alone and the point map takes
 * only features that come before it in the part. The default kind of the path commands starts from
 * a resource text.
 */
#include "feature/path3d/TsFwPath3dTraits.h"

#include "app/TsFwAppl.h"
#include "feature/FwFeatureIdMatch.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/work/TsFwDatumPoint.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

FW_DEFINE_RUNTIME(TsFwPath3dTraits, TsFwFeatureTraits)

namespace {
// The resource text of the remembered default path kind.
constexpr unsigned kDefaultPathTypeMessage = 2201;
} // namespace

TsFwPath3dTraits::TsFwPath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwFeatureTraits(part, onLogicalBody)
{}

void TsFwPath3dTraits::clearTraits()
{
    mWorkPlaneType = kDefaultWorkPlaneType;
    setFeature(DbRef__TsFwFeature());
}

// The base part is copied first; if that fails, the path kind and work-plane type of out stay as
// they were.
Fw::Status TsFwPath3dTraits::makeCopy(TsFwPath3dTraits& out) const
{
    if (Fw::Status st = TsFwFeatureTraits::makeCopy(static_cast<TsFwFeatureTraits&>(out)); st != Fw::eOk)
        return st;
    out.mPathType = mPathType;
    out.mWorkPlaneType = mWorkPlaneType;
    return Fw::eOk;
}

void TsFwPath3dTraits::reset()
{
    DbRef__TsFwFeature edited;
    getFeature(edited);
    if (edited.isNull())
        clearTraits();
}

TsFw3dPathInput::TsFw3dPathInput() : mDefaultPathType(TsFwAppl::getMessage(kDefaultPathTypeMessage)) {}

// The map is emptied first, so a part that cannot be opened gives an empty map and still eOk.
Fw::Status TsFwPath3dTraits::generatePositionFeatureMap(FwPositionFeatureMap& out) const
{
    out.clear();
    DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eOk;
    // Sketched work points are not user-created features, so the kind mask never
    // lists them: they are taken by class.
    TsFwFeatureTsMeDbRefArray features;
    part->getFeatures(TsFwDatumPoint::kWorkPointMask, features, true, false);
    part->getFeature(TsFwWorkPointSketch::desc(), features, true);
    DbRef__TsFwFeature edited;
    getFeature(edited);
    for (int i = 0; i < features.length(); ++i) {
        const DbRef<TsFwFeature> f(features[i].id());
        const auto* obj = TsFwFeature::cast(tsmePeekObject(f.id()));
        if (obj == nullptr)
            continue;
        // Only sketched work points are dropped for being consumed; a work point found by the mask
        // stays in even when its flag is set.
        if (obj->isKindOf(TsFwWorkPointSketch::desc()) && obj->isFlagBitOn(TsFwFeature::kConsumed))
            continue;
        TsGePoint3d p;
        if (!TsFwCnstrFeatPntGNode::featurePoint(f, p))
            continue;
        // A path tied to a later feature would depend on something made after itself, so an edit
        // accepts earlier ones only.
        if (edited.isNull() || isEarlierInOwner(DbRef__TsFwFeature(f.id()), edited) != 0)
            out.emplace_back(p, f);
    }
    return Fw::eOk;
}
