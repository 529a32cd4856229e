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
// Set by a feature array around the compute of one instance.
void setArrayInstanceTransform(const TsGeMatrix3d& xform);
void resetArrayInstanceTransform();

// The kernel transform of a host matrix (the kernel multiplies row vectors).
transf kernelTransf(const TsGeMatrix3d& m);

} // namespace FwDepId
