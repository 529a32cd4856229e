/*
 * Declares a 2D transform stored as a public 3x3 array, row index first. The upper left 2x2 block
 * turns and scales, and the last column translates. In a product the right-hand matrix acts first.
 * Setters return the object itself so that calls can be chained.
 */
#pragma once
#include <tsge/TsGePoint2d.h>

// Affine 2D transform as a 3x3 matrix acting on column vectors.
class TsGeMatrix2d {
public:
    // Starts as the identity, not as uninitialized entries.
    TsGeMatrix2d();
    static const TsGeMatrix2d kIdentity;

    TsGeMatrix2d& setToIdentity();
    TsGeMatrix2d operator*(const TsGeMatrix2d& m) const;
    TsGeMatrix2d& operator*=(const TsGeMatrix2d& m) { return *this = *this * m; }
    // The left matrix takes effect after this one; with postMultBy() the right matrix takes effect
    // before it.
    TsGeMatrix2d& preMultBy(const TsGeMatrix2d& left) { return *this = left * *this; }
    TsGeMatrix2d& postMultBy(const TsGeMatrix2d& right) { return *this = *this * right; }
    TsGeMatrix2d& setToProduct(const TsGeMatrix2d& a, const TsGeMatrix2d& b) { return *this = a * b; }

    double det() const;
    bool isSingular(const TsGeTol& tol = TsGeContext::gTol) const;
    // A singular matrix is left unchanged; inverse() of it answers the identity.
    TsGeMatrix2d& invert();
    TsGeMatrix2d inverse() const;
    // Returns false and leaves result alone when the inversion fails.
    bool inverse(TsGeMatrix2d& result, double tol) const;
    TsGeMatrix2d& transposeIt();
    TsGeMatrix2d transpose() const;

    TsGeMatrix2d& setToTranslation(const TsGeVector2d& v);
    TsGeMatrix2d& setToRotation(double angle, const TsGePoint2d& center = TsGePoint2d::kOrigin);
    TsGeMatrix2d& setToScaling(double scale, const TsGePoint2d& center = TsGePoint2d::kOrigin);
    TsGeMatrix2d& setToMirroring(const TsGePoint2d& point);
    TsGeMatrix2d& setCoordSystem(const TsGePoint2d& origin, const TsGeVector2d& xAxis, const TsGeVector2d& yAxis);
    void getCoordSystem(TsGePoint2d& origin, TsGeVector2d& xAxis, TsGeVector2d& yAxis) const;
    // Reads the translation; the static overload with an argument builds a matrix from one.
    TsGeVector2d translation() const { return {entry[0][2], entry[1][2]}; }
    double scale() const;
    static TsGeMatrix2d translation(const TsGeVector2d& v);
    static TsGeMatrix2d rotation(double angle, const TsGePoint2d& center = TsGePoint2d::kOrigin);
    static TsGeMatrix2d scaling(double scale, const TsGePoint2d& center = TsGePoint2d::kOrigin);

    bool isEqualTo(const TsGeMatrix2d& m, const TsGeTol& tol = TsGeContext::gTol) const;
    // Compares within tolerance, so a == b and b == c don't guarantee a == c.
    bool operator==(const TsGeMatrix2d& m) const { return isEqualTo(m); }
    bool operator!=(const TsGeMatrix2d& m) const { return !isEqualTo(m); }
    // Indices must be 0 to 2; they aren't checked.
    double operator()(unsigned r, unsigned c) const { return entry[r][c]; }
    double& operator()(unsigned r, unsigned c) { return entry[r][c]; }

    double entry[3][3];
};
