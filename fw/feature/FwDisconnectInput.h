#pragma once
// Taking an input node away from a feature that consumed it (the pattern's
// axis or work points, the 3D path's inputs), optionally erasing the node.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

class TsFwFeature;
class TsMeDGrNode;

namespace FwFeature {
// Removes the connection by which feature (open for write) depends on node.
// When erase is non-zero and that worked, node also loses every other
// connection and is erased. The first failing status, else 0; a node that is
// not an input of the feature is left alone and answers the engine's failure.
Fw::Status disconnectAndErase(TsFwFeature& feature, const DbRef<TsMeDGrNode>& node, int erase);
} // namespace FwFeature
