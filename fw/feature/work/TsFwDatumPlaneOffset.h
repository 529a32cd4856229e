#pragma once
// A work plane at a distance from another plane of its part, along that
// plane's normal: from a work plane of the part (a dependency successor of
// it), from a planar face (named by a surface-geometry id, its input; the
// face's outward side is the normal's), or from the part's XY plane when it
// has neither. Each compute places it again from its base, so it follows the
// base when that moves; it keeps the last placement it had.
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/geometry.h>

class FACE;
class TsFwSurfGeomId;

class TsFwDatumPlaneOffset : public TsFwDatumPlane {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumPlaneOffset);

    // The distance's limits (drawing units, either side of the base).
    static constexpr double kMaxDistance = 1e6;

    TsFwDatumPlaneOffset() = default;
    // At the distance (unchecked here: setDistance checks) from the part's XY
    // plane until a base is set; the flags are the work plane's.
    TsFwDatumPlaneOffset(const DbRef__TsFwPart& part, double distance, int userCreated, int withDisplay);

    // The work plane it is offset from: 0, 5032 for no work plane of its part
    // (or itself), 5007 for a cycle; nothing changes on failure. The offset
    // plane must be in the database.
    Fw::Status setBasePlane(const TsDbObjectId& workPlane);
    // The planar face of its part it is offset from (the face's outward normal):
    // 0, 5032 for a face that is not planar, 5000 when the face cannot be named.
    Fw::Status setBaseFace(FACE* face);
    const TsDbObjectId& basePlane() const { return mBasePlane; }
    const DbRef<TsFwSurfGeomId>& baseFace() const { return mBaseFace; }

    double distance() const { return mDistance; }
    // 5032 (nothing changes) for a distance that is not finite or beyond
    // kMaxDistance; a new distance marks the plane edited and queues it for update.
    Fw::Status setDistance(double d);
    // The base plane, as its base places it now: 5000 when it cannot be had.
    Fw::Status getBase(plane& out) const;

    Fw::Status compute(const TsFwComputeContext& context) override;
    // The distance is asked through the front end's feature dialog, also
    // when the plane is picked for its dimensions.
    Fw::Status edit(TsFwFeatureId& id) override;
    Fw::Status edit(TsFwPartInstance& instance, FACE* face, const TsGePoint3d& point,
                    const TsGeMatrix3d& xform) override;
    void list() const override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    bool placedPlane(plane& out) const override;

private:
    Fw::Status place();

    TsDbObjectId mBasePlane;
    DbRef<TsFwSurfGeomId> mBaseFace;
    std::int32_t mFaceReversed = 0;
    double mDistance = 0.0;
    position mRoot;
    vector mNormal{0, 0, 1};
};
