/*
 * Runs an interactive display of one sketch's constraint glyphs; the drawing of glyphs is left to
 * a TsFwSketchDisplayController, the prompting is done here. onShowCon brackets the command, and
 * show2DConstraint finds the sketch and loops over the options. Select and Next both start from
 * selectCurves, whose list addFixedCurvePoints widens. That widening walks the constraints as a
 * graph, from a curve to its constraints and from each constraint to the geometry it joins. Nodes
 * are passed around as ids and opened just where they are read, so one that does not open is
 * passed over.
 */
#include "sketch/commands/FwShowConstraints.h"

#include "app/FwCommandBracket.h"
#include "app/msgfile/MessageFile.h"
#include "part/FwPartPick.h"
#include "select/FwTopologyPick.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/commands/FwSketchCommandSketch.h"

#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <string>

namespace {
constexpr int kModule = 130;

std::string msg(const char* text, int number) { return messageOrDefault(text, kModule, number); }

bool contains(const std::vector<TsDbObjectId>& list, const TsDbObjectId& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The sketch's constraint group and its two matrices, for highlighting.
struct GroupView {
    // Both keep their default value when the sketch or its group cannot be opened.
    TsGeMatrix3d localToWorld, partInstance;
    explicit GroupView(const TsDbObjectId& sketch)
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
        if (g.isOpen()) {
            localToWorld = g->matLocalToWorldTrans();
            partInstance = g->matPartInstanceTrans();
        }
    }
    // Lighting and unlighting pass the same two matrices, so one GroupView has to serve a list
    // from the first call to the last.
    void highlight(const std::vector<TsDbObjectId>& nodes, bool on) const
    {
        for (const TsDbObjectId& node : nodes) {
            DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
            // A node is lit through its virtual geometry. A node that does not open yields a null
            // id here, which the isOpen test below then skips.
            DbRef<TsFwVirtualGeometry> v(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                         TsDb::kForWrite);
            if (!v.isOpen())
                continue;
            if (on)
                v->highlight(localToWorld, partInstance);
            else
                v->unhighlight(localToWorld, partInstance);
        }
    }
};

// The curves of the sketch among a selection the user makes after the prompt,
// widened by their fixed points; empty when the selection failed or holds none
// (message 60 for the latter).
std::vector<TsDbObjectId> selectCurves(const TsDbObjectId& sketch, const std::string& prompt)
{
    std::vector<TsDbObjectId> out;
    tsutPrintf("%s", prompt.c_str());
    tds_name ss{};
    // Nothing was selected on this path, so there is no selection set to free.
    if (tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != TSRT_NORM)
        return out;
    TsFwConstrainedGeometryTsMeDbRefArray curves;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (s.isOpen())
            s->getConstrainedCurves(ss, curves);
    }
    tsedSSFree(ss);
    for (int i = 0; i < curves.length(); ++i)
        if (!contains(out, curves[i].id()))
            out.push_back(curves[i].id());
    // Tested before the widening, so the message depends on the curves alone.
    if (out.empty()) {
        tsutPrintf("%s", msg("\nNo objects selected in the active sketch.", 60).c_str());
        return out;
    }
    // Points follow the curves in the list, so Next visits them too: a line with two fixed ends
    // gives three entries, the line and then each end.
    addFixedCurvePoints(out);
    return out;
}

// The constraint of the last constraint glyph among the picks; null for none.
TsDbObjectId pickedConstraint(const TsFwPickList& picks)
{
    for (int i = picks.length() - 1; i >= 0; --i) {
        DbRef<TsFwConstraintDisplayBase> glyph(picks[i].entity, TsDb::kForRead);
        // The cast lets through only glyphs that stand for a constraint; other display objects
        // among the picks are passed over and the search goes on towards the first.
        if (glyph.isOpen() && TsFwConstraintDisplay::cast(glyph.get()) != nullptr)
            return glyph->reference();
    }
    return TsDbObjectId();
}

// Curve by curve (Next): Enter steps on, a picked glyph highlights what its
// constraint ties. Back to the option loop on eXit or a cancel.
void stepThroughCurves(TsFwSketchDisplayController& controller, const TsDbObjectId& sketch,
                       const std::vector<TsDbObjectId>& curves)
{
    // The list must not be empty, since its first entry is shown unchecked; show2DConstraint tests
    // that before calling.
    const GroupView view(sketch);
    std::vector<TsDbObjectId> partners;
    std::size_t index = 0;
    controller.resetDisplay(sketch, curves[index], TsFwSketchDisplayController::kConstraintGlyphs);
    const std::string keywords = msg("Next eXit", 61), prompt = msg("\nSelect constraint or [eXit/Next] <Next>: ", 62);
    for (;;) {
        TsFwPickList picks;
        // Keywords hold for the next input call only, so they are set again on each turn.
        tsedInitGet(0, keywords.c_str());
        const int rc = readEntityOrModelPick(prompt.c_str(), picks);
        if (rc == TSRT_CANCEL) {
            view.highlight(partners, false);
            return;
        }
        if (rc == TSRT_NONE || rc == TSRT_KWORD) {
            // Enter brings no keyword and takes the prompt's default.
            std::string answer = "Next";
            if (rc == TSRT_KWORD) {
                char buf[512] = {0};
                tsedGetInput(buf);
                answer = buf;
            }
            if (answer == "eXit") {
                controller.resetDisplay();
                view.highlight(partners, false);
                return;
            }
            // Wraps round at the end: with three entries, index 2 goes back to 0.
            index = index + 1 < curves.size() ? index + 1 : 0;
            controller.resetDisplay(sketch, curves[index], TsFwSketchDisplayController::kConstraintGlyphs);
            continue;
        }
        if (rc != TSRT_NORM || picks.length() == 0)
            continue;
        // Taken off before the new pick is examined, so a pick that is no constraint leaves
        // nothing lit.
        view.highlight(partners, false);
        partners.clear();
        const TsDbObjectId constraint = pickedConstraint(picks);
        // A pick without a constraint glyph gives a null id, which does not open; the test below
        // covers that and a constraint that cannot be read.
        DbRef<TsFwGeomConstraint> c(constraint, TsDb::kForRead);
        if (!c.isOpen()) {
            tsutPrintf("%s", msg("\nSelected object is not a constraint. Please try again.", 63).c_str());
            continue;
        }
        TsFwConstrainedGeometryTsMeDbRefArray connected;
        c->getConnectedGeometry(connected);
        // Closed before the highlighting opens the joined geometry's display for write.
        c.release();
        for (int i = 0; i < connected.length(); ++i)
            partners.push_back(connected[i].id());
        view.highlight(partners, true);
    }
}
} // namespace

bool hasFixedConstraint(const TsDbObjectId& geometry)
{
    DbRef<TsFwConstrainedGeometry> g(geometry, TsDb::kForRead);
    // Geometry that cannot be read counts as not fixed.
    if (!g.isOpen())
        return false;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    g->getConnectedConstraints(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (c.isOpen() && TsFwFixedConstraint::cast(c.get()) != nullptr)
            return true;
    }
    return false;
}

bool collectCurvePoints(std::vector<TsDbObjectId>& out, const TsDbObjectId& curve)
{
    DbRef<TsFwConstrainedGeometry> g(curve, TsDb::kForRead);
    // The result tells whether the list holds anything, including entries the caller had put there
    // before.
    if (!g.isOpen())
        return !out.empty();
    TsFwGeomConstraintTsMeDbRefArray constraints;
    g->getConnectedConstraints(constraints);
    g.release();
    // Kept aside so that the centre comes after the points on the curve, whatever order the
    // constraints arrive in. If several constraints name a centre, the last one read counts.
    TsDbObjectId centre;
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen())
            continue;
        const bool onCurve = TsFwPointCurveConstr::cast(c.get()) != nullptr;
        const bool isCentre = TsFwCenterPointConstr::cast(c.get()) != nullptr;
        if (!onCurve && !isCentre)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray joined;
        c->getConnectedGeometry(joined);
        for (int k = 0; k < joined.length(); ++k) {
            const TsDbObjectId other = joined[k].id();
            // A constraint lists all it joins, the curve itself included.
            if (other == curve)
                continue;
            if (isCentre)
                centre = other;
            else if (!contains(out, other))
                out.push_back(other);
        }
    }
    if (!centre.isNull())
        out.push_back(centre);
    return !out.empty();
}

bool collectFixedCurvePoints(const TsDbObjectId& curve, std::vector<TsDbObjectId>& out)
{
    std::vector<TsDbObjectId> points;
    collectCurvePoints(points, curve);
    // Keeps the order of collectCurvePoints, so a fixed centre comes last.
    for (const TsDbObjectId& p : points)
        if (hasFixedConstraint(p))
            out.push_back(p);
    return !out.empty();
}

void addFixedCurvePoints(std::vector<TsDbObjectId>& nodes)
{
    // Works on a copy: appending to the list being walked would invalidate the loop, and added
    // points are not widened in turn. Two lines A and B sharing a fixed end P give A, B, P.
    std::vector<TsDbObjectId> result = nodes;
    for (const TsDbObjectId& curve : nodes) {
        std::vector<TsDbObjectId> fixed;
        collectFixedCurvePoints(curve, fixed);
        for (const TsDbObjectId& p : fixed)
            if (!contains(result, p))
                result.push_back(p);
    }
    nodes = result;
}

int show2DConstraint(std::vector<TsDbObjectId>&)
{
    TsDbObjectId sketch;
    switch (findCommandSketch(msg("\nSelect sketch for which to display constraints: ", 55).c_str(), sketch)) {
    case FwCommandSketch::Found:
        break;
    case FwCommandSketch::NoSketch:
        return 1; // a part without sketches is a normal end
    case FwCommandSketch::NoInput:
        return 0;
    }
    TsFwSketchDisplayController controller;
    // Starts from a clear display, so glyphs shown earlier do not mix with this sketch's.
    controller.resetDisplay();
    const std::string keywords = msg("All Select Next eXit", 56),
                      prompt = msg("\nEnter an Option [All/Select/Next/<eXit>] <eXit>: ", 57);
    for (;;) {
        char answer[512] = "eXit";
        tsedInitGet(0, keywords.c_str());
        const int rc = tsedGetKword(prompt.c_str(), answer);
        // Enter and a cancel both return something other than TSRT_NORM, so they leave the loop
        // just as eXit does.
        if (rc != TSRT_NORM || std::string(answer) == "eXit")
            break;
        const std::string option = answer;
        if (option == "All") {
            controller.resetDisplay(sketch, TsFwSketchDisplayController::kAllTypes);
        } else if (option == "Select") {
            // Cleared before the selection, so one that yields no curves leaves no glyphs of the
            // previous option.
            controller.resetDisplay();
            const std::vector<TsDbObjectId> curves =
                selectCurves(sketch, msg("\nSelect objects in active sketch: ", 58));
            if (!curves.empty())
                controller.resetDisplay(sketch, curves, TsFwSketchDisplayController::kConstraintGlyphs);
        } else if (option == "Next") {
            controller.resetDisplay();
            const std::vector<TsDbObjectId> curves =
                selectCurves(sketch, msg("\nSelect objects in active sketch: ", 59));
            if (!curves.empty())
                stepThroughCurves(controller, sketch, curves);
        }
    }
    // Leaving the option loop by a cancel is a normal end as well; only the sketch pick can yield
    // 0.
    return 1;
}

void onShowCon()
{
    if (!FwCommandBracket::begin())
        return;
    std::vector<TsDbObjectId> unused;
    // Abandoning the sketch pick takes the command back, with false because the user stopped and
    // nothing was refused.
    if (show2DConstraint(unused) == 0)
        FwCommandBracket::abort(false);
    else
        FwCommandBracket::end();
}
