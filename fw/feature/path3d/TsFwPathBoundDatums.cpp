/*
 * Places a work plane and a work point by asking the path for its start, and for the plane its
 * start tangent, each time the geometry is wanted. Both classes share the helpers that open the
 * path, file the reference to it and redirect it in a copy. Compute runs the base class first and
 * then fails if no geometry can be had. The plane also files its position, so that it has one
 * after loading; reading must follow the order of writing exactly.
 */
#include "feature/path3d/TsFwPathBoundDatums.h"

#include "app/TsFwAppl.h"
#include "feature/path3d/TsFwPath3dFeat.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwDatumPlanePath3dNormal, TsFwDatumPlane, "FWDATUMPLANEPATH3DNORMAL")
FW_DEFINE_DATABASE(TsFwDatumPointPath3dStart, TsFwDatumPoint, "FWDATUMPOINTPATH3DSTART")

namespace {
constexpr unsigned kWorkPointName = 1920;
constexpr unsigned kWorkPlaneName = 1921;

// Either output may be null and is then not asked for: the plane wants both, the point only the
// start. The start is fetched first, so after a false result it may already be overwritten and
// must not be used.
bool pathStart(const DbRef<TsFwPath3dFeat>& ref, position* start, unit_vector* tangent)
{
    DbRef<TsFwPath3dFeat> path(ref.id(), TsDb::kForRead);
    if (!path.isOpen())
        return false;
    if (start != nullptr && path->getPathStart(*start) != Fw::eOk)
        return false;
    return tangent == nullptr || path->getPathStartTangentVector(*tangent) == Fw::eOk;
}

// Only file and undo records carry the path; other filers get nothing, and a copy receives its
// path from replicateFrom. readPath must test the same two kinds, or reading would fall out of
// step with the record.
Tsrn::ErrorStatus writePath(TsDbDwgFiler* filer, const DbRef<TsFwPath3dFeat>& path)
{
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        path.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus readPath(TsDbDwgFiler* filer, DbRef<TsFwPath3dFeat>& path)
{
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        path.dwgInFields(filer);
    return filer->filerStatus();
}

// The copy's path is the copy of the source's path; 1000 without one.
template <class T>
int replicatePath(T& self, const TsFwFeature& source, DGrNodeResolveDb* resolver, DbRef<TsFwPath3dFeat>& path)
{
    // A source of another class has no path to follow and ends in 1000, as does a path the
    // resolver has no new node for. In both cases the copy's path is left unset by this call.
    const auto* from = T::cast(&source);
    if (from == nullptr)
        return 1000;
    const TsDbObjectId made = resolver->refNewNode(DbRef<TsMeDGrNode>(from->rPath().id()), 0).id();
    if (made.isNull())
        return 1000;
    (void)self;
    path.setId(made);
    return 0;
}
} // namespace

// --- the work plane ---------------------------------------------------------------------

TsFwDatumPlanePath3dNormal::TsFwDatumPlanePath3dNormal(const DbRef__TsFwPart& part, const DbRef<TsFwPath3dFeat>& path,
                                                       int flag1, int)
    : TsFwDatumPlane(part, 0, true), mPath(path)
{
    if (flag1 != 0)
        setFlagBitOn(kFlagged);
}

// Fails without touching out when the path cannot be opened or lacks a start or a tangent.
bool TsFwDatumPlanePath3dNormal::placedPlane(plane& out) const
{
    position start;
    unit_vector tangent;
    if (!pathStart(mPath, &start, &tangent))
        return false;
    out = plane(start, tangent);
    return true;
}

TsMeDBString TsFwDatumPlanePath3dNormal::userName() const { return TsFwAppl::getMessage(kWorkPlaneName); }

Fw::Status TsFwDatumPlanePath3dNormal::compute(const TsFwComputeContext& context)
{
    if (Fw::Status st = TsFwDatumPlane::compute(context); st != Fw::eOk)
        return st;
    // The plane itself is thrown away; only whether there is one decides the result.
    plane p;
    return getPlane(p) ? Fw::eOk : Fw::eGenericError;
}

Tsrn::ErrorStatus TsFwDatumPlanePath3dNormal::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwDatumPlane::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // An undo record ends here, after the path; the placed plane goes to files only.
    if (const Tsrn::ErrorStatus es = writePath(filer, mPath); es != Tsrn::eOk || filer->filerType() != TsDb::kFileFiler)
        return es;
    // The plane where the file puts it: a sketch on it follows an edit of the path
    // made after the drawing is opened, before its first update.
    plane p;
    // The flag tells the reader whether six numbers follow: root point x, y, z, then normal x, y,
    // z. A path without a start or tangent writes false and no numbers, and filing still succeeds.
    const bool known = placedPlane(p);
    filer->writeBool(known);
    if (known)
        for (double d :
             {p.root_point.x(), p.root_point.y(), p.root_point.z(), p.normal.x(), p.normal.y(), p.normal.z()})
            filer->writeDouble(d);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumPlanePath3dNormal::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwDatumPlane::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    if (const Tsrn::ErrorStatus es = readPath(filer, mPath); es != Tsrn::eOk || filer->filerType() != TsDb::kFileFiler)
        return es;
    // Older records end at the path.
    if (filer->atEnd())
        return Tsrn::eOk;
    bool known = false;
    filer->readBool(&known);
    if (!known)
        return filer->filerStatus();
    double v[6] = {};
    for (double& d : v)
        filer->readDouble(&d);
    // The status is checked before the numbers are used, since a record cut short would leave some
    // of them at zero.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    const vector n(v[3], v[4], v[5]);
    // A normal of zero length, or with a NaN in it, fails this test. An infinite component would
    // pass it, so each of the six numbers is also tested for being finite.
    bool good = n.len() > 0.0;
    for (double d : v)
        good = good && std::isfinite(d);
    if (!good) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return filer->filerStatus();
    }
    keepLoadedPlane(plane(position(v[0], v[1], v[2]), normalise(n)));
    return Tsrn::eOk;
}

// The base class goes first and its failure is returned as it is. The path is then switched to the
// copied one, so the new plane does not follow the path of the source.
int TsFwDatumPlanePath3dNormal::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwDatumPlane::replicateFrom(source, resolver); st != 0)
        return st;
    return replicatePath(*this, source, resolver, mPath);
}

// --- the work point ---------------------------------------------------------------------

TsFwDatumPointPath3dStart::TsFwDatumPointPath3dStart(const DbRef__TsFwPart& part, const DbRef<TsFwPath3dFeat>& path,
                                                     int flag1, int)
    : TsFwDatumPoint(part, 0, true), mPath(path)
{
    if (flag1 != 0)
        setFlagBitOn(TsFwDatumPlanePath3dNormal::kFlagged);
}

// No tangent is asked for, so the point can be placed on a path that has a start but no start
// tangent.
bool TsFwDatumPointPath3dStart::placedPoint(position& out) const { return pathStart(mPath, &out, nullptr); }

TsMeDBString TsFwDatumPointPath3dStart::userName() const { return TsFwAppl::getMessage(kWorkPointName); }

Fw::Status TsFwDatumPointPath3dStart::compute(const TsFwComputeContext& context)
{
    if (Fw::Status st = TsFwDatumPoint::compute(context); st != Fw::eOk)
        return st;
    position p;
    return getPoint(p) ? Fw::eOk : Fw::eGenericError;
}

// Unlike the plane's record, this one ends at the path in files too; no position is stored.
Tsrn::ErrorStatus TsFwDatumPointPath3dStart::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwDatumPoint::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    return writePath(filer, mPath);
}

Tsrn::ErrorStatus TsFwDatumPointPath3dStart::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwDatumPoint::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readPath(filer, mPath);
}

int TsFwDatumPointPath3dStart::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwDatumPoint::replicateFrom(source, resolver); st != 0)
        return st;
    return replicatePath(*this, source, resolver, mPath);
}
