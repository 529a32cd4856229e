#pragma once
// A constraint node of a constraint group, connected in the graph to the
// geometry nodes it constrains. It gives the solver its type and the handles
// of its geometry; most kinds become one solver dimension.
#include "app/FwRxClass.h"
#include <vector>
#include "sketch/TsFwConstrainedGeometry.h"

class TsFwConstraintGroup;

class TsFwGeomConstraint : public TsMeUGrNode {
    FW_DECLARE_MEMBERS(TsFwGeomConstraint);

    TsFwGeomConstraint() = default;
    ~TsFwGeomConstraint() override = default;

    virtual int DCM_type() const = 0;
    virtual double DCM_value() const { return 0.0; }
    // How many geometries the constraint connects.
    virtual int numOfAssociatedConstrainedGeom() const { return 2; }
    // The solver handles of the constraint's geometry (the list when given,
    // else the connected geometry) and any the kind adds of the group (a datum
    // line); up to four. Answers the count.
    virtual int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                             const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                             g_node* handles[4]) const;
    // The handles of the list, or of the connected geometry without one.
    int ownHandles(const TsFwConstrainedGeometryTsMeDbRefArray* list, g_node* handles[4]) const;
    void SetDCMDimensionNode(d_node* node) { mDimension = node; }
    d_node* pDCMDimensionNode() const { return mDimension; }

    // Objects a whole-drawing copy must carry along with the node.
    virtual void getHardPointersForWblockClone(std::vector<TsDbObjectId>&) const {}
    void getConnectedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    // Writes a solved value back (dimensions); 1 when done.
    virtual int commitUpdate(const TsGeMatrix3d&, TsGeMatrix3d) { return 1; }

private:
    d_node* mDimension = nullptr; // of the group's current solver object
};

// Holds its one geometry where it is.
class TsFwFixedConstraint : public TsFwGeomConstraint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwFixedConstraint);
    int DCM_type() const override { return -1; }
    int numOfAssociatedConstrainedGeom() const override { return 1; }
};

// A constraint between two geometries that carries no value.
class TsFwImplicitBinaryConstr : public TsFwGeomConstraint {
    FW_DECLARE_MEMBERS(TsFwImplicitBinaryConstr);
};

class TsFwCoincidentConstr : public TsFwImplicitBinaryConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwCoincidentConstr);
    int DCM_type() const override { return DCM_COINCIDENT; }
};

// Two points at one place.
class TsFwPointCoincidenceConstr : public TsFwCoincidentConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPointCoincidenceConstr);
};

// A point on a curve.
class TsFwPointCurveConstr : public TsFwCoincidentConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPointCurveConstr);
};

class TsFwParallelConstr : public TsFwImplicitBinaryConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParallelConstr);
    int DCM_type() const override { return DCM_PARALLEL; }
};

// A line parallel to the sketch's X axis (its horizontal datum line).
class TsFwHorizontalConstr : public TsFwParallelConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwHorizontalConstr);
    int numOfAssociatedConstrainedGeom() const override { return 1; }
    int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                     g_node* handles[4]) const override;
};

// A line parallel to the sketch's Y axis.
class TsFwVerticalConstr : public TsFwParallelConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVerticalConstr);
    int numOfAssociatedConstrainedGeom() const override { return 1; }
    int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                     g_node* handles[4]) const override;
};
