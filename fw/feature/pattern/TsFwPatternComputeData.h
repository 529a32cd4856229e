#pragma once
// What a pattern's compute counts: per instanced feature, the instances on
// which its per-instance compute failed, against the instances the pattern
// processes (all unsuppressed ones but the seed).
#include "feature/TsFwFeatureComputeData.h"

#include <cstdint>
#include <vector>

class TsFwPatternComputeData : public TsFwFeatureComputeData {
public:
    TsFwPatternComputeData(const TsDbObjectId& pattern, int features, int processedInstances);

    // 5000 (nothing counted) for an index out of range.
    Fw::Status addFailureAtIndex(int index);
    // -1 for an index out of range.
    int getNumFailuresAtIndex(int index) const;
    int numProcessedInstances() const { return mProcessed; }
    int numFeatures() const { return static_cast<int>(mFailures.size()); }
    // Every feature failed on every processed instance (true without features).
    bool allFeatureInstancesFailed() const;

private:
    std::vector<std::int32_t> mFailures;
    std::int32_t mProcessed = 0;
};
