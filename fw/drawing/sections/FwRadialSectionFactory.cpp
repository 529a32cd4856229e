#include "drawing/sections/FwRadialSectionFactory.h"

#include "drawing/sections/FwRadialSymbol.h"
#include "drawing/sections/FwSectionFactories.h"
#include "part/TsFwBase.h"
#include "profile/FwSectionLink.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwRadialSectionCutLine.h"
#include "profile/TsFwRadialSectionWorkplane.h"
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>

#include <cmath>

namespace {

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

namespace FwSections {

void installRadialFactory()
{
    static TsFwRadialSectionFactory radial;
    static const bool installed = (radial.registerMe(), installRadialSymbolHook(), true);
    (void)installed;
}

bool cutLinePlane(const TsDbObjectId& cutLine, const TsFwPartInstance& instance, const TsGeVector3d& along,
                  TsGePoint3d& point, TsGeVector3d& normal)
{
    FwProfile::SectionLink link;
    link.profile = cutLine;
    link.instance = instance;
    BODY* wire = link.modelWire();
    const std::vector<TsGePoint3d> points = tskdWirePoints(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    if (points.size() < 2 || !finite(points[0]) || !finite(points[1]) || points[0].distanceTo(points[1]) < 1e-9 ||
        along.length() < 1e-12)
        return false;
    const TsGeVector3d n = (points[1] - points[0]).normal().crossProduct(along.normal());
    if (n.length() < 1e-6)
        return false;
    point = points[0];
    normal = n.normal();
    return true;
}

} // namespace FwSections

bool TsFwRadialSectionFactory::setCentre(const TsGePoint3d* centre)
{
    if (centre != nullptr && !finite(*centre))
        return false;
    mHasCentre = centre != nullptr;
    mCentre = centre != nullptr ? *centre : TsGePoint3d();
    return true;
}

TsDbObjectId TsFwRadialSectionFactory::makeSection(const TsDbObjectId& view,
                                                   const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                                                   const std::vector<TsDbObjectId>* path, bool)
{
    mRefusal.clear();
    const auto refuse = [&](const char* why) {
        mRefusal = why;
        return TsDbObjectId();
    };
    if (cuttingEnts.empty() || cuttingEnts.front().isNull())
        return refuse("no cut line or work plane was given");
    TsGeVector3d z, along;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        if (!v.isOpen())
            return refuse("the view does not open");
        z = v->getZDirection().normal();
        along = v->viewDirection();
        DbRef<TsKdDwgView> parent(v->parentView(), TsDb::kForRead);
        if (parent.isOpen())
            along = parent->viewDirection();
    }
    const TsDbObjectId cut = cuttingEnts.front();
    const bool isCutLine = DbRef<TsFwCutLine>(cut, TsDb::kForRead).isOpen();
    TsFwPartInstance instance;
    TsGePoint3d point;
    TsGeVector3d n;
    if (isCutLine) {
        if (!FwSections::sectionInstance(cut, path, instance))
            return refuse("the cut line's part is not in the drawing");
        if (!FwSections::cutLinePlane(cut, instance, along, point, n))
            return refuse("the cut line's first segment runs along the parent view's direction or has no length");
    } else {
        DbRef<TsFwDatumPlane> wp(cut, TsDb::kForRead);
        if (!wp.isOpen())
            return refuse("that is neither a cut line nor a work plane");
        if (!TsFwBase::activePartInstance(instance) || instance.part().id() != wp->partId())
            return refuse("the work plane is not one of the active part");
        wp.release();
        TsFwRadialSectionWorkplane probe(view, cut, flag, {}, false, {}, instance);
        if (!probe.planeNow(point, n))
            return refuse("the work plane has no plane");
        n = n.normal();
        // Seen edge-on in the parent view, or the cut has no line there.
        if (std::fabs(n.dotProduct(along.normal())) > 1e-6)
            return refuse("the work plane is not seen edge-on in the parent view");
    }
    if (n.dotProduct(z) < 0)
        n = -n;
    mInstance = instance;
    TsKdSection* section = nullptr;
    if (isCutLine)
        section = new TsFwRadialSectionCutLine(view, cut, flag, n, mHasCentre, mCentre, instance);
    else
        section = new TsFwRadialSectionWorkplane(view, cut, flag, n, mHasCentre, mCentre, instance);
    const TsDbObjectId id = FwSections::addSectionToView(view, section);
    if (id.isNull())
        return refuse("the section cannot be added to the drawing");
    if (isCutLine)
        FwSections::takeSectionProfile(cut);
    return id;
}

TsDbObjectId TsFwRadialSectionFactory::makeSectionInteractively(const TsDbObjectId& view, int, bool)
{
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    if (!v.isOpen() || TsKdOrthoView::cast(v.get()) == nullptr)
        mRefusal = "a radial section is made of a projected view";
    return TsDbObjectId();
}
