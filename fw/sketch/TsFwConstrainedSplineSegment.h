#pragma once
// The solver node of one side of a segmented spline's control polygon: side k
// runs from the spline's defining point k-1 to defining point k. Its ends are
// read from and written into those defining points through the parent spline
// node; the solver's moves of the line itself are dropped, so only the point
// nodes at its ends move the spline.
#include "sketch/TsFwConstrainedLine.h"

class TsFwConstrainedSegmentedSpline;
class TsFwVirtualSplineSegment;

class TsFwConstrainedSplineSegment : public TsFwConstrainedLine {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedSplineSegment);

    TsFwConstrainedSplineSegment() = default;
    // The caller binds the record to the node once the node is in the
    // database (TsFwVirtualSplineSegment::setContainer).
    TsFwConstrainedSplineSegment(const DbRef<TsFwConstrainedSegmentedSpline>& parent,
                                 const DbRef<TsFwVirtualSplineSegment>& record, int k);

    int number() const { return mNumber; }
    DbRef<TsFwConstrainedSegmentedSpline> getParent() const { return mParent; }
    void setParent(const DbRef<TsFwConstrainedSegmentedSpline>& parent);
    // The parent's spline record.
    DbRef<TsFwVirtualGeometry> getUnderlyingSpline() const;

    TsGePoint3d startPoint() const;
    TsGePoint3d endPoint() const;
    void setStartPoint(const TsGePoint3d& p);
    void setEndPoint(const TsGePoint3d& p);
    TsGePoint3d project(const TsGePoint3d& p) const;

    // The record's hide() or show().
    void hide() const;
    void show() const;

    int fixForConstraintInference() const override { return 1; }
    // Drops the solver's move of the line and puts the construction line on the side.
    int commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance) override;
    // A copy's number (the copy of a group files no numbers).
    void setNumber(int k);
    // Copying a group: the line node's replication, the source's number, and
    // the source segment mapped to this one for the spline's fixup.
    int replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source) override;
    // A node given another record binds that record to itself and hides its line.
    void setTsFwVirtualGeometry(const DbRef<TsFwVirtualGeometry>& geometry) override;
    Tsrn::ErrorStatus copyFields(TsFwConstrainedSplineSegment* target) const;

    // The segment nodes among all constrained geometry of the active part.
    static void getAllConstrainedSplineSegments(TsFwConstrainedGeometryTsMeDbRefArray& out);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    bool readGeometry(double work[6]) const override;
    bool applyMove(const TsGeMatrix3d&) override { return true; }

private:
    std::int32_t mNumber = 0;
    DbRef<TsFwConstrainedSegmentedSpline> mParent;
};

// Every constrained geometry node of the active part's sketches; none without
// an active part.
void getActivePartConstrainedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out);
