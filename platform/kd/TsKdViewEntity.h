#pragma once
// The projected curves a drawing view displays. Each lies on the view's plane in
// model space (the view maps it to paper) and knows where it comes from: the
// instance path of object ids (the viewed part last) and the sub-entity id of the
// body's edge, or for an outline of the face it outlines.
#include <tsdb/entities/TsDbSubentId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <vector>

class BODY;
class ENTITY;
class TsKdDwgView;
class TsKdDwgViewDisplay;

class TsKdViewEntity {
public:
    // Bit 0 of the flag word: the curve is hidden (drawn dashed).
    enum Flags : std::int32_t {
        kHidden = 1
    };
    virtual ~TsKdViewEntity() = default;
    std::int32_t key() const { return mKey; }
    const TsKdDwgView* view() const;

    const TsDbFullSubentPath& sourceSubentPath() const { return mSource; }
    void setSourceSubentPath(const TsDbFullSubentPath& path) { mSource = path; }
    std::int32_t flags() const { return mFlags; }
    void setFlags(std::int32_t flags) { mFlags = flags; }
    bool isHidden() const { return (mFlags & kHidden) != 0; }
    std::int32_t marker() const { return mMarker; }
    void setMarker(std::int32_t marker) { mMarker = marker; }
    // The kernel edge or face of the viewed body the curve comes from (the
    // sub-entity of its source path); null when the object does not open, holds no
    // body or no such sub-entity.
    ENTITY* sourceEntity() const;
    // The same sub-entity looked up in `body` (a sectioned view's cut copy).
    ENTITY* sourceEntityIn(const BODY* body) const;
    // Points along the curve (ends included) in model space, for drawing.
    virtual void points(std::vector<TsGePoint3d>& out) const = 0;

protected:
    TsKdViewEntity() = default;

private:
    friend class TsKdDwgViewDisplay;
    friend class TsKdDwgView;
    std::int32_t mKey = 0;
    const TsKdDwgViewDisplay* mDisplay = nullptr;
    TsDbFullSubentPath mSource;
    std::int32_t mFlags = 0;
    std::int32_t mMarker = 0;
};

class TsKdViewEdgeLine : public TsKdViewEntity {
public:
    TsKdViewEdgeLine(const TsGePoint3d& start, const TsGePoint3d& end) : mStart(start), mEnd(end) {}
    TsGePoint3d startPoint() const { return mStart; }
    TsGePoint3d endPoint() const { return mEnd; }
    TsGePoint3d midPoint() const { return mStart + (mEnd - mStart) * 0.5; }
    void set(const TsGePoint3d& start, const TsGePoint3d& end) { mStart = start, mEnd = end; }
    void points(std::vector<TsGePoint3d>& out) const override { out = {mStart, mEnd}; }

private:
    TsGePoint3d mStart, mEnd;
};

class TsKdViewEdgeCircle : public TsKdViewEntity {
public:
    TsKdViewEdgeCircle(const TsGePoint3d& center, double radius, const TsGeVector3d& normal = {0, 0, 1})
        : mCenter(center), mRadius(radius), mNormal(normal)
    {}
    TsGePoint3d centerPoint() const { return mCenter; }
    double radius() const { return mRadius; }
    TsGeVector3d normal() const { return mNormal; }
    void setCenter(const TsGePoint3d& c) { mCenter = c; }
    void points(std::vector<TsGePoint3d>& out) const override;

private:
    TsGePoint3d mCenter;
    double mRadius;
    TsGeVector3d mNormal;
};

// An arc turning about the normal from the reference direction's start angle to
// its end angle (radians, end above start).
class TsKdViewEdgeArc : public TsKdViewEntity {
public:
    TsKdViewEdgeArc(const TsGePoint3d& center, double radius, const TsGeVector3d& normal, const TsGeVector3d& reference,
                    double startAngle, double endAngle)
        : mCenter(center), mRadius(radius), mNormal(normal), mReference(reference), mStart(startAngle), mEnd(endAngle)
    {}
    TsGePoint3d centerPoint() const { return mCenter; }
    double radius() const { return mRadius; }
    TsGeVector3d normal() const { return mNormal; }
    TsGeVector3d referenceVector() const { return mReference; }
    double startAngle() const { return mStart; }
    double endAngle() const { return mEnd; }
    TsGePoint3d pointAt(double angle) const;
    void points(std::vector<TsGePoint3d>& out) const override;

private:
    TsGePoint3d mCenter;
    double mRadius;
    TsGeVector3d mNormal, mReference;
    double mStart, mEnd;
};

// An ellipse (centre + cos t major + sin t minor, t from start to end; the axes
// conjugate, not necessarily square) or a free-form curve through its points.
class TsKdViewEdgeSpline : public TsKdViewEntity {
public:
    explicit TsKdViewEdgeSpline(std::vector<TsGePoint3d> points) : mPoints(std::move(points)) {}
    TsKdViewEdgeSpline(const TsGePoint3d& center, const TsGeVector3d& major, const TsGeVector3d& minor, double start,
                       double end);
    bool isEllipse() const { return mEllipse; }
    TsGePoint3d centerPoint() const { return mCenter; }
    TsGeVector3d majorAxis() const { return mMajor; }
    TsGeVector3d minorAxis() const { return mMinor; }
    double startParam() const { return mT0; }
    double endParam() const { return mT1; }
    const std::vector<TsGePoint3d>& fitPoints() const { return mPoints; }
    void points(std::vector<TsGePoint3d>& out) const override { out = mPoints; }

private:
    std::vector<TsGePoint3d> mPoints;
    bool mEllipse = false;
    TsGePoint3d mCenter;
    TsGeVector3d mMajor, mMinor;
    double mT0 = 0, mT1 = 0;
};
