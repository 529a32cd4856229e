// KVDWGVIEW Section Radial: a section view of a parent view cut with the plane of a
// cut line or of a work plane seen edge-on there, the cut turned about the given
// centre point (else the middle of the cut across the part) into the section view,
// which is placed on the side of the parent the point gives.
#include "fwui_kvsection.h"

#include "fwui_input.h"

#include "drawing/sections/FwRadialSectionFactory.h"
#include "drawing/sections/FwSectionFactories.h"
#include "drawing/sections/FwSectionPicks.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"
#include "profile/TsFwRadialSection.h"
#include "profile/TsFwRadialSectionCutLine.h"
#include "profile/TsFwRadialSectionWorkplane.h"

#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViews.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>

namespace {

void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail("KVDWGVIEW: " + text);
}

struct Parent {
    TsGeVector3d direction, x, y;
    TsGePoint3d paperRef;
    TsGePoint3d lo, hi; // the viewed body's box
};

bool parentOf(const TsDbObjectId& id, Parent& p)
{
    TsDbObjectId viewed;
    {
        DbRef<TsKdDwgView> v(id, TsDb::kForRead);
        if (!v.isOpen())
            return false;
        TsGeVector3d z;
        v->getXZDirections(p.x, z);
        p.y = z.crossProduct(p.x);
        p.direction = v->viewDirection();
        p.paperRef = v->referencePoint();
        viewed = v->viewedObject();
    }
    DbRef<TsDbEntity> e(viewed, TsDb::kForRead);
    const auto* m = e.isOpen() ? dynamic_cast<const TsDbModelerEntity*>(e.get()) : nullptr;
    const auto* body = m != nullptr ? dynamic_cast<const BODY*>(m->body()) : nullptr;
    if (body == nullptr)
        return false;
    const box b = body->bound();
    p.lo = TsGePoint3d(b.low().x(), b.low().y(), b.low().z());
    p.hi = TsGePoint3d(b.high().x(), b.high().y(), b.high().z());
    return true;
}

// The cut line picked until one whose first segment crosses the part across the
// parent view is; null after a cancel.
TsDbObjectId askCutLine(const Parent& pf, const TsFwPartInstance& instance)
{
    for (;;) {
        bool cancelled = false;
        const TsDbObjectId cut = kvPickSectionProfile("\nSelect a cut line: ", cancelled);
        if (cancelled)
            return TsDbObjectId();
        const unsigned message = cut.isNull() ? 2321u : FwSections::checkCutLine(cut, instance, {}, pf.direction);
        if (message != 0) {
            tsutPrintf("\n%s", FwSections::pickMessage(message));
            continue;
        }
        TsGePoint3d point, centre;
        TsGeVector3d normal;
        if (!FwSections::cutLinePlane(cut, instance, pf.direction, point, normal)) {
            tsutPrintf("\nThe cut line's first segment must cross the parent view, not run along its direction.");
            continue;
        }
        // Its first segment must cross the part's box.
        const TsFwRadialSectionCutLine probe(TsDbObjectId(), cut, 0, normal, false, {}, instance);
        bool tell = false;
        if (probe.cutLineCentre(pf.lo, pf.hi, pf.direction, centre, tell) != TsKdSection::kCutOk) {
            tsutPrintf("\n%s", tell ? FwProfile::radialMessage(2373)
                                    : "The cut line's first segment must cross the part, not end in it.");
            continue;
        }
        return cut;
    }
}

// A work plane of the active part seen edge-on in the parent view; null after a cancel.
TsDbObjectId askWorkPlane(const Parent& pf, const TsFwPartInstance& instance)
{
    for (;;) {
        TsDbObjectId plane;
        TsGePoint3d root;
        TsGeVector3d normal;
        if (FwSections::chooseWorkPlaneInView("\nSelect the cutting work plane: ", instance.part().id(), {}, nullptr,
                                              plane, root, normal) != 5100)
            return TsDbObjectId();
        TsFwRadialSectionWorkplane probe(TsDbObjectId(), plane, 0, {}, false, {}, instance);
        TsGePoint3d at;
        TsGeVector3d n;
        if (!probe.planeNow(at, n)) {
            tsutPrintf("\nThe work plane has no plane.");
            continue;
        }
        if (std::fabs(n.normal().dotProduct(pf.direction.normal())) > 1e-6) {
            tsutPrintf("\nThe work plane must be seen edge-on in the parent view.");
            continue;
        }
        return plane;
    }
}

// The centre the cut turns about: false after a cancel; `given` clear on Enter (the
// middle of the cut). A point off the part seen in the parent view is asked again.
bool askCentre(const Parent& pf, bool& given, TsGePoint3d& centre)
{
    for (;;) {
        double p[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr, "\nCentre point <middle of the cut>: ", p);
        if (rc == TSRT_NONE) {
            given = false;
            return true;
        }
        if (rc == TSRT_CANCEL)
            return false;
        if (rc != TSRT_NORM)
            continue;
        const TsGePoint3d c(p[0], p[1], p[2]);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            tsutPrintf("\nThe centre point must be a finite point.");
            continue;
        }
        // Within the part as the parent view shows it (the depth does not count).
        bool inside = true;
        for (const TsGeVector3d& axis : {pf.x, pf.y}) {
            double t0 = 1e300, t1 = -1e300;
            for (int i = 0; i < 8; ++i) {
                const TsGePoint3d k(i & 1 ? pf.hi.x : pf.lo.x, i & 2 ? pf.hi.y : pf.lo.y, i & 4 ? pf.hi.z : pf.lo.z);
                const double t = (k - TsGePoint3d::kOrigin).dotProduct(axis);
                t0 = std::min(t0, t), t1 = std::max(t1, t);
            }
            const double t = (c - TsGePoint3d::kOrigin).dotProduct(axis);
            inside = inside && t >= t0 - 1e-9 && t <= t1 + 1e-9;
        }
        if (!inside) {
            tsutPrintf("\nThe centre point lies off the part.");
            continue;
        }
        given = true;
        centre = c;
        // At the middle of the part's depth, where the cut is.
        const TsGeVector3d d = pf.direction.normal();
        const TsGePoint3d m = pf.lo + (pf.hi - pf.lo) * 0.5;
        centre += d * (m - centre).dotProduct(d);
        return true;
    }
}

} // namespace

bool kvRadialSection(TsDbDatabase* db, const TsDbObjectId& parent, TsDbObjectId& made)
{
    Parent pf;
    if (!parentOf(parent, pf)) {
        refuse("The parent view shows no part or solid with a body.");
        return false;
    }
    TsFwPartInstance instance;
    if (!TsFwBase::activePartInstance(instance) || instance.part().isNull()) {
        refuse("A radial section cuts the active part: there is none.");
        return false;
    }
    const std::string by =
        fwui::askKeyword("\nCut along [Cutline/Workplane] <Cutline>: ", "Cutline Workplane", "Cutline");
    if (by.empty())
        return false;
    const TsDbObjectId cut = by == "Workplane" ? askWorkPlane(pf, instance) : askCutLine(pf, instance);
    if (cut.isNull())
        return false;
    bool given = false;
    TsGePoint3d centre;
    if (!askCentre(pf, given, centre))
        return false;
    TsGePoint3d at;
    if (!fwui::askPoint("\nPlace the section view: ", nullptr, at))
        return false;
    // Looking back at the parent from the side the point lies on.
    const TsGeVector3d u = at - pf.paperRef;
    const bool across = std::fabs(u.x) >= std::fabs(u.y);
    const double ux = across ? (u.x >= 0 ? 1 : -1) : 0, uy = across ? 0 : (u.y >= 0 ? 1 : -1);
    const TsGeVector3d d = -(pf.x * ux + pf.y * uy);
    TsDbObjectId view;
    std::string why;
    if (tskdCreateSectionView(parent, d, at, view, why) != TsMe::eOk) {
        refuse("The section view could not be made: " + why + ".");
        return false;
    }
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwRadialSectionFactory*>(TsKdSectionFactory::factory(TsKdSection::kRadial));
    TsDbObjectId section;
    if (factory != nullptr) {
        factory->setCentre(given ? &centre : nullptr);
        section = factory->makeSection(view, {cut}, 0, nullptr, false);
    }
    if (section.isNull()) {
        DbRef<TsDbObject> v(view, TsDb::kForWrite);
        if (v.isOpen())
            v->erase();
        refuse("The radial section could not be made: " +
               (factory != nullptr ? factory->lastRefusal() : std::string("no radial factory is registered")) + ".");
        return false;
    }
    return kvFinishSectionView(db, view, section, d, false, made);
}
