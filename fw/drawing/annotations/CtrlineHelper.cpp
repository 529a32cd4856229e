/*
 * Turns centre-line candidates into annotations on the sheet and keeps the existing ones in step.
 * Both kinds take the same path: createAnnotation tests the candidate against the viewport, builds
 * the annotation and passes it to addToView, and the id kept in centerLine is what
 * updateAnnotation later opens to erase, hide or refresh it. The viewport tests rely on VPClipper,
 * which the pass initialises for one view before these calls and terminates after them.
 */
#include "drawing/annotations/CtrlineHelper.h"

#include "drawing/annotations/TsFwCtrline.h"

#include <kd/TsKdDwgView.h>
#include <kd/VPClipper.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>

#include <cmath>

namespace {
// Sheet points equal within the host's default tolerance.
bool samePoint(const TsGePoint3d& a, const TsGePoint3d& b) { return a.distanceTo(b) <= 1e-10; }

// Adds a new centre line to the view; when the view refuses it, its lines, made on
// the layout already, go with it and the answer is null.
TsDbObjectId addToView(const TsDbObjectId& viewId, TsFwCtrline* cl, bool featureBased, bool hide)
{
    TsDbObjectId id;
    if (tskdAddAnnotation(viewId, cl, id) != Tsrn::eOk) {
        // The ids come from cl, so the lines are erased before cl is deleted.
        for (const TsDbObjectId& e : cl->entities()) {
            DbRef<TsDbEntity> line(e, TsDb::kForWrite);
            if (line.isOpen())
                line->erase();
        }
        delete cl;
        return TsDbObjectId();
    }
    // A later pass reads this flag: with it cleared, the centre line gets a source without a face
    // and is found again by its place on the sheet.
    if (!featureBased)
        cl->setFeatureBased(0);
    if (hide)
        cl->hideSuppress(true);
    cl->close();
    return id;
}
} // namespace

bool CtrlineHelperBase::isReusable() const
{
    if (source == nullptr || source->isFeatureKey() || merged)
        return false;
    if (centerLine.isNull() || centerLine.isErased())
        return false;
    // A null face marks a candidate built from an existing annotation; a new one for a host solid
    // carries the face it came from.
    return source->face() == nullptr;
}

bool BullsEyeClHelper::isSame(const TsKdDwgView& view, const CtrlineHelperBase& other) const
{
    if (other.isAxis())
        return false;
    const auto& o = static_cast<const BullsEyeClHelper&>(other);
    return samePoint(view.modelToPaper(arc.center()), view.modelToPaper(o.arc.center()));
}

bool LineClHelper::isSame(const TsKdDwgView& view, const CtrlineHelperBase& other) const
{
    if (!other.isAxis())
        return false;
    const auto& o = static_cast<const LineClHelper&>(other);
    const TsGePoint3d a = view.modelToPaper(startPoint()), b = view.modelToPaper(endPoint());
    const TsGePoint3d c = view.modelToPaper(o.startPoint()), d = view.modelToPaper(o.endPoint());
    // A segment has no direction here: (0,0)-(10,0) against (10,0)-(0,0) fails the first pair and
    // passes the second.
    return (samePoint(a, c) && samePoint(b, d)) || (samePoint(a, d) && samePoint(b, c));
}

bool clipSegmentToView(TsGePoint3d& start, TsGePoint3d& end, const TsKdDwgView& view, int& index)
{
    index = -1;
    // Both ends are overwritten with sheet points, so callers pass copies and keep their model
    // points.
    start = view.modelToPaper(start);
    end = view.modelToPaper(end);
    start.z = end.z = 0;
    return VPClipper::clipLine(start, end, index);
}

bool pointInViewport(const TsGePoint3d& point, int& index) { return VPClipper::pointInVP(point, index); }

void BullsEyeClHelper::createAnnotation(const TsDbObjectId& viewId, bool hide, const KlvxKdObjPropData& props)
{
    int index = -1;
    if (!pointInViewport(arc.center(), index))
        return;
    // A host solid's centre line is tied to a cylinder (found again by its place on
    // the sheet); other faces of host solids get none.
    if (!source->isFeatureKey() && !CtrlineKey::isCylinder(source->face()))
        return;
    auto* cl = new TsFwBullsEyeCl(viewId, source->featureId(), bodyInstance, hidden ? 1 : 0, arc, fillet ? 1 : 0,
                                  index, props);
    // A refused annotation leaves centerLine null.
    if (const TsDbObjectId id = addToView(viewId, cl, source->isFeatureKey(), hide); !id.isNull())
        centerLine = id;
}

void BullsEyeClHelper::updateAnnotation(bool hide)
{
    DbRef<TsFwBullsEyeCl> cl(centerLine, TsDb::kForWrite);
    if (!cl.isOpen())
        return;
    // Without a face matched in this pass, or with its face skipped by the view's feature kinds,
    // the annotation goes for good; one merely outside the viewport is kept, hidden.
    if (!matched || excluded) {
        cl->erase();
        return;
    }
    int index = -1;
    if (!pointInViewport(arc.center(), index)) {
        cl->setClipped(true);
        cl->setVisibility(false);
        cl->setCircle(arc);
        return;
    }
    // Shown again also when it was hidden for a suppressed feature that is back.
    if (!cl->isVisible())
        cl->setVisibility(true);
    cl->setClipped(false);
    cl->setHidden(hidden ? 1 : 0);
    cl->setCircle(arc);
    cl->refreshGeometry(index);
    cl->hideSuppress(hide);
}

void LineClHelper::createAnnotation(const TsDbObjectId& viewId, bool hide, const KlvxKdObjPropData& props)
{
    const TsKdDwgView* view = tskdPeekView(viewId);
    if (view == nullptr)
        return;
    TsGePoint3d a = startPoint(), b = endPoint();
    int index = -1;
    if (!clipSegmentToView(a, b, *view, index))
        return;
    if (!source->isFeatureKey() && !CtrlineKey::isCylinder(source->face()))
        return;
    // The annotation gets the unclipped model ends, because a and b now hold clipped sheet points;
    // only index is used from the clip.
    auto* cl = new TsFwLineCl(viewId, source->featureId(), bodyInstance, hidden ? 1 : 0, startPoint(), endPoint(),
                              index, props);
    if (const TsDbObjectId id = addToView(viewId, cl, source->isFeatureKey(), hide); !id.isNull())
        centerLine = id;
}

void LineClHelper::updateAnnotation(bool hide)
{
    DbRef<TsFwLineCl> cl(centerLine, TsDb::kForWrite);
    if (!cl.isOpen())
        return;
    if (!matched || excluded) {
        cl->erase();
        return;
    }
    TsGePoint3d a = startPoint(), b = endPoint();
    int index = -1;
    // Stays false when the view can't be reached, so the line is then hidden rather than erased.
    bool seen = false;
    if (const TsKdDwgView* view = tskdPeekView(cl->getView()))
        seen = clipSegmentToView(a, b, *view, index);
    if (!seen) {
        cl->setClipped(true);
        cl->setVisibility(false);
        return;
    }
    if (!cl->isVisible())
        cl->setVisibility(true);
    cl->setClipped(false);
    cl->setHidden(hidden ? 1 : 0);
    // The annotation keeps its model points; the clip to the viewport is its lines'.
    cl->setPoints(startPoint(), endPoint());
    cl->refreshGeometry(index);
    cl->hideSuppress(hide);
}
