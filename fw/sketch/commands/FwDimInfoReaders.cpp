/*
 * Turns the group-code list of a dimension into mapped points and a measured value. Each extract
 * function checks the type from dimensionTypeOf, reads its points through points() and measures
 * between the mapped coordinates, so the matrix decides what x and y mean. Angles differ: the
 * stored measurement is used unless the caller asks for the quadrant, which angleQuadrant works
 * out from the two lines. measureHostDimension picks the reader by kind and hands out the value
 * only on success.
 */
#include "sketch/commands/FwDimInfoReaders.h"

#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbDimension.h>

#include <cmath>

namespace {
constexpr int kRotated = 0, kAligned = 1, kTwoLineAngular = 2, kDiameter = 3, kRadius = 4, kOrdinate = 6;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The point of the group mapped through the matrix; false when missing or not finite.
bool point(const ResBufList& data, short code, const TsGeMatrix3d& m, TsGePoint3d& out)
{
    const TsResBufItem* item = data.find(code);
    if (item == nullptr || !item->isPoint())
        return false;
    TsGePoint3d p = item->asPoint();
    p.transformBy(m);
    if (!finite(p))
        return false;
    out = p;
    return true;
}

bool points(const ResBufList& data, const TsGeMatrix3d& m, std::initializer_list<short> codes, TsGePoint3d* out)
{
    // Reading into a local buffer first leaves the caller's array as it was when one point fails.
    // Its size limits a call to six codes.
    TsGePoint3d read[6];
    int i = 0;
    for (short code : codes)
        if (!point(data, code, m, read[i++]))
            return false;
    for (int j = 0; j < i; ++j)
        out[j] = read[j];
    return true;
}

bool linear(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3])
{
    const int type = dimensionTypeOf(data);
    return (type == kRotated || type == kAligned) && points(data, m, {13, 14, 10}, pts);
}
} // namespace

int dimensionTypeOf(const ResBufList& data)
{
    const TsResBufItem* item = data.find(70);
    if (item == nullptr || !item->isInt())
        return -1;
    // Bit 64 has to survive for the ordinate reader: a stored 102 comes back as 70, which is 6
    // plus 64.
    return static_cast<int>(item->asInt()) & ~32;
}

Fw::Status extractHorizontalDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value)
{
    if (!linear(data, m, pts))
        return Fw::eGenericError;
    // Points mapped to (1, 2) and (4, 6) give 3 here, 4 in the vertical reader and 5 as a true
    // distance.
    value = std::fabs(pts[1].x - pts[0].x);
    return Fw::eOk;
}

Fw::Status extractVerticalDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value)
{
    if (!linear(data, m, pts))
        return Fw::eGenericError;
    value = std::fabs(pts[1].y - pts[0].y);
    return Fw::eOk;
}

Fw::Status extractParallelDimInfo(const ResBufList& data, const TsGeMatrix3d& m, const TsGeVector3d& across,
                                  TsGePoint3d pts[3], double& value)
{
    const double length = across.length();
    // The negated comparison refuses a NaN length too; an infinite one needs its own test.
    if (!(length > 1e-12) || !std::isfinite(length))
        return Fw::eGenericError;
    TsGePoint3d read[3];
    if (!linear(data, m, read))
        return Fw::eGenericError;
    for (int i = 0; i < 3; ++i)
        pts[i] = read[i];
    // Only the component along the unit direction counts: a difference of (3, 4) across (0, 2)
    // gives 4. The absolute value makes the order of the points irrelevant.
    value = std::fabs((pts[1] - pts[0]).dotProduct(across / length));
    return Fw::eOk;
}

Fw::Status extractDistanceDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value)
{
    if (!linear(data, m, pts))
        return Fw::eGenericError;
    value = pts[0].distanceTo(pts[1]);
    return Fw::eOk;
}

Fw::Status extractRadialDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value)
{
    if (dimensionTypeOf(data) != kRadius || !points(data, m, {10, 15, 11}, pts))
        return Fw::eGenericError;
    value = pts[0].distanceTo(pts[1]);
    return Fw::eOk;
}

Fw::Status extractDiameterDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value)
{
    if (dimensionTypeOf(data) != kDiameter || !points(data, m, {15, 10, 11}, pts))
        return Fw::eGenericError;
    value = pts[0].distanceTo(pts[1]);
    return Fw::eOk;
}

namespace {
constexpr double kPi = 3.14159265358979323846;

// The angle in [0, 2 pi).
double turn(double a)
{
    // fmod keeps the sign of its first argument, so a negative remainder needs a full turn added:
    // -pi/2 becomes 3 pi/2.
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// The quadrant of the two lines (points s1-e1, s2-e2, x and y only) the arc
// point lies in: its clockwise bounding ray first. False for parallel lines or
// a line without length.
bool angleQuadrant(TsGePoint3d p[6], double& value)
{
    const double u1x = p[1].x - p[0].x, u1y = p[1].y - p[0].y;
    const double u2x = p[3].x - p[2].x, u2y = p[3].y - p[2].y;
    const double l1 = std::hypot(u1x, u1y), l2 = std::hypot(u2x, u2y);
    if (!(l1 > 1e-12) || !(l2 > 1e-12))
        return false;
    const double cross = u1x * u2y - u1y * u2x;
    // The cross product is l1 * l2 times the sine of the angle between the lines, so this limit is
    // a sine of 1e-9 whatever the line lengths. It also keeps a vanishing divisor out of the next
    // step.
    if (!(std::fabs(cross) > 1e-9 * l1 * l2))
        return false;
    // The crossing: s1 + u1 t.
    const double t = ((p[2].x - p[0].x) * u2y - (p[2].y - p[0].y) * u2x) / cross;
    const double cx = p[0].x + u1x * t, cy = p[0].y + u1y * t;
    const double a1 = std::atan2(u1y, u1x), a2 = std::atan2(u2y, u2x);
    const double wx = p[4].x - cx, wy = p[4].y - cy;
    const double scale = std::fmax(std::fmax(std::fabs(cx), std::fabs(cy)), std::fmax(l1, l2));
    // An arc point on the crossing has no direction of its own, so the one halfway along the
    // counter-clockwise sweep from the first line to the second stands in.
    const double at =
        std::hypot(wx, wy) > 1e-12 * std::fmax(1.0, scale) ? std::atan2(wy, wx) : a1 + turn(a2 - a1) * 0.5;
    // The four rays: each line forward and backward. The quadrant runs from the
    // ray nearest clockwise of the arc point to the next one counter-clockwise,
    // which lies on the other line.
    struct Ray {
        int line;
        bool forward;
        double angle;
    } const rays[4] = {{0, true, a1}, {0, false, a1 + kPi}, {1, true, a2}, {1, false, a2 + kPi}};
    int from = 0;
    // Take lines along +x and +y and an arc point at 135 degrees: it lies 135, 315, 45 and 225
    // degrees counter-clockwise of the rays at 0, 180, 90 and 270, so the ray at 90 is chosen.
    for (int i = 1; i < 4; ++i)
        if (turn(at - rays[i].angle) < turn(at - rays[from].angle))
            from = i;
    int to = -1;
    // In the same case the first line's rays lie 225 and 45 degrees further counter-clockwise, so
    // the one at 180 is taken and the value is 90 degrees.
    for (int i = 0; i < 4; ++i)
        if (rays[i].line != rays[from].line && (to < 0 || turn(rays[i].angle - at) < turn(rays[to].angle - at)))
            to = i;
    value = turn(rays[to].angle - rays[from].angle);
    // The points are rewritten in place, so the originals are copied first. In the case above the
    // second line comes out first, and the first line follows with its ends swapped.
    const TsGePoint3d in[4] = {p[0], p[1], p[2], p[3]};
    int k = 0;
    for (const Ray* r : {&rays[from], &rays[to]}) {
        const TsGePoint3d& s = in[2 * r->line];
        const TsGePoint3d& e = in[2 * r->line + 1];
        p[k++] = r->forward ? s : e;
        p[k++] = r->forward ? e : s;
    }
    return true;
}
} // namespace

Fw::Status extractAngleDimInfo(const ResBufList& data, const TsGeMatrix3d& m, int mode, TsGePoint3d pts[6],
                               FwDimAngleType& type, double& value)
{
    const TsResBufItem* measured = data.find(42);
    TsGePoint3d read[6];
    // The codes are ordered so that read[0] to read[3] hold the two lines and read[4] the arc
    // point, the layout angleQuadrant expects.
    if ((mode != 0 && mode != 1) || dimensionTypeOf(data) != kTwoLineAngular || measured == nullptr ||
        !std::isfinite(measured->asReal()) || !points(data, m, {13, 14, 15, 10, 16, 11}, read))
        return Fw::eGenericError;
    // An angle does not change with a rigid mapping: the host's own measurement.
    double angle = measured->asReal();
    // Mode 1 replaces the stored angle and reorders the buffer; pts is filled only afterwards, so
    // a failure leaves it alone.
    if (mode == 1 && !angleQuadrant(read, angle))
        return Fw::eGenericError;
    for (int i = 0; i < 6; ++i)
        pts[i] = read[i];
    type = kFwAngleMeasured;
    value = angle;
    return Fw::eOk;
}

ResBufList dimensionDataOf(const TsDbDimension& dimension)
{
    TsDbDxfFiler filer(TsDb::kBagFiler, nullptr);
    ResBufList data;
    if (dimension.dxfOutFields(&filer) == Tsrn::eOk)
        data.items() = filer.items();
    return data;
}

Fw::Status extractOrdinateDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[4], double& value)
{
    const int type = dimensionTypeOf(data);
    // Masking with 7 drops the X flag for the type test (70 & 7 is 6); the unmasked type still
    // carries it for choosing the axis below.
    if (type < 0 || (type & 7) != kOrdinate || !points(data, m, {10, 13, 14, 11}, pts))
        return Fw::eGenericError;
    value = (type & 64) ? std::fabs(pts[1].x - pts[0].x) : std::fabs(pts[1].y - pts[0].y);
    return Fw::eOk;
}

Fw::Status measureHostDimension(const TsGeMatrix3d& m, double& value, int kind, const ResBufList& data,
                                const TsGeVector3d& across)
{
    // Sized for the angle reader, which writes the most points; they are dropped here and only the
    // value is kept.
    TsGePoint3d pts[6];
    double measured = 0;
    Fw::Status st = Fw::eGenericError;
    switch (kind) {
    case 1:
        st = extractHorizontalDimInfo(data, m, pts, measured);
        break;
    case 2:
        st = extractVerticalDimInfo(data, m, pts, measured);
        break;
    case 3:
        st = extractParallelDimInfo(data, m, across, pts, measured);
        break;
    case 4:
    case 8:
    case 10:
        st = extractDistanceDimInfo(data, m, pts, measured);
        break;
    case 5:
        st = extractRadialDimInfo(data, m, pts, measured);
        break;
    case 6:
        st = extractDiameterDimInfo(data, m, pts, measured);
        break;
    case 7: {
        FwDimAngleType type = kFwAngleMeasured;
        st = extractAngleDimInfo(data, m, 0, pts, type, measured);
        measured *= 57.29577951308232;
        break;
    }
    case 9:
        st = extractOrdinateDimInfo(data, m, pts, measured);
        break;
    default:
        break;
    }
    if (st == Fw::eOk)
        value = measured;
    return st;
}

Fw::Status measureHostDimension(const TsGeMatrix3d& m, double& value, int kind, const TdsName& dimension,
                                const TsGeVector3d& across)
{
    return measureHostDimension(m, value, kind, ResBufList(dimension), across);
}
