/*
 * Answers an annotation's questions about one feature by reading the feature at the time of the
 * call, with nothing cached. makeFeaturePointSource chooses the source by the feature's class, and
 * callers can then work through the base class's virtual methods. The feature is held by plain
 * pointer, so it must outlive the source. A source without its feature answers zeros, false or the
 * origin.
 */
#include "FeaturePointSource.h"

#include "KlvxExternalThreadFeat.h"
#include "TsFwHoleFeat.h"

#include "feature/FwObjectRead.h"
#include "params/TsFwParam.h"

#include <gkr/position.h>

#include <cmath>

FeaturePointSource::~FeaturePointSource() = default;

int FeaturePointSource::threadKind() const { return mHole != nullptr && mHole->isTapped() != 0 ? 1 : 0; }

TsGePoint3d FeaturePointSource::holePoint() const
{
    position p;
    // The origin can mean a hole placed there or one without a position; callers cannot tell the
    // two apart.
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
    // Dividing by the length turns (0, 0, 2) into (0, 0, 1). A vector of almost no length is
    // returned as it is, to avoid dividing by zero.
    return len > 1e-10 ? a / len : a;
}

bool FeaturePointSource::isBlind() const
{
    return mHole != nullptr && mHole->rTerminationType() == TsFwHoleFeat::kBlind;
}

namespace {
// A parameter's value; 0 for a missing parameter or one that does not evaluate.
double paramValue(const DbRef<TsFwParam>& param)
{
    if (param.isNull())
        return 0.0;
    FwObjectRead<TsFwParam> p(param.id());
    double v = 0;
    // The object may fail to open, so p is tested before it is asked. Whatever a failed evaluation
    // left in v is dropped.
    return p && p->getResult(v) == Fw::eOk ? v : 0.0;
}
} // namespace

TsGePoint3d ThreadFeaturePointSource::holePoint() const
{
    return mThread != nullptr ? mThread->getBasePoint() : TsGePoint3d(0, 0, 0);
}

double ThreadFeaturePointSource::majorDiameter() const
{
    if (mThread == nullptr)
        return 0.0;
    // This method and holeDiameter swap their sources by side: an external thread takes its major
    // diameter from getMaxDiameter and its minor from a parameter, an internal one takes its major
    // from a parameter and its hole diameter from getMaxDiameter.
    return mThread->isExternal() ? mThread->getMaxDiameter() : paramValue(mThread->majorDiameter());
}

double ThreadFeaturePointSource::holeDiameter() const
{
    if (mThread == nullptr)
        return 0.0;
    return mThread->isExternal() ? paramValue(mThread->minorDiameter()) : mThread->getMaxDiameter();
}

double ThreadFeaturePointSource::tapDepth() const { return mThread != nullptr ? mThread->getThreadLength() : 0.0; }

bool ThreadFeaturePointSource::isTapFull() const { return mThread != nullptr && mThread->threadFull(); }

bool ThreadFeaturePointSource::isExternal() const { return mThread != nullptr && mThread->isExternal(); }

TsGeVector3d ThreadFeaturePointSource::axisDirection() const
{
    if (mThread == nullptr)
        return TsGeVector3d(0, 0, 0);
    const TsGeVector3d a = mThread->getThreadDirection();
    const double len = a.length();
    return len > 1e-10 ? a / len : a;
}

std::unique_ptr<FeaturePointSource> makeFeaturePointSource(const TsDbObject* feature)
{
    if (feature == nullptr)
        return nullptr;
    if (const TsFwHoleFeat* hole = TsFwHoleFeat::cast(feature))
        return std::make_unique<FeaturePointSource>(hole);
    // The thread source gives its base a null hole, so hole() answers null for it, and a base
    // method left without an override would answer as if there were no feature.
    if (const auto* thread = KlvxExternalThreadFeat::cast(feature))
        return std::make_unique<ThreadFeaturePointSource>(thread);
    return nullptr;
}
