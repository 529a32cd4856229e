#pragma once
// A work axis on the centre line of a cylinder, cone or torus face of its
// part. The face is named by a surface-geometry id, the axis's input; each
// compute reads the axis again from that id and keeps it, so the axis follows
// the face and survives a compute in which the face cannot be had.
#include "feature/work/FwAxisLine.h"
#include "feature/work/TsFwDatumAxis.h"

#include <gkr/geometry.h>

class TsFwDatumAxisTraits;
class TsFwDatumAxisCenter;
class TsFwSurfGeomId;

using DbRef__TsFwDatumAxisCenter = DbRef<TsFwDatumAxisCenter>;

class TsFwDatumAxisCenter : public TsFwDatumAxis {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumAxisCenter);

    TsFwDatumAxisCenter() = default;
    explicit TsFwDatumAxisCenter(const DbRef__TsFwPart& part);

    // A new centre-line axis of the traits' part, in the working drawing, on
    // the traits' face. 5000 when the axis cannot be made, else the status of
    // taking over the traits; nothing stays in the drawing on failure.
    static Fw::Status make(DbRef__TsFwDatumAxisCenter& axis, TsFwDatumAxisTraits& traits);
    // The centre line of an analytic surface with one: 5000 for any other.
    static Fw::Status centreLineOf(const surface& s, straight& line);

    // Names the traits' face by a new surface-geometry id and takes the axis
    // from it; 5000 without a face or for a face that has no centre line.
    Fw::Status setFromTraits(const TsFwDatumAxisTraits& traits);
    const DbRef<TsFwSurfGeomId>& surfaceId() const { return mSurface; }

    bool placedAxis(straight& axis) const override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    Fw::Status readAxis();

    DbRef<TsFwSurfGeomId> mSurface;
    FwAxisLine mLine;
};
