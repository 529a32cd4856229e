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
    // A thread on the outside of a shaft (never for a hole).
    virtual bool isExternal() const { return false; }
    // The thread's diameters and length by their use for thread annotations: a hole's
    // major, drill and tap depth; a thread's as its side asks.
    virtual double threadMajorDiameter() const { return majorDiameter(); }
    virtual double threadMinorDiameter() const { return holeDiameter(); }
    virtual double threadLength() const { return tapDepth(); }

    const TsFwHoleFeat* hole() const { return mHole; }

private:
    const TsFwHoleFeat* mHole;
};

// A cosmetic thread's source: kind 2, its start point and direction; its diameters
// and length as the thread holds them (a missing parameter answers 0, no message).
class KlvxExternalThreadFeat;
class ThreadFeaturePointSource : public FeaturePointSource {
public:
    explicit ThreadFeaturePointSource(const KlvxExternalThreadFeat* thread)
        : FeaturePointSource(nullptr), mThread(thread)
    {}
    int threadKind() const override { return mThread != nullptr ? 2 : 0; }
    TsGePoint3d holePoint() const override;
    double majorDiameter() const override;
    double holeDiameter() const override;
    double tapDepth() const override;
    bool isTapFull() const override;
    TsGeVector3d axisDirection() const override;
    bool isBlind() const override { return false; }
    bool isExternal() const override;
    double threadMajorDiameter() const override { return majorDiameter(); }
    double threadMinorDiameter() const override { return holeDiameter(); }
    double threadLength() const override { return tapDepth(); }

private:
    const KlvxExternalThreadFeat* mThread;
};

// The source of the annotations of a feature: a FeaturePointSource for a hole, a
// ThreadFeaturePointSource for a cosmetic thread; null for anything else.
std::unique_ptr<FeaturePointSource> makeFeaturePointSource(const TsDbObject* feature);
