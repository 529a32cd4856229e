/*
 * Computes, draws and updates the line that marks a radial section in its parent view.
 * makeRadialSymbol grows the parent's sheet box, has radialSymbolLine run a line through the given
 * point out to that box, and then either creates a polyline in paper space or rewrites the
 * existing one. The entity functions work on any list of points and do not depend on the radial
 * case. The section reaches this code through the symbol maker that installRadialSymbolHook sets.
 */
#include "drawing/sections/FwRadialSymbol.h"

#include "drawing/sections/FwOffsetSymbol.h"
#include "profile/TsFwRadialSection.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewExtents.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsme/DbRef.h>

#include <cmath>
#include <limits>

namespace {

bool usable(const std::vector<TsGePoint3d>& points)
{
    // Fewer than two points make no line, and the upper bound keeps a runaway list out of the
    // drawing. z is not tested below because fill drops it.
    if (points.size() < 2 || points.size() > 100000)
        return false;
    for (const TsGePoint3d& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

void fill(TsDbPolyline& pl, const std::vector<TsGePoint3d>& points)
{
    // Emptied first, so that an update with fewer points leaves no old vertices behind.
    pl.reset(false, 0);
    for (unsigned i = 0; i < points.size(); ++i)
        pl.addVertexAt(i, TsGePoint2d(points[i].x, points[i].y));
}

} // namespace

namespace FwSections {

TsDbObjectId makeSectionSymbolEntity(TsDbDatabase* database, const std::vector<TsGePoint3d>& points,
                                     const std::string&, double)
{
    if (database == nullptr || !usable(points))
        return TsDbObjectId();
    auto* pl = new TsDbPolyline;
    fill(*pl, points);
    TsDbBlockTableRecord* ps = nullptr;
    if (tsdbOpenObject(ps, database->paperSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        delete pl;
        return TsDbObjectId();
    }
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = ps->appendEntityObject(id, pl);
    ps->close();
    // Until the append succeeds the polyline belongs to this function and must be deleted;
    // afterwards the database owns it and it is only closed.
    if (es != Tsrn::eOk) {
        delete pl;
        return TsDbObjectId();
    }
    pl->close();
    return id;
}

bool resetSectionSymbolPoints(const TsDbObjectId& symbol, const std::vector<TsGePoint3d>& points)
{
    if (!usable(points))
        return false;
    DbRef<TsDbPolyline> pl(symbol, TsDb::kForWrite);
    if (!pl.isOpen())
        return false;
    // Rewriting the vertices in place keeps the entity's id, so the section's reference to its
    // symbol stays valid.
    fill(*pl.get(), points);
    return true;
}

std::vector<TsGePoint3d> sectionSymbolPoints(const TsDbObjectId& symbol)
{
    std::vector<TsGePoint3d> out;
    DbRef<TsDbPolyline> pl(symbol, TsDb::kForRead);
    if (!pl.isOpen())
        return out;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
        TsGePoint2d q;
        // A vertex that cannot be read is left out, so the result may be shorter than the
        // polyline; callers must check its size.
        if (pl->getPointAt(i, q) == Tsrn::eOk)
            out.emplace_back(q.x, q.y, 0);
    }
    return out;
}

int radialQuadrant(double t)
{
    constexpr double kPi = 3.14159265358979323846;
    if (t > kPi / 2 && t < kPi)
        return 2;
    if (t > kPi && t < 3 * kPi / 2)
        return 3;
    if (t > 3 * kPi / 2 && t < 2 * kPi)
        return 4;
    // Also takes the exact quarter angles. There one component is practically zero and drops out,
    // and the sign of the other cancels in radialSymbolLine, so the ends still land on the box.
    return 1;
}

void radialSymbolLine(const TsGePoint3d& p, double t, const TsGePoint3d& lo, const TsGePoint3d& hi, TsGePoint3d& a,
                      TsGePoint3d& b)
{
    const double c = std::cos(t), s = std::sin(t);
    const double X0 = std::min(lo.x, hi.x), X1 = std::max(lo.x, hi.x);
    const double Y0 = std::min(lo.y, hi.y), Y1 = std::max(lo.y, hi.y);
    // A distance along a component that is no distance: out of the running.
    const auto over = [](double d, double by) {
        // Sine and cosine are never both this small, so the minimum always has one real distance
        // to choose.
        return std::fabs(by) < 1e-6 ? std::numeric_limits<double>::max() : d / by;
    };
    double t1 = 0, t2 = 0;
    // Each case picks the two box sides that an end runs towards, and the nearer one stops it.
    // With p = (0,0), a box from (-10,-5) to (10,5) and an angle of 135 degrees, t1 is the smaller
    // of 7.07 and 14.14, so a = (-5,-5) and b = (5,5).
    switch (radialQuadrant(t)) {
    case 2:
        t1 = std::min(over(Y0 - p.y, c), over(p.x - X0, s));
        t2 = std::min(over(X1 - p.x, s), over(p.y - Y1, c));
        break;
    case 3:
        t1 = std::min(over(Y0 - p.y, c), over(p.x - X1, s));
        t2 = std::min(over(X0 - p.x, s), over(p.y - Y1, c));
        break;
    case 4:
        t1 = std::min(over(Y1 - p.y, c), over(p.x - X1, s));
        t2 = std::min(over(X0 - p.x, s), over(p.y - Y0, c));
        break;
    default:
        t1 = std::min(over(Y1 - p.y, c), over(p.x - X0, s));
        t2 = std::min(over(X1 - p.x, s), over(p.y - Y0, c));
        break;
    }
    a = TsGePoint3d(p.x - t1 * s, p.y + t1 * c, 0);
    b = TsGePoint3d(p.x + t2 * s, p.y - t2 * c, 0);
}

int makeRadialSymbol(TsFwRadialSection& section, bool exists, const TsGePoint3d& p, double angle)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle))
        return 0;
    TsGePoint3d lo, hi;
    TsDbDatabase* db = nullptr;
    {
        DbRef<TsKdDwgView> v(section.getView(), TsDb::kForRead);
        DbRef<TsKdDwgView> parent(v.isOpen() ? v->parentView() : TsDbObjectId(), TsDb::kForRead);
        if (!parent.isOpen() || !tskdViewSheetBox(*parent.get(), lo, hi))
            return 0;
        db = parent->database();
    }
    // A box from (0,0) to (100,80) becomes (-5,-5) to (105,85), so the ends stand clear of the
    // view.
    lo -= TsGeVector3d(kSectionOffset, kSectionOffset, 0);
    hi += TsGeVector3d(kSectionOffset, kSectionOffset, 0);
    TsGePoint3d a, b;
    radialSymbolLine(p, angle, lo, hi, a, b);
    if (exists) {
        if (section.sectionSymbol().isNull())
            return 0;
        std::vector<TsGePoint3d> old = sectionSymbolPoints(section.sectionSymbol());
        if (old.size() < 2)
            return 1;
        const TsGeVector3d z(0, 0, 1);
        const TsGeVector3d nNew = (b - a).crossProduct(z), nOld = (old[1] - old[0]).crossProduct(z);
        std::vector<TsGePoint3d> points{a, b};
        // The lengths are tested first because a line without length has no direction to compare
        // or normalise.
        if (nNew.length() > 1e-12 && nOld.length() > 1e-12 && nNew.isParallelTo(nOld)) {
            // Same direction: the ends slide square to the line onto the line through P.
            const TsGeVector3d k = nOld.normal();
            // Only the part of the distance square to the line is removed, so the ends keep their
            // places along it. An old line from (0,0) to (10,0) with p = (4,3) moves to (0,3) and
            // (10,3).
            points = {old[0] - k * (old[0] - p).dotProduct(k), old[1] - k * (old[1] - p).dotProduct(k)};
        }
        resetSectionSymbolPoints(section.sectionSymbol(), points);
        return 1;
    }
    const TsDbObjectId symbol = makeSectionSymbolEntity(db, {a, b}, section.label(), kSectionOffset);
    // The reference is set only for a symbol that was made, so a failure does not overwrite it
    // with a null id.
    if (!symbol.isNull())
        section.setSectionSymbol(symbol);
    return 1;
}

void installRadialSymbolHook()
{
    static const bool installed = (TsFwRadialSection::setSymbolMaker(&makeRadialSymbol), true);
    (void)installed;
}

} // namespace FwSections
