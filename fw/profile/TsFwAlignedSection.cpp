/*
 * Cuts the bodies of a section view along a cut line of two legs that meet at a bend.
 * applyToolBodiesToBlankBodies drives a cut: it takes the legs from the cut line's wire, gathers
 * the view directions and a grown box into a frame, has createToolBodies build the tools, gives
 * them to cutWithTools and then deletes them. createToolBodies also stores the two leg turns,
 * which cutWithTools and getSectionRotation read, so the tools have to be built first. The symbol
 * methods stand apart and hand their work to one registered maker function.
 */
#include "profile/TsFwAlignedSection.h"

#include "profile/FwProfileKernel.h"

#include "app/TsFwAppl.h"

#include <gkr/api.h>
#include <gkr/empty_body.h>
#include <gkr/entity_list.h>
#include <gkr/geom_queries.h>
#include <gkr/sheets.h>
#include <gkr/sweep.h>
#include <gkr/sweep_vec.h>
#include <gkr/tolerances.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_DATABASE(TsFwAlignedSection, TsKdSection, "KV_ALIGNSECTION")

namespace {
// A message of the resource library on a line of its own, its value filled in (the
// library's texts start a new line themselves).
void tellLine(unsigned id, const char* defaultText, std::initializer_list<std::string> values = {})
{
    std::string text = TsFwAppl::fillMessage(FwProfile::resourceOrDefault(id, defaultText), values);
    if (!text.empty() && text.front() == '\n')
        text.erase(0, 1);
    // The text goes in as an argument, not as the format, so a percent sign in a kernel message is
    // printed as it stands.
    tsutPrintf("\n%s", text.c_str());
}
} // namespace

// Messages 2305 and 2306: the leg and the kernel's own words for why.
void TsFwAlignedSection::tellLegFailure(const outcome& failed)
{
    tellLine(2305, "A leg of the section cannot cut a body.");
    tellLine(2306, "The kernel says: %s", {find_err_mess(failed.error_number())});
}

FwProfile::LinkLayout TsFwAlignedSection::filedLayout() const
{
    FwProfile::LinkLayout l;
    l.psCutlineFrom = TsFwVersion(7, 0, 0, 3);
    return l;
}

Tsrn::ErrorStatus TsFwAlignedSection::cloneSelf(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                int isPrimary) const
{
    return DbUtil::deepCloneSelf(this, owner, clone, idMap, isPrimary);
}

namespace {

// One maker serves all aligned sections. While it is null, making a symbol is refused but updating
// one counts as done.
TsFwAlignedSection::SymbolMaker gSymbolMaker = nullptr;
constexpr int kSymbolDone = 5100;
constexpr double kPi = 3.14159265358979323846;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
TsGePoint3d pt(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
position pos(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
// A point as the vector from the origin, so that its dot product with a unit direction is its
// coordinate along that direction.
TsGeVector3d vec(const TsGePoint3d& p) { return p - TsGePoint3d::kOrigin; }

void deleteBody(BODY* b)
{
    if (b != nullptr)
        api_del_entity(b);
}

// An intersection can succeed and still leave nothing, so a body counts as cut material only when
// it has a face; null counts as empty.
bool hasFaces(BODY* b) { return b != nullptr && !b->entities(GK_FACE).empty(); }

// The extent of the box's corners along a unit direction.
void extentAlong(const TsGePoint3d& lo, const TsGePoint3d& hi, const TsGeVector3d& d, double& t0, double& t1)
{
    t0 = 1e300, t1 = -1e300;
    // The three low bits of i pick low or high for x, y and z: i = 5 (binary 101) gives hi.x,
    // lo.y, hi.z. All eight corners are needed because d may be oblique to the box.
    for (int i = 0; i < 8; ++i) {
        const TsGePoint3d c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        const double t = vec(c).dotProduct(d);
        t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
}

// The free end `w` of a leg whose other end is `other` run out to the box on its own
// side when it lies inside the box's reach along the leg's line.
TsGePoint3d runOut(const TsGePoint3d& w, const TsGePoint3d& other, const TsGePoint3d& lo, const TsGePoint3d& hi)
{
    // Example: a box from 0 to 10 on each axis, other = (2,5,0) and w = (6,5,0). Then d is +x, the
    // reach is 0 to 10, g is (5,5,0), and k and m are (0,5,0) and (10,5,0). w lies between them,
    // so the end moves to m; with w = (12,5,0) both differences point the same way and w stays.
    const TsGeVector3d d = (w - other).normal();
    double t0, t1;
    extentAlong(lo, hi, d, t0, t1);
    const TsGePoint3d centre = lo + (hi - lo) * 0.5;
    const TsGePoint3d g = other + d * (centre - other).dotProduct(d);
    const double half = (t1 - t0) / 2;
    const TsGePoint3d k = g - d * half, m = g + d * half;
    if ((k - w).dotProduct(m - w) >= 0)
        return w;
    return (k - w).dotProduct(w - other) > 0 ? k : m;
}

TsGeMatrix3d legTurn(const TsGeVector3d& u, const TsGeVector3d& axis, const TsGeVector3d& z, const TsGePoint3d& bend)
{
    // With no axis, u runs along z and there is no single way to turn it, so the leg is left
    // alone. The test also keeps a zero vector from being normalized below.
    if (axis.length() < 1e-12)
        return TsGeMatrix3d::kIdentity;
    // About z cross u, a positive angle turns away from z, so the leg ends up square to z, in the
    // view plane. A leg 60 degrees from z turns by 30, one at 120 degrees by -30, and one already
    // at 90 does not move. The bend is the fixed point, so both legs still meet there.
    return TsGeMatrix3d::rotation(kPi / 2 - clampedAcos(u.dotProduct(z)), axis.normal(), bend);
}

FACE* firstFace(BODY* b)
{
    if (b == nullptr)
        return nullptr;
    const std::vector<ENTITY*>& faces = b->entities(GK_FACE);
    return faces.empty() ? nullptr : static_cast<FACE*>(faces.front());
}

// An identity turn succeeds without a kernel call; otherwise both kernel steps must succeed.
bool turn(BODY* b, const TsGeMatrix3d& m)
{
    if (m.isEqualTo(TsGeMatrix3d::kIdentity))
        return true;
    return api_apply_transf(b, makeTransf(m)).ok() && api_change_body_trans(b, nullptr).ok();
}

// Puts `result` (consumed) in place of the blank's contents; null empties the blank.
bool replaceContents(BODY* blank, BODY* result)
{
    if (result == nullptr)
        result = gkr_make_empty_body();
    // Swapping contents keeps the blank's own pointer valid for whoever holds it. Afterwards
    // `result` holds the old contents, and deleting it disposes of them; on a failed swap it
    // disposes of the unused result.
    const bool ok = result != nullptr && api_swap_body_contents(blank, result).ok();
    deleteBody(result);
    return ok;
}

} // namespace

// Rounding can push the dot product of two unit vectors slightly past 1, for which acos gives NaN;
// the clamp turns that into an angle of 0 or pi.
double clampedAcos(double value) { return std::acos(std::clamp(value, -1.0, 1.0)); }

bool TsFwAlignedSection::legsOfWire(BODY* wire, Legs& legs)
{
    if (wire == nullptr)
        return false;
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    const std::vector<TsGePoint3d> points = tskdWirePoints(wire);
    // Two edges alone could be disjoint, so the chain must also give exactly three points: end,
    // shared bend, end.
    if (edges.count() != 2 || points.size() != 3)
        return false;
    for (const TsGePoint3d& p : points)
        if (!finite(p))
            return false;
    // The legs are filled in before the length test, so a false answer may leave them changed. A
    // leg shorter than 1e-9 is refused because its direction could not be normalized reliably.
    legs.start = points[0], legs.bend = points[1], legs.end = points[2];
    if (legs.start.distanceTo(legs.bend) < 1e-9 || legs.end.distanceTo(legs.bend) < 1e-9)
        return false;
    for (int i = 0; i < 2; ++i) {
        // The edge list need not follow the order of the points, so each edge is matched to its
        // leg by whether it touches the start. A curve is longer than its chord: a quarter circle
        // of radius 10 measures about 15.71 against 14.14, so that leg is not straight.
        auto* e = static_cast<EDGE*>(edges[i]);
        const TsGePoint3d s = pt(e->start_pos()), t = pt(e->end_pos());
        // A straight edge is as long as the distance between its ends.
        const bool straight = std::fabs(e->length() - s.distanceTo(t)) <= 1e-6 * std::max(1.0, e->length());
        const bool first = (s.distanceTo(legs.start) < 1e-6 || t.distanceTo(legs.start) < 1e-6);
        legs.straight[first ? 0 : 1] = straight;
    }
    return true;
}

bool TsFwAlignedSection::getLegs(Legs& legs) const
{
    // The wire is this method's to delete, whether or not it gives two legs; a null wire passes
    // through both calls.
    BODY* wire = getCutLineWireBody();
    const bool ok = legsOfWire(wire, legs);
    deleteBody(wire);
    return ok;
}

int TsFwAlignedSection::legAtPoint(const Legs& legs, const TsGePoint3d& p, TsGeVector3d* direction)
{
    if (!finite(p))
        return -1;
    const double tol = resabs;
    // Both directions run along the chain, start to bend and bend to end, unlike the vectors in
    // createToolBodies, which run outward from the bend.
    const TsGeVector3d u1 = (legs.bend - legs.start).normal(), u2 = (legs.end - legs.bend).normal();
    // The first leg claims what is not beyond the bend, the second what is not before it.
    const bool one = (p - legs.start).dotProduct(u1) <= legs.start.distanceTo(legs.bend) + tol;
    const bool two = (p - legs.bend).dotProduct(u2) >= -tol;
    int leg = -1;
    // Example: start (0,0), bend (10,0), end (10,10). The point (4,1) is claimed by both legs; it
    // is 1 from the first line and 6 from the second, so the answer is 0. The point (12,-1) is
    // beyond the bend for the first leg and before it for the second, so the answer is -1. The
    // free ends set no limit.
    if (one && two) {
        const TsGeVector3d r1 = p - legs.start, r2 = p - legs.bend;
        const double d1 = (r1 - u1 * r1.dotProduct(u1)).length(), d2 = (r2 - u2 * r2.dotProduct(u2)).length();
        leg = d2 <= d1 ? 1 : 0;
    } else if (one || two) {
        leg = one ? 0 : 1;
    }
    if (direction != nullptr && leg >= 0)
        *direction = leg == 0 ? u1 : u2;
    return leg;
}

int TsFwAlignedSection::legAtPoint(const TsGePoint3d& point, TsGeVector3d* direction) const
{
    Legs legs;
    return getLegs(legs) ? legAtPoint(legs, point, direction) : -1;
}

TsGeMatrix3d TsFwAlignedSection::getSectionRotation(const TsGePoint3d& point) const
{
    assertReadEnabled();
    // The turns come from the last tools built, while the legs are read afresh from the cut line
    // on each call.
    switch (legAtPoint(point)) {
    case 0:
        return mLegRotation1;
    case 1:
        return mLegRotation2;
    default:
        return TsGeMatrix3d::kIdentity;
    }
}

bool TsFwAlignedSection::parentZ(const TsDbObjectId& parentId, TsGeVector3d& z, bool* iso) const
{
    // Cleared first, so a base view without a parent, or a parent that does not open, is reported
    // as not isometric.
    if (iso != nullptr)
        *iso = false;
    if (parentId.isNull()) {
        // A base view cut along its own cut line: the sketch's normal stands in.
        TsGeMatrix3d frame;
        TsGePoint3d o;
        TsGeVector3d x, y;
        if (!link().sketchFrame(frame))
            return false;
        frame.getCoordSystem(o, x, y, z);
        return z.length() > 1e-12;
    }
    TsKdDwgView* parent = nullptr;
    if (tsdbOpenObject(parent, parentId, TsDb::kForRead) != Tsrn::eOk)
        return false;
    z = parent->getZDirection();
    // The class is compared exactly; a class derived from the isometric view would not match.
    if (iso != nullptr)
        *iso = parent->isA() == TsKdIsoView::desc();
    parent->close();
    return true;
}

TsGeVector3d TsFwAlignedSection::getSectionNormal(const TsGePoint3d& point) const
{
    assertReadEnabled();
    TsGeVector3d along;
    if (legAtPoint(point, &along) < 0)
        return TsGeVector3d();
    TsGeVector3d zp;
    if (!parentZ(getParentView(), zp))
        return TsGeVector3d();
    // With the parent's z = (0,0,1) and a leg along (1,0,0) the normal is (0,1,0). It is not
    // normalized here, so its length follows that of the parent's z.
    return zp.crossProduct(along);
}

bool TsFwAlignedSection::createToolBodies(const Legs& given, const std::vector<BODY*>& blanks,
                                          std::vector<BODY*>& tools, const ToolFrame& frame, std::string& why) const
{
    const auto fail = [&](const char* text) {
        why = text;
        return false;
    };
    if (std::none_of(blanks.begin(), blanks.end(), [](BODY* b) { return b != nullptr; }))
        return fail("the view shows no body");
    if (!finite(frame.lo) || !finite(frame.hi) || frame.viewZ.length() < 1e-12 || frame.parentZ.length() < 1e-12)
        return fail("the view has no direction or box");
    // The run-out works on a copy, so the caller's legs keep their real ends.
    Legs legs = given;
    // Each free end runs out to the box on its own side (a leg that is not straight stays).
    if (legs.straight[0])
        legs.start = runOut(legs.start, legs.bend, frame.lo, frame.hi);
    if (legs.straight[1])
        legs.end = runOut(legs.end, legs.bend, frame.lo, frame.hi);
    const TsGePoint3d g = legs.bend;
    // Both vectors start at the bend and point outward, so their sum points into the angle between
    // the legs when the two are of similar length.
    const TsGeVector3d a1 = legs.start - g, a2 = legs.end - g;
    const TsGeVector3d z = frame.viewZ.normal();
    if (legs.straight[1]) {
        const TsGeVector3d u1 = a1.normal(), u2 = a2.normal();
        TsGeVector3d p1 = z.crossProduct(u1), p2 = z.crossProduct(u2);
        // A leg along z has no axis of its own and borrows the opposite of the other leg's. It
        // then turns 90 degrees to the side away from that leg, so the two parts unfold rather
        // than land on each other.
        if (p1.length() < 1e-12)
            p1 = -p2;
        if (p2.length() < 1e-12)
            p2 = -p1;
        mLegRotation1 = legTurn(u1, p1, z, g);
        mLegRotation2 = legTurn(u2, p2, z, g);
        mRotationsValid = true;
    }
    // Each leg's sheet laid at the box's far side along the parent's z and swept
    // through its whole depth.
    const TsGeVector3d zp = frame.parentZ.normal();
    double e0, e1;
    extentAlong(frame.lo, frame.hi, zp, e0, e1);
    const double diagonal = frame.lo.distanceTo(frame.hi);
    const TsGeVector3d s = a1 + a2;
    const TsGePoint3d ends[2][2] = {{legs.start, g}, {g, legs.end}};
    for (int i = 0; i < 2; ++i) {
        position line[2];
        // Both ends are moved along the parent's z to the height e1, the top of the box in that
        // direction; the sweep by e0 - e1 then brings the sheet down to the bottom.
        for (int k = 0; k < 2; ++k)
            line[k] = pos(ends[i][k] + zp * (e1 - vec(ends[i][k]).dotProduct(zp)));
        BODY* sheet = nullptr;
        if (!api_make_wire(nullptr, 2, line, sheet).ok() || sheet == nullptr)
            return fail("a leg's wire cannot be made");
        // Listed before any further step, so that a failure below leaves the sheet where the
        // caller will delete it.
        tools.push_back(sheet);
        const TsGeVector3d depth = zp * (e0 - e1);
        BODY* swept = nullptr;
        if (sheet->wire() == nullptr || sheet->wire()->coedge() == nullptr ||
            !api_sw_chain_vec(sheet->wire()->coedge(), vector(depth.x, depth.y, depth.z), swept).ok())
            return fail("a leg's sheet cannot be swept through the box");
        FACE* f = firstFace(sheet);
        if (f == nullptr)
            return fail("a leg's sheet has no face");
        unit_vector n;
        TsGeVector3d w;
        double q = 0;
        // For a face that is not planar, w stays the zero vector and q stays 0, so none of the
        // tests below asks for a reversal.
        if (planar_face_normal(f, n)) {
            w = TsGeVector3d(n.x(), n.y(), n.z());
            q = z.dotProduct(w);
        }
        const TsGeVector3d o = i == 0 ? a2 : a1;
        bool reverse = false;
        // In an isometric parent the normal has to point into the angle between the legs.
        // Otherwise it has to point away from the viewer, so the slab keeps what lies behind the
        // leg. A leg seen edge-on (q near 0) has no such side and goes by the other leg: its
        // normal points away from that leg when the legs open toward the viewer, and toward it
        // when they open away.
        if (frame.iso)
            reverse = s.dotProduct(w) < 0;
        else if (std::fabs(q) < resabs)
            reverse = (s.dotProduct(z) > 0 && w.dotProduct(o) > 0) || (s.dotProduct(z) <= 0 && w.dotProduct(o) < 0);
        else
            reverse = q > 0;
        if (reverse && !api_reverse_face(f).ok())
            return fail("a leg's sheet cannot be turned round");
        // The face is fetched again after the reversal. Sweeping by the box's diagonal is enough
        // in any direction, since no extent of the box is longer.
        f = firstFace(sheet);
        // A sheet that is not flat stays a sheet.
        if (f != nullptr && api_body_to_2d(sheet).ok() && !api_sw_face_norm(f, false, diagonal, 0, 0).ok())
            return fail("a leg's sheet cannot be swept into a tool");
    }
    if (!frame.iso)
        return true;
    // The two tools joined into the first; the second is consumed by the join.
    const double angle = clampedAcos(a1.normal().dotProduct(a2.normal()));
    // Below a right angle the joined tool is what the two slabs share; from a right angle up, it
    // is all that either one covers.
    const bool joined = angle < kPi / 2 ? api_intersect(tools[1], tools[0]).ok()
                                        : api_boolean(tools[1], tools[0], UNION).ok();
    if (!joined)
        return fail("the legs' tools cannot be joined"); // both are still the caller's
    // Only the live body stays: the consumed one is gone.
    tools.pop_back();
    // Legs that open toward the viewer are finished here: the joined body is the material to
    // remove. When they open away, the box less that body is removed instead.
    if (s.dotProduct(z) >= 0)
        return true;
    BODY* cuboid = nullptr;
    const TsGePoint3d c = frame.lo + (frame.hi - frame.lo) * 0.5;
    if (!api_make_cuboid(frame.hi.x - frame.lo.x, frame.hi.y - frame.lo.y, frame.hi.z - frame.lo.z, cuboid).ok() ||
        cuboid == nullptr)
        return fail("the box cannot be made");
    // The cuboid is moved by the box's centre to cover lo to hi. On failure the cuboid is deleted
    // here, while the joined tool is still listed for the caller.
    if (!turn(cuboid, TsGeMatrix3d::translation(vec(c))) || !api_subtract(tools[0], cuboid).ok()) {
        deleteBody(cuboid);
        return fail("the box less the legs' tool cannot be made");
    }
    // The subtraction consumed the joined tool, so its pointer is dropped without a delete.
    tools.clear();
    tools.push_back(cuboid);
    return true;
}

int TsFwAlignedSection::cutWithTools(std::vector<BODY*>& blanks, const std::vector<BODY*>& tools, bool iso,
                                     std::string& why) const
{
    if (tools.empty() || std::find(tools.begin(), tools.end(), nullptr) != tools.end()) {
        why = "the section has no tool to cut with";
        return kCutFailed;
    }
    // This limit also keeps the index into the two-element `part` array below in range.
    if (!iso && tools.size() > 2) {
        why = "an aligned section cuts with one tool per leg, and it has " + std::to_string(tools.size());
        return kCutFailed;
    }
    if (iso) {
        // Each blank gets its own copy because a subtraction uses up the tool. The blanks change
        // one after another, so after a failure the ones before it are already cut.
        for (BODY* b : blanks) {
            BODY* tool = nullptr;
            if (b != nullptr && (!api_copy_body(tools.front(), tool).ok() || !tskdSubtractTool(tool, b))) {
                why = "the kernel could not cut a body";
                return kCutFailed;
            }
        }
        return kCutOk;
    }
    // Each blank's legs first; the blanks change only when the legs reach some body.
    std::vector<BODY*> results(blanks.size(), nullptr);
    // Frees the finished results of earlier blanks when a copy fails; the blanks themselves are
    // still untouched then.
    const auto dropAll = [&] {
        for (BODY* r : results)
            deleteBody(r);
    };
    for (std::size_t i = 0; i < blanks.size(); ++i) {
        BODY* b = blanks[i];
        if (b == nullptr)
            continue;
        BODY* part[2] = {nullptr, nullptr};
        for (std::size_t j = 0; j < tools.size(); ++j) {
            BODY *blank = nullptr, *tool = nullptr;
            if (!api_copy_body(b, blank).ok() || !api_copy_body(tools[j], tool).ok()) {
                deleteBody(blank), deleteBody(part[0]), deleteBody(part[1]);
                dropAll();
                why = "a body or tool cannot be copied";
                return kCutFailed;
            }
            tskdMarkToolFaces(tool);
            const outcome cut = api_intersect(tool, blank);
            if (!cut.ok()) {
                tellLegFailure(cut);
                // A failed boolean changes nothing: both copies are still ours.
                deleteBody(blank), deleteBody(tool);
                // One leg that cannot cut does not end the whole cut; the other leg may still give
                // a part.
                continue;
            }
            if (!hasFaces(blank)) {
                deleteBody(blank);
                continue;
            }
            // A failed turn leaves the leg's part where it is.
            turn(blank, legRotation(static_cast<int>(j)));
            part[j] = blank;
        }
        // With one part, that part is the result. With two, the second is united into the first,
        // so the pointer taken here stays right. If the union fails both are deleted, and the
        // blank will be emptied.
        results[i] = part[0] != nullptr ? part[0] : part[1];
        if (part[0] != nullptr && part[1] != nullptr && !api_unite(part[1], part[0]).ok()) {
            deleteBody(part[0]), deleteBody(part[1]);
            results[i] = nullptr;
        }
    }
    // When no leg reaches a body the cut fails before any blank is changed.
    if (std::none_of(results.begin(), results.end(), [](BODY* r) { return r != nullptr; })) {
        why = "the legs' tools miss the part";
        return kCutFailed;
    }
    // A blank without a result is emptied, since replaceContents takes null. It also consumes
    // results[i] when it fails, so only the later results are left to delete.
    for (std::size_t i = 0; i < blanks.size(); ++i)
        if (blanks[i] != nullptr && !replaceContents(blanks[i], results[i])) {
            for (std::size_t k = i + 1; k < results.size(); ++k)
                deleteBody(results[k]);
            why = "the cut body cannot take the blank's place";
            return kCutFailed;
        }
    return kCutOk;
}

int TsFwAlignedSection::applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                                     std::string& why) const
{
    Legs legs;
    if (!getLegs(legs)) {
        why = "the cut line is not two legs meeting at a bend";
        return kCutFailed;
    }
    ToolFrame frame;
    frame.viewZ = view.getZDirection();
    if (!parentZ(view.parentView(), frame.parentZ, &frame.iso)) {
        why = view.parentView().isNull() ? "the base view's cut line has no sketch plane"
                                         : "the section view's parent does not open";
        return kCutFailed;
    }
    box all;
    if (!tskdBlanksBox(blanks, all)) {
        why = "the view shows no body";
        return kCutFailed;
    }
    // The box grown so that no face of a tool lies on a face of a body.
    const TsGePoint3d lo = pt(all.low()), hi = pt(all.high());
    // The margin is one unit plus 1% of the diagonal: a box with a diagonal of 100 grows by 2 on
    // each side. The fixed unit keeps a margin even for very small bodies.
    const double grow = 1.0 + 0.01 * lo.distanceTo(hi);
    frame.lo = lo - TsGeVector3d(grow, grow, grow);
    frame.hi = hi + TsGeVector3d(grow, grow, grow);
    std::vector<BODY*> tools;
    int rc = createToolBodies(legs, blanks, tools, frame, why) ? kCutOk : kCutFailed;
    if (rc == kCutOk)
        rc = cutWithTools(blanks, tools, frame.iso, why);
    // The cut worked on copies, so the tools are still owned here. After a failed build the list
    // holds the pieces made so far, and they go the same way.
    for (BODY* t : tools)
        deleteBody(t);
    return rc;
}

void TsFwAlignedSection::setSymbolMaker(SymbolMaker maker) { gSymbolMaker = maker; }

Tsrn::ErrorStatus TsFwAlignedSection::createSectionSymbol()
{
    if (gSymbolMaker == nullptr)
        return Tsrn::eNotApplicable;
    // The maker is told whether a live symbol is there; an erased one counts as missing.
    const bool exists = !sectionSymbol().isNull() && !sectionSymbol().isErased();
    return gSymbolMaker(*this, exists) == kSymbolDone ? Tsrn::eOk : Tsrn::eInvalidInput;
}

Tsrn::ErrorStatus TsFwAlignedSection::updateSectionSymbol()
{
    // Nothing to follow without a live symbol.
    if (gSymbolMaker == nullptr || sectionSymbol().isNull() || sectionSymbol().isErased())
        return Tsrn::eOk;
    return gSymbolMaker(*this, true) == kSymbolDone ? Tsrn::eOk : Tsrn::eInvalidInput;
}
