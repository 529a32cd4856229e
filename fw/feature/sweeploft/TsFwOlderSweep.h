#pragma once
// Sweeps as drawings before 4.0.0.2 stored them: one class per termination with the
// sweep data in the record. Each reads the old layout into a current computation
// object (TsFwBasicSweep, TsFwSweepTo, TsFwSweepFromTo) and from then on is a
// trimmed-volume feature like any other; it writes the current layout under its own
// class name. The values of one read are held by that read alone, so records read in
// a row never share a method or a path. A record whose computation object cannot be
// made stays in the drawing as it was in the file (a proxy, listed with the load's
// problems).
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include <vmekcom/FwCustomFilters.h>

class TsFwSweep : public TsFwVolFeatWithTrim {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSweep);
    unsigned long customFilter() const override { return FW_SWEP_PATH_ONLY_FEAT; }

    TsFwSweep() = default;
    // 301 for a drawing in proxy state; an unknown sweep method is refused.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;

    // The first modeller version that writes the current layout.
    static TsFwVersion currentLayoutVersion();

protected:
    // The termination kind of the computation object a record of this class becomes.
    virtual int conversionKind() const { return TsFwVolFeatWithTrim::kBlind; }
    bool readOldLayout(TsDbDwgFiler* filer) const;
};

// Ends at a face (its cross-section id) and, from 2.0.0.11 on, a work plane.
class TsFwSweepToFace : public TsFwSweep {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSweepToFace);
    unsigned long customFilter() const override { return FW_SWEP_TO_FACE_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;

protected:
    int conversionKind() const override { return TsFwVolFeatWithTrim::kToFace; }
};

// Between two terminations: two faces and, from 2.0.0.11 on, two work planes.
class TsFwSweepMidplaneConstrained : public TsFwSweep {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSweepMidplaneConstrained);
    unsigned long customFilter() const override { return FW_SWEP_MID_PLANE_CONSTR_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;

protected:
    int conversionKind() const override { return TsFwVolFeatWithTrim::kFromTo; }
};
