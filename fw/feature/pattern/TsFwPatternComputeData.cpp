/*
 * Keeps one failure counter for each patterned feature beside a fixed number of processed
 * instances; the pattern's compute raises a counter when a feature fails on an instance, and its
 * clean-up compares the counters with that number to choose status and messages.
 */
#include "feature/pattern/TsFwPatternComputeData.h"

#include <algorithm>

TsFwPatternComputeData::TsFwPatternComputeData(const TsDbObjectId& pattern, int features, int processedInstances)
    : TsFwFeatureComputeData(pattern), mFailures(static_cast<std::size_t>(std::max(features, 0)), 0),
      mProcessed(processedInstances)
{}

Fw::Status TsFwPatternComputeData::addFailureAtIndex(int index)
{
    if (index < 0 || index >= numFeatures())
        return Fw::eGenericError;
    ++mFailures[static_cast<std::size_t>(index)];
    return Fw::eOk;
}

int TsFwPatternComputeData::getNumFailuresAtIndex(int index) const
{
    return index < 0 || index >= numFeatures() ? -1 : mFailures[static_cast<std::size_t>(index)];
}

bool TsFwPatternComputeData::allFeatureInstancesFailed() const
{
    return std::all_of(mFailures.begin(), mFailures.end(), [&](std::int32_t n) { return n >= mProcessed; });
}
