#pragma once
// The editable description of a pattern that the pattern commands fill in: the
// features to pattern and the schedule traits (owned) that say where the
// instances go. A pattern is made from them (TsFwPatternFeat::make) or takes
// them back after an edit (apply).
#include "feature/TsFwConstructionFeat.h"
#include "feature/TsFwFeatureTraits.h"

#include <memory>
#include <vector>

class TsFwInstanceScheduleTraits;
class TsGeMatrix3d;
class TsImPattnFeature;

class TsFwPatternTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwPatternTraits);

    enum InstanceScheduleType {
        kRectangular = 0,
        kPolar = 1,
        kAxial = 2
    };

    TsFwPatternTraits() = default;
    // With noDefaultSchedule false the traits start with rectangular schedule traits.
    TsFwPatternTraits(const DbRef__TsFwPart& part, int mode, bool noDefaultSchedule);
    TsFwPatternTraits(const TsFwPatternTraits&) = delete;
    TsFwPatternTraits& operator=(const TsFwPatternTraits&) = delete;
    ~TsFwPatternTraits() override;

    // Patternable, not listed yet, and not included by a listed pattern.
    bool isValidFeature(const DbRef<TsFwConstructionFeat>& feature) const;
    // 5000 when not valid. A pattern added takes the place of its own features.
    Fw::Status addFeature(const DbRef<TsFwConstructionFeat>& feature);
    Fw::Status removeFeature(const DbRef<TsFwConstructionFeat>& feature);
    Fw::Status removeFeatures();
    bool isValidForRemoval(const DbRef<TsFwConstructionFeat>& feature) const;
    // 5000 when the list is empty.
    Fw::Status getFeatures(TsFwConstructionFeatTsMeDbRefArray& out) const;
    const TsFwConstructionFeatTsMeDbRefArray& features() const { return mFeatures; }
    void setFeatures(const TsFwConstructionFeatTsMeDbRefArray& features) { mFeatures = features; }

    TsFwInstanceScheduleTraits* scheduleTraits() const { return mpScheduleTraits; }
    // Takes the traits (the old ones are deleted) and binds them to these.
    void setScheduleTraits(TsFwInstanceScheduleTraits* traits);
    // Rectangular, polar or axial: traits of the kind made from the current ones;
    // nothing changes when they are of that kind already. 5000 for another value
    // or without current traits.
    Fw::Status setInstanceScheduleType(int type);

    Fw::Status convertBREPEntities(int flag) override;
    // Copies the features and a clone of the schedule traits bound to target.
    Fw::Status makeCopy(TsFwFeatureTraits& target) const override;
    void reset() override;
    // Applies to the traits' pattern feature; 5000 without one.
    Fw::Status apply() const override;

    // One wire image of the listed features (a listed pattern's own features
    // with it) for each instance the schedule traits give (the suppressed ones
    // too with includeSuppressed), placed by transform times the instance's
    // transform and coloured by its suppression. No images when the features
    // give no wire; the schedule traits' status when they give no instances.
    Fw::Status getDisplay(std::vector<std::unique_ptr<TsImPattnFeature>>& images, bool includeSuppressed,
                          const TsGeMatrix3d& transform, bool approximate) const;

private:
    TsFwInstanceScheduleTraits* mpScheduleTraits = nullptr;
    TsFwConstructionFeatTsMeDbRefArray mFeatures;
};
