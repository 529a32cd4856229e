#pragma once
// A spline sketch record bound to the host spline the user drew. Its
// representation kind is fixed by the host when the record is made: fit
// points when the host has fit data, else the NURBS definition. initCache
// fills the representation (a fit-point one reads the fit points once and
// afterwards follows only a move, turn or uniform scale of the whole host),
// commitUpdate rewrites the host from it, geometryHasChanged tells a host
// edited outside the sketch. A host that is not a spline counts as no host.
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwVirtualSpline.h"

class TsDbSpline;

class TsFwVirtualBoundedSplineTsrn : public TsFwHostBound<TsFwVirtualBoundedSpline> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualBoundedSplineTsrn);

    TsFwVirtualBoundedSplineTsrn() = default;
    // Captures the host's properties and makes the (empty) representation of its kind.
    explicit TsFwVirtualBoundedSplineTsrn(const TsFwTdsID& id);
    // As above, with copies of the other record's representation and snapshot.
    TsFwVirtualBoundedSplineTsrn(const TsFwVirtualBoundedSplineTsrn& other, const TsFwTdsID& id);

    int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    bool geometryHasChanged(const TsGeMatrix3d& a, const TsGeMatrix3d& b) override;
    int isConsistentRepresentation(const TsGeMatrix3d& m) const override;
    bool morph() override;
    Fw::Status sketchCreate(const TsDbObjectId& owner) override;
    void drawRubber(TsGiWorldDraw* wd, const TsGeMatrix3d& m) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // The base copy, then the id and the flags.
    Tsrn::ErrorStatus copyFields(TsFwVirtualBoundedSplineTsrn* target) const;

private:
    TsDbSpline* openSpline(TsDb::OpenMode mode) const;
};
