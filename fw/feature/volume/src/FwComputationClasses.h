#pragma once
// Which registered class computes each volume type and termination. The table
// is the framework's; a test may stand a class of its own in for one pair.
namespace FwVolume {

// The class name for the pair; null when no class serves it.
const char* computationClassName(int type, int kind);
// Serves the pair with `className` until restored (null restores the table's).
void overrideComputationClass(int type, int kind, const char* className);

} // namespace FwVolume
