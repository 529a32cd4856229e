/*
 * Turns the thread annotations of a drawing view into polylines for SVG output and builds a text
 * report of them. Each annotation's entities are opened for reading, sorted into lines, circles
 * and arcs, appended to the caller's list and described in one detail line. The totals can only be
 * written after the loop, so the details are gathered apart and joined behind the summary at the
 * end.
 */
#include "fwui_threadcurves.h"

#include "drawing/annotations/ThreadViewRegistry.h"
#include "drawing/annotations/TsFwTapHoleDisp.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbRef.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
// Steps per curve whatever its sweep: a full circle gets 3.75 degrees a step, which keeps its
// chords within about 0.05 % of the radius.
constexpr int kSteps = 96;

void arcPoints(const TsGePoint3d& c, double r, double a0, double a1, std::vector<TsGePoint3d>& out)
{
    // Angles run counter-clockwise, so an end at or before the start is moved on by whole turns:
    // 270 to 90 degrees becomes 270 to 450, a half turn. Equal angles give a full circle.
    while (a1 <= a0)
        a1 += 2 * std::numbers::pi;
    // Both ends are included, giving 97 points; a full circle closes by repeating its first point.
    for (int i = 0; i <= kSteps; ++i) {
        const double a = a0 + (a1 - a0) * i / kSteps;
        out.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a), 0);
    }
}
} // namespace

std::string drawThreadCurves(const TsKdDwgView* view, std::vector<TsRnSvgCurve>& out)
{
    int lines = 0, circles = 0, arcs = 0, hiddenCount = 0, annotations = 0;
    std::string details;
    char text[200];
    for (const TsDbObjectId& id : tskdGetAllAnnotations(view->objectId(), TsFwTapHoleDisp::desc())) {
        DbRef<TsFwTapHoleDisp> a(id, TsDb::kForRead);
        if (!a.isOpen())
            continue;
        // Counted before its entities are looked at, so an annotation with nothing to draw still
        // yields a summary line with zero curves.
        ++annotations;
        for (const TsDbObjectId& e : a->entities()) {
            DbRef<TsDbEntity> ent(e, TsDb::kForRead);
            if (!ent.isOpen() || ent->isErased() || ent->visibility() != TsDb::kVisible)
                continue;
            // Hidden here means drawn in the hidden linetype; entities that are switched invisible
            // were already skipped above.
            const bool hidden = ent->linetype() == kThreadHiddenLinetype;
            TsRnSvgCurve c;
            c.cssClass = hidden ? "thread-hidden" : "thread";
            c.dashed = hidden;
            if (const auto* l = TsDbLine::cast(ent.get())) {
                c.points = {l->startPoint(), l->endPoint()};
                ++lines;
                std::snprintf(text, sizeof text, "\n  thread line %s length %.4f", hidden ? "hidden" : "visible",
                              l->startPoint().distanceTo(l->endPoint()));
            } else if (const auto* ci = TsDbCircle::cast(ent.get())) {
                arcPoints(ci->center(), ci->radius(), 0, 2 * std::numbers::pi, c.points);
                ++circles;
                std::snprintf(text, sizeof text, "\n  thread circle %s at %.4f,%.4f radius %.4f",
                              hidden ? "hidden" : "visible", ci->center().x, ci->center().y, ci->radius());
            } else if (const auto* ar = TsDbArc::cast(ent.get())) {
                arcPoints(ar->center(), ar->radius(), ar->startAngle(), ar->endAngle(), c.points);
                ++arcs;
                std::snprintf(text, sizeof text, "\n  thread arc %s radius %.4f from %.4f to %.4f degrees",
                              hidden ? "hidden" : "visible", ar->radius(), ar->startAngle() * 180 / std::numbers::pi,
                              ar->endAngle() * 180 / std::numbers::pi);
            } else {
                // Leaves before the shared steps below, which would otherwise add an empty curve
                // and repeat the text of the previous one.
                continue;
            }
            hiddenCount += hidden ? 1 : 0;
            details += text;
            out.push_back(std::move(c));
        }
    }
    if (annotations == 0)
        return {};
    std::snprintf(text, sizeof text, " threads %d: thread curves %d (lines %d, circles %d, arcs %d), hidden %d",
                  annotations, lines + circles + arcs, lines, circles, arcs, hiddenCount);
    return text + details;
}
