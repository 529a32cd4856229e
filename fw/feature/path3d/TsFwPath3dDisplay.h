#pragma once
// The display of a 3D path: a host entity in the block that owns the part, pointing
// back to its path. It draws the path's sample points as a polyline, sampling again
// only after the path computed; picking it picks the path.
#include "feature/TsFwFeatureDisplay.h"

#include <tsge/TsGePoint3d.h>

#include <vector>

class TsFwPath3dDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPath3dDisplay);

    // The sampling of a path for display (the chord deviation of a helix, the
    // faceting tolerance of edges).
    static constexpr double kDeviation = 0.01;

    TsFwPath3dDisplay() = default;
    TsFwPath3dDisplay(const DbRef__TsFwFeature& path, int visible) : TsFwFeatureDisplay(path, visible) {}

    // The next draw samples the path again.
    void resetSampling() const { mSampled = false; }
    // The points the display draws (sampled when needed); empty when the path has none.
    const std::vector<TsGePoint3d>& points() const;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    // Lists the path after the entity.
    void list() const override;

private:
    mutable bool mSampled = false;
    mutable std::vector<TsGePoint3d> mPoints;
};
