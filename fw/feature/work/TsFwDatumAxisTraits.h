#pragma once
// What a new work axis of a part is made from. So far only the face of a
// centre-line axis: a cylinder, cone or torus face of the part's body.
#include "feature/TsFwFeatureTraits.h"

class FACE;

class TsFwDatumAxisTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwDatumAxisTraits);

    TsFwDatumAxisTraits() = default;
    TsFwDatumAxisTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    ~TsFwDatumAxisTraits() override = default;

    // The face whose centre line the axis follows; held only while the body
    // does not change.
    FACE* faceForAxis() const { return mFace; }
    void setFaceForAxis(FACE* face) { mFace = face; }

    void reset() override { mFace = nullptr; }
    // Editing an existing work axis through traits is not offered: 5024.
    Fw::Status apply() const override { return Fw::eNotImplemented; }

private:
    FACE* mFace = nullptr;
};
