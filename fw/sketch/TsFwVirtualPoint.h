#pragma once
// Sketch points. A point node merges the records of one position; each record
// says where the position lives: an end, the centre or the middle of a curve
// record (the implicit point), a work point, a model vertex.
#include "sketch/TsFwImplicitPointType.h"
#include "sketch/TsFwVirtualCurve.h"

class TsFwVirtualPoint : public TsFwVirtualGeometry {
    FW_DECLARE_MEMBERS(TsFwVirtualPoint);

    virtual TsGePoint3d thePoint() const = 0;
    // The solver's move. Refuses a position that is not finite (eInvalidInput).
    virtual Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) = 0;
    // Moves the point also where setPoint would not (a centre).
    virtual void setPointRegardlessOfType(const TsGePoint3d&) {}
    int transform(const TsGeMatrix3d& m) override;
};

// A point of a curve record; it owns no position. Erasing it erases its curve.
class TsFwVirtualImplicitPoint : public TsFwVirtualPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualImplicitPoint);

    TsFwVirtualImplicitPoint() = default;
    TsFwVirtualImplicitPoint(const DbRef<TsFwVirtualCurve>& curve, TsFwImplicitPointType kind)
        : mCurve(curve), mKind(kind)
    {}

    const DbRef<TsFwVirtualCurve>& refTsFwVirtualCurve() const { return mCurve; }
    void setTsFwVirtualCurve(const DbRef<TsFwVirtualCurve>& curve);
    TsFwImplicitPointType type() const { return static_cast<TsFwImplicitPointType>(mKind); }

    const TsFwGeometryID& getGeometryID() const override;
    int isConstruction() const override;
    int isReadOnly() const override;
    int transform(const TsGeMatrix3d&) override { return 1; }
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    bool highlightIs(bool on) const override { return mHighlighted == (on ? 1 : 0); }
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    bool auditNode() override;

    // The origin without a curve or with an unknown kind.
    TsGePoint3d thePoint() const override;
    // Moves a start or end point; a centre or mid point does not follow.
    Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) override;
    void setPointRegardlessOfType(const TsGePoint3d& p) override;
    bool isHighlighted() const { return mHighlighted != 0; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    DbRef<TsFwVirtualCurve> mCurve;
    unsigned char mKind = kStartPoint;
    unsigned char mHighlighted = 0;
};
