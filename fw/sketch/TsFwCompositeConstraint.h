#pragma once
// A constraint that stands for several solver dimensions: it owns member
// constraints (not nodes of the graph) and adds them to the solver itself.
// The mirror constraints hold a curve mirrored onto another about a line:
// member 0 the curves, members 1 and 2 their end points pairwise.
#include "sketch/TsFwImplicitConstr.h"

#include <dcm/DcmTypes.h>

class SketchResolverDb;
class dimension_system;

class TsFwCompositeConstraint : public TsFwGeomConstraint {
    FW_DECLARE_MEMBERS(TsFwCompositeConstraint);

    int DCM_type() const override { return DCM_ANGLE; } // never added by type
    void SetDCMDimensionNode(d_node*) override {}
    d_node* pDCMDimensionNode() const override { return nullptr; }

    virtual void addNewConstraint(const DbRef<TsFwGeomConstraint>& member);
    // Adds the members' solver dimensions for the geometry in connection order.
    virtual void addDNode(dimension_system* solver, const TsFwConstrainedGeometryTsMeDbRefArray& geometry) = 0;
    virtual DCM_check_result check(dimension_system*, const TsFwConstrainedGeometryTsMeDbRefArray&)
    {
        return DCM_CHECK_POSSIBLE;
    }
    // Takes the members' dimensions out of the group's solver.
    virtual void disconnect(TsFwConstraintGroup* group);
    const DbRefTsMeValArray<TsFwGeomConstraint>& members() const { return mMembers; }

    // Completes the copy of `source` that a sketch copy made (the graph
    // node's fields, its flag byte among them, already copied): the copy gets
    // members of its own, each a replica of the source's member added to the
    // copy's drawing, without a solver node. 5000 when a member cannot be
    // copied.
    Fw::Status replicateNode(SketchResolverDb* resolveDb, const TsFwCompositeConstraint& source);

    // Erasing passes to the members' own erase notification; they stay in the database.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Fw::Status getDisplayText(char* letter) const override { return writeLetter('M', letter); }
    // An evaluation that leaves the sketch geometry as it is.
    static void solveNoMods(dimension_system* solver);
    // One member's symmetric dimension of the three handles; nothing for a missing one.
    void addMember(dimension_system* solver, int member, g_node* a, g_node* b, g_node* line) const;

private:
    DbRefTsMeValArray<TsFwGeomConstraint> mMembers;
};

class TsFwMirrorConstraint : public TsFwCompositeConstraint {
    FW_DECLARE_MEMBERS(TsFwMirrorConstraint);

    int numOfAssociatedConstrainedGeom() const override { return 3; }
    int isSuppressed() const override { return 0; }
    // A line to mirror about and two curves of one kind, both bounded or both not.
    static bool validate(const DbRef<TsFwConstrainedGeometry>& line, const DbRef<TsFwConstrainedGeometry>& first,
                         const DbRef<TsFwConstrainedGeometry>& second);
    // Adds the constraint and its three symmetric members to the database.
    Tsrn::ErrorStatus addToDatabaseWithMembers(TsDbDatabase* db, TsDbObjectId& id);

protected:
    // Whether the start of the curve `first` mirrors onto the start of the
    // curve `second` rather than onto its end, about the line `line` (a tie:
    // the crossed pairing). A curve's start and end are those of its record;
    // a line whose record is unbounded has those of its end points in the
    // line's order. False when a curve has no two ends.
    static bool endPointsMatch(const TsDbObjectId& first, const TsDbObjectId& second, const TsDbObjectId& line);
    // Members 1 and 2 hold the curves' end pairs, start to start when `sameWay`.
    void addEndPairs(dimension_system* solver, bool sameWay, g_node* sa, g_node* ea, g_node* sb, g_node* eb,
                     g_node* line) const;
    // The same on the end points themselves.
    static bool endPointsMatch(const TsGePoint3d firstEnds[2], const TsGePoint3d secondEnds[2],
                               const TsGeLine3d& line);
};

// A line mirrored onto another. The end points are the points held on each
// line by point-on-curve constraints, in the line's order.
class TsFwMirrorStraightConstraint : public TsFwMirrorConstraint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwMirrorStraightConstraint);
    void addDNode(dimension_system* solver, const TsFwConstrainedGeometryTsMeDbRefArray& geometry) override;
    // Refused (2) for a first line whose ends are fixed or that carries a
    // parallel or perpendicular kind.
    DCM_check_result check(dimension_system* solver, const TsFwConstrainedGeometryTsMeDbRefArray& geometry) override;

private:
    // The solver node of the end point at the line's start (end): of the two
    // points held on the line, the first when its solver position is the
    // start (end) of the line's record, else the second; for an unbounded
    // record, the points in the line's order. Null without two end points.
    static g_node* getStartGNode(const TsDbObjectId& line);
    static g_node* getEndGNode(const TsDbObjectId& line);
};

// An arc or circle mirrored onto another. The end points are the points held
// on each arc by point-on-curve constraints that lie at its ends; full
// circles have none, and a missing end leaves its pair out of the solver.
class TsFwMirrorArcConstraint : public TsFwMirrorConstraint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwMirrorArcConstraint);
    void addDNode(dimension_system* solver, const TsFwConstrainedGeometryTsMeDbRefArray& geometry) override;
    // Refused (2) for a first arc whose ends are fixed.
    DCM_check_result check(dimension_system* solver, const TsFwConstrainedGeometryTsMeDbRefArray& geometry) override;

private:
    // The solver node of the end point at the arc's start (end): of the first
    // two points held on the arc by point-on-curve constraints, the one whose
    // solver position is the start (end) of the arc's record. Null for a full
    // circle or when neither lies there.
    static g_node* getStartGNode(const TsDbObjectId& arc);
    static g_node* getEndGNode(const TsDbObjectId& arc);
};
