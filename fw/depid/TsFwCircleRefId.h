#pragma once
// A circular model edge a sketch or work feature refers to. Beside the edge
// record it keeps a circular cone or cylinder face at the edge that is seen
// along its axis, so that the circle can still be had from that face (centred
// on the view plane) when the edge is gone. Its record and upkeep are those
// of the straight reference id.
#include "depid/TsFwStraightRefId.h"

class TsFwCircleRefId : public TsFwStraightRefId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCircleRefId);

    TsFwCircleRefId() = default;
    // The edge of the body and the view (model-to-sketch placement).
    TsFwCircleRefId(const DbRef__TsFwBodyId& bodyId, EDGE* edge, const transf& view);
    ~TsFwCircleRefId() override = default;

    // The edge's circle: the edge record's status (0, 5015...), or 5000 when
    // it gives no circle; 5103 when excluded. With logical, the part's mirroring.
    Fw::Status getTarget(ellipse& out, int logical) const;
    // The same, falling back on the face seen along its axis in the view.
    Fw::Status getTarget(const transf& view, ellipse& out, int logical) const;

    TsMeDBString userName() const override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
};

using DbRef__TsFwCircleRefId = DbRef<TsFwCircleRefId>;

namespace FwDepId {
// A circular cone or cylinder whose axis runs along the view direction.
bool isCircularConeAlongView(const surface* s, const transf& view);
// The cone's circle where the view plane through the view origin cuts it;
// false when the plane lies past the cone's apex.
bool circleOfConeInView(const transf& view, const cone& c, ellipse& out);
} // namespace FwDepId
