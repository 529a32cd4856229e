#pragma once
// Persistent references from drawing views to sketch geometry: a point node
// or a circle or arc node of a sketch's group, seen through a part
// occurrence. (The host's geometry resolvers that would keep them in the
// drawing are not here: the reference itself carries the node.) The reference keeps the
// node, the group and the occurrence path, and resolves to the node's
// current geometry in the part's model space.
#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

#include <vector>

class TsDbDatabase;
class TsFwConstrainedCircle;
class TsFwConstrainedPoint;
class TsFwConstrainedSketch;
class TsRfGeom;

namespace FwSketch {

// Fills `reference` (a TsRfPoint) for the point node; 0, or TsMe::eFail for a
// node that is no point of the sketch or a reference of another kind.
int makePointReference(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                       const DbRef<TsFwConstrainedPoint>& node, const std::vector<TsDbObjectId>& instancePath,
                       TsRfGeom* reference);
// The same for a circle or arc node and a TsRfCircArc.
int makeCircArcReference(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                         const DbRef<TsFwConstrainedCircle>& node, const std::vector<TsDbObjectId>& instancePath,
                         TsRfGeom* reference);

} // namespace FwSketch
