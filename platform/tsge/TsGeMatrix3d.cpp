/*
 * Builds and analyses 4x4 transforms on column vectors: rotation, scaling, mirroring, projection
 * and changes of coordinate system. Most setters reset to the identity, fill the upper left 3x3
 * block and then call fixCenter() so that a chosen point stays put. The coordinate system setters
 * write axes as columns, and the alignment and plane conversions are put together from those.
 * Inversion and products go to the TsGeDetail templates, and the static factories at the end wrap
 * the setters for use in expressions.
 */
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGePlanarEnt.h>
#include "src/TsGeMatrixAlgebra.h"

#include <algorithm>
#include <cmath>

const TsGeMatrix3d TsGeMatrix3d::kIdentity;

TsGeMatrix3d::TsGeMatrix3d()
{
    setToIdentity();
}

TsGeMatrix3d& TsGeMatrix3d::setToIdentity()
{
    TsGeDetail::setIdentity<4>(entry);
    return *this;
}

bool TsGeMatrix3d::isIdentity(const TsGeTol& tol) const
{
    return isEqualTo(kIdentity, tol);
}

TsGeMatrix3d TsGeMatrix3d::operator*(const TsGeMatrix3d& m) const
{
    TsGeMatrix3d r;
    // Written to a separate matrix, since an operand may be the same object as the one assigned
    // afterwards.
    TsGeDetail::multiply<4>(entry, m.entry, r.entry);
    return r;
}

double TsGeMatrix3d::det() const
{
    return TsGeDetail::determinant<4>(entry);
}

bool TsGeMatrix3d::isSingular(const TsGeTol& tol) const
{
    // An absolute limit: a uniform scale s has determinant s³, so 1e-4 already gives 1e-12 though
    // the matrix can be inverted.
    return std::fabs(det()) <= tol.equalVector();
}

TsGeMatrix3d& TsGeMatrix3d::invert()
{
    TsGeMatrix3d r;
    // A failed inversion leaves this matrix as it was, unlike inverse(), which then gives the
    // identity.
    if (TsGeDetail::invert<4>(entry, r.entry, 0.0))
        *this = r;
    return *this;
}

TsGeMatrix3d TsGeMatrix3d::inverse() const
{
    TsGeMatrix3d r;
    if (!TsGeDetail::invert<4>(entry, r.entry, 0.0))
        r.setToIdentity();
    return r;
}

bool TsGeMatrix3d::inverse(TsGeMatrix3d& result, double tol) const
{
    TsGeMatrix3d r;
    // The caller's matrix is assigned only on success, and it may be this very object.
    if (!TsGeDetail::invert<4>(entry, r.entry, tol))
        return false;
    result = r;
    return true;
}

TsGeMatrix3d& TsGeMatrix3d::transposeIt()
{
    TsGeDetail::transposeInPlace<4>(entry);
    return *this;
}

TsGeMatrix3d TsGeMatrix3d::transpose() const
{
    TsGeMatrix3d m = *this;
    return m.transposeIt();
}

// Column c (0 to 2) is where the matrix sends that axis; the bottom row is left out.
static TsGeVector3d column(const TsGeMatrix3d& m, int c)
{
    return {m.entry[0][c], m.entry[1][c], m.entry[2][c]};
}

bool TsGeMatrix3d::isPerspective(const TsGeTol& tol) const
{
    // An affine matrix has the bottom row 0 0 0 1; a departure in one of the four entries is
    // enough to count as perspective.
    return std::fabs(entry[3][0]) > tol.equalVector() || std::fabs(entry[3][1]) > tol.equalVector() ||
           std::fabs(entry[3][2]) > tol.equalVector() || std::fabs(entry[3][3] - 1.0) > tol.equalVector();
}

bool TsGeMatrix3d::isScaledOrtho(const TsGeTol& tol) const
{
    if (isPerspective(tol))
        return false;
    const TsGeVector3d c0 = column(*this, 0), c1 = column(*this, 1), c2 = column(*this, 2);
    // A collapsed axis is ruled out first, as it has no direction to compare.
    if (c0.isZeroLength(tol) || c1.isZeroLength(tol) || c2.isZeroLength(tol))
        return false;
    // All three pairs are tested. Handedness isn't, so a mirroring passes as well.
    return c0.isPerpendicularTo(c1, tol) && c1.isPerpendicularTo(c2, tol) && c0.isPerpendicularTo(c2, tol);
}

bool TsGeMatrix3d::isUniScaledOrtho(const TsGeTol& tol) const
{
    if (!isScaledOrtho(tol))
        return false;
    const double l0 = column(*this, 0).length();
    const double l1 = column(*this, 1).length();
    const double l2 = column(*this, 2).length();
    // Lengths are compared by absolute difference, so large scales must match to the same
    // tolerance as small ones.
    return std::fabs(l0 - l1) <= tol.equalVector() && std::fabs(l0 - l2) <= tol.equalVector();
}

double TsGeMatrix3d::scale() const
{
    // The longest column: scales 1, -3 and 2 give 3, with the sign lost.
    return std::max({column(*this, 0).length(), column(*this, 1).length(), column(*this, 2).length()});
}

// Largest row sum of absolute values. The translation column counts too: moving by (10,0,0) gives
// 1 + 10 = 11 from the first row.
double TsGeMatrix3d::norm() const
{
    double n = 0.0;
    for (int r = 0; r < 4; ++r) {
        double s = 0.0;
        for (int c = 0; c < 4; ++c)
            s += std::fabs(entry[r][c]);
        n = std::max(n, s);
    }
    return n;
}

TsGeMatrix3d& TsGeMatrix3d::setTranslation(const TsGeVector3d& v)
{
    // Replaces just the translation and keeps the rest, whereas setToTranslation() clears the
    // matrix first.
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

TsGeMatrix3d& TsGeMatrix3d::setToTranslation(const TsGeVector3d& v)
{
    setToIdentity();
    return setTranslation(v);
}

// Linear part L and translation t chosen so that center stays fixed: t = c - L c.
static void fixCenter(TsGeMatrix3d& m, const TsGePoint3d& c)
{
    // Needs the linear part in place and the translation still zero, so the callers reset the
    // matrix and write the 3x3 block beforehand.
    TsGeVector3d lc = m * c.asVector();
    m.setTranslation(c.asVector() - lc);
}

TsGeMatrix3d& TsGeMatrix3d::setToRotation(double angle, const TsGeVector3d& axis, const TsGePoint3d& center)
{
    setToIdentity();
    // The formula below holds for a unit axis, so the length of the argument is dropped here.
    const TsGeVector3d k = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Rodrigues' rotation formula: c times the identity, plus t times the axis products, plus s
    // times the cross product terms. For the z axis and a quarter turn (c = 0, s = 1, t = 1),
    // entry[0][1] is -1, entry[1][0] is 1 and entry[2][2] is 1, so x turns into y.
    entry[0][0] = t * k.x * k.x + c;
    entry[0][1] = t * k.x * k.y - s * k.z;
    entry[0][2] = t * k.x * k.z + s * k.y;
    entry[1][0] = t * k.x * k.y + s * k.z;
    entry[1][1] = t * k.y * k.y + c;
    entry[1][2] = t * k.y * k.z - s * k.x;
    entry[2][0] = t * k.x * k.z - s * k.y;
    entry[2][1] = t * k.y * k.z + s * k.x;
    entry[2][2] = t * k.z * k.z + c;
    fixCenter(*this, center);
    return *this;
}

TsGeMatrix3d& TsGeMatrix3d::setToScaling(double scale, const TsGePoint3d& center)
{
    return setToScaling(TsGeScale3d(scale), center);
}

TsGeMatrix3d& TsGeMatrix3d::setToScaling(const TsGeScale3d& scale, const TsGePoint3d& center)
{
    setToIdentity();
    // Each axis has its own factor; a zero flattens that axis and leaves the matrix without an
    // inverse.
    entry[0][0] = scale.sx;
    entry[1][1] = scale.sy;
    entry[2][2] = scale.sz;
    fixCenter(*this, center);
    return *this;
}

TsGeMatrix3d& TsGeMatrix3d::setToMirroring(const TsGePlanarEnt& plane)
{
    setToIdentity();
    // Normalized again because the factor 2 below reflects correctly just for a unit normal.
    const TsGeVector3d n = plane.normal().normal();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] -= 2.0 * n[r] * n[c];
    // Anchors the reflection to the plane. For z = 5 the translation is 5 - (-5) = 10, so a point
    // at z = 7 goes to 3.
    fixCenter(*this, plane.pointOnPlane());
    return *this;
}

TsGeMatrix3d& TsGeMatrix3d::setToMirroring(const TsGePoint3d& point)
{
    // Negates all three axes, so unlike the 2D case this reverses handedness and isn't a rotation.
    return setToScaling(-1.0, point);
}

TsGeMatrix3d& TsGeMatrix3d::setToMirroring(const TsGeLine3d& line)
{
    // Mirroring in a line is a half turn about it, which keeps handedness.
    return setToRotation(3.14159265358979323846, line.direction(), line.pointOnLine());
}

TsGeMatrix3d& TsGeMatrix3d::setToProjection(const TsGePlanarEnt& plane, const TsGeVector3d& dir)
{
    setToIdentity();
    const TsGeVector3d n = plane.normal();
    const double dn = dir.dotProduct(n);
    // A direction lying in the plane never meets it, so the identity is returned. dir isn't
    // normalized, which means a very short one ends up here too.
    if (std::fabs(dn) <= TsGeContext::gTol.equalVector())
        return *this;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] -= dir[r] * n[c] / dn;
    fixCenter(*this, plane.pointOnPlane());
    return *this;
}

TsGeMatrix3d& TsGeMatrix3d::setCoordSystem(const TsGePoint3d& origin, const TsGeVector3d& xAxis,
                                           const TsGeVector3d& yAxis, const TsGeVector3d& zAxis)
{
    setToIdentity();
    for (int r = 0; r < 3; ++r) {
        // Axes go in as columns, so the matrix takes local coordinates to world ones: (1,0,0)
        // lands on origin + xAxis. Neither unit length nor right angles are enforced.
        entry[r][0] = xAxis[r];
        entry[r][1] = yAxis[r];
        entry[r][2] = zAxis[r];
        entry[r][3] = origin[r];
    }
    return *this;
}

void TsGeMatrix3d::getCoordSystem(TsGePoint3d& origin, TsGeVector3d& xAxis, TsGeVector3d& yAxis,
                                  TsGeVector3d& zAxis) const
{
    // Reads back what setCoordSystem() stores; the bottom row is ignored, so perspective terms are
    // lost.
    for (int r = 0; r < 3; ++r) {
        xAxis[r] = entry[r][0];
        yAxis[r] = entry[r][1];
        zAxis[r] = entry[r][2];
        origin[r] = entry[r][3];
    }
}

TsGeMatrix3d& TsGeMatrix3d::setToAlignCoordSys(const TsGePoint3d& fromOrigin, const TsGeVector3d& fromXAxis,
                                               const TsGeVector3d& fromYAxis, const TsGeVector3d& fromZAxis,
                                               const TsGePoint3d& toOrigin, const TsGeVector3d& toXAxis,
                                               const TsGeVector3d& toYAxis, const TsGeVector3d& toZAxis)
{
    TsGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    // Read right to left: the inverse turns world positions into coordinates of the source system,
    // and to places those same coordinates in the target system. The source axes must be
    // independent, since inverse() gives the identity for a singular matrix and the result would
    // then be just to.
    return *this = to * from.inverse();
}

TsGeMatrix3d& TsGeMatrix3d::setToPlaneToWorld(const TsGeVector3d& normal)
{
    const TsGeVector3d n = normal.normal();
    const TsGeVector3d x = n.perpVector();
    // Taking y as n cross x makes the frame right-handed, with z along the normal. The origin
    // stays at the world origin, as a normal alone doesn't locate a plane.
    return setCoordSystem(TsGePoint3d::kOrigin, x, n.crossProduct(x), n);
}

TsGeMatrix3d& TsGeMatrix3d::setToPlaneToWorld(const TsGePlanarEnt& plane)
{
    TsGePoint3d o;
    TsGeVector3d u, v;
    plane.get(o, u, v);
    // Uses the plane's own origin and in-plane axes, so local (0,0,0) is that origin rather than
    // the world's.
    return setCoordSystem(o, u, v, plane.normal());
}

TsGeMatrix3d& TsGeMatrix3d::setToWorldToPlane(const TsGeVector3d& normal)
{
    // Builds the opposite mapping in place and inverts it. A general inverse, unlike a transpose,
    // doesn't depend on the axes being unit length.
    return setToPlaneToWorld(normal).invert();
}

TsGeMatrix3d& TsGeMatrix3d::setToWorldToPlane(const TsGePlanarEnt& plane)
{
    return setToPlaneToWorld(plane).invert();
}

bool TsGeMatrix3d::isEqualTo(const TsGeMatrix3d& m, const TsGeTol& tol) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The first three entries of the last column are positions and take the point
            // tolerance; the others, bottom row included, take the vector tolerance.
            const double t = (c == 3 && r < 3) ? tol.equalPoint() : tol.equalVector();
            if (std::fabs(entry[r][c] - m.entry[r][c]) > t)
                return false;
        }
    return true;
}

// Each factory sets up a temporary and returns a copy of it, so the setter's reference doesn't
// outlive its object.
TsGeMatrix3d TsGeMatrix3d::translation(const TsGeVector3d& v) { return TsGeMatrix3d().setToTranslation(v); }
TsGeMatrix3d TsGeMatrix3d::rotation(double angle, const TsGeVector3d& axis, const TsGePoint3d& center)
{
    return TsGeMatrix3d().setToRotation(angle, axis, center);
}
// One factor for all axes; the overload after it takes a factor per axis.
TsGeMatrix3d TsGeMatrix3d::scaling(double s, const TsGePoint3d& center) { return TsGeMatrix3d().setToScaling(s, center); }
TsGeMatrix3d TsGeMatrix3d::scaling(const TsGeScale3d& s, const TsGePoint3d& center)
{
    return TsGeMatrix3d().setToScaling(s, center);
}
TsGeMatrix3d TsGeMatrix3d::mirroring(const TsGePlanarEnt& plane) { return TsGeMatrix3d().setToMirroring(plane); }
TsGeMatrix3d TsGeMatrix3d::mirroring(const TsGePoint3d& point) { return TsGeMatrix3d().setToMirroring(point); }
TsGeMatrix3d TsGeMatrix3d::mirroring(const TsGeLine3d& line) { return TsGeMatrix3d().setToMirroring(line); }
TsGeMatrix3d TsGeMatrix3d::projection(const TsGePlanarEnt& plane, const TsGeVector3d& dir)
{
    return TsGeMatrix3d().setToProjection(plane, dir);
}
// The source system comes first (fo, fx, fy, fz) and the target second (to, tx, ty, tz); swapping
// them gives the inverse mapping.
TsGeMatrix3d TsGeMatrix3d::alignCoordSys(const TsGePoint3d& fo, const TsGeVector3d& fx, const TsGeVector3d& fy,
                                         const TsGeVector3d& fz, const TsGePoint3d& to, const TsGeVector3d& tx,
                                         const TsGeVector3d& ty, const TsGeVector3d& tz)
{
    return TsGeMatrix3d().setToAlignCoordSys(fo, fx, fy, fz, to, tx, ty, tz);
}
// With a normal the frame sits at the world origin; the plane overload also moves the plane's
// origin to zero.
TsGeMatrix3d TsGeMatrix3d::worldToPlane(const TsGeVector3d& n) { return TsGeMatrix3d().setToWorldToPlane(n); }
TsGeMatrix3d TsGeMatrix3d::worldToPlane(const TsGePlanarEnt& p) { return TsGeMatrix3d().setToWorldToPlane(p); }
TsGeMatrix3d TsGeMatrix3d::planeToWorld(const TsGeVector3d& n) { return TsGeMatrix3d().setToPlaneToWorld(n); }
TsGeMatrix3d TsGeMatrix3d::planeToWorld(const TsGePlanarEnt& p) { return TsGeMatrix3d().setToPlaneToWorld(p); }
