/*
 * Works out how a view is cut into pieces along one sheet axis and closed up over the parts taken
 * out, and creates such a view from a parent. Breaks are model lengths along the axis from the
 * reference point, kept sorted and apart; setBreaks and readKind both go through checkBreaks for
 * this. With n breaks the pieces are 0 to n: getViewportClippingRect gives a piece's extent before
 * closing up, subviewShift how far it then moves. tskdCreateBrokenView turns sheet points into
 * breaks, copies the parent's settings and hands the new view on to be added and projected.
 */
#include "TsKdBrokenView.h"

#include "TsKdDetailView.h"
#include "TsKdViews.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsRnLayouts.h>

#include <algorithm>
#include <cmath>
#include <memory>

TSRX_DXF_DEFINE_MEMBERS(TsKdBrokenView, TsKdDwgView, 25, 0, 0, "TSKDBROKENVIEW", "KD");

namespace {
// Beyond any sheet: the open ends of the first and last pieces.
constexpr double kFar = 1e9;
// Positions along the axis beyond this are no model's.
constexpr double kMaxAlong = 1e7;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

int refuse(std::string& why, const std::string& text)
{
    why = text;
    return TsMe::eFail;
}

// why may be null, as when readKind checks stored breaks and needs no text.
bool say(std::string* why, const char* text)
{
    if (why != nullptr)
        *why = text;
    return false;
}
} // namespace

// Sorts the caller's vector in place, and the callers store that same vector; the piece numbering
// relies on the order.
bool TsKdBrokenView::checkBreaks(Axis axis, std::vector<Break>& breaks, double gap, std::string* why)
{
    if (axis != kAlongX && axis != kAlongY)
        return say(why, "the break axis is x or y");
    if (breaks.empty() || breaks.size() > kMaxBreaks)
        return say(why, "a broken view takes 1 to 100 parts out");
    if (!std::isfinite(gap) || !(gap > 0) || gap > kMaxGap)
        return say(why, "the gap must be above 0 and at most 100");
    // Ends given in reverse, such as 300 to 100, are refused here and not swapped.
    for (const Break& b : breaks)
        if (!std::isfinite(b.from) || !std::isfinite(b.to) || std::fabs(b.from) > kMaxAlong ||
            std::fabs(b.to) > kMaxAlong || !(b.to - b.from > 1e-9))
            return say(why, "a part taken out must have some length");
    std::sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.from < b.from; });
    // Once sorted, comparing neighbours is enough. 10 to 20 next to 20 to 30 is refused, since the
    // piece between them would have no length.
    for (std::size_t i = 1; i < breaks.size(); ++i)
        if (breaks[i].from <= breaks[i - 1].to + 1e-9)
            return say(why, "two parts taken out overlap or touch");
    return true;
}

bool TsKdBrokenView::setBreaks(Axis axis, std::vector<Break> breaks, double gap, std::string* why)
{
    if (!checkBreaks(axis, breaks, gap, why))
        return false;
    assertWriteEnabled();
    mAxis = axis;
    mBreaks = std::move(breaks);
    mGap = gap;
    return true;
}

// The sheet position before the pieces close up: with the reference at 200 and scale 0.5, 100
// along the model lies at 250.
double TsKdBrokenView::sheetAt(double along) const
{
    return (mAxis == kAlongX ? referencePoint().x : referencePoint().y) + along * scale();
}

// How far a piece moves along the axis, in sheet units; a number outside 0 to n gives 0. Example:
// one break from 100 to 300 at scale 0.5 removes 100, and with a gap of 10 piece 0 moves by (100 -
// 10) / 2 = 45 and piece 1 by -100 + 10 + 45 = -45.
double TsKdBrokenView::subviewShift(int subView) const
{
    const int n = static_cast<int>(mBreaks.size());
    if (subView < 0 || subView > n)
        return 0;
    double removed = 0, before = 0;
    for (int j = 0; j < n; ++j) {
        const double r = (mBreaks[static_cast<std::size_t>(j)].to - mBreaks[static_cast<std::size_t>(j)].from) * scale();
        removed += r;
        if (j < subView)
            before += r;
    }
    // The pieces close up about the middle of the whole, which keeps its place.
    return -before + subView * mGap + (removed - n * mGap) / 2;
}

// Piece i runs from the end of break i - 1 to the start of break i. Breaks 10 to 20 and 50 to 60
// give three pieces: up to 10, 20 to 50, and from 60 on, each put through sheetAt. It returns
// false past the last piece, which is what ends the loops of the callers, and also for a view
// without breaks.
bool TsKdBrokenView::getViewportClippingRect(int subView, VPClipper::Viewport& out) const
{
    const int n = static_cast<int>(mBreaks.size());
    if (n == 0 || subView < 0 || subView > n)
        return false;
    const double lo = subView == 0 ? -kFar : sheetAt(mBreaks[static_cast<std::size_t>(subView - 1)].to);
    const double hi = subView == n ? kFar : sheetAt(mBreaks[static_cast<std::size_t>(subView)].from);
    out = VPClipper::Viewport();
    if (mAxis == kAlongX)
        out.x0 = lo, out.x1 = hi, out.y0 = -kFar, out.y1 = kFar;
    else
        out.y0 = lo, out.y1 = hi, out.x0 = -kFar, out.x1 = kFar;
    return true;
}

// A view without breaks gives an empty list and still returns true.
bool TsKdBrokenView::getViewports(std::vector<VPClipper::Viewport>& out) const
{
    out.clear();
    VPClipper::Viewport v;
    for (int i = 0; getViewportClippingRect(i, v); ++i)
        out.push_back(v);
    return true;
}

TsGePoint3d TsKdBrokenView::wcsToSubviewPsdcs(const TsGePoint3d& p, int subView) const
{
    TsGePoint3d q = modelToPaper(p);
    (mAxis == kAlongX ? q.x : q.y) += subviewShift(subView);
    return q;
}

// The points are compared with the clipping rectangles, so they are sheet positions before closing
// up. Only their coordinate along the axis counts. A line lying wholly inside a part taken out
// meets no piece and gives an empty list.
std::vector<int> TsKdBrokenView::getSubViewportsAlongLine(const TsGePoint3d& start, const TsGePoint3d& end) const
{
    std::vector<int> out;
    if (!finite(start) || !finite(end))
        return out;
    const double a = mAxis == kAlongX ? start.x : start.y, b = mAxis == kAlongX ? end.x : end.y;
    const double lo = std::min(a, b), hi = std::max(a, b);
    VPClipper::Viewport v;
    for (int i = 0; getViewportClippingRect(i, v); ++i) {
        const double vlo = mAxis == kAlongX ? v.x0 : v.y0, vhi = mAxis == kAlongX ? v.x1 : v.y1;
        // Both ends are inclusive, so a line that just touches a piece's edge counts as meeting
        // it.
        if (hi >= vlo && lo <= vhi)
            out.push_back(i);
    }
    return out;
}

std::vector<std::pair<double, double>> TsKdBrokenView::breakSymbolPositions() const
{
    std::vector<std::pair<double, double>> out;
    for (std::size_t j = 0; j < mBreaks.size(); ++j) {
        const int i = static_cast<int>(j);
        // The start of a break moves with the piece before it and its end with the piece after it,
        // so the two always end up one gap apart. In the example at subviewShift, with the
        // reference at 0, edges 50 and 150 move to 95 and 105.
        out.emplace_back(sheetAt(mBreaks[j].from) + subviewShift(i), sheetAt(mBreaks[j].to) + subviewShift(i + 1));
    }
    return out;
}

void TsKdBrokenView::writeKind(TsDbDwgFiler* filer) const
{
    filer->writeInt32(mAxis);
    filer->writeDouble(mGap);
    filer->writeInt32(static_cast<std::int32_t>(mBreaks.size()));
    for (const Break& b : mBreaks) {
        filer->writeDouble(b.from);
        filer->writeDouble(b.to);
    }
}

Tsrn::ErrorStatus TsKdBrokenView::readKind(TsDbDwgFiler* filer)
{
    std::int32_t axis = 0, count = 0;
    double gap = 0;
    filer->readInt32(&axis);
    filer->readDouble(&gap);
    filer->readInt32(&count);
    // Damaged breaks leave the view with none: its update says so and keeps its curves.
    mBreaks.clear();
    // The count is checked before the vector is sized from it, so a damaged number cannot ask for
    // a huge allocation.
    if (filer->filerStatus() != Tsrn::eOk || count < 1 || count > static_cast<std::int32_t>(kMaxBreaks))
        return Tsrn::eInvalidInput;
    std::vector<Break> breaks(static_cast<std::size_t>(count));
    for (Break& b : breaks) {
        filer->readDouble(&b.from);
        filer->readDouble(&b.to);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The cast may yield a value that is neither axis; checkBreaks refuses it before it is stored.
    const Axis a = static_cast<Axis>(axis);
    if (!checkBreaks(a, breaks, gap, nullptr))
        return Tsrn::eInvalidInput;
    mAxis = a;
    mBreaks = std::move(breaks);
    mGap = gap;
    return Tsrn::eOk;
}

int tskdCreateBrokenView(const TsDbObjectId& parentId, const std::vector<std::pair<TsGePoint3d, TsGePoint3d>>& parts,
                         double gap, const TsGePoint3d& paperPoint, TsDbObjectId& view, std::string& why)
{
    // Cleared first, so that every refusal below leaves the caller with a null id.
    view = TsDbObjectId();
    if (parts.empty())
        return refuse(why, "no part to take out");
    for (const auto& [a, b] : parts)
        if (!finite(a) || !finite(b))
            return refuse(why, "the break points must be finite points");
    TsKdDwgView* parent = nullptr;
    if (parentId.isNull() || tsdbOpenObject(parent, parentId, TsDb::kForRead) != Tsrn::eOk)
        return refuse(why, "the parent view does not exist");
    // Everything needed from the parent is copied while it is open, and the refusals wait until it
    // is closed, so no early return leaves it open.
    const bool plain = !parent->isSectioned() && TsKdBrokenView::cast(parent) == nullptr &&
                       TsKdDetailView::cast(parent) == nullptr;
    double x0, y0, x1, y1;
    const bool drawn = tskdViewSheetBox(*parent, x0, y0, x1, y1);
    TsGeVector3d x, z;
    parent->getXZDirections(x, z);
    const double scale = parent->scale();
    const TsGePoint3d modelRef = parent->modelReference(), paperRef = parent->referencePoint();
    TsDbDatabase* db = parent->database();
    const TsDbObjectId viewed = parent->viewedObject(), layout = parent->getLayoutId(), base = parent->baseView();
    const int hidden = parent->hiddenLineMode();
    const bool tangent = parent->tangentEdges(), centreLines = parent->automaticCenterLines();
    const bool threads = parent->threadDisplay();
    const TsKdDwgView::HlrMethod method = parent->hlrMethod();
    parent->close();
    if (!plain)
        return refuse(why, "a broken view of a sectioned, detail or broken view is not offered");
    if (!drawn)
        return refuse(why, "the parent view shows nothing to break");
    // The tolerance lets a point picked exactly on the edge of the box pass despite rounding.
    constexpr double tol = 1e-6;
    for (const auto& [a, b] : parts)
        for (const TsGePoint3d& p : {a, b})
            if (p.x < x0 - tol || p.x > x1 + tol || p.y < y0 - tol || p.y > y1 + tol)
                return refuse(why, "a break point lies outside the parent view");
    // The first part decides the axis for all of them: a step of (30, 5) gives x, and equal steps
    // also give x. A later part drawn square to that axis gets no length and is refused by
    // setBreaks.
    const TsGeVector3d first = parts.front().second - parts.front().first;
    const auto axis = std::fabs(first.x) >= std::fabs(first.y) ? TsKdBrokenView::kAlongX : TsKdBrokenView::kAlongY;
    std::vector<TsKdBrokenView::Break> breaks;
    for (const auto& [a, b] : parts) {
        const double ref = axis == TsKdBrokenView::kAlongX ? paperRef.x : paperRef.y;
        // The inverse of sheetAt, using the parent's reference and scale: with the reference at
        // 200 and scale 0.5, points at 250 and 350 give 100 and 300. The smaller goes first, so
        // the order of picking does not matter.
        const double u = ((axis == TsKdBrokenView::kAlongX ? a.x : a.y) - ref) / scale;
        const double v = ((axis == TsKdBrokenView::kAlongX ? b.x : b.y) - ref) / scale;
        breaks.push_back({std::min(u, v), std::max(u, v)});
    }
    const TsRnSheetSize sheet = tsrnLayoutSheet(db, layout);
    if (!finite(paperPoint) || paperPoint.x < 0 || paperPoint.x > sheet.width || paperPoint.y < 0 ||
        paperPoint.y > sheet.height)
        return refuse(why, "the point lies off the sheet");
    // The unique_ptr frees the new view if setBreaks or setPlacement refuses.
    auto owned = std::make_unique<TsKdBrokenView>();
    TsKdBrokenView* v = owned.get();
    std::string bad;
    if (!v->setBreaks(axis, std::move(breaks), gap, &bad))
        return refuse(why, bad);
    // The parent's scale and model reference are passed on because the breaks were measured with
    // them; another reference would move the cuts along the model.
    if (!v->setPlacement(-z, x, scale, modelRef, TsGePoint3d(paperPoint.x, paperPoint.y, 0)))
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
    // Ownership passes on with release(), so nothing here may touch v after this call.
    return tskdAddAndProjectView(db, owned.release(), view, why);
}
