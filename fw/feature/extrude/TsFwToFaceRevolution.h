#pragma once
// Revolutions that end at a face of the part (kind 3), at the face's surface
// extended (kind 8) or at the next face the turn meets (kind 7, no bound). The
// tool is turned just short of a full turn; the framework's selective boolean
// keeps the cells from the profile up to the face.
#include "feature/extrude/TsFwBasicRevolution.h"

class TsFwToFaceRevolution : public TsFwBasicRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwToFaceRevolution);
    unsigned long customFilter() const override { return getTrimType() == 7 ? FW_REVO_FEAT : FW_REVO_TO_FACE_FEAT; }

    explicit TsFwToFaceRevolution(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicRevolution(feature)
    {}
    // 7 without a bound, 8 with an extended-face bound, else 3.
    int getTrimType() const override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
};
