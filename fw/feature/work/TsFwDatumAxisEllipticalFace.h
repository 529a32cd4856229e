#pragma once
// A work axis through the centre of a circular or elliptical edge of its
// part, along the normal of the planar face beside the edge. The edge is
// named by an ellipse reference id and the face by a plane id, both inputs of
// the axis; each compute reads the axis again from them and keeps it.
#include "feature/work/FwAxisLine.h"
#include "feature/work/TsFwDatumAxis.h"

#include <gkr/geometry.h>

class EDGE;
class FACE;
class TsFwDatumAxisEllipticalFace;
class TsFwEllipseRefId;
class TsFwPlaneId;

using DbRef__TsFwDatumAxisEllipticalFace = DbRef<TsFwDatumAxisEllipticalFace>;

class TsFwDatumAxisEllipticalFace : public TsFwDatumAxis {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumAxisEllipticalFace);

    TsFwDatumAxisEllipticalFace() = default;
    TsFwDatumAxisEllipticalFace(const DbRef__TsFwPart& part, int flag1, int flag2);

    // For an elliptical (circular) edge between two faces of which one is
    // planar: the line through the ellipse's centre along that face's outward
    // normal, and the face. 5000 otherwise.
    static Fw::Status getAxisFromEdge(EDGE* edge, straight& line, FACE*& face);
    // A new axis of the part, in the working drawing, on that line; 5000 and
    // nothing left in the drawing when the edge does not give one.
    static Fw::Status make(DbRef__TsFwDatumAxisEllipticalFace& axis, const DbRef__TsFwPart& part, EDGE* edge, int flag1,
                           int flag2);

    const DbRef<TsFwEllipseRefId>& ellipseId() const { return mEllipse; }
    const DbRef<TsFwPlaneId>& planeId() const { return mPlane; }

    bool placedAxis(straight& axis) const override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    Fw::Status bindEdge(EDGE* edge, FACE* face);
    Fw::Status readAxis();

    DbRef<TsFwEllipseRefId> mEllipse;
    DbRef<TsFwPlaneId> mPlane;
    std::int32_t mFlags = 0;
    FwAxisLine mLine;
};
