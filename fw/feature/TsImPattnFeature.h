#pragma once
// The wire image of one instance of a pattern while the pattern is edited: it
// mirrors the instance's suppression (kept by the pattern's schedule) in its
// colour, and suppresses, restores or toggles the instance.
#include "feature/TsImFeature.h"

#include "depmgr/FwStatus.h"

#include <cstdint>

class TsFwInstanceScheduleTraits;

class TsImPattnFeature : public TsImFeature {
public:
    static constexpr int kActiveColor = -1;
    static constexpr int kSuppressedColor = -2;

    TsImPattnFeature() = default;
    explicit TsImPattnFeature(bool approximate) : TsImFeature(approximate) {}
    TsImPattnFeature(const TsFwFeatureTsMeDbRefArray& features, std::uint32_t instance,
                     TsFwInstanceScheduleTraits* schedule, bool approximate);
    // The other image's polylines and schedule, for another instance.
    TsImPattnFeature(const TsImPattnFeature& other, std::uint32_t instance);
    TsImPattnFeature(const TsImPattnFeature& other) = default;
    TsImPattnFeature& operator=(const TsImPattnFeature& other) = default;

    std::uint32_t instanceId() const { return mInstance; }
    // False without a schedule.
    bool isSuppressed() const;
    // The schedule's status; 5000 without a schedule.
    Fw::Status suppress();
    Fw::Status unsuppress();
    Fw::Status toggle() { return isSuppressed() ? unsuppress() : suppress(); }

private:
    void colorByState() { setColor(isSuppressed() ? kSuppressedColor : kActiveColor); }

    std::uint32_t mInstance = 0;
    TsFwInstanceScheduleTraits* mpSchedule = nullptr;
};
