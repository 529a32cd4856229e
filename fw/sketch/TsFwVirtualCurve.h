#pragma once
// Base of every sketch curve record: the questions the solver nodes, the
// constraint inference and the implicit points ask of a curve, and the
// setters through which the solver's point moves reach it. A curve that
// keeps a base setter ignores moves of that point.
#include "sketch/TsFwVirtualGeometry.h"

class TsFwVirtualCurve : public TsFwVirtualGeometry {
    FW_DECLARE_MEMBERS(TsFwVirtualCurve);

    virtual int isBounded() const = 0;
    virtual TsGePoint3d startPoint() const { return TsGePoint3d(); }
    virtual TsGePoint3d endPoint() const { return TsGePoint3d(); }
    virtual TsGePoint3d midPoint() const { return TsGePoint3d(); }
    virtual TsGePoint3d centerPoint() const { return TsGePoint3d(); }
    virtual TsGeVector3d normal() const { return TsGeVector3d(0, 0, 0); }
    virtual TsGePoint3d project(const TsGePoint3d& p) const = 0;
    virtual double paramAtPoint(const TsGePoint3d& p) const = 0;
    virtual TsGePoint3d pointAtParam(double t) const = 0;
    virtual void setStartPoint(const TsGePoint3d&) {}
    virtual void setEndPoint(const TsGePoint3d&) {}
    virtual void setCenterPoint(const TsGePoint3d&) {}
    virtual void setNormal(const TsGeVector3d&) {}
    // Length between two points (both given) or of the whole curve.
    virtual double arcLength(const TsGePoint3d* = nullptr, const TsGePoint3d* = nullptr) const { return 0.0; }
    // The host entity no longer matches the cache (reading matrix pair).
    virtual bool geometryHasChanged(const TsGeMatrix3d&, const TsGeMatrix3d&) { return false; }
};
