#pragma once
// Sketch geometry taken from the part's own body through a dependency id: a
// model edge, ray, corner or vertex point, circle or ellipse, or a silhouette
// seen along the sketch normal. The record caches the target in sketch
// coordinates, refreshed from the id (initCache); the solver holds it fixed and
// nothing is written back.
#include "depid/TsFwDepRefId.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/TsFwVirtualPoint.h"

// What the four records answer alike: the id, read-only, no host entity, no
// write-back; erasing a record erases its dependency id when nothing else uses it.
template <class Base>
class TsFwDepIdBound : public Base {
public:
    const TsFwGeometryID& getGeometryID() const override { return mId; }
    int isConstruction() const override { return 0; }
    int isReadOnly() const override { return 1; }
    void blank() override {}
    void unblank() override {}
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 0; }
    Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb* resolver) override
    {
        return static_cast<Tsrn::ErrorStatus>(mId.transferInputDepNode(resolver));
    }
    const TsFwDepRefId& depRefId() const { return mId; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The id's part of a copy: 1 when the copy of the dependency id is known.
    int replicateId(SketchResolverDb* resolver, const TsFwVirtualGeometry& source);

    TsFwDepRefId mId;
};

class TsFwVirtualPointDepId : public TsFwDepIdBound<TsFwVirtualPoint> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualPointDepId);

    TsFwVirtualPointDepId() = default;
    explicit TsFwVirtualPointDepId(const TsFwDepRefId& id) { mId = id; }

    int transform(const TsGeMatrix3d&) override { return 0; }
    // Corner, vertex point (or silhouette point) in sketch coordinates; false on
    // failure, the cached x and y kept. z is 0 either way.
    int initCache(const TsGeMatrix3d& modelToSketch, const TsGeMatrix3d&) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    TsGePoint3d thePoint() const override { return mPoint; }
    // Only the sketch's own model-geometry update moves the point (its
    // enable-set-point flag is on); other calls are ignored.
    Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGePoint3d mPoint;
};

class TsFwVirtualLineDepId : public TsFwDepIdBound<TsFwVirtualLine> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualLineDepId);

    TsFwVirtualLineDepId() = default;
    explicit TsFwVirtualLineDepId(const TsFwDepRefId& id) { mId = id; }

    // The model line projected into the sketch plane (along x when it stands
    // across the plane); false on failure, the cache kept.
    int initCache(const TsGeMatrix3d& modelToSketch, const TsGeMatrix3d&) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
};

class TsFwVirtualCircleDepId : public TsFwDepIdBound<TsFwVirtualCircle> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualCircleDepId);

    TsFwVirtualCircleDepId() = default;
    explicit TsFwVirtualCircleDepId(const TsFwDepRefId& id) { mId = id; }

    // The model circle with its centre moved into the sketch plane and its
    // normal turned up; false on failure, the cache kept.
    int initCache(const TsGeMatrix3d& modelToSketch, const TsGeMatrix3d&) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
};

class TsFwVirtualEllipseDepId : public TsFwDepIdBound<TsFwVirtualEllipse> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualEllipseDepId);

    TsFwVirtualEllipseDepId() = default;
    explicit TsFwVirtualEllipseDepId(const TsFwDepRefId& id) { mId = id; }

    // The model ellipse projected into the sketch plane (axes projected, ratio of
    // their projected lengths); false on failure, the cache kept.
    int initCache(const TsGeMatrix3d& modelToSketch, const TsGeMatrix3d&) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // True when the ellipse id's curve lies under an edge of the part's body that
    // runs between two different vertices (an elliptical arc, not a whole ellipse).
    bool isPartEdgeBounded() const;
};
