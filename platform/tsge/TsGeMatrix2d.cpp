/*
 * Builds, combines and inverts 2D affine transforms, leaving the general 3x3 arithmetic to the
 * TsGeDetail templates. The setTo methods start from the identity, write the linear part and,
 * where a centre is given, let fixCenter() work out the translation. The static factories run the
 * same setters on a fresh matrix.
 */
#include <tsge/TsGeMatrix2d.h>
#include "src/TsGeMatrixAlgebra.h"

#include <algorithm>
#include <cmath>

const TsGeMatrix2d TsGeMatrix2d::kIdentity;

TsGeMatrix2d::TsGeMatrix2d()
{
    setToIdentity();
}

TsGeMatrix2d& TsGeMatrix2d::setToIdentity()
{
    TsGeDetail::setIdentity<3>(entry);
    return *this;
}

TsGeMatrix2d TsGeMatrix2d::operator*(const TsGeMatrix2d& m) const
{
    TsGeMatrix2d r;
    // The product goes into a separate matrix, so *this and m stay intact while they are read,
    // even in m * m.
    TsGeDetail::multiply<3>(entry, m.entry, r.entry);
    return r;
}

double TsGeMatrix2d::det() const
{
    return TsGeDetail::determinant<3>(entry);
}

bool TsGeMatrix2d::isSingular(const TsGeTol& tol) const
{
    // The limit is absolute: a uniform scale s has determinant s², so 1e-6 gives just 1e-12 and
    // may count as singular.
    return std::fabs(det()) <= tol.equalVector();
}

TsGeMatrix2d& TsGeMatrix2d::invert()
{
    TsGeMatrix2d r;
    // Inverts into r so that a failure leaves this matrix untouched.
    if (TsGeDetail::invert<3>(entry, r.entry, 0.0))
        *this = r;
    return *this;
}

TsGeMatrix2d TsGeMatrix2d::inverse() const
{
    TsGeMatrix2d r;
    if (!TsGeDetail::invert<3>(entry, r.entry, 0.0))
        r.setToIdentity();
    return r;
}

bool TsGeMatrix2d::inverse(TsGeMatrix2d& result, double tol) const
{
    TsGeMatrix2d r;
    // A local result keeps the caller's matrix unchanged on failure and allows it to be this same
    // object.
    if (!TsGeDetail::invert<3>(entry, r.entry, tol))
        return false;
    result = r;
    return true;
}

TsGeMatrix2d& TsGeMatrix2d::transposeIt()
{
    TsGeDetail::transposeInPlace<3>(entry);
    return *this;
}

TsGeMatrix2d TsGeMatrix2d::transpose() const
{
    TsGeMatrix2d m = *this;
    return m.transposeIt();
}

static void fixCenter(TsGeMatrix2d& m, const TsGePoint2d& c)
{
    // Picks the translation that keeps c in place: t = c - L c. For scale 2 about (1,1), L c is
    // (2,2) and t is (-1,-1), which maps (1,1) to itself. Call it after the linear part is set and
    // while the translation is still zero.
    const TsGeVector2d lc = m * c.asVector();
    m.entry[0][2] = c.x - lc.x;
    m.entry[1][2] = c.y - lc.y;
}

TsGeMatrix2d& TsGeMatrix2d::setToTranslation(const TsGeVector2d& v)
{
    setToIdentity();
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

TsGeMatrix2d& TsGeMatrix2d::setToRotation(double angle, const TsGePoint2d& center)
{
    setToIdentity();
    const double c = std::cos(angle), s = std::sin(angle);
    // The angle is in radians and positive turns go from x towards y: a quarter turn sends (1,0)
    // to (0,1).
    entry[0][0] = c;
    entry[0][1] = -s;
    entry[1][0] = s;
    entry[1][1] = c;
    fixCenter(*this, center);
    return *this;
}

TsGeMatrix2d& TsGeMatrix2d::setToScaling(double scale, const TsGePoint2d& center)
{
    setToIdentity();
    entry[0][0] = scale;
    entry[1][1] = scale;
    fixCenter(*this, center);
    return *this;
}

TsGeMatrix2d& TsGeMatrix2d::setToMirroring(const TsGePoint2d& point)
{
    // In the plane this equals a half turn: (3,0) mirrored in (1,0) lands on (-1,0).
    return setToScaling(-1.0, point);
}

TsGeMatrix2d& TsGeMatrix2d::setCoordSystem(const TsGePoint2d& origin, const TsGeVector2d& xAxis,
                                           const TsGeVector2d& yAxis)
{
    setToIdentity();
    // The axes become the columns as given, with no normalizing, so their lengths act as scale
    // factors.
    entry[0][0] = xAxis.x;
    entry[1][0] = xAxis.y;
    entry[0][1] = yAxis.x;
    entry[1][1] = yAxis.y;
    entry[0][2] = origin.x;
    entry[1][2] = origin.y;
    return *this;
}

void TsGeMatrix2d::getCoordSystem(TsGePoint2d& origin, TsGeVector2d& xAxis, TsGeVector2d& yAxis) const
{
    xAxis.set(entry[0][0], entry[1][0]);
    yAxis.set(entry[0][1], entry[1][1]);
    origin.set(entry[0][2], entry[1][2]);
}

double TsGeMatrix2d::scale() const
{
    // The longer of the two column lengths, so a scale of -2 reports 2 and unequal scales report
    // the larger.
    return std::max(std::hypot(entry[0][0], entry[1][0]), std::hypot(entry[0][1], entry[1][1]));
}

// The setter returns a reference to the temporary, which is copied into the result before the
// temporary ends.
TsGeMatrix2d TsGeMatrix2d::translation(const TsGeVector2d& v) { return TsGeMatrix2d().setToTranslation(v); }
TsGeMatrix2d TsGeMatrix2d::rotation(double a, const TsGePoint2d& c) { return TsGeMatrix2d().setToRotation(a, c); }
TsGeMatrix2d TsGeMatrix2d::scaling(double s, const TsGePoint2d& c) { return TsGeMatrix2d().setToScaling(s, c); }

bool TsGeMatrix2d::isEqualTo(const TsGeMatrix2d& m, const TsGeTol& tol) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The two translation entries are positions and use the point tolerance; the rest are
            // direction-like and use the vector tolerance.
            const double t = (c == 2 && r < 2) ? tol.equalPoint() : tol.equalVector();
            if (std::fabs(entry[r][c] - m.entry[r][c]) > t)
                return false;
        }
    return true;
}
