/*
 * Makes detail and broken views from answers given at the command line, and describes such views
 * for the sheet output. Both makers ask for the parent first, collect the remaining answers, and
 * pass them to one drawing manager call whose status goes through a shared reporter. The output
 * side looks at one view in three independent roles, as parent of details, as a detail and as a
 * broken view, appending curves and count text for each that applies.
 */
#include "fwui_kvdetail.h"

#include "fwui_input.h"

#include <kd/TsKdBrokenView.h>
#include <kd/TsKdDetailView.h>
#include <kd/TsKdViews.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Tells the person at the prompt and also marks the command as failed for the command runner.
void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail("KVDWGVIEW: " + text);
}

bool made(int rc, const TsDbObjectId& view, const std::string& why)
{
    if (rc != TsMe::eOk) {
        refuse("The view could not be made: " + why + ".");
        return false;
    }
    // The view exists by now, so failing to open it only drops the count message and the result is
    // still true.
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    if (v.isOpen()) {
        const TsKdCurveCounts shown = tskdCountCurves(v.get(), false), hidden = tskdCountCurves(v.get(), true);
        tsutPrintf("\nView %s: %s, %d visible and %d hidden curves.", view.handle().toString().c_str(), v->kindName(),
                   shown.total(), hidden.total());
    }
    return true;
}

// A number above 0 (typed again until it is), at most `hi`; false on cancel.
bool askPositive(const char* prompt, double hi, double dflt, double& out)
{
    return fwui::askNumber(prompt, 1e-9, hi, 1, "", dflt, out);
}

} // namespace

bool kvDwgViewDetail(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& view)
{
    (void)db;
    TsDbObjectId parent;
    if (!askParent(parent))
        return false;
    TsGePoint3d centre, at;
    double radius = 10, scale = 2;
    // The kernel of the drawing manager checks the radius against the parent's size.
    if (!fwui::askPoint("\nCentre of the detail on the parent view: ", nullptr, centre) ||
        !askPositive("\nRadius of the detail circle on the sheet <10>: ", 1e300, 10, radius) ||
        !askPositive("\nScale of the detail view <2>: ", 1000, 2, scale) ||
        !fwui::askPoint("\nPlace the detail view: ", nullptr, at))
        return false;
    std::string why;
    // `made` takes `view` and `why` by reference, so it sees what the create call wrote into them,
    // whatever order the arguments are evaluated in.
    return made(tskdCreateDetailView(parent, centre, radius, scale, at, view, why), view, why);
}

bool kvDwgViewBroken(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& view)
{
    (void)db;
    TsDbObjectId parent;
    if (!askParent(parent))
        return false;
    std::vector<std::pair<TsGePoint3d, TsGePoint3d>> parts;
    for (;;) {
        double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr,
                                    parts.empty() ? "\nFirst point of the part to take out: "
                                                  : "\nFirst point of another part to take out <done>: ",
                                    p);
        // Enter ends the list only once a pair is held. At the very first prompt it falls through
        // to the next test and leaves like a cancel.
        if (rc == TSRT_NONE && !parts.empty())
            break;
        if (rc != TSRT_NORM)
            return false;
        // Anything but a point here, Enter included, drops the whole command along with the pairs
        // already collected.
        if (tsedGetPoint(p, "\nSecond point: ", q) != TSRT_NORM)
            return false;
        parts.emplace_back(TsGePoint3d(p[0], p[1], p[2]), TsGePoint3d(q[0], q[1], q[2]));
        // Tested after the pair is added, so exactly `kMaxBreaks` pairs pass and the next one is
        // refused.
        if (parts.size() > TsKdBrokenView::kMaxBreaks) {
            refuse("A broken view takes at most 100 parts out.");
            return false;
        }
    }
    double gap = 10;
    TsGePoint3d at;
    if (!askPositive("\nGap between the pieces <10>: ", TsKdBrokenView::kMaxGap, 10, gap) ||
        !fwui::askPoint("\nPlace the broken view: ", nullptr, at))
        return false;
    std::string why;
    return made(tskdCreateBrokenView(parent, parts, gap, at, view, why), view, why);
}

// Each piece of the returned text starts with a newline. KVDWGOUT cuts off the first character
// before printing, so a new piece must keep that lead.
std::string kvDwgOutViewKind(TsDbDatabase* db, const TsKdDwgView* v, std::vector<TsRnSvgCurve>& out)
{
    std::string line;
    char text[200];
    // The circles and labels of the detail views taken from this one.
    int circles = 0;
    std::string labels;
    // Details are found from their side: every view of the drawing is tried, and those naming `v`
    // as parent are kept.
    for (const TsDbObjectId& id : tskdViews(db)) {
        DbRef<TsKdDetailView> d(id, TsDb::kForRead);
        if (!d.isOpen() || d->parentView() != v->objectId())
            continue;
        TsGePoint3d c = v->modelToPaper(d->detailCentre());
        c.z = 0;
        // The radius is scaled by the parent's scale because the circle is drawn on the parent: 5
        // at scale 2 gives 10 on the sheet.
        const double r = d->detailRadius() * v->scale();
        TsRnSvgCurve circle;
        // The last point is i = 127, one step short of the start; `closed` draws the final side,
        // so the first point is not repeated.
        for (int i = 0; i < 128; ++i) {
            const double a = 2 * std::numbers::pi * i / 128;
            circle.points.push_back(c + TsGeVector3d(std::cos(a), std::sin(a), 0) * r);
        }
        circle.closed = true;
        circle.cssClass = "detail";
        out.push_back(std::move(circle));
        TsRnSvgCurve label;
        // The offset is about 0.7071 r in both x and y, which puts the label on the circle at 45
        // degrees: for r = 10, about 7.07 right and 7.07 up.
        label.points = {c + TsGeVector3d(r, r, 0) * std::numbers::sqrt2 * 0.5};
        label.text = d->label();
        label.cssClass = "detail";
        out.push_back(std::move(label));
        ++circles;
        std::snprintf(text, sizeof text, " %s at %.4f,%.4f radius %.4f", d->label().c_str(), c.x, c.y, r);
        labels += text;
    }
    if (circles > 0)
        line += "\n  detail circles " + std::to_string(circles) + ":" + labels;
    // Not an else branch, since a detail view can itself be the parent of further details.
    if (const auto* d = TsKdDetailView::cast(v)) {
        const TsGePoint3d c = v->referencePoint();
        std::snprintf(text, sizeof text, "\n  detail %s scale %.4f circle at %.4f,%.4f radius %.4f", d->label().c_str(),
                      v->scale(), c.x, c.y, d->detailRadius() * v->scale());
        line += text;
        TsRnSvgCurve label;
        // Here `v` is the detail, so its own scale applies. With radius 5 at scale 4 the circle
        // reaches 20 below the centre, and the caption goes 5 lower, at 25.
        label.points = {c - TsGeVector3d(0, d->detailRadius() * v->scale() + 5, 0)};
        std::snprintf(text, sizeof text, "DETAIL %s (%g : 1)", d->label().c_str(), v->scale());
        label.text = text;
        label.cssClass = "detail";
        out.push_back(std::move(label));
    }
    if (const auto* b = TsKdBrokenView::cast(v)) {
        // Two lines across the view at each break, as far as its curves reach.
        double x0, y0, x1, y1;
        // Without a box the four limits must not be read, so no break lines are drawn, but the
        // count line below is still written.
        const bool drawn = tskdViewSheetBox(*v, x0, y0, x1, y1);
        const bool alongX = b->axis() == TsKdBrokenView::kAlongX;
        for (const auto& [p, q] : b->breakSymbolPositions())
            for (double at : {p, q}) {
                if (!drawn)
                    break;
                TsRnSvgCurve c;
                // The lines run across the broken axis and stand out 2 beyond the box. Along x,
                // with `at` 50 and the box from y 10 to 40, the line goes from (50, 8) to (50,
                // 42).
                c.points = alongX ? std::vector<TsGePoint3d>{{at, y0 - 2, 0}, {at, y1 + 2, 0}}
                                  : std::vector<TsGePoint3d>{{x0 - 2, at, 0}, {x1 + 2, at, 0}};
                c.cssClass = "break";
                out.push_back(std::move(c));
            }
        std::snprintf(text, sizeof text, "\n  broken along %s: breaks %d gap %.4f sub-views %d", alongX ? "x" : "y",
                      static_cast<int>(b->breaks().size()), b->gap(), b->numSubviews());
        line += text;
    }
    return line;
}
