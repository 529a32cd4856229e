#pragma once
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeScale3d.h>

class TsGePlanarEnt;
class TsGeLine3d;

// Affine 3D transform as a 4x4 matrix acting on column vectors (p' = M p).
class TsGeMatrix3d {
public:
    TsGeMatrix3d();
    static const TsGeMatrix3d kIdentity;

    TsGeMatrix3d& setToIdentity();
    bool isIdentity(const TsGeTol& tol = TsGeContext::gTol) const;
    TsGeMatrix3d operator*(const TsGeMatrix3d& m) const;
    TsGeMatrix3d& operator*=(const TsGeMatrix3d& m) { return *this = *this * m; }
    TsGeMatrix3d& preMultBy(const TsGeMatrix3d& left) { return *this = left * *this; }
    TsGeMatrix3d& postMultBy(const TsGeMatrix3d& right) { return *this = *this * right; }
    TsGeMatrix3d& setToProduct(const TsGeMatrix3d& a, const TsGeMatrix3d& b) { return *this = a * b; }

    double det() const;
    bool isSingular(const TsGeTol& tol = TsGeContext::gTol) const;
    // A singular matrix is left unchanged by invert(); inverse() of it answers the identity.
    TsGeMatrix3d& invert();
    TsGeMatrix3d inverse() const;
    bool inverse(TsGeMatrix3d& result, double tol) const;
    TsGeMatrix3d& transposeIt();
    TsGeMatrix3d transpose() const;

    // Columns of the linear part are pairwise perpendicular and of one length.
    bool isUniScaledOrtho(const TsGeTol& tol = TsGeContext::gTol) const;
    // Columns pairwise perpendicular (lengths may differ).
    bool isScaledOrtho(const TsGeTol& tol = TsGeContext::gTol) const;
    bool isPerspective(const TsGeTol& tol = TsGeContext::gTol) const;
    // Length of the longest column of the linear part.
    double scale() const;
    double norm() const;

    TsGeMatrix3d& setTranslation(const TsGeVector3d& v);
    TsGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }

    TsGeMatrix3d& setToTranslation(const TsGeVector3d& v);
    // Right-handed rotation by angle about the axis through center.
    TsGeMatrix3d& setToRotation(double angle, const TsGeVector3d& axis, const TsGePoint3d& center = TsGePoint3d::kOrigin);
    TsGeMatrix3d& setToScaling(double scale, const TsGePoint3d& center = TsGePoint3d::kOrigin);
    TsGeMatrix3d& setToScaling(const TsGeScale3d& scale, const TsGePoint3d& center = TsGePoint3d::kOrigin);
    TsGeMatrix3d& setToMirroring(const TsGePlanarEnt& plane);
    TsGeMatrix3d& setToMirroring(const TsGePoint3d& point);
    TsGeMatrix3d& setToMirroring(const TsGeLine3d& line);
    TsGeMatrix3d& setToProjection(const TsGePlanarEnt& plane, const TsGeVector3d& dir);
    // Maps the frame (fromOrigin, fromX, fromY, fromZ) onto (toOrigin, toX, toY, toZ).
    TsGeMatrix3d& setToAlignCoordSys(const TsGePoint3d& fromOrigin, const TsGeVector3d& fromXAxis,
                                     const TsGeVector3d& fromYAxis, const TsGeVector3d& fromZAxis,
                                     const TsGePoint3d& toOrigin, const TsGeVector3d& toXAxis,
                                     const TsGeVector3d& toYAxis, const TsGeVector3d& toZAxis);
    // World to the plane frame whose z is the normal and whose x is the normal's perpVector.
    TsGeMatrix3d& setToWorldToPlane(const TsGeVector3d& normal);
    TsGeMatrix3d& setToWorldToPlane(const TsGePlanarEnt& plane);
    TsGeMatrix3d& setToPlaneToWorld(const TsGeVector3d& normal);
    TsGeMatrix3d& setToPlaneToWorld(const TsGePlanarEnt& plane);
    // Columns x, y, z and the origin as the translation.
    TsGeMatrix3d& setCoordSystem(const TsGePoint3d& origin, const TsGeVector3d& xAxis,
                                 const TsGeVector3d& yAxis, const TsGeVector3d& zAxis);
    void getCoordSystem(TsGePoint3d& origin, TsGeVector3d& xAxis, TsGeVector3d& yAxis,
                        TsGeVector3d& zAxis) const;

    static TsGeMatrix3d translation(const TsGeVector3d& v);
    static TsGeMatrix3d rotation(double angle, const TsGeVector3d& axis, const TsGePoint3d& center = TsGePoint3d::kOrigin);
    static TsGeMatrix3d scaling(double scale, const TsGePoint3d& center = TsGePoint3d::kOrigin);
    static TsGeMatrix3d scaling(const TsGeScale3d& scale, const TsGePoint3d& center = TsGePoint3d::kOrigin);
    static TsGeMatrix3d mirroring(const TsGePlanarEnt& plane);
    static TsGeMatrix3d mirroring(const TsGePoint3d& point);
    static TsGeMatrix3d mirroring(const TsGeLine3d& line);
    static TsGeMatrix3d projection(const TsGePlanarEnt& plane, const TsGeVector3d& dir);
    static TsGeMatrix3d alignCoordSys(const TsGePoint3d& fromOrigin, const TsGeVector3d& fromXAxis,
                                      const TsGeVector3d& fromYAxis, const TsGeVector3d& fromZAxis,
                                      const TsGePoint3d& toOrigin, const TsGeVector3d& toXAxis,
                                      const TsGeVector3d& toYAxis, const TsGeVector3d& toZAxis);
    static TsGeMatrix3d worldToPlane(const TsGeVector3d& normal);
    static TsGeMatrix3d worldToPlane(const TsGePlanarEnt& plane);
    static TsGeMatrix3d planeToWorld(const TsGeVector3d& normal);
    static TsGeMatrix3d planeToWorld(const TsGePlanarEnt& plane);

    bool isEqualTo(const TsGeMatrix3d& m, const TsGeTol& tol = TsGeContext::gTol) const;
    bool operator==(const TsGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const TsGeMatrix3d& m) const { return !isEqualTo(m); }
    double operator()(unsigned r, unsigned c) const { return entry[r][c]; }
    double& operator()(unsigned r, unsigned c) { return entry[r][c]; }
    double elementAt(unsigned r, unsigned c) const { return entry[r][c]; }

    double entry[4][4];
};
