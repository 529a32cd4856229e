#pragma once
// A temporary arc arrow of the engine: an arc about a centre in the plane normal to
// `normal`, from the start vector turned by the start angle to the end angle, with a
// head at its end. Shown as one polyline ("rotation arrow N colour C" in the display
// log, then the polyline); erase() and the destructor take it away.
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <memory>

class TsImPline;

class TsImRotationArrow {
public:
    TsImRotationArrow();
    TsImRotationArrow(const TsImRotationArrow&) = delete;
    TsImRotationArrow& operator=(const TsImRotationArrow&) = delete;
    ~TsImRotationArrow();

    void setScale(double scale) { mScale = scale; }
    void setBasePoint(const TsGePoint3d& centre) { mCentre = centre; }
    void setNormal(const TsGeVector3d& normal) { mNormal = normal; }
    void setStartVector(const TsGeVector3d& v) { mStart = v; }
    void setStartAngle(double a) { mStartAngle = a; }
    void setEndAngle(double a) { mEndAngle = a; }
    void setColor(short color) { mColor = color; }
    const TsGePoint3d& basePoint() const { return mCentre; }
    const TsGeVector3d& normal() const { return mNormal; }
    const TsGeVector3d& startVector() const { return mStart; }
    double startAngle() const { return mStartAngle; }
    double endAngle() const { return mEndAngle; }

    // A start vector or normal of no length draws nothing.
    void draw();
    void erase();
    bool isDrawn() const;

private:
    std::unique_ptr<TsImPline> mLine;
    TsGePoint3d mCentre;
    TsGeVector3d mNormal{0, 0, 1};
    TsGeVector3d mStart{1, 0, 0};
    double mScale = 0;
    double mStartAngle = 0;
    double mEndAngle = 0;
    short mColor = 7;
};
