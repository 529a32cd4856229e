#pragma once
// Extrusions that end at a face of the part (kind 3), at the face's surface
// extended (kind 8) or at the next face the tool meets (kind 7, no bound). The
// tool body is swept through the part; the framework's selective boolean keeps
// the cells up to the face.
#include "feature/extrude/TsFwBasicExtrusion.h"

class TsFwToFaceExtrusion : public TsFwBasicExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwToFaceExtrusion);
    unsigned long customFilter() const override { return getTrimType() == 7 ? FW_EXTR_FEAT : FW_EXTR_TO_FACE_FEAT; }

    explicit TsFwToFaceExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicExtrusion(feature)
    {}
    // 7 without a bound, 8 with an extended-face bound, else 3.
    int getTrimType() const override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // The face bound leaves the feature; a to-next object has none.
    Fw::Status unInstall() override;
};
