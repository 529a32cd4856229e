/*
 * Keeps the user coordinate system in the variables UCSORG, UCSXDIR and UCSYDIR and converts
 * points and vectors by it. Readers rebuild the matrix from these variables on each call, so a
 * change shows at once. fwAlignUCSToMatrix3d squares up a matrix and passes it to
 * tsedSetCurrentUCS, which does the storing.
 */
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnSysVars.h>

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cmath>

namespace {
TsGeVector3d vecOf(const char* name)
{
    const TsRnSysVars::Var* v = TsRnSysVars::instance().find(name);
    return v ? TsGeVector3d(v->value.point[0], v->value.point[1], v->value.point[2]) : TsGeVector3d();
}
} // namespace

// The z axis is not stored but rebuilt as x cross y, which has unit length because the setter
// demands perpendicular unit axes.
Tsrn::ErrorStatus tsedGetCurrentUCS(TsGeMatrix3d& mat)
{
    const TsGeVector3d o = vecOf("UCSORG"), x = vecOf("UCSXDIR"), y = vecOf("UCSYDIR");
    mat.setCoordSystem(TsGePoint3d(o.x, o.y, o.z), x, y, x.crossProduct(y));
    return Tsrn::eOk;
}

Tsrn::ErrorStatus tsedSetCurrentUCS(const TsGeMatrix3d& mat)
{
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    mat.getCoordSystem(o, x, y, z);
    const double tol = 1e-9;
    // Scaled or skewed axes are refused, not corrected: an x axis of length 2 gives eInvalidInput
    // and the variables keep their values.
    if (std::fabs(x.length() - 1) > tol || std::fabs(y.length() - 1) > tol || std::fabs(x.dotProduct(y)) > tol)
        return Tsrn::eInvalidInput;
    TsRnSysVars& v = TsRnSysVars::instance();
    // + 0.0 keeps a negative zero out of the variables.
    v.setInternal("UCSORG", TsRnVarValue::ofPoint(o.x + 0.0, o.y + 0.0, o.z + 0.0));
    v.setInternal("UCSXDIR", TsRnVarValue::ofPoint(x.x + 0.0, x.y + 0.0, x.z + 0.0));
    v.setInternal("UCSYDIR", TsRnVarValue::ofPoint(y.x + 0.0, y.y + 0.0, y.z + 0.0));
    return Tsrn::eOk;
}

// Code 0 is the world; 1 and 2 both count as the UCS, so 1 to 2 changes nothing. With the UCS
// origin at 10,0,0 and world axes, world point 12,0,0 becomes 2,0,0, but as a displacement it
// stays 12,0,0.
int tsedTrans(const double* pt, const resbuf* from, const resbuf* to, int disp, double* result)
{
    if (pt == nullptr || from == nullptr || to == nullptr || result == nullptr)
        return TSRT_ERROR;
    auto code = [](const resbuf* r) { return r->restype == TSRT_SHORT ? r->resval.rint : -1; };
    const int f = code(from), t = code(to);
    if (f < 0 || f > 2 || t < 0 || t > 2)
        return TSRT_ERROR;
    TsGeMatrix3d ucs;
    tsedGetCurrentUCS(ucs);
    TsGeMatrix3d m;   // identity
    const bool fromWorld = f == 0, toWorld = t == 0;
    if (fromWorld && !toWorld)
        m = ucs.inverse();
    else if (!fromWorld && toWorld)
        m = ucs;
    if (disp) {
        TsGeVector3d v(pt[0], pt[1], pt[2]);
        v.transformBy(m);
        result[0] = v.x;
        result[1] = v.y;
        result[2] = v.z;
    } else {
        TsGePoint3d p(pt[0], pt[1], pt[2]);
        p.transformBy(m);
        result[0] = p.x;
        result[1] = p.y;
        result[2] = p.z;
    }
    return TSRT_NORM;
}

TsGeMatrix3d fwUCSToMatrix3d()
{
    TsGeMatrix3d ucs;
    tsedGetCurrentUCS(ucs);
    return ucs;
}

namespace {
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

Tsrn::ErrorStatus fwAlignUCSToMatrix3d(const TsGeMatrix3d& mat)
{
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    mat.getCoordSystem(o, x, y, z);
    if (!finite(o.asVector()) || !finite(x) || !finite(y))
        return Tsrn::eInvalidInput;
    const double lx = x.length(), ly = y.length();
    if (lx < 1e-12 || ly < 1e-12)
        return Tsrn::eInvalidInput;
    x = x / lx;
    // Keeps the direction of x and bends y: x 2,0,0 and y 1,1,0 give axes 1,0,0 and 0,1,0. Nearly
    // parallel axes leave z too short and are refused.
    z = x.crossProduct(y / ly);
    const double lz = z.length();
    if (lz < 1e-9)
        return Tsrn::eInvalidInput;
    z = z / lz;
    y = z.crossProduct(x);
    TsGeMatrix3d ucs;
    ucs.setCoordSystem(o, x, y, z);
    return tsedSetCurrentUCS(ucs);
}

bool projectToUcsPlane(const TsGePoint3d& point, const TsGeVector3d& ray, TsGePoint3d& onPlane)
{
    if (!finite(point.asVector()) || !finite(ray))
        return false;
    const TsGeMatrix3d ucs = fwUCSToMatrix3d();
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    ucs.getCoordSystem(o, x, y, z);
    const double length = ray.length();
    if (length < 1e-12)
        return false;
    const TsGeVector3d d = ray / length;
    const double along = d.dotProduct(z);
    if (std::fabs(along) < 1e-10)
        return false;
    // From 1,2,10 along 0,0,-2 in the world UCS, along is -1 and t is 10, giving 1,2,0. A negative
    // t is accepted, so the plane may lie behind the point.
    const double t = (o - point).dotProduct(z) / along;
    onPlane = point + d * t;
    return true;
}
