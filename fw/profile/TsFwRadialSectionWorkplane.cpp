/*
 * Derives the radial section's plane from a work plane of the part each time it is asked, so the
 * section follows the plane when it moves. planeNow reads the plane in model space; normalFor
 * turns its normal toward the viewer, and wireIn lays a line in the plane, long enough to span the
 * parent view. The stored normal of the base class is the fallback when the plane cannot be read.
 */
#include "profile/TsFwRadialSectionWorkplane.h"

#include "feature/work/TsFwDatumPlane.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewExtents.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_DATABASE(TsFwRadialSectionWorkplane, TsFwRadialSection, "KV_RADSECTIONWORKPLANE")

namespace {

bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Returns null for ends that are not finite or closer than 1e-9; otherwise the caller owns the
// wire.
BODY* lineWire(const TsGePoint3d& a, const TsGePoint3d& b)
{
    if (!finite(a) || !finite(b) || a.distanceTo(b) < 1e-9)
        return nullptr;
    const position p[2] = {position(a.x, a.y, a.z), position(b.x, b.y, b.z)};
    BODY* wire = nullptr;
    return api_make_wire(nullptr, 2, p, wire).ok() ? wire : nullptr;
}

// Half the base view's line when the view gives no size of its own.
constexpr double kBaseHalfLength = 9999.0;

} // namespace

namespace FwProfile {

// Runs the line through q at right angles to the normal's angle a. r is the distance to the box's
// farthest corner, so the line spans the box at any angle, even with q outside. Example: q =
// (0,0), box (-3,-4) to (3,4), a = 0 give r = 5 and a line from (0,-5) to (0,5).
void radialLineInBox(const TsGePoint3d& q, double a, const TsGePoint3d& lo, const TsGePoint3d& hi, TsGePoint3d& s,
                     TsGePoint3d& e)
{
    const double dx = std::max(std::fabs(q.x - lo.x), std::fabs(hi.x - q.x));
    const double dy = std::max(std::fabs(q.y - lo.y), std::fabs(hi.y - q.y));
    const double r = std::sqrt(dx * dx + dy * dy);
    s = TsGePoint3d(q.x + r * std::sin(a), q.y - r * std::cos(a), q.z);
    e = TsGePoint3d(q.x - r * std::sin(a), q.y + r * std::cos(a), q.z);
}

} // namespace FwProfile

bool TsFwRadialSectionWorkplane::planeNow(TsGePoint3d& point, TsGeVector3d& normal) const
{
    DbRef<TsFwDatumPlane> wp(mPlane, TsDb::kForRead);
    plane p;
    if (!wp.isOpen() || !wp->getPlane(p))
        return false;
    // A copy is updated, so this const method leaves the filed instance unchanged. The normal
    // returned may not be of unit length; callers normalise it.
    TsFwPartInstance instance = partInstance();
    instance.updateTransform();
    TsGeMatrix3d m;
    instance.transform(m, 1);
    point = m * TsGePoint3d(p.root_point.x(), p.root_point.y(), p.root_point.z());
    normal = m * TsGeVector3d(p.normal.x(), p.normal.y(), p.normal.z());
    return finite(point) && finite(normal) && normal.length() > 1e-12;
}

TsGeVector3d TsFwRadialSectionWorkplane::normalFor(const TsGeVector3d& viewZ) const
{
    TsGePoint3d at;
    TsGeVector3d n;
    if (!planeNow(at, n))
        return sectionNormal();
    n = n.normal();
    // Toward the section view's viewer.
    if (n.dotProduct(viewZ) < 0)
        n = -n;
    return n;
}

void TsFwRadialSectionWorkplane::updateSectionNormal()
{
    // A section open only for read keeps its old stored normal, which does no harm to
    // currentNormal, as that reads the plane again.
    if (!isWriteEnabled())
        return;
    const TsGeVector3d n = currentNormal();
    // Writes only on a real change, which spares the section a needless modification.
    if (!n.isEqualTo(sectionNormal()))
        setSectionNormal(n);
}

BODY* TsFwRadialSectionWorkplane::getCutLineWireBody() const
{
    DbRef<TsKdDwgView> v(getView(), TsDb::kForRead);
    return v.isOpen() ? wireIn(*v.get()) : nullptr;
}

BODY* TsFwRadialSectionWorkplane::wireIn(const TsKdDwgView& view) const
{
    TsGePoint3d root;
    TsGeVector3d n;
    if (!planeNow(root, n))
        return nullptr;
    n = n.normal();
    const TsGePoint3d ref = view.modelReference();
    // The view's reference point dropped onto the plane: ref = (0,0,5), root = (0,0,2), n =
    // (0,0,1) give q = (0,0,2). This keeps the line near the view's content, however far off the
    // plane's root lies.
    const TsGePoint3d q = ref - n * (ref - root).dotProduct(n);
    if (TsKdBaseView::cast(&view) != nullptr) {
        // Along the plane's first in-plane axis.
        TsGeVector3d u = n.crossProduct(std::fabs(n.x) < 0.9 ? TsGeVector3d(1, 0, 0) : TsGeVector3d(0, 1, 0));
        u = u.normal();
        return lineWire(q - u * kBaseHalfLength, q + u * kBaseHalfLength);
    }
    DbRef<TsKdDwgView> parent(view.parentView(), TsDb::kForRead);
    if (!parent.isOpen())
        return nullptr;
    TsGeVector3d x, z;
    parent->getXZDirections(x, z);
    const TsGeVector3d y = z.crossProduct(x);
    // The normal's angle from the parent's X, negative when it points against Y: n = -y gives
    // -pi/2 and so a line along X.
    double a = std::acos(std::clamp(x.normal().dotProduct(n), -1.0, 1.0));
    if (n.dotProduct(y) < 0)
        a = -a;
    TsGePoint3d lo, hi;
    if (!tskdViewSheetBox(*parent.get(), lo, hi))
        return nullptr;
    const TsGePoint3d qp = parent->modelToPaper(q);
    TsGePoint3d s, e;
    FwProfile::radialLineInBox(qp, a, lo, hi, s, e);
    // Back at the depth of Q along the parent's direction.
    const TsGeVector3d d = parent->viewDirection().normal();
    TsGePoint3d ms = parent->paperToModel(s), me = parent->paperToModel(e);
    // A point taken back from the sheet has no depth of its own. Sliding it along the viewing
    // direction to q's depth keeps its place on the sheet and makes both ends level with q.
    ms += d * (q - ms).dotProduct(d);
    me += d * (q - me).dotProduct(d);
    return lineWire(ms, me);
}

Tsrn::ErrorStatus TsFwRadialSectionWorkplane::cloneCutInto(TsFwRadialSection& clone, TsDbIdMapping&) const
{
    // The work plane is the part's: the clone cuts along the same one.
    if (auto* copy = dynamic_cast<TsFwRadialSectionWorkplane*>(&clone))
        copy->mPlane = mPlane;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwRadialSectionWorkplane::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwRadialSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mPlane);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRadialSectionWorkplane::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwRadialSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId p;
    filer->readSoftPointerId(&p);
    // Replaced only after a good read, so a failing filer leaves the former plane in place.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mPlane = TsDbObjectId(p);
    return Tsrn::eOk;
}
