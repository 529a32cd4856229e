/*
 * Finds the plane of one curve or of several, whether they come as pointers, names or a selection.
 * The name and selection forms resolve and open the curves, pass them to the pointer forms where
 * the geometry is done, and close them again. For several curves a candidate plane is taken from a
 * planar curve, or else spanned from end points, and each curve is then tested against it with
 * isOnPlane. Lines are handled apart throughout, because a line fixes no single plane.
 */
#include "acisutil/KLVXCurveUtils.h"

#include <gkr/tolerances.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/entities/TsDbCurve.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGePlane.h>
#include <tsge/TsGeTol.h>
#include <tsme/SelectionSet.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Curves opened by name, closed when the holder goes.
struct OpenCurves {
    // Pointers to const, so that the vector can go straight to the getPlane overload for curves;
    // close() is not const, hence the cast in the destructor.
    std::vector<const TsDbCurve*> curves;
    ~OpenCurves()
    {
        for (const TsDbCurve* c : curves)
            const_cast<TsDbCurve*>(c)->close();
    }
};

// The result is a true distance only for a normal of length 1: with origin z 3, point z 5 and
// normal (0,0,1) it is 2, but with (0,0,2) it would be 4.
double signedDistance(const TsGePoint3d& p, const TsGePoint3d& origin, const TsGeVector3d& unitNormal)
{
    return (p - origin).dotProduct(unitNormal);
}

} // namespace

TsDbCurve* KLVXCurveUtils::getCurve(const TdsName name)
{
    if (!name || tdsNameNull(name))
        return nullptr;
    TsDbObjectId id;
    if (tsdbGetObjectId(id, name) != Tsrn::eOk)
        return nullptr;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    if (TsDbCurve* curve = TsDbCurve::cast(obj))
        return curve;
    // The object did open but is no curve. The caller gets null and could not close it, so it is
    // closed here.
    obj->close();
    return nullptr;
}

bool KLVXCurveUtils::isPlanar(const TsDbCurve* curve) { return curve && curve->isPlanar(); }

bool KLVXCurveUtils::isPlanar(const TdsName name)
{
    TsDbCurve* curve = getCurve(name);
    if (!curve)
        return false;
    const bool planar = isPlanar(curve);
    curve->close();
    return planar;
}

int KLVXCurveUtils::getPlane(const TsDbCurve* curve, TsGePoint3d& point, TsGeVector3d& normal)
{
    if (!curve)
        return TsDb::kNonPlanar;
    // Tested before isPlanar(), so that a line answers linear without a plane being asked of it.
    if (TsDbLine::cast(curve))
        return TsDb::kLinear;
    if (!curve->isPlanar())
        return TsDb::kNonPlanar;
    TsGePlane plane;
    TsDb::Planarity planarity = TsDb::kNonPlanar;
    if (curve->getPlane(plane, planarity) != Tsrn::eOk)
        return TsDb::kNonPlanar;
    point = plane.pointOnPlane();
    normal = plane.normal();
    return planarity;
}

int KLVXCurveUtils::getPlane(const TdsName name, TsGePoint3d& point, TsGeVector3d& normal)
{
    TsDbCurve* curve = getCurve(name);
    if (!curve)
        return TsDb::kNonPlanar;
    const int result = getPlane(curve, point, normal);
    curve->close();
    return result;
}

bool KLVXCurveUtils::isOnPlane(const TsDbCurve* curve, const TsGePoint3d& point, const TsGeVector3d& normal)
{
    // A normal this short gives no direction, and normalising it below would be meaningless.
    if (!curve || normal.length() <= resnor)
        return false;
    const TsGeVector3d unit = normal.normal();
    // getPlane gives no point or normal for a line, so the line is tested by its ends: when both
    // lie within resabs of the plane, so does everything between them.
    if (TsDbLine::cast(curve)) {
        TsGePoint3d s, e;
        curve->getStartPoint(s);
        curve->getEndPoint(e);
        return std::fabs(signedDistance(s, point, unit)) < resabs && std::fabs(signedDistance(e, point, unit)) < resabs;
    }
    TsGePoint3d p;
    TsGeVector3d n;
    if (getPlane(curve, p, n) == TsDb::kNonPlanar)
        return false;
    return TsGePlane(p, n).isCoplanarTo(TsGePlane(point, normal), TsGeTol(resabs, resnor));
}

bool KLVXCurveUtils::isOnPlane(const TdsName name, const TsGePoint3d& point, const TsGeVector3d& normal)
{
    TsDbCurve* curve = getCurve(name);
    if (!curve)
        return false;
    const bool on = isOnPlane(curve, point, normal);
    curve->close();
    return on;
}

int KLVXCurveUtils::getPlane(const std::vector<const TsDbCurve*>& curves, TsGePoint3d& point, TsGeVector3d& normal)
{
    if (curves.empty())
        return TsDb::kNonPlanar;
    // A single curve keeps its own answer, so a lone line gives linear here and not non-planar.
    if (curves.size() == 1)
        return getPlane(curves[0], point, normal);

    // The first curve that answers kPlanar supplies the candidate. Lines are passed over here but
    // are still checked against it at the end.
    TsGePoint3d candPoint;
    TsGeVector3d candNormal;
    bool found = false;
    for (const TsDbCurve* c : curves) {
        TsGePoint3d p;
        TsGeVector3d n;
        if (getPlane(c, p, n) == TsDb::kPlanar) {
            candPoint = p;
            candNormal = n;
            found = true;
            break;
        }
    }
    int remembered = TsDb::kNonPlanar;
    if (!found) {
        // No curve has a plane of its own: span one from the first curve's
        // chord and a point of another curve off it.
        TsGePoint3d s, e;
        curves[0]->getStartPoint(s);
        curves[0]->getEndPoint(e);
        const TsGeVector3d v = e - s;
        for (std::size_t i = 1; i < curves.size() && !found; ++i) {
            TsGePoint3d b, c;
            curves[i]->getStartPoint(b);
            curves[i]->getEndPoint(c);
            // Both ends are tried because one may lie on the chord. With a chord from (0,0,0) to
            // (10,0,0) and a second line from (0,0,0) to (0,5,0), nb is zero and nc is (0,0,50),
            // which gives the plane z = 0.
            const TsGeVector3d nb = v.crossProduct(b - s), nc = v.crossProduct(c - s);
            if (nb.length() > resabs) {
                candNormal = nb;
                found = true;
            } else if (nc.length() > resabs) {
                candNormal = nc;
                found = true;
            } else {
                remembered = TsDb::kLinear;
            }
        }
        if (!found)
            return remembered;
        // The start of the first chord lies on any plane spanned from that chord, so it can serve
        // as the plane's point.
        candPoint = s;
    }
    for (const TsDbCurve* c : curves)
        if (!isOnPlane(c, candPoint, candNormal))
            return remembered;
    // The outputs are written only after every curve has passed, so a failed check leaves the
    // caller's values alone.
    point = candPoint;
    normal = candNormal;
    return TsDb::kPlanar;
}

int KLVXCurveUtils::getPlane(const TdsName* names, int count, TsGePoint3d& point, TsGeVector3d& normal)
{
    if (!names || count <= 0)
        return TsDb::kNonPlanar;
    if (count < 2)
        return getPlane(names[0], point, normal);
    // The holder closes the curves opened so far on every way out, including the early return for
    // a name that gives no curve.
    OpenCurves open;
    for (int i = 0; i < count; ++i) {
        TsDbCurve* c = getCurve(names[i]);
        if (!c)
            return TsDb::kNonPlanar; // a name that gives no curve: no plane can be said
        open.curves.push_back(c);
    }
    return getPlane(open.curves, point, normal);
}

int KLVXCurveUtils::getPlane(const SelectionSet& set, TsGePoint3d& point, TsGeVector3d& normal)
{
    std::vector<std::array<std::intptr_t, 2>> kept;
    const long n = set.length();
    for (long i = 0; i < n; ++i) {
        std::array<std::intptr_t, 2> name{};
        TsDbObjectId id;
        if (!set.name(i, name.data()) || tsdbGetObjectId(id, name.data()) != Tsrn::eOk)
            continue;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        // The object is opened only to learn its kind and closed at once; the curves that remain
        // are opened again by name in the overload called below.
        const bool dimension = TsDbDimension::cast(obj) != nullptr;
        obj->close();
        if (!dimension)
            kept.push_back(name);
    }
    if (kept.empty())
        return TsDb::kNonPlanar;
    std::vector<TdsName> names(kept.size());
    // Copied element by element with tdsNameSet into the TdsName form that the array overload
    // takes.
    for (std::size_t i = 0; i < kept.size(); ++i)
        tdsNameSet(kept[i].data(), names[i]);
    return getPlane(names.data(), static_cast<int>(names.size()), point, normal);
}
