#pragma once
// A work axis; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class straight;

class TsFwDatumAxis : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumAxis);

    TsFwDatumAxis() = default;
    // userCreated sets the work feature's user-created bit; withDisplay makes
    // its display entity when it is added to a database.
    TsFwDatumAxis(const DbRef__TsFwPart& part, int userCreated, int withDisplay);
    ~TsFwDatumAxis() override = default;

    // The axis in part coordinates (root point, unit direction), moved by the
    // feature-array instance being computed when the node moves with it;
    // false for a kind that has no placement yet.
    bool getAxis(straight& axis) const;

    // A stretch of the axis on both sides of its root point.
    void drawDisplay(TsGiWorldDraw* wd) const override;
    // The name, then the root point and direction.
    void list() const override;

protected:
    // The axis as the kind places it, before any instance transform.
    virtual bool placedAxis(straight& axis) const;
    TsFwFeatureDisplay* newDisplay(int visible) const override;
};
