/*
 * Cuts the given bodies in place along a section's cut line, then finds and hatches the faces the
 * cut left. tskdOffsetCut reads the line's points from the section's wire, has one tool solid
 * built from them and subtracts a copy of it from each blank. The integer mark put on the tool's
 * faces before the subtraction is what links this to the hatching: tskdHatchOf picks marked faces
 * that look at the viewer, and its list can be handed to tskdHatchLines. Hatch spacing and angle
 * are globals here, so a new pattern acts on later calls of tskdHatchLines.
 */
#include "TsKdSectionCut.h"

#include "TsKdDwgView.h"
#include "TsKdSection.h"

#include <gkr/api.h>
#include <gkr/edge_samples.h>
#include <gkr/geom_queries.h>
#include <gkr/stages.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

namespace {

// The mark on a tool's faces: pieces and copies of a marked face are marked too.
constexpr int kCutFaceMark = 0x5EC7;
constexpr const char* kCutFaceName = "kd_cut_face";

position pos(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
TsGePoint3d pt(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void deleteBody(BODY* b)
{
    if (b != nullptr)
        api_del_entity(b);
}

} // namespace

bool tskdBlanksBox(const std::vector<BODY*>& blanks, box& all)
{
    bool any = false;
    for (BODY* b : blanks)
        if (b != nullptr) {
            // The first blank's box replaces whatever the caller passed in, so old contents never
            // widen the result. With no blank, `all` is left as it was.
            if (any)
                all |= b->bound();
            else
                all = b->bound();
            any = true;
        }
    return any;
}

void tskdMarkToolFaces(BODY* tool)
{
    if (tool == nullptr)
        return;
    // A face that has the mark keeps its one attribute, so marking a tool a second time adds
    // nothing.
    for (ENTITY* f : tool->entities(GK_FACE))
        if (!tskdIsCutFace(static_cast<FACE*>(f)))
            new ATTRIB_GEN_INTEGER(f, kCutFaceName, kCutFaceMark, 2, 0, 0, 2);
}

bool tskdIsCutFace(const FACE* face) { return face != nullptr && find_gen_integer(face, kCutFaceMark) != nullptr; }

bool tskdSubtractTool(BODY* tool, BODY* blank)
{
    // Null input returns before the tool is taken over, so a tool given without a blank stays with
    // the caller.
    if (tool == nullptr || blank == nullptr)
        return false;
    tskdMarkToolFaces(tool);
    if (!api_subtract(tool, blank).ok()) {
        deleteBody(tool);
        return false;
    }
    return true;
}

std::vector<TsGePoint3d> tskdWirePoints(BODY* wire)
{
    std::vector<TsGePoint3d> out;
    if (wire == nullptr)
        return out;
    // Done before any position is read, since the points are promised in model space. It alters
    // the wire passed in.
    api_change_body_trans(wire, nullptr);
    WIRE* w = wire->wire();
    if (w == nullptr || w->coedge() == nullptr)
        return out;
    COEDGE* first = w->coedge();
    // The chain may start anywhere: walk back to its open end first.
    for (COEDGE* c = first->previous(); c != nullptr && c != first; c = c->previous())
        if (c->previous() == nullptr) {
            first = c;
            break;
        }
    COEDGE* c = first;
    // Each coedge gives its start point and the last one its end as well, so an open chain of
    // three edges yields four points. A closed chain stops on coming back to `first`, and its
    // starting point then stands at both ends of the list.
    do {
        out.push_back(pt(coedge_start_pos(c)));
        COEDGE* n = c->next();
        if (n == nullptr || n == first) {
            const EDGE* e = c->edge();
            // An edge keeps its ends in its own direction. A reversed coedge runs against it, so
            // the chain leaves through the edge's start.
            out.push_back(pt(c->sense() == FORWARD ? e->end_pos() : e->start_pos()));
            break;
        }
        c = n;
    } while (out.size() < 100001);
    return out;
}

BODY* tskdOffsetTool(const std::vector<TsGePoint3d>& points, const TsGeVector3d& viewDir,
                     const TsGeVector3d& parentDir, const TsGePoint3d& lo, const TsGePoint3d& hi, bool half,
                     std::string& why)
{
    if (points.size() < 2) {
        why = "the cut line has no segment";
        return nullptr;
    }
    for (const TsGePoint3d& p : points)
        if (!finite(p)) {
            why = "the cut line has a point that is not a number";
            return nullptr;
        }
    if (!finite(lo) || !finite(hi) || viewDir.length() < 1e-12 || parentDir.length() < 1e-12) {
        why = "the view has no direction";
        return nullptr;
    }
    const TsGeVector3d pd = parentDir.normal(), d = viewDir.normal();
    // The profile lies in a plane square to pd and is closed along d, so d has to lie in that
    // plane. Both are unit vectors, which makes the product the cosine of their angle.
    if (std::fabs(pd.dotProduct(d)) > 1e-6) {
        why = "the section view does not look across the parent view";
        return nullptr;
    }
    // The line seen along the parent's direction, without repeated points.
    std::vector<TsGePoint3d> q;
    for (const TsGePoint3d& p : points) {
        // Drops the part of p along pd, which puts the whole line into the plane through the
        // origin square to pd: with pd = (0,0,1), the point (3,4,7) becomes (3,4,0).
        const TsGePoint3d onPlane = p - pd * (p - TsGePoint3d::kOrigin).dotProduct(pd);
        if (q.empty() || q.back().distanceTo(onPlane) > 1e-9)
            q.push_back(onPlane);
    }
    // Points inside a straight run add nothing to the cut (a line drawn in many
    // pieces): the tool keeps one face per run.
    std::vector<TsGePoint3d> runs;
    for (const TsGePoint3d& p : q) {
        if (runs.size() >= 2) {
            const TsGeVector3d a = runs.back() - runs[runs.size() - 2], b = p - runs.back();
            // The cross product is compared with the lengths, so the test does not depend on the
            // drawing's size, and the positive dot product keeps a line that doubles back as two
            // runs. (0,0), (5,0), (10,0) becomes (0,0), (10,0), so a half section drawn in
            // straight pieces still counts as one segment below.
            if (a.crossProduct(b).length() <= 1e-9 * a.length() * b.length() && a.dotProduct(b) > 0) {
                runs.back() = p;
                continue;
            }
        }
        runs.push_back(p);
    }
    q.swap(runs);
    if (q.size() < 2) {
        why = "the cut line has no length seen from the parent view";
        return nullptr;
    }
    if (half && q.size() != 2) {
        why = "a half section needs a cut line of one segment";
        return nullptr;
    }
    // For a line of two points f and g are the same. Only the end runs are held square to d; the
    // inner steps of an offset line may run along the view direction.
    const TsGeVector3d f = (q[1] - q[0]).normal(), g = (q.back() - q[q.size() - 2]).normal();
    if (std::fabs(f.dotProduct(d)) > 1e-6 || std::fabs(g.dotProduct(d)) > 1e-6) {
        why = "the cut line's end segments are not square to the section view's direction";
        return nullptr;
    }
    const TsGePoint3d c = lo + (hi - lo) * 0.5;
    const double reach = lo.distanceTo(hi) + 1.0;
    // The ends' distances from the box's centre are added so that the lengthened line clears the
    // box even when it was drawn far away. With reach 11 and ends 20 and 30 from the centre,
    // margin is 61.
    const double margin = reach + q.front().distanceTo(c) + q.back().distanceTo(c);
    std::vector<TsGePoint3d> poly;
    poly.push_back(q.front() - f * margin);
    if (half) {
        // A line from (0,0) to (10,0) stops at (5,0). The closing side from there runs along the
        // view direction, so the wall it cuts is counted as a cut face but not hatched.
        poly.push_back(q[0] + (q[1] - q[0]) * 0.5);
    } else {
        for (std::size_t i = 1; i + 1 < q.size(); ++i)
            poly.push_back(q[i]);
        poly.push_back(q.back() + g * margin);
    }
    // Closed on the viewer's side, beyond every body.
    const TsGePoint3d lastOut = poly.back() - d * margin, firstOut = poly.front() - d * margin;
    // The last point's partner goes in first, so the ring runs round the profile instead of
    // crossing itself.
    poly.push_back(lastOut);
    poly.push_back(firstOut);
    // Laid before the box along the parent's direction and swept through it.
    double t0 = 1e300, t1 = -1e300;
    for (int i = 0; i < 8; ++i) {
        const TsGePoint3d corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        const double t = (corner - TsGePoint3d::kOrigin).dotProduct(pd);
        t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
    // The projected points have depth 0 along pd, so adding t0 - 1 sets their depth outright. For
    // a box from 0 to 10 the profile lies at -1 and the sweep of 12 ends at 11, one unit clear on
    // both sides.
    std::vector<position> ring;
    for (const TsGePoint3d& p : poly)
        ring.push_back(pos(p + pd * (t0 - 1.0)));
    // Repeating the first point closes the wire, so that it bounds a region to cover.
    ring.push_back(ring.front());
    BODY* wire = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(ring.size()), ring.data(), wire).ok() || wire == nullptr) {
        why = "the cut line's tool profile cannot be made";
        return nullptr;
    }
    FACE* face = nullptr;
    if (!api_cover_wire(wire->wire(), nullptr, face).ok() || face == nullptr) {
        deleteBody(wire);
        why = "the cut line's tool profile cannot be covered (does the cut line cross itself?)";
        return nullptr;
    }
    const TsGeVector3d along = pd * (t1 - t0 + 2.0);
    BODY* tool = nullptr;
    if (!api_sweep_with_options(face, vector(along.x, along.y, along.z), nullptr, tool).ok() || tool == nullptr) {
        deleteBody(wire);
        why = "the cut line's tool cannot be swept";
        return nullptr;
    }
    return tool;
}

int tskdOffsetCut(const TsKdSection& section, const TsKdDwgView& view, std::vector<BODY*>& blanks, std::string& why)
{
    BODY* wire = section.getCutLineWireBody();
    if (wire == nullptr) {
        why = "the section has no cut line";
        return TsKdSection::kCutFailed;
    }
    const std::vector<TsGePoint3d> points = tskdWirePoints(wire);
    // The wire body is this function's to delete, and only the copied points are needed from here
    // on.
    deleteBody(wire);
    TsGeVector3d parentDir;
    if (view.parentView().isNull()) {
        // A base view cut along its own cut line sweeps it along the section's frame.
        TsGePoint3d o;
        TsGeVector3d x, y, z;
        section.getParentViewTrans().getCoordSystem(o, x, y, z);
        const bool base = TsKdBaseView::cast(&view) != nullptr;
        if (!base || !finite(z) || z.length() < 1e-12 || std::fabs(z.normal().dotProduct(view.viewDirection().normal())) > 1e-6) {
            why = base ? "the cut line is not seen edge-on from the view" : "the section view has no parent";
            return TsKdSection::kCutFailed;
        }
        // The sign does not change the tool's volume: the sweep runs through the same depth range
        // from either side.
        parentDir = -z;
    } else {
        TsKdDwgView* parent = nullptr;
        if (tsdbOpenObject(parent, view.parentView(), TsDb::kForRead) != Tsrn::eOk) {
            why = "the section view's parent does not open";
            return TsKdSection::kCutFailed;
        }
        parentDir = parent->viewDirection();
        parent->close();
    }
    box all;
    if (!tskdBlanksBox(blanks, all)) {
        why = "the view shows no body";
        return TsKdSection::kCutFailed;
    }
    BODY* tool = tskdOffsetTool(points, view.viewDirection(), parentDir, pt(all.low()), pt(all.high()),
                                section.isHalfCut(), why);
    if (tool == nullptr)
        return TsKdSection::kCutFailed;
    for (BODY* b : blanks) {
        // Each subtraction uses up its tool, so every blank gets a copy and `tool` stays whole for
        // the next one.
        BODY* copy = nullptr;
        if (b == nullptr || !api_copy_body(tool, copy).ok() || copy == nullptr)
            continue;
        // A failure ends the loop with the earlier blanks already cut, so after kCutFailed the
        // list must not be taken as uncut.
        if (!tskdSubtractTool(copy, b)) {
            why = "the kernel could not cut a body";
            deleteBody(tool);
            return TsKdSection::kCutFailed;
        }
    }
    deleteBody(tool);
    return TsKdSection::kCutOk;
}

TsKdHatch tskdHatchOf(BODY* body, const TsGeVector3d& viewDir, std::vector<FACE*>* hatched)
{
    TsKdHatch h;
    // This return leaves `hatched` untouched, while the normal end replaces its contents, even
    // with an empty list.
    if (body == nullptr || viewDir.length() < 1e-12)
        return h;
    const TsGeVector3d d = viewDir.normal();
    std::vector<FACE*> faces;
    for (ENTITY* e : body->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        if (!tskdIsCutFace(f))
            continue;
        // Counted before the plane and direction tests, so the side walls of a stepped cut are
        // included.
        ++h.cutFaces;
        unit_vector n;
        if (!planar_face_normal(f, n))
            continue;
        // Facing the viewer: its normal points back along the view direction.
        if (n.x() * d.x + n.y() * d.y + n.z() * d.z < -(1 - 1e-6))
            faces.push_back(f);
    }
    // Regions: faces sharing an edge are one.
    std::vector<int> parent(faces.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](int i) {
        // Follows the links to the group's root and shortens the path on the way; a root is its
        // own parent.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // Remembers the first face seen on each edge; a later face with the same edge joins that
    // face's group. If of three faces only two share an edge, two roots remain and regions is 2.
    std::map<const EDGE*, int> firstFace;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        for (LOOP* l = faces[i]->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges()) {
                const auto [it, added] = firstFace.emplace(c->edge(), static_cast<int>(i));
                if (!added)
                    parent[find(static_cast<int>(i))] = find(it->second);
            }
        double a = 0, accy = 0;
        if (api_ent_area(faces[i], 1e-9, a, accy).ok())
            h.area += a;
    }
    for (std::size_t i = 0; i < faces.size(); ++i)
        h.regions += find(static_cast<int>(i)) == static_cast<int>(i);
    if (hatched != nullptr)
        *hatched = faces;
    return h;
}

namespace {
double gHatchSpacing = 3.0;
double gHatchAngle = 0.78539816339744831; // 45 degrees
} // namespace

bool tskdSetHatchPattern(double spacing, double angle)
{
    // Both values are checked before either is stored, so the pattern is never half changed. An
    // angle beyond 1000 radians either way is refused too.
    if (!std::isfinite(spacing) || !std::isfinite(angle) || !(spacing > 0) || spacing > 1000 || std::fabs(angle) > 1e3)
        return false;
    gHatchSpacing = spacing;
    gHatchAngle = angle;
    return true;
}

double tskdHatchSpacing() { return gHatchSpacing; }
double tskdHatchAngle() { return gHatchAngle; }

bool tskdHatchLines(const std::vector<FACE*>& faces, const TsGeVector3d& x, const TsGeVector3d& y, double scale,
                    std::vector<TsKdSegment>& out)
{
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    // x and y must be unit vectors square to each other: a, b and z are used below as a coordinate
    // frame without being normalized.
    const TsGeVector3d z = x.crossProduct(y);
    // Along the lines and across them, on the sheet's plane.
    const TsGeVector3d a = x * std::cos(gHatchAngle) + y * std::sin(gHatchAngle);
    const TsGeVector3d b = z.crossProduct(a);
    const double step = gHatchSpacing / scale;
    bool all = true;
    for (FACE* f : faces) {
        // The boundary as pieces (s, t) along and across the lines; its depth.
        std::vector<std::array<double, 4>> pieces;
        double depth = 0, t0 = 1e300, t1 = -1e300;
        bool first = true;
        for (LOOP* l = f->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges()) {
                std::vector<position> pts;
                if (!api_edge_sample_points(c->edge(), pts).ok() || pts.size() < 2)
                    continue;
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                    const TsGeVector3d p(pts[i].x(), pts[i].y(), pts[i].z()), q(pts[i + 1].x(), pts[i + 1].y(),
                                                                               pts[i + 1].z());
                    // The points of a flat face square to z share one depth, so the first sample
                    // serves for the whole face.
                    if (first)
                        depth = p.dotProduct(z), first = false;
                    pieces.push_back({p.dotProduct(a), p.dotProduct(b), q.dotProduct(a), q.dotProduct(b)});
                    t0 = std::min({t0, p.dotProduct(b), q.dotProduct(b)});
                    t1 = std::max({t1, p.dotProduct(b), q.dotProduct(b)});
                }
            }
        if (pieces.empty())
            continue;
        // Lines sit at whole multiples of step from the model's origin, not from the face's edge,
        // so neighbouring faces get matching lines. A face from 1 to 10 with step 3 gets k = 1 to
        // 3, at 3, 6 and 9.
        const double k0 = std::ceil(t0 / step), k1 = std::floor(t1 / step);
        if (k1 - k0 + 1 > kTsKdMaxHatchLines) {
            all = false;
            continue;
        }
        std::vector<double> at;
        for (double k = k0; k <= k1; ++k) {
            const double t = k * step;
            at.clear();
            for (const auto& pc : pieces) {
                const double ta = pc[1], tb = pc[3];
                // Each piece owns its lower end but not its upper one, so a boundary passing
                // through a corner on the line is counted once there. Pieces parallel to the line
                // fail both tests, which also keeps tb - ta from being zero below.
                if ((ta <= t && t < tb) || (tb <= t && t < ta))
                    at.push_back(pc[0] + (pc[2] - pc[0]) * (t - ta) / (tb - ta));
            }
            std::sort(at.begin(), at.end());
            for (std::size_t i = 0; i + 1 < at.size(); i += 2) {
                if (at[i + 1] - at[i] < 1e-9)
                    continue;
                const auto point = [&](double s) {
                    return TsGePoint3d::kOrigin + a * s + b * t + z * depth;
                };
                out.emplace_back(point(at[i]), point(at[i + 1]));
            }
        }
    }
    // On false the lines of the other faces are still in `out`, which is added to and never
    // cleared here.
    return all;
}
