#pragma once
// Work features that follow a 3D path: a work plane through the path's start,
// normal to the path there (a sweep's profile is sketched on it), and a work point
// at the path's start. Their only input is the path; they answer their geometry
// from the path as it is now, and their compute fails when the path has none.
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"

class TsFwPath3dFeat;

class TsFwDatumPlanePath3dNormal : public TsFwDatumPlane {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumPlanePath3dNormal);

    // Node flag the first constructor flag sets.
    static constexpr std::uint32_t kFlagged = 0x100000;

    TsFwDatumPlanePath3dNormal() = default;
    // A work plane of the part on the path, which becomes its input.
    TsFwDatumPlanePath3dNormal(const DbRef__TsFwPart& part, const DbRef<TsFwPath3dFeat>& path, int flag1, int flag2);

    const DbRef<TsFwPath3dFeat>& rPath() const { return mPath; }
    // Once in the database: the path becomes this feature's input.
    Fw::Status connectToPath() { return connectDepNode(DbRef__TsFwDepNode(mPath.id()), true); }
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Through the path's start, its normal the start tangent.
    bool placedPlane(plane& out) const override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    DbRef<TsFwPath3dFeat> mPath;
};

class TsFwDatumPointPath3dStart : public TsFwDatumPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumPointPath3dStart);

    TsFwDatumPointPath3dStart() = default;
    TsFwDatumPointPath3dStart(const DbRef__TsFwPart& part, const DbRef<TsFwPath3dFeat>& path, int flag1, int flag2);

    const DbRef<TsFwPath3dFeat>& rPath() const { return mPath; }
    // Once in the database: the path becomes this feature's input.
    Fw::Status connectToPath() { return connectDepNode(DbRef__TsFwDepNode(mPath.id()), true); }
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The path's start.
    bool placedPoint(position& out) const override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    DbRef<TsFwPath3dFeat> mPath;
};
