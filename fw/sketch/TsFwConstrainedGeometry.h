#pragma once
// A geometry node of a constraint group: it stands on virtual geometry and is
// the solver's object for it. During a solve the node answers the solver from
// a working copy of its geometry and collects the solver's rigid moves and
// radius changes; applySolvedMove hands them to the virtual geometry, and
// commitUpdate writes the virtual geometry back to the drawing.
#include "app/FwRxClass.h"
#include <vector>
#include "sketch/TsFwVirtualGeometry.h"

#include <dcm/DcmTypes.h>

class dimension_system;
#include <tsme/TsMeUGrNode.h>

class DGrNodeResolveDb;
class SketchResolverDb;
class TsFwConstraintGroup;
class TsFwGeomConstraint;
class curve;
class TsFwConstrainedGeometry;
class TsFwSketchDisplayController;
using TsFwConstrainedGeometryTsMeDbRefArray = DbRefTsMeValArray<TsFwConstrainedGeometry>;
using TsFwGeomConstraintTsMeDbRefArray = DbRefTsMeValArray<TsFwGeomConstraint>;

// The engine status of a node whose record could not be replicated.
constexpr int kRecordNotReplicated = 1022;

class TsFwConstrainedGeometry : public TsMeUGrNode {
    FW_DECLARE_MEMBERS(TsFwConstrainedGeometry);

    TsFwConstrainedGeometry() = default;
    explicit TsFwConstrainedGeometry(const DbRef<TsFwVirtualGeometry>& geometry) : mGeometry(geometry.id()) {}
    ~TsFwConstrainedGeometry() override = default;

    // The solver's geometry type (DCM_POINT, DCM_LINE, DCM_CIRCLE, DCM_ELLIPSE,
    // DCM_PARAMETRIC).
    virtual int DCM_type() const = 0;
    // A parametric curve's answers: its parameter range (1 when periodic) and
    // its point and derivatives at t (a null output is not wanted). Other kinds
    // have no range and answer nothing.
    virtual int DCM_parametricLimits(double& start, double& end) const
    {
        start = end = 0.0;
        return 0;
    }
    virtual void DCM_evaluate(double, double[2], double[2], double[2]) const {}
    // 1 for nodes the solver holds where they are whatever constrains them,
    // besides model geometry: nodes whose shape the solver does not move.
    virtual int holdInSolver() const { return 0; }
    // Working copy: a point, a point on a line or the centre of a circle or ellipse.
    void DCM_point(double pt[2]) const;
    // A line's direction, an ellipse's major axis (unit length).
    void DCM_direction(double dir[2]) const;
    double DCM_radius() const { return mWork[4]; }
    double DCM_minor_radius() const { return mWork[5]; }
    // The solver's changes, applied to the working copy only.
    void DCM_transform(const double m[3][3]);
    void DCM_setRadius(double r);
    void DCM_setMinorRadius(double r);

    g_node* dcmHandle() const { return mHandle; }
    void setDcmHandle(g_node* handle) { mHandle = handle; }
    // Fixes a free handle, frees a fixed one; 1 when fixed afterwards, -1
    // without a handle.
    int toggleFixedness(dimension_system* solver);

    // The virtual geometry: the record of a curve, the first point of a point node.
    virtual DbRef<TsFwVirtualGeometry> refTsFwVirtualGeometry() const
    {
        return DbRef<TsFwVirtualGeometry>(mGeometry.id());
    }
    // A replica stands on the replica of its source's record.
    virtual void setTsFwVirtualGeometry(const DbRef<TsFwVirtualGeometry>& geometry)
    {
        assertWriteEnabled();
        mGeometry = DbRef<TsFwVirtualGeometry>(geometry.id());
    }
    bool isReadOnly() const;
    // Reloads the working copy from the virtual geometry (false when it does
    // not open or is not finite) and forgets collected moves.
    bool loadWorkingCopy();
    bool hasMoved() const { return mMoved; }
    // The solve left a move or a new size that applySolvedMove hands on.
    bool hasSolvedMove() const { return mMoved || mResized; }
    // Moves the records by the solver's move of this node and keeps the move
    // pending (a drag preview draws them, then puts them back); false when the
    // move cannot be applied.
    bool previewSolvedMove();
    // Hands the collected moves to the virtual geometry; false when it refused.
    bool applySolvedMove();
    // applySolvedMove, then writes the virtual geometry to the drawing with
    // the sketch-to-world and placement matrices: 1 when written (or nothing
    // to write), 0 when something could not be written.
    virtual int commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance);
    // True when the node is broken: no virtual geometry, or geometry its
    // record refuses.
    virtual bool auditNode() const;

    // A new kernel curve of the node in sketch coordinates (the caller owns
    // it): an unbounded line, the full circle of an arc, the ellipse with its
    // major axis the longer one. Null for points and records that do not open.
    virtual curve* pMakeAcisCurve() const { return nullptr; }

    // The constraint nodes connected to this node, in connection order.
    void getConnectedConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const;

    // Objects a whole-drawing copy must carry along with the node.
    virtual void getHardPointersForWblockClone(std::vector<TsDbObjectId>&) const {}
    // Shows what the node draws besides its record (nothing for most kinds).
    virtual void unblank() {}
    // Shows (or hides) the helper geometry the node edits through; most have none.
    virtual void showSupportGeometry(bool) const {}
    // 1 for nodes the solver holds still while constraints are inferred.
    virtual int fixForConstraintInference() const { return 0; }
    // Asked by the group, which holds itself open, while a transaction that
    // touched the sketch ends: true when the node's host entity changed in a
    // way that needs a new solve. Most kinds follow their host at the solve.
    virtual bool onObjectModified(TsFwConstraintGroup&) const { return false; }
    // True for the kinds whose onObjectModified can answer true: the others
    // need not be asked.
    virtual bool watchesHost() const { return false; }
    // Copying a group: this node, made of the source's class with its graph
    // fields and added to the copy's drawing, takes a replica of the source's
    // record, which finishes itself from the source through `resolver`
    // (recorded there as the record's copy). 0, or kRecordNotReplicated when the replica
    // cannot be finished (the node then keeps the unfinished replica).
    virtual int replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source);
    // Moves the inputs the node's records take from the dependency graph
    // onto their replicas in `resolver`: the first failure, else success.
    virtual Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb* resolver);

    // Constraint glyphs and the number tag of the node, handed to the
    // controller: `size` in drawing units, `m` sketch to model (null: the
    // identity), `tagNumber` the node's curve number, `nodes` the group's
    // geometry without its datum lines (numbers curves; may be null).
    virtual void queueDisplayItems(double size, const TsGeMatrix3d* m, int tagNumber,
                                   const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                                   TsFwSketchDisplayController& controller) const;
    int createConstraintOnlyDisplayList(double size, const TsGeMatrix3d* m, int tagNumber,
                                        const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                                        TsFwSketchDisplayController& controller) const;
    int getConstraintDisplays(double size, const TsGeMatrix3d* m, const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                              TsFwSketchDisplayController& controller) const;
    int getConstraintTags(double size, const TsGeMatrix3d* m, int tagNumber,
                          TsFwSketchDisplayController& controller) const;
    // The text direction of an angle, turned to agree with m x (1, 0, 0).
    static void getDisplayDirection(const TsGeMatrix3d& m, double angle, TsGeVector3d& direction);
    // Where the node's glyphs start and its tag goes, and the text direction,
    // in sketch coordinates: 0 when placed; 5000 for kinds without a rule.
    virtual int getConstraintDisplayLocation(const TsGeMatrix3d& m, double size, TsGePoint3d& glyphPoint,
                                             TsGePoint3d& tagPoint, TsGeVector3d& direction) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // A replica of the record `source` in this node's drawing, finished from
    // it through `resolver` and recorded there; a null id when either fails
    // (an unfinished replica is kept in `unfinished`).
    TsDbObjectId replicateRecord(SketchResolverDb* resolver, const TsDbObjectId& source,
                                 TsDbObjectId* unfinished = nullptr) const;
    // Fills the working copy: x, y; direction x, y; first and second radius.
    virtual bool readGeometry(double work[6]) const = 0;
    // Moves the virtual geometry by the collected move `m` and gives it the
    // working copy's radii.
    virtual bool applyMove(const TsGeMatrix3d& m);
    Tsrn::ErrorStatus subErase(bool erasing) override;
    double mWork[6] = {0, 0, 1, 0, 0, 0};

private:
    DbRef<TsFwVirtualGeometry> mGeometry;
    g_node* mHandle = nullptr; // of the group's current solver object
    double mMove[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool mMoved = false;
    bool mResized = false;
};
