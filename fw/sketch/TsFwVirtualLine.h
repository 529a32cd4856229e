#pragma once
// Straight sketch geometry: the unbounded line (its carrier), the segment
// (carrier and two end points, which whoever sets one keeps consistent with
// the other) and the reference line that no host entity stands behind, such
// as the sketch's two datum axes.
#include "sketch/TsFwVirtualCurve.h"

#include <tsge/TsGeLine3d.h>

class TsFwVirtualLine : public TsFwVirtualCurve {
    FW_DECLARE_MEMBERS(TsFwVirtualLine);

    TsFwVirtualLine() = default;
    explicit TsFwVirtualLine(const TsGeLine3d& line) : mPoint(line.pointOnLine()), mDir(line.direction()) {}

    int isBounded() const override { return 0; }
    virtual TsGePoint3d rootPoint() const { return mPoint; }
    virtual TsGeVector3d direction() const { return mDir; }
    virtual int isRay() const { return 0; }

    TsGeLine3d theLine() const { return TsGeLine3d(rootPoint(), direction()); }
    // Refuses a point that is not finite and a zero or non-finite direction.
    virtual Tsrn::ErrorStatus setLine(const TsGePoint3d& point, const TsGeVector3d& vector);
    Tsrn::ErrorStatus setLine(const TsGeLine3d& line) { return setLine(line.pointOnLine(), line.direction()); }

    TsGePoint3d pointAtParam(double t) const override { return rootPoint() + direction() * t; }
    double paramAtPoint(const TsGePoint3d& p) const override { return (p - rootPoint()).dotProduct(direction()); }
    TsGePoint3d project(const TsGePoint3d& p) const override { return pointAtParam(paramAtPoint(p)); }
    double arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const override;
    // Moves the carrier; a segment's stored end points stay as they are.
    int transform(const TsGeMatrix3d& m) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGePoint3d mPoint;
    TsGeVector3d mDir{1.0, 0.0, 0.0};
};

class TsFwVirtualBoundedLine : public TsFwVirtualLine {
    FW_DECLARE_MEMBERS(TsFwVirtualBoundedLine);

    TsFwVirtualBoundedLine() = default;
    TsFwVirtualBoundedLine(const TsGeLine3d& carrier, const TsGePoint3d& start, const TsGePoint3d& end)
        : TsFwVirtualLine(carrier), mStart(start), mEnd(end)
    {}

    int isBounded() const override { return 1; }
    TsGePoint3d startPoint() const override { return mStart; }
    TsGePoint3d endPoint() const override { return mEnd; }
    TsGePoint3d midPoint() const override { return mStart + (mEnd - mStart) * 0.5; }
    void setStartPoint(const TsGePoint3d& p) override;
    void setEndPoint(const TsGePoint3d& p) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // A zero-length segment or coordinates that are not finite or beyond any
    // model are broken.
    bool auditNode() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Stores both ends (z := 0) and the carrier through their mid-point.
    void setSegment(const TsGePoint3d& start, const TsGePoint3d& end);

private:
    TsGePoint3d mStart;
    TsGePoint3d mEnd;
};

class TsFwVirtualReferenceLine : public TsFwVirtualLine {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualReferenceLine);

    TsFwVirtualReferenceLine() = default;
    explicit TsFwVirtualReferenceLine(const TsGeLine3d& line) : TsFwVirtualLine(line) {}

    const TsFwGeometryID& getGeometryID() const override;
    int isConstruction() const override { return 0; }
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
};

// Sketch coordinates beyond this lie outside any model.
constexpr double kSketchCoordinateLimit = 1e10;
bool sketchFinite(const TsGePoint3d& p);
bool sketchFinite(const TsGeVector3d& v);
// Reads a filed sketch point into p; a point outside any model is refused with
// the filer's invalid-input status and leaves p as it was. True when p was set.
bool readSketchPoint(TsDbDwgFiler* filer, TsGePoint3d& p);
