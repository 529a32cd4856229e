#pragma once
// The geometry a sketch node stands on: a point or curve in sketch-plane
// coordinates (z = 0). Kinds bound to host entities or to the model derive
// from it; construction geometry takes part in the solve but not in profiles,
// and read-only geometry is held fixed by the solver.
#include "app/FwRxClass.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeObject.h>

class TsFwVirtualGeometry : public TsMeObject {
    FW_DECLARE_MEMBERS(TsFwVirtualGeometry);

    TsFwVirtualGeometry() = default;
    ~TsFwVirtualGeometry() override = default;

    bool isConstruction() const { return mConstruction; }
    void setConstruction(bool on);
    virtual bool isReadOnly() const { return false; }
    // Moves the geometry rigidly within the sketch plane.
    virtual Tsrn::ErrorStatus transform(const TsGeMatrix3d& m) = 0;
    // Fills the record from what it stands for (a host entity, the model),
    // mapped by a x b into the sketch; 1 when it read something. A record
    // with nothing to read from keeps its data: 0.
    virtual int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) { return 0; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    bool mConstruction = false;
};

class TsFwVirtualCurve : public TsFwVirtualGeometry {
    FW_DECLARE_MEMBERS(TsFwVirtualCurve);
};
