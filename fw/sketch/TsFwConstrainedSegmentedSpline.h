#pragma once
// The solver node of a spline bound to a host spline. The solver sees the
// spline as a parametric curve (a record without a curve as a line from its
// start point towards its end point), so points can lie on it, and never moves
// it: the solver holds the node, the node ignores the solver's moves, and the
// spline's shape changes only through its record's defining points. Committing the node rewrites the host
// spline from the record. The node keeps the segments of its control polygon
// in polygon order (element k-1 is segment k); a node made without control
// segments keeps that list empty.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualSpline.h"

#include <unordered_map>
#include <vector>

class TsFwConstraintGroup;

class TsFwConstrainedSegmentedSpline : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedSegmentedSpline);

    TsFwConstrainedSegmentedSpline() = default;
    explicit TsFwConstrainedSegmentedSpline(const DbRef<TsFwVirtualGeometry>& spline);

    int DCM_type() const override;
    int DCM_parametricLimits(double& start, double& end) const override;
    void DCM_evaluate(double t, double pt[2], double d1[2], double d2[2]) const override;
    int holdInSolver() const override { return 1; }
    // The record's kernel curve (a new one the caller owns), null without one.
    curve* pMakeAcisCurve() const override;
    int fixForConstraintInference() const override { return 1; }
    int commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance) override;

    // Glyphs start at the spline's mid point, the tag one size along the
    // display direction from there.
    int getConstraintDisplayLocation(const TsGeMatrix3d& m, double size, TsGePoint3d& glyphPoint, TsGePoint3d& tagPoint,
                                     TsGeVector3d& direction) const override;

    // With the controller's geometry option the node lists itself among the
    // geometry items first; then its glyphs as every node.
    void queueDisplayItems(double size, const TsGeMatrix3d* m, int tagNumber,
                           const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                           TsFwSketchDisplayController& controller) const override;

    // The host spline changed outside the sketch: a change the record cannot
    // follow takes the spline out of the sketch (the user is told, a copy of
    // the host is left in model space and the sketch hears the host erased);
    // then true. The group holds itself open while it asks.
    bool onObjectModified(TsFwConstraintGroup& group) const override;
    bool watchesHost() const override { return true; }

    int getSegmentCount() const;
    TsGePoint3d getStartPoint(int k) const;
    TsGePoint3d getEndPoint(int k) const;
    void setStartPoint(int k, const TsGePoint3d& p);
    void setEndPoint(int k, const TsGePoint3d& p);
    // The projection onto the spline itself.
    TsGePoint3d project(const TsGePoint3d& p) const;
    // The control segments in order; 1.
    int findControlConstrainedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    // Replaces the control segments (a group copy rebinds them to its copies).
    void setControlSegments(const TsFwConstrainedGeometryTsMeDbRefArray& segments);

    // Adds the node to db (closed on return; null id on failure, the caller
    // still owning the node) and, with a group, one control segment per side
    // of the record's polygon, each added to the group and hidden. A second
    // sketch over the same host spline shares the first one's construction
    // lines; sides without a counterpart there get none.
    TsDbObjectId addToDatabase(TsDbDatabase* db, const DbRef<TsFwConstraintGroup>& group);
    void showControlGeometry() const;
    void hideControlGeometry() const;
    // The control geometry stays hidden when the sketch is shown.
    void unblank() override { hideControlGeometry(); }
    void showSupportGeometry(bool show) const override { show ? showControlGeometry() : hideControlGeometry(); }
    // Takes every control segment out of the group (open for write) with its
    // auxiliary geometry and constraints.
    Fw::Status deleteControlGeometry(TsFwConstraintGroup& group) const;

    // The segmented spline nodes among all constrained geometry of the active part.
    static void getAllConstrainedSegmentedSplines(TsFwConstrainedGeometryTsMeDbRefArray& out);
    // Copying a group: a replica of the source's record, finished from it,
    // becomes this node's; then the source node maps to this node for fixup.
    // kRecordNotReplicated (nothing mapped) when the record is not finished.
    int replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source) override;
    // Around the replication of a group's nodes: scan notes each source
    // spline's segments (both maps emptied first); fixup gives each copied
    // spline node the copies of its source's segments, in order, and points
    // each copied segment and its record at the copies, then empties both maps.
    static void scan(const TsFwConstraintGroup& source);
    static void fixup(const TsFwConstraintGroup& source);
    // A source node maps to its replica while a group is copied (scan to fixup).
    static void mapReplica(const TsDbObjectId& source, const TsDbObjectId& replica);
    // Empties both maps (a copy that stops before its fixup).
    static void forgetReplicas();

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    bool readGeometry(double work[6]) const override;
    // The node never moves: the solver's move is accepted and dropped.
    bool applyMove(const TsGeMatrix3d&) override { return true; }

private:
    // The segments of the first other spline node of the active part bound to
    // the same host spline; whether there are any.
    int findCorrespondingSegments(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    // The construction line of the segment numbered k among `segments`; 1 when found.
    static int lookupTdsId(const TsFwConstrainedGeometryTsMeDbRefArray& segments, int k, TsFwTdsID& id);

    TsFwConstrainedGeometryTsMeDbRefArray mSegments;

    // Filled between scan and fixup of one group copy, on the command thread.
    static std::unordered_map<TsDbObjectId, std::vector<TsDbObjectId>> mmapSplineToSegments;
    static std::unordered_map<TsDbObjectId, TsDbObjectId> mmapGeometryToGeometry;
};
