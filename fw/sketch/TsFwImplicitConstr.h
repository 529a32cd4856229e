#pragma once
// The geometric (valueless) constraints of a sketch. What sets the kinds
// apart is the solver type they answer, the solver handles they give, their
// glyph letter and, for equal x and equal y, which point of a line each of
// their two geometries means.
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitPointType.h"

// Constraints between two geometries.
class TsFwImplicitBinaryConstr : public TsFwGeomConstraint {
    FW_DECLARE_MEMBERS(TsFwImplicitBinaryConstr);
    int numOfAssociatedConstrainedGeom() const override { return 2; }
    // The point type of geometry 0 or 1; only equal x and equal y keep them.
    virtual TsFwImplicitPointType pointType(int) const { return kTsFwLineStartPoint; }
    virtual void setPointType(int, TsFwImplicitPointType) {}

protected:
    // Kept in the flag byte: 0x10/0x20 types 0/1 of geometry 0, 0x40/0x80 of
    // geometry 1, neither bit type 2; with both bits type 0 wins. Setting a
    // type only adds its bit.
    TsFwImplicitPointType internalPointType(int index) const;
    void setInternalPointType(int index, TsFwImplicitPointType type);
    // The solver handle of that point of the geometry: a point node itself
    // (type 2), a line's start or end point (types 0 and 1). 0 when there is none.
    static int getDCMNode(const DbRef<TsFwConstrainedGeometry>& geometry, TsFwImplicitPointType type,
                          g_node*& node);
    // Exactly two geometries, each by its point type: 2, else 0.
    int getInternalAssociatedDCMGeometryNode(const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                             g_node* handles[4]) const;
    // Not two geometries, or a line among them without a recorded point type.
    bool pointTypesMissing() const;
};

// Constraints over three geometries.
class TsFwImplicitTernaryConstr : public TsFwGeomConstraint {
    FW_DECLARE_MEMBERS(TsFwImplicitTernaryConstr);
    int numOfAssociatedConstrainedGeom() const override { return 3; }
};

// Declares a concrete kind with its solver type and glyph letter (0: none).
#define FW_IMPLICIT_KIND(CLASS, BASE, TYPE, LETTER)                                               \
    class CLASS : public BASE {                                                                   \
    public:                                                                                       \
        FW_DECLARE_DATABASE_MEMBERS(CLASS);                                                       \
        int DCM_type() const override { return TYPE; }                                            \
                                                                                                  \
    protected:                                                                                    \
        Fw::Status getDisplayText(char* letter) const override { return writeLetter(LETTER, letter); } \
    }

Fw::Status writeLetter(char kindLetter, char* letter);

FW_IMPLICIT_KIND(TsFwPerpendicularConstr, TsFwImplicitBinaryConstr, DCM_PERPENDICULAR, 'L');
FW_IMPLICIT_KIND(TsFwParallelConstr, TsFwImplicitBinaryConstr, DCM_PARALLEL, 'P');
FW_IMPLICIT_KIND(TsFwTangentConstr, TsFwImplicitBinaryConstr, DCM_TANGENT, 'T');
FW_IMPLICIT_KIND(TsFwCoincidentConstr, TsFwImplicitBinaryConstr, DCM_COINCIDENT, 0);
// A point on a curve.
FW_IMPLICIT_KIND(TsFwPointCurveConstr, TsFwCoincidentConstr, DCM_COINCIDENT, 0);
FW_IMPLICIT_KIND(TsFwProjectionConstr, TsFwCoincidentConstr, DCM_COINCIDENT, 'J');
FW_IMPLICIT_KIND(TsFwColinearConstr, TsFwCoincidentConstr, DCM_COINCIDENT, 'C');
// Two points at one place.
FW_IMPLICIT_KIND(TsFwPointCoincidenceConstr, TsFwCoincidentConstr, DCM_COINCIDENT, 0);
FW_IMPLICIT_KIND(TsFwCircleCoincidenceConstr, TsFwCoincidentConstr, DCM_COINCIDENT, 0);
FW_IMPLICIT_KIND(TsFwEqualRadiusConstr, TsFwImplicitBinaryConstr, DCM_EQUAL_RADIUS, 'R');
// The first two geometries mirrored about the third, a line.
FW_IMPLICIT_KIND(TsFwSymmetricConstr, TsFwImplicitTernaryConstr, DCM_SYMMETRIC, 0);

#undef FW_IMPLICIT_KIND

// A line held parallel to the sketch's x axis. It is connected to the line
// alone; the kind adds the group's horizontal datum line for the solver.
class TsFwHorizontalConstr : public TsFwParallelConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwHorizontalConstr);
    int numOfAssociatedConstrainedGeom() const override { return 1; }
    int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                     g_node* handles[4]) const override;
    Fw::Status reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement) override;

protected:
    Fw::Status getDisplayText(char* letter) const override { return writeLetter('H', letter); }
};

// A line held parallel to the sketch's y axis (the vertical datum line).
class TsFwVerticalConstr : public TsFwParallelConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVerticalConstr);
    int numOfAssociatedConstrainedGeom() const override { return 1; }
    int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                     g_node* handles[4]) const override;
    Fw::Status reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement) override;

protected:
    Fw::Status getDisplayText(char* letter) const override { return writeLetter('V', letter); }
};

// Two circles (or a circle and a point) on one centre; the letter shows only
// between curves or with a work point.
class TsFwConcentricConstr : public TsFwImplicitBinaryConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConcentricConstr);
    int DCM_type() const override { return DCM_CONCENTRIC; }

protected:
    Fw::Status getDisplayText(char* letter) const override;
};

class TsFwCenterPointConstr : public TsFwConcentricConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwCenterPointConstr);
};

// Two points (or line ends) at the same x, respectively y: a zero distance
// along that axis between the points the two point types name.
#define FW_AXIS_EQUAL_KIND(CLASS, LETTER)                                                           \
    class CLASS : public TsFwImplicitBinaryConstr {                                                 \
    public:                                                                                         \
        FW_DECLARE_DATABASE_MEMBERS(CLASS);                                                         \
        int DCM_type() const override { return DCM_DISTANCE; }                                      \
        int DCM_dimension_direction(TsGeVector3d& direction) const override;                        \
        int getAssociatedDCMGeometryNode(const TsFwConstraintGroup&,                                \
                                         const TsFwConstrainedGeometryTsMeDbRefArray* list,          \
                                         g_node* handles[4]) const override                          \
        {                                                                                           \
            return getInternalAssociatedDCMGeometryNode(list, handles);                             \
        }                                                                                           \
        TsFwImplicitPointType pointType(int index) const override { return internalPointType(index); } \
        void setPointType(int index, TsFwImplicitPointType type) override;                          \
        Fw::Status reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement) override;           \
        bool auditNode() const override { return pointTypesMissing(); }                             \
                                                                                                    \
    protected:                                                                                      \
        Fw::Status getDisplayText(char* letter) const override { return writeLetter(LETTER, letter); } \
    }

FW_AXIS_EQUAL_KIND(TsFwXEqualConstr, 'X');
FW_AXIS_EQUAL_KIND(TsFwYEqualConstr, 'Y');

#undef FW_AXIS_EQUAL_KIND

// Two lines of equal length: the distance between the ends of the first
// equals that between the ends of the second.
class TsFwEqualLengthConstr : public TsFwImplicitBinaryConstr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwEqualLengthConstr);
    int DCM_type() const override { return DCM_EQUAL_DISTANCE; }
    int getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                     g_node* handles[4]) const override;

protected:
    Fw::Status getDisplayText(char* letter) const override { return writeLetter('E', letter); }
};
