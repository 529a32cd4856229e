#pragma once
// Revolutions as drawings of versions before 4.0.0.4 stored them: one class per
// termination with the termination's references in the record. Each reads the old
// layout into a current computation object and from then on is a trimmed-volume
// feature like any other; it writes the current layout under its own class name.
// A record whose computation object cannot be made stays in the drawing as it was
// in the file (a proxy, listed with the load's problems), never a feature without one.
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include <vmekcom/FwCustomFilters.h>

class TsFwRevolution : public TsFwVolFeatWithTrim {
    FW_DECLARE_MEMBERS(TsFwRevolution);
    unsigned long customFilter() const override { return FW_REVO_FEAT; }

    TsFwRevolution() = default;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;

    // The first modeller version that writes the current layout.
    static TsFwVersion currentLayoutVersion();

protected:
    // The termination kind a record of the class read last is converted to.
    static int sPendingKind;
    // Whether the last read took the old layout (the subclass then reads its references).
    bool readOldLayout(TsDbDwgFiler* filer) const;
};

// By an angle: the angle parameter follows the base fields.
class TsFwRevolutionAngle : public TsFwRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionAngle);
    unsigned long customFilter() const override { return FW_REVO_ANGLE_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};

// A full turn: no references of its own. Converted on this load, it gets an angle
// parameter "360.0" of its part's next free name (its input from then on) and the
// editability of an angle revolution.
class TsFwRevolutionFull : public TsFwRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionFull);
    unsigned long customFilter() const override { return FW_REVO_FULL_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    void postRestore() override;
};

// Half the angle each way: the angle parameter follows the base fields.
class TsFwRevolutionMidplane : public TsFwRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionMidplane);
    unsigned long customFilter() const override { return FW_EXTR_MID_PLANE_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};

// To a work plane, a face, or between two terminations: their computation objects
// are not built yet, so such records are kept as they are in the file.
class TsFwRevolutionToPlane : public TsFwRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionToPlane);
    unsigned long customFilter() const override { return FW_EXTR_TO_PLANE_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
class TsFwRevolutionToFace : public TsFwRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionToFace);
    unsigned long customFilter() const override { return FW_EXTR_TO_FACE_FEAT; }
    // Computes with the default (normal) compute context.
    using TsFwVolFeatWithTrim::compute;
    Fw::Status compute();
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
class TsFwRevolutionMidplaneConstrained : public TsFwRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionMidplaneConstrained);
    unsigned long customFilter() const override { return FW_REVO_MID_PLANE_CONSTR_FEAT; }
    // Computes with the default (normal) compute context.
    using TsFwVolFeatWithTrim::compute;
    Fw::Status compute();
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
