/*
 * Reads the geometry of cut lines and break lines in model space, judges whether they suit a
 * section, and asks the user for a direction or a depth plane. The wire and the sketch normal are
 * taken from the profile through a part occurrence, and the checks compare them with the view
 * directions. A check returns 0 or the number of the first rule broken, which pickMessage turns
 * into text. The prompts switch to model space if needed and go back before they return.
 */
#include "drawing/sections/FwSectionPicks.h"

#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwDefServices.h"
#include "profile/FwLinkedSection.h"
#include "profile/FwSectionUses.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwCutLine.h"
#include "select/FwSelectionSet.h"

#include <gkr/api.h>
#include <kd/TsKdSectionCut.h>
#include <kd/TsKdSpace.h>
#include <qit/CI_Command.h>
#include <qit/CI_Msg.h>
#include <qit/CI_Util.h>
#include <vmekcom/FwEntityTypes.h>
#include <tsme/TsImLinearArrow.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeSilhouette.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Bodies belong to the modelling kernel and must go back through api_del_entity, not delete. Held
// in a BodyPtr, a wire is released on each early return of the checks below.
struct BodyDeleter {
    void operator()(BODY* b) const
    {
        if (b != nullptr)
            api_del_entity(b);
    }
};
using BodyPtr = std::unique_ptr<BODY, BodyDeleter>;

// Meant for dot products of unit vectors: directions within about 0.08 degrees of each other count
// as parallel.
constexpr double kParallel = 1 - 1e-6; // the kernel's absolute resolution as a cosine

// The profile's wire in model space (the occurrence's transform applied), or null.
BODY* wireOf(const TsDbObjectId& profile, const TsFwPartInstance& instance)
{
    DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
    BODY* wire = nullptr;
    if (!p.isOpen() || p->getWire(wire, 0, nullptr, -1) != Fw::eOk || wire == nullptr)
        return nullptr;
    // The occurrence is copied because updateTransform changes it and the caller's is const. The
    // caller of wireOf owns the returned body; if the transform cannot be applied, the body is
    // deleted here instead.
    TsFwPartInstance at = instance;
    at.updateTransform();
    TsGeMatrix3d m;
    at.transform(m, 1);
    if (!m.isEqualTo(TsGeMatrix3d::kIdentity) && !api_apply_transf(wire, makeTransf(m)).ok()) {
        api_del_entity(wire);
        return nullptr;
    }
    // Moves the body's transform into its geometry, so that the edge and coedge positions read
    // later are model coordinates. Without it they would still be in the body's own space.
    api_change_body_trans(wire, nullptr);
    return wire;
}

// The sketch's normal in model space.
bool sketchNormal(const TsDbObjectId& profile, const TsFwPartInstance& instance, TsGeVector3d& n)
{
    DbRef<TsFwProfile2d> p(profile, TsDb::kForRead);
    if (!p.isOpen())
        return false;
    DbRef<TsFwDatumOrientedPlane> plane(p->sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen())
        return false;
    TsFwPartInstance at = instance;
    at.updateTransform();
    TsGeMatrix3d m;
    at.transform(m, 1);
    // The sketch's local z axis goes first through the plane's transform and then through the
    // occurrence's. Being a vector it ignores the translations, but scaling could change its
    // length, so it is made unit again below.
    n = (m * plane->getTransform()) * TsGeVector3d(0, 0, 1);
    if (n.length() < 1e-12)
        return false;
    n = n.normal();
    return true;
}

// An edge without geometry, such as one shrunk to a point, counts as not straight.
bool straightEdge(const EDGE* e)
{
    return e != nullptr && e->geometry() != nullptr && e->geometry()->equation().type() == straight_type;
}

// Gives the direction in which the chain runs, not the one in which the edge was built. An edge
// from (0, 0, 0) to (5, 0, 0) used by a reversed coedge gives (-1, 0, 0). An edge whose ends
// coincide gives a zero vector, which fails the parallel test in checkCutLine.
TsGeVector3d along(const COEDGE* c)
{
    const position a = c->edge()->start_pos(), b = c->edge()->end_pos();
    TsGeVector3d v(b.x() - a.x(), b.y() - a.y(), b.z() - a.z());
    if (c->sense() != FORWARD)
        v = -v;
    return v.length() > 1e-12 ? v.normal() : TsGeVector3d();
}

} // namespace

namespace FwSections {

TsGePoint3d wireCentroid(WIRE* wire)
{
    if (wire == nullptr || wire->coedge() == nullptr)
        return TsGePoint3d();
    COEDGE* c0 = wire->coedge();
    const auto at = [](const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); };
    // A coedge that follows itself is a wire of one closed edge, such as a circle, and its one
    // start point is returned.
    if (c0->next() == c0)
        return at(coedge_start_pos(c0));
    if (c0->next() == nullptr) {
        // One open segment: the rule below would count nothing.
        const EDGE* e = c0->edge();
        return at(e->start_pos()) + (at(e->end_pos()) - at(e->start_pos())) * 0.5;
    }
    TsGeVector3d sum;
    int count = 0;
    for (COEDGE* c = c0;;) {
        sum += at(coedge_start_pos(c)) - TsGePoint3d::kOrigin;
        ++count;
        c = c->next();
        if (c->next() == nullptr || c->next() == c0 || count > 1000000)
            break;
    }
    return TsGePoint3d::kOrigin + sum * (1.0 / count);
}

// The directions come from the first two and the last two wire points. Points (0, 0), (4, 0), (4,
// 3), (9, 3) give (1, 0) for both ends. A repeated point at either end has no direction and is
// refused; on false the frame may be partly filled.
bool cutLineFrame(const TsDbObjectId& cutLine, const TsFwPartInstance& instance, CutLineFrame& frame)
{
    BodyPtr wire(wireOf(cutLine, instance));
    if (!wire || wire->wire() == nullptr)
        return false;
    const std::vector<TsGePoint3d> points = tskdWirePoints(wire.get());
    if (points.size() < 2)
        return false;
    frame.start = points.front();
    frame.end = points.back();
    frame.first = (points[1] - points[0]);
    frame.last = (points.back() - points[points.size() - 2]);
    if (frame.first.length() < 1e-12 || frame.last.length() < 1e-12)
        return false;
    frame.first = frame.first.normal();
    frame.last = frame.last.normal();
    return sketchNormal(cutLine, instance, frame.normal);
}

// The centroid is written before the sketch normal is looked up, so both outputs count only when
// the result is true. The normal comes back at unit length, which chooseDirection needs to lay the
// centroid on the plane.
bool profileCentroid(const TsDbObjectId& profile, const TsFwPartInstance& instance, TsGePoint3d& centroid,
                     TsGeVector3d& normal)
{
    BodyPtr wire(wireOf(profile, instance));
    if (!wire || wire->wire() == nullptr)
        return false;
    centroid = wireCentroid(wire->wire());
    return sketchNormal(profile, instance, normal);
}

unsigned checkCutLine(const TsDbObjectId& cutLine, const TsFwPartInstance& instance,
                      const TsGeVector3d& viewDirection, const TsGeVector3d& parentDirection)
{
    {
        // This block closes the profile before wireOf opens it again for write. The cheap tests on
        // the sketch itself come first, so no wire is built for a cut line that is invalid or in
        // use.
        DbRef<TsFwProfile2d> p(cutLine, TsDb::kForRead);
        if (!p.isOpen())
            return 2321;
        const auto* cut = TsFwCutLine::cast(p.get());
        if (cut == nullptr)
            return 2321;
        if (!cut->bIsValidCutLine())
            return 2319;
        if (cut->isFlagBitOn(FwProfile::kUsedBySection))
            return 2320;
    }
    BodyPtr wire(wireOf(cutLine, instance));
    if (!wire || wire->wire() == nullptr || wire->wire()->coedge() == nullptr)
        return 2321;
    // First and last segments: the chain's two ends.
    COEDGE* first = wire->wire()->coedge();
    // The wire may hand out a coedge from the middle of the chain, so this walks back to the one
    // with no predecessor. On a closed chain the walk returns to its start and first stays as it
    // was.
    for (COEDGE* c = first->previous(); c != nullptr && c != first; c = c->previous())
        if (c->previous() == nullptr) {
            first = c;
            break;
        }
    COEDGE* last = first;
    // The guard bounds the walk in case the links run into a loop that does not contain first.
    for (int guard = 0; last->next() != nullptr && last->next() != first && guard < 1000000; ++guard)
        last = last->next();
    if (!straightEdge(first->edge()) || !straightEdge(last->edge()))
        return 2322;
    const TsGeVector3d d1 = along(first), d2 = along(last);
    // The sign matters here, so there is no fabs. A cut line with a jog whose ends both run along
    // (1, 0, 0) gives 1 and passes, while a U shape with ends (1, 0, 0) and (-1, 0, 0) gives -1
    // and is refused.
    if (d1.dotProduct(d2) < kParallel)
        return 2323;
    TsGeVector3d z;
    if (!sketchNormal(cutLine, instance, z))
        return 2321;
    // The sketch may face the parent view from either side, hence fabs. A direction of no length
    // means the caller has none to compare, and the test is skipped; the same holds for the view
    // direction below.
    if (parentDirection.length() > 1e-12 && std::fabs(z.dotProduct(parentDirection.normal())) < kParallel)
        return 2325;
    // Square means a cosine near zero. Close to 90 degrees the cosine changes in step with the
    // angle, so 1e-6 here is a far tighter limit than kParallel.
    if (viewDirection.length() > 1e-12 && std::fabs(viewDirection.normal().dotProduct(d1)) > 1e-6)
        return 2326;
    return 0;
}

unsigned checkBreakLine(const TsDbObjectId& breakLine, const TsFwPartInstance& instance,
                        const TsGeVector3d& viewDirection)
{
    {
        DbRef<TsFwProfile2d> p(breakLine, TsDb::kForRead);
        if (!p.isOpen())
            return 2341;
        const auto* brk = TsFwBreakline::cast(p.get());
        if (brk == nullptr)
            return 2340;
        if (brk->isFlagBitOn(FwProfile::kUsedBySection))
            return 2351;
    }
    // Without a view direction the type and use tests are enough, and the break line is accepted
    // before its sketch plane is looked up.
    if (viewDirection.length() <= 1e-12)
        return 0;
    TsGeVector3d n;
    if (!sketchNormal(breakLine, instance, n))
        return 2341;
    return std::fabs(n.dotProduct(viewDirection.normal())) < kParallel ? 2350 : 0;
}

int promptFlipDirection(const TsGePoint3d& point, TsGeVector3d& direction, bool& flipped)
{
    return promptFlipDirection(std::span<const TsGePoint3d>(&point, 1), direction, flipped);
}

// The direction is changed in place with each flip, and flipped says whether it ended up opposite
// to the one given, so two flips leave it false. The result is 0 when accepted, 5014 when
// cancelled and -5001 for no points; a cancel does not undo the flips.
int promptFlipDirection(std::span<const TsGePoint3d> points, TsGeVector3d& direction, bool& flipped)
{
    flipped = false;
    if (points.empty())
        return -5001;
    const bool model = tskdInModelSpace();
    if (!model)
        tskdToModelSpace();
    const int count = static_cast<int>(points.size());
    const std::unique_ptr<TsImLinearArrow[]> arrows(new TsImLinearArrow[points.size()]);
    // Captures the direction by reference, so calling it again after a flip draws the new one. The
    // old arrows are erased first, or both directions would stay on the screen.
    const auto show = [&] {
        for (int i = 0; i < count; ++i) {
            arrows[i].erase();
            arrows[i].setPosition(points[i]);
            arrows[i].setNormal(direction);
            arrows[i].setColor(-1);
        }
        TsImLinearArrow::drawGroup(arrows.get(), count);
    };
    show();
    int result = 0;
    for (;;) {
        // An answer that is neither a cancel nor an acceptance counts as a flip, and the question
        // is asked again.
        const CI_Util::Answer a = CI_Util::labelAcceptPrompt(pickMessage(2328), pickMessage(2327), "Flip");
        if (a == CI_Util::kCancelled) {
            result = 5014;
            break;
        }
        if (a == CI_Util::kAccepted)
            break;
        direction = -direction;
        flipped = !flipped;
        show();
    }
    // The arrows are erased while model space is still current, before the drawing space is
    // restored.
    for (int i = 0; i < count; ++i)
        arrows[i].erase();
    if (!model)
        tskdToDrawingSpaceUpdateViews();
    return result;
}

// Asks until a plane passes or the user stops. Returns 5100 with a plane, 5000 when the user
// enters an empty selection, -5002 when the input is 0 and -5001 for other endings. Unless it is
// 5100, plane is null and point and normal are untouched.
int chooseWorkPlaneInView(const char* prompt, const TsDbObjectId& part, const TsGeVector3d& facing,
                          const char* errorText, TsDbObjectId& plane, TsGePoint3d& point, TsGeVector3d& normal)
{
    plane = TsDbObjectId();
    const bool model = tskdInModelSpace();
    if (!model)
        tskdToModelSpace();
    const bool check = facing.length() > 1e-12;
    const TsGeVector3d along = check ? facing.normal() : TsGeVector3d();
    int result = 5000;
    for (;;) {
        // The selection set and its command are built anew in each round, so a refused pick is not
        // carried into the next one.
        FwSelectionSet set(prompt, "selSet", 0, 1, CI_Bitfield(FW_WORK_PLANE), 4, 0);
        set.addCustomFilter(FW_WORK_PLANE, {CI_Bitfield(FW_ALL_PARTS), CI_Bitfield(), CI_BLOCKED_ENT});
        set.activateDynamicSelection(1, 20.0);
        set.setEnterAnswersEmpty(true);
        CI_Command command("tmpCmd", TsFwDefServices);
        command.add(&set);
        const int input = command.getUserInput();
        if (input != 1) {
            result = input == 0 ? -5002 : -5001;
            break;
        }
        if (set.selections().empty())
            break;
        // A refused plane is asked for again with nothing highlighted.
        set.highlightSelections(0);
        // From here on a pick that fails a test shows its message and starts the next round; only
        // one that passes them all reaches the assignments at the end.
        TsFwPickList picks;
        convCISel2TsFwPickList(*set.selections().front(), picks);
        DbRef__TsFwFeature feature;
        TsFwPartInstance instance;
        if (getDatumPlaneFromPick(picks, feature, instance, 1) != Fw::eOk || feature.isNull()) {
            CI_Msg::error("\nThat is no work plane.");
            continue;
        }
        DbRef<TsFwDatumPlane> wp(feature.id(), TsDb::kForRead);
        // A null part switches off the ownership test, so a work plane of another part is accepted
        // then.
        if (!wp.isOpen() || (!part.isNull() && wp->partId() != part)) {
            CI_Msg::error("\nThat work plane is not one of the active part.");
            continue;
        }
        ::plane p;
        if (!wp->getPlane(p)) {
            CI_Msg::error((std::string("\n") + pickMessage(2343)).c_str());
            continue;
        }
        const TsGeVector3d n(p.normal.x(), p.normal.y(), p.normal.z());
        const TsGePoint3d at(p.root_point.x(), p.root_point.y(), p.root_point.z());
        // The negated comparison refuses a NaN length as well as a zero one, and the finite tests
        // catch infinite values. This must come before normal() is used below.
        if (!(n.length() > 1e-12) || !std::isfinite(n.length()) || !std::isfinite(at.x) || !std::isfinite(at.y) ||
            !std::isfinite(at.z)) {
            CI_Msg::error((std::string("\n") + pickMessage(2343)).c_str());
            continue;
        }
        if (check && std::fabs(n.normal().dotProduct(along)) < kParallel) {
            CI_Msg::error((std::string("\n") + (errorText != nullptr ? errorText : pickMessage(2349))).c_str());
            continue;
        }
        plane = feature.id();
        point = at;
        // The normal is made unit but keeps the work plane's own sense: the facing test ignores
        // the sign, so it may point against the given direction.
        normal = n.normal();
        result = 5100;
        break;
    }
    if (!model)
        tskdToDrawingSpaceUpdateViews();
    return result;
}

// The texts are literals, so the pointers stay valid and need no freeing. They carry no line
// break, which callers put in front themselves, and a number not listed here gets the general text
// at the end.
const char* pickMessage(unsigned message)
{
    switch (message) {
    case 2327: return "Accept the direction or flip it";
    case 2328: return "Direction";
    case 2312: return "A section is made of a base, auxiliary or projected view.";
    case 2316: return "Select a cut line";
    case 2317: return "Nothing was picked, or the pick is not an entity.";
    case 2318: return "The pick failed.";
    case 2319: return "That cut line is not valid.";
    case 2320: return "That cut line is already used by a section.";
    case 2321: return "Select a cut line sketch.";
    case 2322: return "The first and last segments of a cut line must be straight.";
    case 2323: return "The first and last segments of a cut line must run the same way.";
    case 2325: return "The cut line's sketch does not face the parent view.";
    case 2326: return "The cut line's first segment must be square to the view direction.";
    case 2340: return "That profile is not a break line.";
    case 2341: return "Select a break line sketch.";
    case 2343: return "That work plane gives no plane.";
    case 2347: return "Select a break line";
    case 2349: return "The depth plane must face the view.";
    case 2350: return "The break line's plane does not face the view.";
    case 2351: return "That break line is already used by a section.";
    case 2379: return "Select a polyline drawn over the parent view as the cut line";
    default: return "The selection cannot be used for a section.";
    }
}

} // namespace FwSections
