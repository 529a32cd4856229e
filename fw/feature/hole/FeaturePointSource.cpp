#include "FeaturePointSource.h"

#include "TsFwHoleFeat.h"

#include <gkr/position.h>

#include <cmath>

FeaturePointSource::~FeaturePointSource() = default;

int FeaturePointSource::threadKind() const { return mHole != nullptr && mHole->isTapped() != 0 ? 1 : 0; }

TsGePoint3d FeaturePointSource::holePoint() const
{
    position p;
    if (mHole == nullptr || !mHole->getPosition(p))
        return TsGePoint3d(0, 0, 0);
    return TsGePoint3d(p.x(), p.y(), p.z());
}

double FeaturePointSource::majorDiameter() const { return mHole != nullptr ? mHole->majorDiaValue() : 0.0; }

double FeaturePointSource::holeDiameter() const { return mHole != nullptr ? mHole->holeDiaValue() : 0.0; }

double FeaturePointSource::tapDepth() const { return mHole != nullptr ? mHole->tapDepthValue() : 0.0; }

bool FeaturePointSource::isTapFull() const { return mHole != nullptr && mHole->isTapFull() != 0; }

TsGeVector3d FeaturePointSource::axisDirection() const
{
    if (mHole == nullptr)
        return TsGeVector3d(0, 0, 0);
    const TsGeVector3d a = mHole->getAxisDirection(1);
    const double len = a.length();
    return len > 1e-10 ? a / len : a;
}

bool FeaturePointSource::isBlind() const
{
    return mHole != nullptr && mHole->rTerminationType() == TsFwHoleFeat::kBlind;
}

std::unique_ptr<FeaturePointSource> makeFeaturePointSource(const TsDbObject* feature)
{
    const TsFwHoleFeat* hole = feature != nullptr ? TsFwHoleFeat::cast(feature) : nullptr;
    if (hole == nullptr)
        return nullptr;
    return std::make_unique<FeaturePointSource>(hole);
}
