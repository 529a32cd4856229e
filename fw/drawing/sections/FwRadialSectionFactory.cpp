/*
 * Builds radial sections from a cut line or a work plane and adds them to a view. Both sources are
 * reduced to a point and a unit normal, the normal is given a side, and a section object is made
 * with it. makeSection does this for entities handed in by the caller. For base views the work is
 * split over three calls: setBaseViewPick stores a plane, makeBaseViewOrientation uses it up to
 * create the orientation, and makeSectionInteractively later reads the plane back from the view's
 * orientation and asks for the side.
 */
#include "drawing/sections/FwRadialSectionFactory.h"

#include "drawing/sections/FwRadialSymbol.h"
#include "drawing/sections/FwSectionFactories.h"
#include "drawing/sections/FwSectionPicks.h"
#include "part/TsFwBase.h"
#include "profile/FwSectionLink.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwRadialSectionCutLine.h"
#include "profile/TsFwRadialSectionWorkplane.h"
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/api.h>
#include <kd/TsKdBaseViewOr.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <qit/CI_Util.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>

namespace {

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A work plane of the active part in model space: a point, its unit normal and its
// first axis (as its section's line in a base view runs); false otherwise.
bool workPlaneFrame(const TsDbObjectId& plane, TsFwPartInstance& instance, TsGePoint3d& at, TsGeVector3d& n,
                    TsGeVector3d& u)
{
    {
        // The part instance is filled in here as well, and the plane counts only when it belongs
        // to that active part.
        DbRef<TsFwDatumPlane> wp(plane, TsDb::kForRead);
        if (!wp.isOpen() || !TsFwBase::activePartInstance(instance) || instance.part().id() != wp->partId())
            return false;
    }
    // A section on the stack that is never added to the drawing; it serves only to work out the
    // plane's current position.
    const TsFwRadialSectionWorkplane probe(TsDbObjectId(), plane, 0, {}, false, {}, instance);
    if (!probe.planeNow(at, n))
        return false;
    n = n.normal();
    // The helper axis is world x unless the normal lies close to it, where the cross product would
    // shrink towards zero. For n = (0,0,1) this gives u = (0,1,0); for n = (1,0,0) world y is used
    // and u = (0,0,1).
    u = n.crossProduct(std::fabs(n.x) < 0.9 ? TsGeVector3d(1, 0, 0) : TsGeVector3d(0, 1, 0)).normal();
    return true;
}

} // namespace

namespace FwSections {

void installRadialFactory()
{
    static TsFwRadialSectionFactory radial;
    // The static initialiser runs once, so repeated calls neither register the factory again nor
    // reinstall the symbol hook.
    static const bool installed = (radial.registerMe(), installRadialSymbolHook(), true);
    (void)installed;
}

bool cutLinePlane(const TsDbObjectId& cutLine, const TsFwPartInstance& instance, const TsGeVector3d& along,
                  TsGePoint3d& point, TsGeVector3d& normal)
{
    FwProfile::SectionLink link;
    link.profile = cutLine;
    link.instance = instance;
    // The wire is a copy to be freed here; its points are taken out first, and it is deleted
    // before any check can return.
    BODY* wire = link.modelWire();
    const std::vector<TsGePoint3d> points = tskdWirePoints(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    if (points.size() < 2 || !finite(points[0]) || !finite(points[1]) || points[0].distanceTo(points[1]) < 1e-9 ||
        along.length() < 1e-12)
        return false;
    // Both factors have unit length, so the length of the product is the sine of the angle between
    // them, and a tiny one means the segment runs along the view direction and spans no plane. A
    // segment along +x seen along +z gives the normal (0,-1,0).
    const TsGeVector3d n = (points[1] - points[0]).normal().crossProduct(along.normal());
    if (n.length() < 1e-6)
        return false;
    point = points[0];
    normal = n.normal();
    return true;
}

// Expects `first` to be a unit vector square to the normal, as workPlaneFrame supplies it; x is
// then a plain rotation in the plane.
TsGeMatrix3d planeOrientation(const TsGeVector3d& normal, const TsGeVector3d& first, int turns)
{
    const TsGeVector3d z = normal.normal();
    const TsGeVector3d side = z.crossProduct(first);
    static const int cosines[4] = {1, 0, -1, 0}, sines[4] = {0, 1, 0, -1};
    // Brings negative and large counts into 0 to 3: -1 becomes 3 and 5 becomes 1. With z =
    // (0,0,1), first = (1,0,0) and one turn, x is (0,1,0) and y is (-1,0,0).
    const int k = ((turns % 4) + 4) % 4;
    const TsGeVector3d x = (first * cosines[k] + side * sines[k]).normal();
    TsGeMatrix3d m;
    m.setCoordSystem(TsGePoint3d::kOrigin, x, z.crossProduct(x), z);
    return m;
}

} // namespace FwSections

// The centre stays in force for later makeSection calls until it is set again or cleared with
// null; makeSectionInteractively does not use it.
bool TsFwRadialSectionFactory::setCentre(const TsGePoint3d* centre)
{
    if (centre != nullptr && !finite(*centre))
        return false;
    mHasCentre = centre != nullptr;
    mCentre = centre != nullptr ? *centre : TsGePoint3d();
    return true;
}

// The checks run before a section is created, so a refusal by one of them has added nothing to the
// drawing. Only the first cutting entity is used.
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
        // The cut is judged as the parent sees it; the view's own direction serves only when no
        // parent opens.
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
        // The instance must be found first, because cutLinePlane needs its placement to bring the
        // wire into model space.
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
        // The probe gets an empty normal and no centre, since it is asked only for the plane and
        // dropped afterwards.
        if (!probe.planeNow(point, n))
            return refuse("the work plane has no plane");
        n = n.normal();
        // Seen edge-on in the parent view, or the cut has no line there.
        if (std::fabs(n.dotProduct(along.normal())) > 1e-6)
            return refuse("the work plane is not seen edge-on in the parent view");
    }
    // A plane has two normals; the one on the side of the view's z direction is kept. With z =
    // (0,0,1), n = (0,0,-1) gives -1 and is turned round, while a product of exactly zero leaves n
    // as it is.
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
    // Done only after the section is in the drawing, so a refused attempt does not touch the cut
    // line's profile.
    if (isCutLine)
        FwSections::takeSectionProfile(cut);
    return id;
}

TsDbObjectId TsFwRadialSectionFactory::makeSectionInteractively(const TsDbObjectId& view, int flag, bool)
{
    TsDbObjectId orientationId;
    TsGePoint3d reference;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        if (!v.isOpen() || (TsKdOrthoView::cast(v.get()) == nullptr && TsKdBaseView::cast(v.get()) == nullptr)) {
            mRefusal = "a radial section is made of a projected or base view";
            return TsDbObjectId();
        }
        if (TsKdBaseView::cast(v.get()) == nullptr)
            return TsDbObjectId(); // the front end picks the cut (makeSection)
        // Copied out so that the view is closed again before the prompt and before the section is
        // added to it.
        orientationId = v->viewOrientation();
        reference = v->modelReference();
    }
    TsDbObjectId plane;
    bool reversed = false;
    {
        DbRef<TsKdBaseViewOr> o(orientationId, TsDb::kForRead);
        if (!o.isOpen()) {
            mRefusal = "the base view is not turned to a work plane";
            return TsDbObjectId();
        }
        plane = o->getPlaneDef();
        reversed = o->planeNormalReversed();
    }
    TsFwPartInstance instance;
    TsGePoint3d at;
    TsGeVector3d n, u;
    if (!workPlaneFrame(plane, instance, at, n, u)) {
        mRefusal = "the base view's work plane is gone or is none of the active part";
        return TsDbObjectId();
    }
    // Asked where the plane passes under the view's middle, starting from the side seen now.
    TsGeVector3d d = reversed ? -n : n;
    bool flipped = false;
    // Subtracting the offset along n drops the reference point square onto the plane: with at =
    // (0,0,0), n = (0,0,1) and reference (3,4,7) the prompt stands at (3,4,0). The section takes d
    // as the prompt leaves it.
    if (FwSections::promptFlipDirection(reference - n * (reference - at).dotProduct(n), d, flipped) != 0) {
        mRefusal = "cancelled";
        return TsDbObjectId();
    }
    if (flipped) {
        // The orientation is reversed along with the section's normal, so that both keep looking
        // from the same side.
        DbRef<TsKdBaseViewOr> o(orientationId, TsDb::kForWrite);
        if (o.isOpen())
            o->reversePlaneNormal();
    }
    mInstance = instance;
    const TsDbObjectId id =
        FwSections::addSectionToView(view, new TsFwRadialSectionWorkplane(view, plane, flag, d, false, {}, instance));
    if (id.isNull())
        mRefusal = "the section cannot be added to the drawing";
    return id;
}

void TsFwRadialSectionFactory::setBaseViewPick(const TsDbObjectId& workPlane) { mPickedPlane = workPlane; }

int TsFwRadialSectionFactory::makeBaseViewOrientation(const TsDbObjectId&, TsDbObjectId& orientation)
{
    orientation = TsDbObjectId();
    const TsDbObjectId plane = mPickedPlane;
    // Cleared before the checks, so a failed or cancelled attempt also uses the pick up.
    mPickedPlane = TsDbObjectId();
    if (plane.isNull())
        return -5002;
    TsFwPartInstance instance;
    TsGePoint3d at;
    TsGeVector3d n, u;
    TsDbDatabase* db = plane.database();
    if (db == nullptr || !workPlaneFrame(plane, instance, at, n, u))
        return -5001;
    mInstance = instance;
    auto* o = new TsKdBaseViewOr(plane, TsDbObjectId(), TsKdBaseViewOr::kAxisDir0);
    if (db->addTsDbObject(orientation, o) != Tsrn::eOk) {
        delete o;
        orientation = TsDbObjectId();
        return -5001;
    }
    // Turned a quarter at a time until accepted, the UCS showing each turn.
    const TsGeMatrix3d saved = fwUCSToMatrix3d();
    int result = 5100;
    // Has no end condition: only an accept or a cancel leaves the loop, and every other answer
    // moves on to the next quarter, 0, 1, 2, 3 and 0 again.
    for (int turns = 0;; turns = (turns + 1) % 4) {
        const TsGeMatrix3d m = FwSections::planeOrientation(n, u, turns);
        // The turn number is cast straight to the enumeration, so the stored axis direction and
        // the matrix below describe the same turn.
        o->setAxisDirection(static_cast<TsKdBaseViewOr::AxisDir>(turns));
        o->setOrientation(m);
        fwAlignUCSToMatrix3d(m);
        const CI_Util::Answer a =
            CI_Util::labelAcceptPrompt(FwProfile::radialMessage(2372), FwProfile::radialMessage(2371), "Turn");
        if (a == CI_Util::kAccepted)
            break;
        if (a == CI_Util::kCancelled) {
            fwAlignUCSToMatrix3d(saved);
            // The orientation is still open from being added, so it is erased directly and then
            // closed below like an accepted one.
            o->erase();
            result = -5002;
            break;
        }
    }
    o->close();
    // The id was filled in when the object was added, so after a cancel it would still name the
    // erased orientation.
    if (result != 5100)
        orientation = TsDbObjectId();
    return result;
}
