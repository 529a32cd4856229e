#include "feature/extrude/FwToolBodyDepth.h"

#include "depmgr/TsFwComputeContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/sheets.h>
#include <gkr/sweep.h>

#include <cmath>

namespace {
constexpr Fw::Status kParallel = static_cast<Fw::Status>(5026);
constexpr int kSteps = 10;
constexpr double kThroughMargin = 0.0001;
constexpr double kBoxFactor = 4.0;
// Beyond this ratio of parameter to slope a line counts as running along the plane.
constexpr double kParallelRatio = 1e16;

Fw::Status kernelFailed(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r);
    return Fw::eAcisError;
}

// The part's blank box; the part may be open for write while a feature computes,
// so its own body stands in when the blank cannot be read.
bool blankBox(const DbRef<TsFwPart>& part, box& out)
{
    out = box();
    if (TsFwComputeContext::getRootBlankBodyBox(part, out) == Fw::eOk && !out.empty())
        return true;
    FwPartRead p(part.id());
    if (!p || p->getBody() == nullptr)
        return false;
    out = get_body_box(p->getBody());
    return !out.empty();
}

double diagonal(const box& b) { return b.empty() ? 0.0 : (b.high() - b.low()).len(); }

box joined(const box& a, const box& b)
{
    if (a.empty())
        return b;
    box out = a;
    if (!b.empty())
        out |= b;
    return out;
}

// The walls of a tool taper inward for a positive kernel angle: then they meet.
bool wallsMeet(double draft) { return draft > 0.0 && !real_equal(draft, 0.0, resnor); }

// The diagonal of the body's box seen in a frame whose z axis is the direction.
bool diagonalAcross(BODY* body, const unit_vector& dir, double& length)
{
    length = 0;
    BODY* copy = nullptr;
    if (!api_copy_body(body, copy).ok() || copy == nullptr)
        return false;
    vector x = dir * vector(1, 0, 0);
    if (x.len() < 0.5)
        x = dir * vector(0, 1, 0);
    const transf frame = coordinate_transf(position(0, 0, 0), normalise(x), normalise(dir * normalise(x)));
    const bool ok = api_apply_transf(copy, frame.inverse()).ok() && api_change_body_trans(copy, nullptr).ok();
    if (ok)
        length = diagonal(get_body_box(copy));
    api_del_entity(copy);
    return ok;
}

// Whether a fresh copy of the body sweeps the depth; the copy and what it becomes
// are deleted.
bool sweepsCopy(BODY* body, const sweep_options& options, const unit_vector& dir, double depth)
{
    BODY* copy = nullptr;
    if (depth <= resabs || !api_copy_body(body, copy).ok() || copy == nullptr)
        return false;
    const bool ok = FwToolBodyDepth::sweepProfileByDepth(copy, options, dir, depth) == Fw::eOk;
    api_del_entity(copy);
    return ok;
}

// Halves the gap between a failing and a sweeping depth until it is within resabs;
// the sweeping one is the answer.
double bisectToResabs(const FwToolBodyDepth::Trial& sweeps, double failing, double sweeping)
{
    while (std::fabs(failing - sweeping) > resabs) {
        const double mid = (failing + sweeping) * 0.5;
        if (mid == failing || mid == sweeping)
            break; // no double between them
        (sweeps(mid) ? sweeping : failing) = mid;
    }
    return sweeping;
}
} // namespace

namespace FwToolBodyDepth {

Fw::Status draftedCornerDepth(FACE* face, const unit_vector& dir, double draft, const position& root,
                              const unit_vector& normal, double& depth)
{
    const box b = get_face_box(face);
    if (b.empty())
        return Fw::eGenericError;
    const position lo = b.low(), hi = b.high();
    const position corners[4] = {lo, position(hi.x(), lo.y(), lo.z()), hi, position(lo.x(), hi.y(), lo.z())};
    const vector axes[2] = {corners[1] - corners[0], corners[3] - corners[2]};
    // A wall tilted outward by the draft leans away from the box along the slope: the
    // low corner about the box's +x edge, the high corner about its -x edge.
    const double outward = -draft;
    for (int i = 0; i < 2; ++i) {
        vector v = dir;
        if (axes[i].len() > resabs)
            v = vector(dir) * rotate_transf(outward, axes[i]);
        const unit_vector u = normalise(v);
        const double along = u % normal;
        if (std::fabs(along) < resnor)
            return kParallel;
        const double distance = std::fabs((corners[2 * i] - root) % normal);
        depth = std::fmax(depth, distance / std::fabs(along) * std::cos(draft));
    }
    return Fw::eOk;
}

Fw::Status draftedVertexDepth(FACE* face, const unit_vector& dir, double draft, const position& root,
                              const unit_vector& normal, double& depth)
{
    ENTITY_LIST coedges;
    if (outcome r = api_get_coedges(face, coedges); !r.ok())
        return kernelFailed(r);
    unit_vector faceNormal;
    if (!planar_face_normal(face, faceNormal))
        return Fw::eGenericError;
    for (ENTITY* e = coedges.first(); e != nullptr; e = coedges.next()) {
        auto* c = static_cast<COEDGE*>(e);
        if (c->start() == nullptr || c->previous() == nullptr)
            continue;
        const position v = c->start()->coords();
        const unit_vector t1 = coedge_start_dir(c);
        const unit_vector t2 = coedge_end_dir(c->previous());
        vector s1 = t1 * dir, s2 = t2 * dir;
        if (s1.len() <= resabs || s2.len() <= resabs)
            continue;
        // Turned about their edges the way the back face's loop runs, the walls'
        // normals lean outward for an outward draft.
        s1 = vector(normalise(s1)) * rotate_transf(draft, t1);
        s2 = vector(normalise(s2)) * rotate_transf(draft, t2);
        vector meet = s1 * s2;
        meet = vector(0, meet.y(), meet.z());
        if (meet.len() <= resabs)
            continue; // the walls run on smoothly: no corner here
        unit_vector line = normalise(meet);
        double q = 0;
        position at;
        if (!intersect_line_plane(v, line, root, normal, q, at))
            continue;
        if (q < 0)
            line = -line;
        if (std::fabs(q) < kParallelRatio * std::fabs(line % normal))
            depth = std::fmax(depth, (line % dir) * std::fabs(q));
    }
    return Fw::eOk;
}

Fw::Status nullToolBodyDepthToPlane(BODY* sheet, const plane& termination, FACE* backFace, const vector& dirVector,
                                    double draft, double& depth)
{
    depth = 0;
    if (sheet == nullptr || backFace == nullptr || backFace->loop() == nullptr ||
        backFace->loop()->start() == nullptr || backFace->loop()->start()->edge() == nullptr ||
        dirVector.len() <= resabs)
        return Fw::eGenericError;
    unit_vector d = normalise(dirVector);
    const position p0 = termination.root_point;
    const unit_vector n = termination.normal;
    const position p = backFace->loop()->start()->edge()->start_pos();
    double t = 0;
    position at;
    if (intersect_line_plane(p, d, p0, n, t, at) && t < 0)
        d = -d;
    const vector across = d * n;
    if (across.len() <= resabs) {
        depth = std::fabs((p0 - p) % d);
        return Fw::eOk;
    }
    const unit_vector x = normalise(across);
    const unit_vector y = normalise(d * x);
    // In the frame at p with z along the direction and x along the plane's level line,
    // only y and z tell how far a point is from the plane.
    const transf toLocal = coordinate_transf(p, x, y).inverse();
    BODY* copy = nullptr;
    if (outcome r = api_copy_body(sheet, copy); !r.ok() || copy == nullptr)
        return kernelFailed(r);
    Fw::Status st = Fw::eOk;
    outcome r = api_apply_transf(copy, toLocal);
    if (r.ok())
        r = api_change_body_trans(copy, nullptr);
    if (!r.ok()) {
        api_del_entity(copy);
        return kernelFailed(r);
    }
    ENTITY_LIST faces;
    api_get_faces(copy, faces);
    const unit_vector localDir = d * toLocal;
    auto* face = static_cast<FACE*>(faces.first());
    if (faces.count() > 1) {
        unit_vector first;
        if (planar_face_normal(face, first) && first % localDir > 0)
            face = static_cast<FACE*>(faces[1]);
    }
    const position localRoot = p0 * toLocal;
    const unit_vector localNormal = n * toLocal;
    if (face == nullptr) {
        st = Fw::eGenericError;
    } else {
        st = draftedCornerDepth(face, localDir, draft, localRoot, localNormal, depth);
        if (st == Fw::eOk && draft < 0.0 && backFace->loop()->coedges().size() > 1)
            st = draftedVertexDepth(face, localDir, draft, localRoot, localNormal, depth);
    }
    api_del_entity(copy);
    return st;
}

namespace {
// Covers one closed outline (a wire body) and sweeps its face in place.
outcome coverAndSweep(BODY* body, const sweep_options& options, const unit_vector& dir, double depth)
{
    if (outcome c = api_cover_wires(body); !c.ok())
        return c;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    auto* face = static_cast<FACE*>(faces.first());
    if (face == nullptr || face->geometry() == nullptr)
        return outcome(GKR_COVER_FAILED);
    ENTITY_LIST cover;
    if (outcome c = api_cover_sheet(body, nullptr, cover, 0); !c.ok())
        return c;
    // The face that looks along the sweep; the kernel covers a planar sheet on one
    // side only, and sweeps a face whichever way it looks.
    unit_vector n;
    if (planar_face_normal(face, n) && n % dir < 0 && cover.count() > 0)
        face = static_cast<FACE*>(cover.first());
    BODY* swept = nullptr;
    return api_sweep_with_options(faces.count() > 1 ? static_cast<ENTITY*>(body) : face, dir * depth, &options, swept);
}
} // namespace

Fw::Status sweepProfileByDepth(BODY*& body, const sweep_options& options, const unit_vector& dir, double depth)
{
    if (body == nullptr || !std::isfinite(depth) || depth <= resabs)
        return Fw::eAcisError;
    // One block: a failed cover or sweep leaves the body as it came.
    const outcome r = gkr_api_block([&]() -> outcome {
        ENTITY_LIST wires;
        api_get_wires(body, wires);
        if (wires.count() <= 1)
            return coverAndSweep(body, options, dir, depth);
        // Outlines standing apart (the walls of several open chains) do not cover
        // as one sheet: each is covered and swept, then the pieces are united.
        ENTITY_LIST pieces;
        if (outcome o = api_separate_body(body, pieces); !o.ok())
            return o;
        for (ENTITY* e = pieces.first(); e != nullptr; e = pieces.next())
            if (outcome o = coverAndSweep(static_cast<BODY*>(e), options, dir, depth); !o.ok())
                return o;
        for (ENTITY* e = pieces.first(); e != nullptr; e = pieces.next())
            if (e != body)
                if (outcome o = api_unite(static_cast<BODY*>(e), body); !o.ok())
                    return o;
        return outcome(0);
    });
    return r.ok() ? Fw::eOk : Fw::eAcisError;
}

double blankBoxThroughDepth(const DbRef<TsFwPart>& part, BODY* body)
{
    box blank;
    blankBox(part, blank);
    return kBoxFactor * diagonal(joined(blank, body != nullptr ? get_body_box(body) : box()));
}

double boxDiagonalDepth(const DbRef<TsFwPart>& part, FACE* startFace)
{
    box blank;
    blankBox(part, blank);
    return kBoxFactor * diagonal(joined(blank, startFace != nullptr ? get_face_box(startFace) : box()));
}

double blankBoxDistanceFromProfile(BODY* body, const DbRef<TsFwPart>& part, const unit_vector& dir)
{
    ENTITY_LIST vertices;
    if (body != nullptr)
        api_get_vertices(body, vertices);
    if (vertices.count() == 0)
        return blankBoxThroughDepth(part, body);
    box blank;
    if (!blankBox(part, blank))
        return 0;
    // Distances from the plane through the first vertex across the direction.
    const position root = static_cast<VERTEX*>(vertices.first())->coords();
    const position lo = blank.low(), hi = blank.high();
    double farthest = 0;
    for (int i = 0; i < 8; ++i) {
        const position corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        farthest = std::fmax(farthest, std::fabs((corner - root) % dir));
    }
    return farthest;
}

Fw::Status deepestSweep(const Trial& sweeps, double& depth)
{
    if (sweeps(depth))
        return Fw::eOk;
    double low = 0, high = depth;
    bool found = false;
    for (int i = 0; i < kSteps; ++i) {
        const double mid = (low + high) * 0.5;
        if (sweeps(mid)) {
            low = depth = mid;
            found = true;
        } else {
            high = mid;
        }
    }
    if (!found)
        depth = 0;
    return found ? Fw::eOk : Fw::eAcisError;
}

Fw::Status olderSearch(const Trial& sweeps, double start, bool wallsMeet, double& depth)
{
    depth = 0;
    if (sweeps(start)) {
        if (!wallsMeet) {
            depth = start;
            return Fw::eOk;
        }
        // Deeper until a trial fails. A kernel that closes the walls where they meet
        // never fails: the taper is then whole at the start.
        double sweeping = start;
        for (int i = 0; i < kSteps; ++i) {
            const double next = sweeping * 2;
            if (!sweeps(next)) {
                depth = bisectToResabs(sweeps, next, sweeping);
                return Fw::eOk;
            }
            sweeping = next;
        }
        depth = start;
        return Fw::eOk;
    }
    double failing = start;
    for (int i = 0; i < kSteps; ++i) {
        const double next = failing * 0.5;
        if (sweeps(next)) {
            depth = bisectToResabs(sweeps, failing, next);
            return Fw::eOk;
        }
        failing = next;
    }
    return Fw::eAcisError;
}

Fw::Status searchThroughToolBodyDepth(const DbRef<TsFwPart>& part, BODY* wire, const sweep_options& options,
                                      const unit_vector& dir, double& depth)
{
    depth = 0;
    if (wire == nullptr)
        return Fw::eGenericError;
    const double draft = options.get_draft_angle();
    depth = std::fmax(blankBoxDistanceFromProfile(wire, part, dir), blankBoxDistanceFromProfile(wire, part, -dir));
    if (wallsMeet(draft)) {
        double length = 0;
        if (diagonalAcross(wire, dir, length))
            depth = std::fmin(depth, std::fabs(0.5 * length / std::tan(draft)));
    }
    if (!(depth > resabs)) {
        depth = 0;
        return Fw::eAcisError;
    }
    depth += kThroughMargin;
    return deepestSweep([&](double d) { return sweepsCopy(wire, options, dir, d); }, depth);
}

Fw::Status searchToolBodyDepthPre50(const DbRef<TsFwPart>& part, BODY* profile, const sweep_options& options,
                                    const unit_vector& dir, double& depth)
{
    depth = 0;
    if (profile == nullptr)
        return Fw::eGenericError;
    const double draft = options.get_draft_angle();
    double start = 0;
    if (wallsMeet(draft)) {
        double length = 0;
        if (!diagonalAcross(profile, dir, length))
            return Fw::eAcisError;
        start = std::fabs(0.5 * length / std::tan(draft));
    } else {
        start = blankBoxThroughDepth(part, profile);
    }
    return olderSearch([&](double d) { return sweepsCopy(profile, options, dir, d); }, start, wallsMeet(draft), depth);
}

} // namespace FwToolBodyDepth
