#pragma once
// Sketch points tied to a sketched work point. The free kind is the work
// point's own point in its sketch: the solver moves it and the work point
// follows. The fixed kind brings the work point into another sketch: it is
// read from the work point and held where it is.
#include "depid/TsFwWorkPtRefId.h"
#include "sketch/TsFwVirtualPoint.h"

class TsMeAuditContext;

class TsFwVirtualPointWorkPoint : public TsFwVirtualPoint {
    FW_DECLARE_MEMBERS(TsFwVirtualPointWorkPoint);

    const TsFwWorkPtRefId& workPointId() const { return mId; }

    const TsFwGeometryID& getGeometryID() const override { return mId; }
    int isConstruction() const override { return 0; }
    // Hides or shows the work point's display entity.
    void blank() override;
    void unblank() override;
    // The work point highlights itself in the active part instance.
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb* resolver) override;
    TsGePoint3d thePoint() const override { return mPoint; }

    // 1 while the record names its work point; a record that names none is
    // reported to the context (found and fixed) and answers 0.
    int audit(TsMeAuditContext& context);
    void preAudit() override {}
    // The drawing's audit runs the one above and lists what it reported.
    void audit(TsDbAuditInfo* info) override;

    // The file and undo filers carry the id and the position (read flat: z 0).
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    TsFwVirtualPointWorkPoint() = default;
    TsFwVirtualPointWorkPoint(const TsFwWorkPtRefId& id, const TsGePoint3d& p) : mId(id), mPoint(p.x, p.y, 0) {}
    void setVisible(bool visible);

    TsFwWorkPtRefId mId;
    TsGePoint3d mPoint;
};

class TsFwVirtualPointWorkPointFree : public TsFwVirtualPointWorkPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualPointWorkPointFree);

    TsFwVirtualPointWorkPointFree() = default;
    TsFwVirtualPointWorkPointFree(const TsFwWorkPtRefId& id, const TsGePoint3d& p) : TsFwVirtualPointWorkPoint(id, p) {}

    int transform(const TsGeMatrix3d& m) override;
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    // The work point draws itself again where the solver left it; 1.
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override;
    // Flat (z 0); a point that is not finite is refused.
    Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) override;
};

class TsFwVirtualPointWorkPointFixed : public TsFwVirtualPointWorkPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualPointWorkPointFixed);

    TsFwVirtualPointWorkPointFixed() = default;
    TsFwVirtualPointWorkPointFixed(const TsFwWorkPtRefId& id, const TsGePoint3d& p) : TsFwVirtualPointWorkPoint(id, p)
    {}

    int isReadOnly() const override { return 1; }
    int transform(const TsGeMatrix3d&) override { return 0; }
    // The position becomes A x the work point's position, flat; 1.
    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 0; }
    // Only while the document lets model-bound points move (a refresh of the model).
    Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) override;
};
