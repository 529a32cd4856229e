#pragma once
// What a drawing view's hole and thread annotations ask of the feature they
// annotate: a source object made for the feature by makeFeaturePointSource.
// The hole's source reads the hole it was made for (not owned); the value
// queries print their message and answer 0.0 (or the value last held) when the
// hole's parameter fails them.
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

#include <memory>

class TsDbObject;
class TsFwHoleFeat;

class FeaturePointSource {
public:
    explicit FeaturePointSource(const TsFwHoleFeat* hole) : mHole(hole) {}
    FeaturePointSource(const FeaturePointSource&) = delete;
    FeaturePointSource& operator=(const FeaturePointSource&) = delete;
    virtual ~FeaturePointSource();

    // 0 no thread, 1 the thread of a tapped hole (any non-zero tapped value), 2 an
    // external thread (answered by the thread's source, not this one).
    virtual int threadKind() const;
    // The hole's position in its part's coordinates (the origin without a placement).
    virtual TsGePoint3d holePoint() const;
    virtual double majorDiameter() const;
    virtual double holeDiameter() const;
    virtual double tapDepth() const;
    virtual bool isTapFull() const;
    // The axis the hole is drilled along (reversal applied), of length 1.
    virtual TsGeVector3d axisDirection() const;
    // A blind hole (termination 0).
    virtual bool isBlind() const;

    const TsFwHoleFeat* hole() const { return mHole; }

private:
    const TsFwHoleFeat* mHole;
};

// The source of the annotations of a feature: a FeaturePointSource for a hole; null for
// anything else (the thread's source is not offered yet).
std::unique_ptr<FeaturePointSource> makeFeaturePointSource(const TsDbObject* feature);
