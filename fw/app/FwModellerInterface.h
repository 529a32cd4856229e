#pragma once
// Free functions that reach across the modeller's classes, exported for the
// product's other modules: mapping a face picked on an occurrence of a feature
// to the feature's own face, rolling a part back to a feature for editing, the
// feature that consumed a sketch, some occurrence of a part, a graph node by
// object id, and two host questions.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPartInstance.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

class FACE;
class TsFwFeatureId;
class TsFwPart;
class TsMeDGrNode;
class TsMeDGraph;

namespace Klvx::Fw {
// Replaces `face` (picked on an occurrence of a feature at `point`, seen
// through `transform`) by the face of the feature the id denotes that holds
// the same point. On any failure the face stays as it was.
void mapFace(const TsFwFeatureId& id, const TsGePoint3d& point, FACE*& face, const TsGeMatrix3d& transform);
// Rolls the owning part back to the feature for editing and answers where it
// is shown (the active part instance, or a combine's tool body). The part's
// roll-back status is answered unchanged.
::Fw::Status rollback(const TsFwFeatureId& id, const DbRef<TsFwFeature>& feature, TsFwPartInstance& instance,
                      DbRef<TsFwPart>& part, TsGeMatrix3d& transform);
// The feature that consumed the sketch: 0 found, 5000 otherwise.
::Fw::Status getConsumingFeature(const DbRef<TsFwFeature>& sketch, DbRef<TsFwFeature>& consumer);
} // namespace Klvx::Fw

namespace FwModellerInterface {
// Some occurrence of a local part of the current drawing: a part placed in
// model space first, else the first part reached through block references.
// 1 found, 0 not.
int findAnyPartInst(TsFwPartInstance& instance);
// Some occurrence of the part: itself when it lies in model space, else the
// first chain of block references from model space down to its block.
int findAnyPartInst(const DbRef<TsFwPart>& part, TsFwPartInstance& instance);
// The node of the graph that stands for the object; null when none does.
DbRef<TsMeDGrNode> findGraphNodeById(const TsMeDGraph& graph, const TsDbObjectId& id);
// 1 when commands may show dialog boxes (host variable "CMDDIA" non-zero).
int doDialog();
// The current document's host drawing is in external-reference edit.
bool isHostModelState17();

// The step of mapFace that works on geometry: the face of the primitive
// feature's related faces that holds the picked point. The point must lie
// inside `face`, or within 0.01 of it across one of its edges; it is taken
// into the active instance's coordinates through `instance` and into the
// related faces' through the inverse of `transform`.
bool mapFaceToFeature(const DbRef<TsFwFeature>& primitive, const TsGePoint3d& point, FACE*& face,
                      const TsGeMatrix3d& instance, const TsGeMatrix3d& transform);
} // namespace FwModellerInterface
