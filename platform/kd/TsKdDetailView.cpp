/*
 * Makes detail views and files what sets them apart, their circle and label. tskdCreateDetailView
 * checks the request, copies what it needs out of the parent, closes the parent, and then sets up
 * a view whose model reference is the circle's centre before tskdAddAndProjectView takes it over.
 * The circle is kept in model units, so getViewports works out the clip circle on the sheet from
 * the present placement and scale.
 */
#include "TsKdDetailView.h"

#include "TsKdBrokenView.h"
#include "TsKdViews.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsRnLayouts.h>

#include <algorithm>
#include <cmath>
#include <memory>

TSRX_DXF_DEFINE_MEMBERS(TsKdDetailView, TsKdDwgView, 25, 0, 0, "TSKDDETAILVIEW", "KD");

namespace {
constexpr double kMaxScale = 1000;
// Labels longer than this are no label a drawing gives: a damaged record.
constexpr std::size_t kMaxLabel = 64;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

int refuse(std::string& why, const std::string& text)
{
    why = text;
    return TsMe::eFail;
}

// The first of A, B, ..., Z, A1, B1, ... no detail view of the drawing has.
std::string nextLabel(TsDbDatabase* db)
{
    std::vector<std::string> used;
    for (const TsDbObjectId& id : tskdViews(db)) {
        TsKdDetailView* d = nullptr;
        // An id that does not open as a detail view is passed over, so views of other kinds take
        // no label.
        if (tsdbOpenObject(d, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        used.push_back(d->label());
        d->close();
    }
    // The loop ends because the labels never repeat while the used ones are finite in number: 0
    // gives A, 25 gives Z, 26 gives A1 and 52 gives A2.
    for (int i = 0;; ++i) {
        std::string l(1, static_cast<char>('A' + i % 26));
        if (i >= 26)
            l += std::to_string(i / 26);
        if (std::find(used.begin(), used.end(), l) == used.end())
            return l;
    }
}
} // namespace

bool TsKdDetailView::setDetail(const TsGePoint3d& centre, double radius, const std::string& label)
{
    // The label limit is the one readKind applies, so a label taken here is not turned down when
    // the view is read back.
    if (!finite(centre) || !std::isfinite(radius) || !(radius > 0) || label.size() > kMaxLabel)
        return false;
    assertWriteEnabled();
    mCentre = centre;
    mRadius = radius;
    mLabel = label;
    return true;
}

bool TsKdDetailView::getViewports(std::vector<VPClipper::Viewport>& out) const
{
    out.clear();
    if (!(mRadius > 0))
        return true;
    VPClipper::Viewport v;
    v.circle = true;
    v.centre = modelToPaper(mCentre);
    // The placement carries depth through to the sheet, while the clip circle lies in the sheet
    // plane.
    v.centre.z = 0;
    // A model radius of 5 at scale 2 is a circle of 10 on the sheet.
    v.radius = mRadius * scale();
    out.push_back(v);
    return true;
}

void TsKdDetailView::writeKind(TsDbDwgFiler* filer) const
{
    filer->writePoint3d(mCentre);
    filer->writeDouble(mRadius);
    filer->writeString(mLabel);
}

Tsrn::ErrorStatus TsKdDetailView::readKind(TsDbDwgFiler* filer)
{
    TsGePoint3d c;
    double r = 0;
    std::string label;
    filer->readPoint3d(&c);
    filer->readDouble(&r);
    filer->readString(&label);
    // A damaged circle shows nothing: the view's update says so and keeps its curves.
    if (filer->filerStatus() != Tsrn::eOk || !finite(c) || !std::isfinite(r) || !(r > 0) || r > 1e12 ||
        label.size() > kMaxLabel) {
        // Radius 0 makes getViewports give no circle, and the error makes dwgInFields mark the
        // view as damaged and due for an update.
        mRadius = 0;
        return Tsrn::eInvalidInput;
    }
    mCentre = c;
    mRadius = r;
    mLabel = label;
    return Tsrn::eOk;
}

bool tskdViewSheetBox(const TsKdDwgView& view, double& x0, double& y0, double& x1, double& y1)
{
    // The box starts inside out, so a view without points leaves x1 below x0 and the answer is
    // false.
    x0 = y0 = 1e300, x1 = y1 = -1e300;
    std::vector<TsKdViewEntity*> entities;
    view.getDisplay()->getViewEntities(entities);
    std::vector<TsGePoint3d> pts;
    for (const TsKdViewEntity* e : entities) {
        e->points(pts);
        for (const TsGePoint3d& p : pts) {
            const TsGePoint3d q = view.modelToPaper(p);
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
    }
    return x1 >= x0;
}

int tskdCreateDetailView(const TsDbObjectId& parentId, const TsGePoint3d& centre, double radius, double scale,
                         const TsGePoint3d& paperPoint, TsDbObjectId& view, std::string& why)
{
    view = TsDbObjectId();
    if (!finite(centre))
        return refuse(why, "the detail's centre must be a finite point");
    if (!std::isfinite(radius) || !(radius > 0))
        return refuse(why, "the detail's radius must be a finite number above 0");
    if (!std::isfinite(scale) || !(scale > 0) || scale > kMaxScale)
        return refuse(why, "the detail's scale must be above 0 and at most 1000");
    TsKdDwgView* parent = nullptr;
    if (parentId.isNull() || tsdbOpenObject(parent, parentId, TsDb::kForRead) != Tsrn::eOk)
        return refuse(why, "the parent view does not exist");
    // Everything the new view takes from its parent, read at once.
    const bool sectioned = parent->isSectioned(), broken = TsKdBrokenView::cast(parent) != nullptr;
    double x0, y0, x1, y1;
    const bool drawn = tskdViewSheetBox(*parent, x0, y0, x1, y1);
    TsGeVector3d x, z;
    parent->getXZDirections(x, z);
    const double parentScale = parent->scale();
    // paperToModel inverts a transform in three dimensions, so the sheet point needs a depth as
    // well; the parent's reference point supplies it.
    TsGePoint3d onPlane = centre;
    onPlane.z = parent->referencePoint().z;
    const TsGePoint3d modelCentre = parent->paperToModel(onPlane);
    TsDbDatabase* db = parent->database();
    const TsDbObjectId viewed = parent->viewedObject(), layout = parent->getLayoutId(), base = parent->baseView();
    const int hidden = parent->hiddenLineMode();
    const bool tangent = parent->tangentEdges(), centreLines = parent->automaticCenterLines();
    const bool threads = parent->threadDisplay();
    const TsKdDwgView::HlrMethod method = parent->hlrMethod();
    parent->close();
    if (sectioned || broken)
        return refuse(why, "a detail of a sectioned or broken view is not offered");
    if (!drawn)
        return refuse(why, "the parent view shows nothing to detail");
    // The floor of 1 keeps the radius limit usable for a parent whose curves have hardly any
    // extent.
    const double size = std::max({x1 - x0, y1 - y0, 1.0});
    if (radius > 1e6 * size)
        return refuse(why, "the detail's radius is more than a million times the parent view");
    // The circle must reach the parent's curves.
    const double dx = std::max({x0 - centre.x, 0.0, centre.x - x1}), dy = std::max({y0 - centre.y, 0.0, centre.y - y1});
    // dx and dy are the gaps from the centre to the parent's box, 0 along an axis where the centre
    // lies within it. For a box from 0 to 10 both ways and a centre at (13, 14) they are 3 and 4,
    // a distance of 5, so a radius of 5 is refused and 5.1 passes.
    if (std::hypot(dx, dy) >= radius)
        return refuse(why, "the detail's circle lies outside the parent view");
    const TsRnSheetSize sheet = tsrnLayoutSheet(db, layout);
    if (!finite(paperPoint) || paperPoint.x < 0 || paperPoint.x > sheet.width || paperPoint.y < 0 ||
        paperPoint.y > sheet.height)
        return refuse(why, "the point lies off the sheet");
    if (!finite(modelCentre))
        return refuse(why, "the detail's centre cannot be carried into the model");
    // The pointer owns the view until release() below, so a refusal in between frees it.
    auto owned = std::make_unique<TsKdDetailView>();
    TsKdDetailView* v = owned.get();
    // setPlacement takes z as the opposite of the direction it is given, so passing -z gives the
    // new view the parent's z. The radius came in the parent's sheet units; 20 at a parent scale
    // of 2 is filed as 10 model units.
    if (!v->setPlacement(-z, x, scale, modelCentre, TsGePoint3d(paperPoint.x, paperPoint.y, 0)) ||
        !v->setDetail(modelCentre, radius / parentScale, nextLabel(db)))
        return refuse(why, "the view cannot be placed there");
    v->setParentView(parentId);
    v->setBaseView(base);
    v->setViewedObject(viewed);
    v->setLayoutId(layout);
    v->setHiddenLineMode(hidden);
    v->setTangentEdges(tangent);
    v->setHlrMethod(method);
    v->setAutomaticCenterLines(centreLines);
    v->setThreadDisplay(threads);
    return tskdAddAndProjectView(db, owned.release(), view, why);
}
