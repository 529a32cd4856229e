#pragma once
// Extrusions as drawings of versions before 4.0.0.3 stored them: one class per
// termination with the termination's references in the record. Each reads the old
// layout into a current computation object and from then on is a trimmed-volume
// feature like any other; it writes the current layout under its own class name.
// A record whose computation object cannot be made stays in the drawing as it was
// in the file (a proxy, listed with the load's problems), never a feature without one.
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include <vmekcom/FwCustomFilters.h>

class TsFwExtrusion : public TsFwVolFeatWithTrim {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusion);
    unsigned long customFilter() const override { return FW_EXTR_FEAT; }

    TsFwExtrusion() = default;
    // A record of this class itself takes the kind a subclass's record set last.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // A feature that lost its profile takes the part's profile it is an input of;
    // without one it erases itself (one error found and fixed either way). 1.
    int audit(int& errorsFound, int& errorsFixed) override;

    // The first modeller version that writes the current layout.
    static TsFwVersion currentLayoutVersion();

protected:
    static int sPendingKind;
    bool readOldLayout(TsDbDwgFiler* filer) const;
};

// Blind and midplane: the depth parameter follows the base fields.
class TsFwExtrusionBlind : public TsFwExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionBlind);
    unsigned long customFilter() const override { return FW_EXTR_BLIND_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
class TsFwExtrusionMidplane : public TsFwExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionMidplane);
    unsigned long customFilter() const override { return FW_REVO_MID_PLANE_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};

// Through, to a work plane (its plane), to a face (its cross-section id), or
// between two terminations (two faces and, from 2.0.0.11 on, two work planes).
class TsFwExtrusionThru : public TsFwExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionThru);
    unsigned long customFilter() const override { return FW_EXTR_THRU_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
class TsFwExtrusionToPlane : public TsFwExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionToPlane);
    unsigned long customFilter() const override { return FW_REVO_TO_PLANE_FEAT; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
class TsFwExtrusionToFace : public TsFwExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionToFace);
    unsigned long customFilter() const override { return FW_REVO_TO_PLANE_FEAT; }
    // Computes with the default (normal) compute context.
    using TsFwVolFeatWithTrim::compute;
    Fw::Status compute();
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
class TsFwExtrusionMidplaneConstrained : public TsFwExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionMidplaneConstrained);
    unsigned long customFilter() const override { return FW_REVO_MID_PLANE_CONSTR_FEAT; }
    // Computes with the default (normal) compute context.
    using TsFwVolFeatWithTrim::compute;
    Fw::Status compute();
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
};
