#pragma once
// The solver node of a spline bound to a host spline. The solver sees the
// spline as a line from its start point towards its end point and never moves
// it: the node ignores the solver's moves, and the spline's shape changes only
// through its record's defining points. Committing the node rewrites the host
// spline from the record. The node keeps the segments of its control polygon
// in polygon order (element k-1 is segment k); a node made without control
// segments keeps that list empty.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualSpline.h"

class TsFwConstraintGroup;

class TsFwConstrainedSegmentedSpline : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedSegmentedSpline);

    TsFwConstrainedSegmentedSpline() = default;
    explicit TsFwConstrainedSegmentedSpline(const DbRef<TsFwVirtualGeometry>& spline);

    int DCM_type() const override { return DCM_LINE; }
    // The record's kernel curve (a new one the caller owns), null without one.
    curve* pMakeAcisCurve() const override;
    int fixForConstraintInference() const override { return 1; }
    int commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance) override;

    int getSegmentCount() const;
    TsGePoint3d getStartPoint(int k) const;
    TsGePoint3d getEndPoint(int k) const;
    void setStartPoint(int k, const TsGePoint3d& p);
    void setEndPoint(int k, const TsGePoint3d& p);
    // The projection onto the spline itself.
    TsGePoint3d project(const TsGePoint3d& p) const;
    // The control segments in order; 1.
    int findControlConstrainedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    bool readGeometry(double work[6]) const override;
    // The node never moves: the solver's move is accepted and dropped.
    bool applyMove(const TsGeMatrix3d&) override { return true; }

private:
    TsFwConstrainedGeometryTsMeDbRefArray mSegments;
};
