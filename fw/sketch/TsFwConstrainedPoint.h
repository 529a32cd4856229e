#pragma once
// The solver point of a sketch: it merges the virtual points that coincide
// (the end of one line and the start of the next), keeps them at one place,
// moves them together and writes each of them back. The first point of the
// set represents the node.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualPoint.h"

class TsFwConstrainedPoint : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedPoint);

    TsFwConstrainedPoint() = default;
    explicit TsFwConstrainedPoint(const DbRef<TsFwVirtualPoint>& point);

    int DCM_type() const override { return DCM_POINT; }
    // The position of the first virtual point (origin when there is none).
    TsGePoint3d thePoint() const;
    // Every merged point is construction geometry (1 for none), and nothing
    // but its own curve holds the node.
    bool bIsConstructionPointOnly() const;

    void addPoint(const DbRef<TsFwVirtualPoint>& point);
    void removePoint(const DbRef<TsFwVirtualPoint>& point);
    // Appends the merged points in order (out is not cleared).
    void getPointList(DbRefTsMeValArray<TsFwVirtualPoint>& out) const;
    int isValid() const { return mPoints.length() > 0 ? 1 : 0; }
    // Hands every merged point to `other`, moved to its position; this node is left empty.
    void transferPoints(const DbRef<TsFwConstrainedPoint>& other);

    DbRef<TsFwVirtualGeometry> refTsFwVirtualGeometry() const override;
    // A point node keeps its set: a single record is ignored.
    void setTsFwVirtualGeometry(const DbRef<TsFwVirtualGeometry>&) override {}
    // The set becomes a copy of the other point node's set (empty for none).
    void setTsFwVirtualGeometry(const DbRef<TsFwConstrainedGeometry>& other);
    void setPoints(const DbRefTsMeValArray<TsFwVirtualPoint>& points);
    // Each merged point in order; stops at the first that is not written.
    int commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance) override;
    bool auditNode() const override;
    // A replica of every merged point of the source, in order;
    // kRecordNotReplicated at the first that cannot be finished, the set
    // then left as it was.
    int replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source) override;
    // Every merged point's inputs, in order; the first failure stops.
    Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb* resolver) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    bool readGeometry(double work[6]) const override;
    // Every merged point goes to the moved position of the first.
    bool applyMove(const TsGeMatrix3d& m) override;
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    DbRefTsMeValArray<TsFwVirtualPoint> mPoints;
};
