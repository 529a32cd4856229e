#pragma once
// Sketch geometry taken from a work feature of the part: a work axis (the axis
// itself) or a work plane (its trace in the sketch plane) as a bounded line, a
// work point as a point. The solver holds them fixed; they are read from the
// work feature when the sketch refreshes its model geometry and never written.
#include "depid/TsFwDatumRefId.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/TsFwVirtualPoint.h"

class TsFwVirtualBoundedLineDatumId : public TsFwVirtualBoundedLine {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualBoundedLineDatumId);

    TsFwVirtualBoundedLineDatumId() = default;
    explicit TsFwVirtualBoundedLineDatumId(const DbRef__TsFwFeature& workFeature) : mId(workFeature) {}

    const TsFwGeometryID& getGeometryID() const override { return mId; }
    int isConstruction() const override { return 0; }
    int isReadOnly() const override { return 1; }
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    // Reads the axis, or the plane's trace in the sketch plane; 1. Any other
    // work feature (or none) leaves the cache as it is.
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 0; }
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb* resolver) override;
    // Also broken: no work feature, or an erased one.
    bool auditNode() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    TsFwDatumRefId mId;
};

class TsFwVirtualPointDatumId : public TsFwVirtualPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualPointDatumId);

    TsFwVirtualPointDatumId() = default;
    explicit TsFwVirtualPointDatumId(const DbRef__TsFwFeature& workPoint) : mId(workPoint) {}

    const TsFwGeometryID& getGeometryID() const override { return mId; }
    int isConstruction() const override { return 0; }
    int isReadOnly() const override { return 1; }
    int transform(const TsGeMatrix3d&) override { return 0; }
    // Hides or shows the work point's display entity.
    void blank() override;
    void unblank() override;
    // The work point highlights itself in the active part instance.
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    // The cached point becomes A x the work point's position; 1.
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb* resolver) override;
    bool auditNode() override;

    TsGePoint3d thePoint() const override { return mPoint; }
    // The solver does not move a work point.
    Tsrn::ErrorStatus setPoint(const TsGePoint3d&) override { return Tsrn::eOk; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsFwDatumRefId mId;
    TsGePoint3d mPoint;
};
