/*
 * Declares the bound kind that ends a volume at a datum plane, holding an object reference instead
 * of model geometry and answering the base class queries from it.
 */
#pragma once
// A termination on a work plane, with the number of places the plane meets the
// tool body and the one chosen (-1 none).
#include "feature/volume/TsFwBoundInfo.h"

class TsFwToPlaneAsBdInfo : public TsFwBoundInfo {
public:
    TsFwToPlaneAsBdInfo() = default;
    explicit TsFwToPlaneAsBdInfo(const DbRef<TsFwDatumPlane>& plane) : mPlane(plane) {}
    TsFwToPlaneAsBdInfo(const TsFwToPlaneAsBdInfo&) = default;
    TsFwToPlaneAsBdInfo& operator=(const TsFwToPlaneAsBdInfo&) = default;
    ~TsFwToPlaneAsBdInfo() override = default;

    // Fills an existing plane bound from the source (plane, flags, candidates); 0.
    static Fw::Status make(const TsFwBoundInfo& source, TsFwToPlaneAsBdInfo*& target);

    Fw::Status installInFeat(DbRef<TsFwVolFeatWithTrim>& feature) override;
    Fw::Status unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwBoundInfo* source, int flag) override;
    // Nothing to convert: the bound holds a database reference and two numbers, no body entities.
    Fw::Status convertBREPEntities(const DbRef<TsFwPart>&, int) override { return Fw::Status(0); }
    Fw::Status getAsDPlane(DbRef<TsFwDatumPlane>& plane) const override;
    int isAdp() const override { return 1; }
    int isEqualTo(const TsFwBoundInfo& other) const override;
    // Only the plane decides; a bound with candidates set but no plane is still empty.
    int isEmpty() const override { return mPlane.isNull() ? 1 : 0; }

    // Changes the reference alone. The dependency between feature and plane is made by
    // installInFeat and removed by unInstallInFeat.
    void setDPlane(const DbRef<TsFwDatumPlane>& plane) { mPlane = plane; }
    void getCandidates(int& count, int& index) const { count = mCandidates; index = mIndex; }
    void setCandidates(int count, int index);

private:
    DbRef<TsFwDatumPlane> mPlane;
    // The defaults 0 and -1 mean that nothing has been counted or chosen yet.
    std::int8_t mCandidates = 0;
    std::int8_t mIndex = -1;
};
