#pragma once
// The placement of the feature-array instance being computed, and the kernel
// form of host matrices for ids that move cached geometry.
#include <gkr/transf.h>
#include <tsge/TsGeMatrix3d.h>

#include <cstdint>

namespace FwDepId {

// Node bit of ids and features computed inside a feature array: their
// geometry moves with the current instance.
constexpr std::uint32_t kMovedByArrayInstance = 0x400;

// The identity, except while a feature array computes one of its instances.
void copyArrayInstanceTransform(TsGeMatrix3d& out);
// Raised by a feature array around the compute of the copies of an instance
// that must find their terminations for that instance; false otherwise.
bool activeFeatureArrayContext();

// The one setter of both module-wide values, called by the feature array that
// computes an instance.
void publishArrayInstance(const TsGeMatrix3d& xform, bool activeContext);
// Back to the identity and false.
void resetArrayInstance();

// Resets both module-wide values when it goes out of scope, so that no compute
// after an instance compute reads that instance, whether the compute ended,
// failed or threw.
class ArrayInstanceScope {
public:
    ArrayInstanceScope() = default;
    ~ArrayInstanceScope() { resetArrayInstance(); }
    ArrayInstanceScope(const ArrayInstanceScope&) = delete;
    ArrayInstanceScope& operator=(const ArrayInstanceScope&) = delete;
};

// The placement of an array instance a node applies to the geometry it
// reports: the module-wide transform when the node carries kMovedByArrayInstance,
// otherwise the pattern transform the array gave the node (`given`).
TsGeMatrix3d nodeInstanceTransform(bool movedByArrayInstance, const TsGeMatrix3d& given);
// What a node keeps of a pattern transform it is given: the identity for a
// matrix with an entry that is not finite.
TsGeMatrix3d keptPatternTransform(const TsGeMatrix3d& given);

// The kernel transform of a host matrix (the kernel multiplies row vectors).
transf kernelTransf(const TsGeMatrix3d& m);

} // namespace FwDepId
