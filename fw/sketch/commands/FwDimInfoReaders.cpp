#include "sketch/commands/FwDimInfoReaders.h"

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
    return static_cast<int>(item->asInt()) & ~32;
}

Fw::Status extractHorizontalDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value)
{
    if (!linear(data, m, pts))
        return Fw::eGenericError;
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
    if (!(length > 1e-12) || !std::isfinite(length))
        return Fw::eGenericError;
    TsGePoint3d read[3];
    if (!linear(data, m, read))
        return Fw::eGenericError;
    for (int i = 0; i < 3; ++i)
        pts[i] = read[i];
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

Fw::Status extractAngleDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[6], double& value)
{
    const TsResBufItem* measured = data.find(42);
    if (dimensionTypeOf(data) != kTwoLineAngular || measured == nullptr || !std::isfinite(measured->asReal()) ||
        !points(data, m, {13, 14, 15, 10, 16, 11}, pts))
        return Fw::eGenericError;
    // An angle does not change with a rigid mapping: the host's own measurement.
    value = measured->asReal();
    return Fw::eOk;
}

Fw::Status extractOrdinateDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[4], double& value)
{
    const int type = dimensionTypeOf(data);
    if (type < 0 || (type & 7) != kOrdinate || !points(data, m, {10, 13, 14, 11}, pts))
        return Fw::eGenericError;
    value = (type & 64) ? std::fabs(pts[1].x - pts[0].x) : std::fabs(pts[1].y - pts[0].y);
    return Fw::eOk;
}
