/*
 * Answers spline queries from a model curve that the record names by id, without keeping a shape
 * of its own. Each query fetches a fresh copy of the curve through modelCurve, so it follows the
 * model as it stands at that moment. The stored matrix, set by initCache or read from file,
 * carries model coordinates into the sketch: points passed in go through its inverse, and results
 * go through the matrix itself. Parameters are those of the model curve and pass unchanged. When
 * no curve is found, queries answer zero values.
 */
#include "sketch/TsFwVirtualSplineDepId.h"

#include "depid/FwArrayInstance.h"
#include "depid/TsFwSplineId.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwVirtualSplineDepId, TsFwVirtualSpline, "TSRNSPLDEPID")

namespace {
position toKernel(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
TsGePoint3d toGe(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }
} // namespace

std::unique_ptr<curve> TsFwVirtualSplineDepId::modelCurve() const
{
    DbRef<TsFwDepId> id(mId.ref().id(), TsDb::kForRead);
    if (!id.isOpen())
        return nullptr;
    // Class equality, not kind-of: a spline id, or exactly a plain curve id.
    if (id->isA() == TsFwSplineId::desc()) {
        const intcurve* spline = nullptr;
        if (static_cast<const TsFwSplineId*>(id.get())->getTarget(spline) != Fw::eOk || spline == nullptr)
            return nullptr;
        // The copy belongs to the caller, so it stays usable after the id is closed on return.
        return std::unique_ptr<curve>(spline->make_copy());
    }
    if (id->isA() == TsFwCurveId::desc()) {
        CURVE* c = nullptr;
        const Fw::Status st = static_cast<const TsFwCurveId*>(id.get())->getTarget(c);
        // Only these two statuses or a null curve refuse here; any other status is accepted as
        // long as a curve came back. The spline branch above is stricter and accepts nothing but
        // eOk.
        if (st == static_cast<Fw::Status>(5000) || st == static_cast<Fw::Status>(5103) || c == nullptr)
            return nullptr;
        return std::unique_ptr<curve>(c->equation().make_copy());
    }
    return nullptr;
}

int TsFwVirtualSplineDepId::initCache(const TsGeMatrix3d& w, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    mMatrix = w;
    return 1;
}

int TsFwVirtualSplineDepId::isBounded() const
{
    const auto c = modelCurve();
    // A periodic curve counts as unbounded, and so does a record whose curve cannot be found.
    return c && !c->periodic() ? 1 : 0;
}

// Only a record without a model curve falls back to being treated as a line.
int TsFwVirtualSplineDepId::treatAsPolyline() const { return modelCurve() ? 0 : 1; }

double TsFwVirtualSplineDepId::startParam() const
{
    const auto c = modelCurve();
    // A range that is not finite has no start to report, so 0 stands in for it, as it does for a
    // missing curve.
    return c && c->param_range().finite() ? c->param_range().start_pt() : 0.0;
}

double TsFwVirtualSplineDepId::endParam() const
{
    const auto c = modelCurve();
    return c && c->param_range().finite() ? c->param_range().end_pt() : 0.0;
}

TsGePoint3d TsFwVirtualSplineDepId::pointAtParam(double t) const
{
    const auto c = modelCurve();
    return c ? mMatrix * toGe(c->eval_position(t)) : TsGePoint3d();
}

double TsFwVirtualSplineDepId::paramAtPoint(const TsGePoint3d& p) const
{
    const auto c = modelCurve();
    return c ? c->param(toKernel(mMatrix.inverse() * p)) : 0.0;
}

TsGePoint3d TsFwVirtualSplineDepId::project(const TsGePoint3d& p) const
{
    const auto c = modelCurve();
    if (!c)
        return TsGePoint3d();
    position foot;
    c->point_perp(toKernel(mMatrix.inverse() * p), foot);
    return mMatrix * toGe(foot);
}

TsGeVector3d TsFwVirtualSplineDepId::firstDeriv(double t) const
{
    const auto c = modelCurve();
    if (!c)
        return TsGeVector3d(0, 0, 0);
    position p;
    vector d1;
    c->eval(t, p, &d1);
    // The derivative is converted as a vector, not as a point, because a direction must not pick
    // up the matrix's translation.
    return mMatrix * toGe(d1);
}

TsGeVector3d TsFwVirtualSplineDepId::secondDeriv(double t) const
{
    const auto c = modelCurve();
    if (!c)
        return TsGeVector3d(0, 0, 0);
    position p;
    vector d1, d2;
    c->eval(t, p, &d1, &d2);
    return mMatrix * toGe(d2);
}

curve* TsFwVirtualSplineDepId::pMakeAcisCurve() const
{
    auto c = modelCurve();
    if (!c)
        return nullptr;
    *c *= FwDepId::kernelTransf(mMatrix);
    const double s = c->param_range().finite() ? c->param_range().start_pt() : 0.0;
    // The height is measured after the matrix has been applied, so it is a height in sketch
    // coordinates. If the start lies at z 2.5, the whole curve shifts by -2.5. Only the start is
    // sure to land on z 0; a curve that is tilted or not flat keeps its height differences.
    // Offsets within resabs are left alone.
    const double z = c->eval_position(s).z();
    if (std::fabs(z) > resabs)
        *c *= translate_transf(vector(0, 0, -z));
    // Ownership passes to the caller here.
    return c.release();
}

int TsFwVirtualSplineDepId::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualSpline::replicateVirtualGeometry(resolver, source);
    return replicateId(resolver, source);
}

Tsrn::ErrorStatus TsFwVirtualSplineDepId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepIdBound<TsFwVirtualSpline>::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // The sixteen entries follow the base fields row by row, and dwgInFields relies on that order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(mMatrix.entry[r][c]);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualSplineDepId::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDepIdBound<TsFwVirtualSpline>::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // The entries go into a local matrix first, so a failed read or an entry that is not finite
    // leaves mMatrix as it was. One bad entry would otherwise spread into the points and
    // derivatives computed through the matrix.
    TsGeMatrix3d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->readDouble(&m.entry[r][c]);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c]))
                return Tsrn::eBadDwgFile;
    mMatrix = m;
    return Tsrn::eOk;
}
