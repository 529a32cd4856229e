// The host body entities' kernel operations: deletion, transformation, wireframe drawing,
// extents, mass properties, counts of what a body is made of, and the sub-entities behind
// the selection markers that drawing sets.
//
// Markers: edge i of the body (1-based, in the body's edge order, which transforms and
// save/restore keep) is drawn with selection marker i. A sub-entity id is a kind and the
// 1-based index of the face, edge or vertex in the body's order of that kind. A pick
// that finds no edge under it names face i of the body by the marker -i.
#include "body_hooks.h"

#include <gkr/api.h>
#include <gkr/kernel_file.h>
#include <gkr/savres.h>
#include <gkr/sheets.h>
#include <gkr/topology.h>
#include <gkr/geometry.h>
#include <gkr/entity_list.h>

#include <tsdb/entities/TsDbBodyHooks.h>
#include <tsdb/entities/TsGiWorldDraw.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A curved edge is drawn with 4 to 512 chords, so with 5 to 513 points. The upper bound is also
// what chords_for returns when the deviation or the length gives it nothing to work with.
constexpr int kMinChords = 4;
constexpr int kMaxChords = 512;

BODY* as_body(ENTITY* e) { return dynamic_cast<BODY*>(e); }
const BODY* as_body(const ENTITY* e) { return dynamic_cast<const BODY*>(e); }

// Linear search giving the 1-based position that the sub-entity ids use. 0 means the entity is
// null or not one of this body's, so callers test for an index above 0 before making an id of it.
std::intptr_t index_in(const BODY* b, gkr_kind kind, const ENTITY* e) {
    const std::vector<ENTITY*>& all = b->entities(kind);
    const auto it = std::find(all.begin(), all.end(), e);
    return it == all.end() ? 0 : static_cast<std::intptr_t>(it - all.begin()) + 1;
}

// Edge and curve positions are in the body's own space and must pass through here before they go
// to the host. A body without a transform has them in model space already.
position to_model(const BODY* b, const position& p) { return b->transform() ? p * *b->transform() : p; }
TsGePoint3d to_host(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }

void delete_body(ENTITY* body) {
    if (body) api_del_entity(body);
}

// The host matrix (column vectors) as a kernel transform (row vectors, rotation part
// and uniform scale apart). A matrix that scales unevenly or shears has no such form.
bool transform_body(ENTITY* e, const TsGeMatrix3d& m) {
    BODY* b = as_body(e);
    if (!b) return false;
    vector rows[3];
    // Row i is column i of the host matrix. The transposition turns a matrix applied to column
    // vectors into one applied to row vectors.
    for (int i = 0; i < 3; ++i) rows[i] = vector(m.entry[0][i], m.entry[1][i], m.entry[2][i]);
    // The triple product is the determinant: near zero means the matrix flattens the body,
    // negative means it mirrors.
    const double det = rows[0] % (rows[1] * rows[2]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-30) return false;
    // A uniform scale of 2 has determinant 8, and the cube root gives the 2 back, leaving rows of
    // unit length. The absolute value keeps the scale positive, so a mirror stays in the rows. An
    // uneven scale of 1, 1, 8 also gives 2, but leaves rows of length 0.5, 0.5 and 4.
    const double scale = std::cbrt(std::fabs(det));
    for (vector& r : rows) r = r / scale;
    // The translation is the fourth column and goes in as it is, not divided by the scale.
    transf t(rows[0], rows[1], rows[2], vector(m.entry[0][3], m.entry[1][3], m.entry[2][3]));
    t.set_scaling(scale);
    if (t.shear()) return false;
    // The kernel bakes a transform that scales or mirrors into the shape itself.
    return api_apply_transf(b, t).ok();
}

// Chord count that keeps a curve of this length within the deviation (a circle of the
// same length needs about sqrt(length / deviation) chords).
int chords_for(double length, double deviation) {
    // Written as a negated comparison so that a deviation that is not a number also takes the
    // upper bound.
    if (!(deviation > 0.0) || !std::isfinite(length)) return kMaxChords;
    // Length 100 at deviation 0.01 gives sqrt(10000) = 100 chords; length 1 at deviation 1 gives
    // 1, raised to 4. The clamp works on doubles before the cast, because a huge ratio would not
    // fit an int.
    const double n = std::ceil(std::sqrt(length / deviation));
    return static_cast<int>(std::clamp(n, double(kMinChords), double(kMaxChords)));
}

bool draw_body(const ENTITY* e, TsGiWorldDraw* wd) {
    const BODY* b = as_body(e);
    if (!b || !wd) return false;
    TsGiSubEntityTraits& traits = wd->subEntityTraits();
    // The marker is put back after the loop. A stopped drawing leaves the loop through ok and not
    // by a return, so that line is reached then too.
    const std::intptr_t previousMarker = traits.selectionMarker();
    const std::vector<ENTITY*>& edges = b->entities(GK_EDGE);
    bool ok = true;
    for (std::size_t i = 0; i < edges.size() && ok; ++i) {
        auto* edge = static_cast<EDGE*>(edges[i]);
        const CURVE* geom = edge->geometry();
        // A skipped edge still uses up its number i, so the markers of the edges after it keep
        // agreeing with the body's edge order.
        if (!geom) continue;  // degenerate
        std::vector<TsGePoint3d> pts;
        if (geom->equation().type() == straight_type) {
            pts = {to_host(to_model(b, edge->start_pos())), to_host(to_model(b, edge->end_pos()))};
        } else {
            // The deviation is asked for at the curve's middle in model space, since the host may
            // allow a different one from place to place.
            const TsGePoint3d mid = to_host(to_model(b, edge->mid_pos()));
            const int n = chords_for(edge->length(), wd->deviation(kTsGiMaxDevForCurve, mid));
            const double t0 = edge->start_param(), t1 = edge->end_param();
            // Both ends are included, so n chords take n + 1 points.
            for (int k = 0; k <= n; ++k)
                pts.push_back(to_host(to_model(b, geom->equation().eval_position(t0 + (t1 - t0) * k / n))));
        }
        traits.setSelectionMarker(static_cast<std::intptr_t>(i) + 1);
        // A true return from polyline is a request to stop, as is regenAbort. Either ends the loop
        // and makes the result false.
        if (wd->geometry().polyline(static_cast<std::uint32_t>(pts.size()), pts.data()) || wd->regenAbort())
            ok = false;
    }
    traits.setSelectionMarker(previousMarker);
    return ok;
}

bool body_extents(const ENTITY* e, TsGePoint3d& lo, TsGePoint3d& hi) {
    const BODY* b = as_body(e);
    if (!b) return false;
    const box bx = b->bound();
    // An empty box has no corners to give; lo and hi are then left as they were.
    if (bx.empty()) return false;
    lo = to_host(bx.low());
    hi = to_host(bx.high());
    return true;
}

// Turns a marker set by draw_body, or a negative face marker, into ids of the requested kind,
// which are appended to ids. An edge marker can be asked for the edge itself, the faces that meet
// along it or the vertices at its ends.
bool subents_at_marker(const ENTITY* e, TsDb::SubentType type, std::intptr_t marker, std::vector<TsDbSubentId>& ids) {
    const BODY* b = as_body(e);
    if (!b) return false;
    if (marker < 0) {
        // A face marker names that face alone; it has no one edge or vertex.
        const std::vector<ENTITY*>& faces = b->entities(GK_FACE);
        // Marker -3 names face 3, and is refused when the body has fewer than three faces.
        if (type != TsDb::kFaceSubentType || -marker > static_cast<std::intptr_t>(faces.size())) return false;
        ids.emplace_back(type, -marker);
        return true;
    }
    const std::vector<ENTITY*>& edges = b->entities(GK_EDGE);
    // Marker 0 names nothing and is refused here together with numbers past the last edge.
    if (marker < 1 || marker > static_cast<std::intptr_t>(edges.size())) return false;
    auto* edge = static_cast<EDGE*>(edges[static_cast<std::size_t>(marker - 1)]);
    switch (type) {
    case TsDb::kEdgeSubentType:
        ids.emplace_back(type, marker);
        return true;
    case TsDb::kFaceSubentType: {
        // every face with a loop running along the edge, in the body's face order
        for (ENTITY* f : b->entities(GK_FACE)) {
            // One flag for the whole face, so a face that runs along the edge twice, as a
            // cylinder's side does at its seam, is listed once.
            bool uses = false;
            for (LOOP* l = static_cast<FACE*>(f)->loop(); l && !uses; l = l->next())
                for (COEDGE* c : l->coedges())
                    uses = uses || c->edge() == edge;
            if (uses) ids.emplace_back(type, index_in(b, GK_FACE, f));
        }
        return !ids.empty();
    }
    case TsDb::kVertexSubentType:
        for (VERTEX* v : {edge->start(), edge->end()})
            if (v) {
                // A closed edge can start and end at the same vertex; the search in ids keeps that
                // vertex from being listed twice.
                const TsDbSubentId id(type, index_in(b, GK_VERTEX, v));
                if (id.index() > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
        return !ids.empty();
    default:
        return false;
    }
}

// Volume and centroid from the kernel's mass properties, area from its face integral,
// and the kernel's bounding box; a body without a lump holds no solid to measure.
Tsrn::ErrorStatus mass_properties(ENTITY* e, TsDbBodyMassProps& props)
{
    BODY* b = as_body(e);
    // A null entity or one that is not a body ends here as well, because the cast gives null for
    // both.
    if (!b || b->entities(GK_LUMP).empty())
        return Tsrn::eNotApplicable;
    constexpr double kAccuracy = 1e-9;
    mass_props mp;
    double area = 0, reached = 0;
    if (!api_body_mass_pr(b, mp, kAccuracy).ok() || !api_ent_area(b, kAccuracy, area, reached).ok())
        return Tsrn::eInvalidInput;
    const box bx = b->bound();
    if (bx.empty())
        return Tsrn::eInvalidInput;
    // The result is gathered aside and copied to props only after each number has proved finite,
    // so a failure leaves the caller's values untouched.
    const TsDbBodyMassProps made{mp.volume, area, to_host(mp.centroid), to_host(bx.low()), to_host(bx.high())};
    for (double v : {made.volume, made.area, made.centroid.x, made.centroid.y, made.centroid.z, made.minPoint.x,
                     made.minPoint.y, made.minPoint.z, made.maxPoint.x, made.maxPoint.y, made.maxPoint.z})
        if (!std::isfinite(v))
            return Tsrn::eInvalidInput;
    props = made;
    return Tsrn::eOk;
}

bool body_counts(const ENTITY* e, TsDbBodyCounts& counts)
{
    const BODY* b = as_body(e);
    if (!b)
        return false;
    auto n = [&](gkr_kind k) { return static_cast<int>(b->entities(k).size()); };
    // The list is positional: lumps, shells, faces, edges, vertices. Changing the order here would
    // exchange the counts without any error.
    counts = {n(GK_LUMP), n(GK_SHELL), n(GK_FACE), n(GK_EDGE), n(GK_VERTEX)};
    return true;
}

// The made body moved to its place, or null (the body deleted) when either step failed.
ENTITY* placed(const outcome& made, BODY* b, const TsGePoint3d& at) {
    if (!made.ok() || !b) return nullptr;
    // On success the moved body passes to the caller. If the move fails, the body is deleted here,
    // as nobody else holds it.
    if (!api_apply_transf(b, translate_transf(vector(at.x, at.y, at.z))).ok()) {
        api_del_entity(b);
        return nullptr;
    }
    return b;
}

position at(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

// The circle through three points, running from a through b to c; false when they
// are (nearly) on one line.
bool circle_through(const position& a, const position& b, const position& c, ellipse& out) {
    const vector ab = b - a, ac = c - a;
    const vector n = ab * ac;
    const double nn = n % n;
    // nn equals |ab|² |ac|² times the squared sine of the angle between them, so the test asks for
    // a sine above 1e-9 whatever the size of the arc. Coinciding points give 0 and fail, and so do
    // values that are not numbers.
    if (!(nn > 1e-18 * (ab % ab) * (ac % ac)) || !std::isfinite(nn)) return false;
    // For a (1,0,0), b (0,1,0), c (-1,0,0): n is (0,0,2), nn is 4, and the sum is 2·(0,4,0) +
    // 4·(-2,-2,0) = (-8,0,0). Divided by 8 this is (-1,0,0), which takes a to the centre at the
    // origin.
    const vector toCentre = ((ab % ab) * (ac * n) + (ac % ac) * (n * ab)) / (2 * nn);
    const position centre = a + toCentre;
    // The vector from the centre to a serves as major axis and carries the radius; ratio 1 makes
    // the ellipse a circle. The direction of n makes it run from a through b to c.
    out = ellipse(centre, normalise(n), a - centre, 1.0);
    return true;
}

// Joins the curves into one wire, sweeps the wire along the vector into a sheet body, then turns
// the faces to a common rule. The caller owns the sheet; null means that no sheet was made.
ENTITY* extrude_curves(const std::vector<TsDbSweptCurve>& curves, const TsGeVector3d& along) {
    const vector v(along.x, along.y, along.z);
    if (curves.empty() || !std::isfinite(v.len()) || v.len() < 1e-8) return nullptr;
    BODY* wire = nullptr;
    struct Sample { position p; vector normal; };
    // One entry per curve: a point in the middle of the face it will sweep, and the normal that
    // face should have.
    std::vector<Sample> samples;
    bool ok = true;
    for (const TsDbSweptCurve& c : curves) {
        const position pts[2] = {at(c.start), at(c.end)};
        vector tangent = pts[1] - pts[0];
        position mid = pts[0] + 0.5 * tangent;
        std::unique_ptr<curve> geom;
        if (c.arc) {
            auto e = std::make_unique<ellipse>();
            if (!circle_through(pts[0], at(c.mid), pts[1], *e)) { ok = false; break; }
            mid = at(c.mid);
            // Normal x radius vector is the direction of travel at the arc's middle. It has the
            // length of the radius, which does no harm because only the direction is used later.
            tangent = vector(e->normal) * (mid - e->centre);
            geom = std::move(e);
        } else {
            // A line this short has no usable direction to normalise.
            if (tangent.len() < 1e-8) { ok = false; break; }
            geom = std::make_unique<straight>(pts[0], normalise(tangent));
        }
        // geom keeps ownership and frees the curve at the end of this pass, so the raw pointer
        // must not be kept beyond it.
        curve* const cs[1] = {geom.get()};
        // The wire built so far goes in and comes back extended by this curve; on the first pass
        // it is null.
        if (!api_build_wire(wire, false, 2, pts, cs, wire).ok()) { ok = false; break; }
        // Half the sweep vector from the curve's middle lies well inside the swept face, away from
        // its borders. With v (0,0,1) and a curve running along (1,0,0), the wanted normal is
        // (0,1,0).
        samples.push_back({mid + 0.5 * v, v * tangent});
    }
    BODY* sheet = nullptr;
    if (ok && wire && !api_rsw_wire_vec(wire, v, sheet).ok()) sheet = nullptr;
    // The wire is only a means to the sheet and is deleted whether or not the curves and the sweep
    // succeeded.
    if (wire) api_del_entity(wire);
    if (!sheet) return nullptr;
    // Each face is turned to face vector x curve direction.
    ENTITY_LIST faces;
    api_get_faces(sheet, faces);
    for (const Sample& s : samples)
        for (int i = 0; i < faces.count(); ++i) {
            auto* f = static_cast<FACE*>(faces[i]);
            position foot;
            unit_vector n;
            f->geometry()->equation().point_perp(s.p, foot, &n);
            // The face belonging to this curve is found by distance: the first one whose surface
            // passes within 1e-6 of the sample point is taken.
            if ((foot - s.p).len() > 1e-6) continue;
            // The surface gives its own normal. A reversed face points the other way, so the
            // normal is flipped before it is compared with the wanted one.
            if (f->sense() == REVERSED) n = -n;
            if ((vector(n) % s.normal) < 0) api_reverse_face(f);
            break;
        }
    return sheet;
}

ENTITY* make_box(const TsGePoint3d& corner, const TsGePoint3d& opposite) {
    BODY* b = nullptr;
    // The absolute values let the corners come in any order. Corners (4,0,0) and (1,2,5) give a 3
    // x 2 x 5 box, moved to their middle (2.5,1,2.5).
    const outcome o = api_make_cuboid(std::fabs(opposite.x - corner.x), std::fabs(opposite.y - corner.y),
                                      std::fabs(opposite.z - corner.z), b);
    const TsGePoint3d mid((corner.x + opposite.x) / 2, (corner.y + opposite.y) / 2, (corner.z + opposite.z) / 2);
    return placed(o, b, mid);
}

ENTITY* make_cylinder(const TsGePoint3d& base, double radius, double height) {
    BODY* b = nullptr;
    // The same radius in all three places makes the frustum a round cylinder with straight sides.
    const outcome o = api_make_frustum(height, radius, radius, radius, b);
    return placed(o, b, base);
}

ENTITY* make_sphere(const TsGePoint3d& center, double radius) {
    BODY* b = nullptr;
    const outcome o = api_make_sphere(radius, b);
    return placed(o, b, center);
}

// 268,435,456 bytes, the largest file read_bodies takes into memory.
constexpr long kMaxKernelFileBytes = 256L << 20;

Tsrn::ErrorStatus write_bodies(const std::vector<const ENTITY*>& bodies, const char* path) {
    if (bodies.empty() || path == nullptr || *path == '\0') return Tsrn::eInvalidInput;
    // The bodies are copied and the copies saved, then deleted. From here on, each way out must
    // run drop once, or the copies stay behind in the kernel.
    ENTITY_LIST copies;
    auto drop = [&copies] {
        for (int i = 0; i < copies.count(); ++i)
            if (ENTITY* e = copies[i]) api_del_entity(e);
    };
    for (const ENTITY* e : bodies) {
        const BODY* b = as_body(e);
        BODY* copy = nullptr;
        // One entity that is not a body, or cannot be copied, refuses the whole call before any
        // file is touched.
        if (!b || !api_copy_body(const_cast<BODY*>(b), copy).ok() || !copy) {
            drop();
            return Tsrn::eInvalidInput;
        }
        copies.add(copy);
    }
    std::vector<uint8_t> data;
    const bool saved = api_save_entity_list(data, copies).ok();
    drop();
    if (!saved) return Tsrn::eInvalidInput;
    // A new file beside the target, renamed over it once complete.
    const std::string target = path, temp = target + ".kernel-tmp";
    FILE* fp = acis_fopen(temp.c_str(), "wb");
    if (!fp) return Tsrn::eFileAccessErr;
    const bool written = std::fwrite(data.data(), 1, data.size(), fp) == data.size() && std::fflush(fp) == 0;
    // Closing comes first in the condition so that the file is closed even after a failed write.
    // The rename is reached only when both went well; until then a file already at the target
    // keeps its content.
    if (acis_fclose(fp) != 0 || !written || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return Tsrn::eFileAccessErr;
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus read_bodies(const char* path, std::vector<ENTITY*>& bodies) {
    FILE* fp = acis_fopen(path, "rb");
    if (!fp) return Tsrn::eFileAccessErr;
    std::vector<uint8_t> data;
    bool fits = std::fseek(fp, 0, SEEK_END) == 0;
    // A failed seek or ftell both leave -1 here, and the size test below catches them.
    const long size = fits ? std::ftell(fp) : -1;
    // The limit is checked before the buffer is allocated, and the position is put back to the
    // start for reading.
    fits = size >= 0 && size <= kMaxKernelFileBytes && std::fseek(fp, 0, SEEK_SET) == 0;
    if (fits) {
        data.resize(static_cast<size_t>(size));
        fits = std::fread(data.data(), 1, data.size(), fp) == data.size();
    }
    acis_fclose(fp);
    if (!fits) return Tsrn::eFileAccessErr;
    ENTITY_LIST read;
    // An empty file was read without trouble, so it counts as bad content and not as a file access
    // error.
    if (data.empty() || !api_restore_entity_list(data.data(), data.size(), read).ok()) return Tsrn::eInvalidInput;
    std::vector<ENTITY*> found;
    bool onlyBodies = true;
    for (int i = 0; i < read.count(); ++i)
        if (ENTITY* e = read[i]) {
            if (as_body(e)) found.push_back(e);
            else onlyBodies = false;
        }
    // All or nothing: a single entity that is not a body refuses the file, and everything restored
    // from it is deleted. Only a full success adds to the caller's list, which then owns the
    // bodies.
    if (!onlyBodies || found.empty()) {
        for (int i = 0; i < read.count(); ++i)
            if (ENTITY* e = read[i]) api_del_entity(e);
        return Tsrn::eInvalidInput;
    }
    bodies.insert(bodies.end(), found.begin(), found.end());
    return Tsrn::eOk;
}

// Modes as the host numbers them: 1 end, 2 mid, 3 centre, 10 nearest.
bool edge_snap_points(const ENTITY* e, int mode, std::intptr_t marker, const TsGePoint3d& pick,
                      std::vector<TsGePoint3d>& points) {
    // False is kept for a wrong entity or marker. A valid edge that has no point for the mode
    // gives true and adds nothing.
    const BODY* b = as_body(e);
    if (!b) return false;
    const std::vector<ENTITY*>& edges = b->entities(GK_EDGE);
    if (marker < 1 || marker > static_cast<std::intptr_t>(edges.size())) return false;
    const auto* edge = static_cast<const EDGE*>(edges[static_cast<std::size_t>(marker - 1)]);
    const CURVE* geom = edge->geometry();
    switch (mode) {
    case 1:
        points.push_back(to_host(to_model(b, edge->start_pos())));
        // On a closed edge the end is the start again, so one point is given.
        if (!edge->closed()) points.push_back(to_host(to_model(b, edge->end_pos())));
        return true;
    case 2:
        if (!edge->closed()) points.push_back(to_host(to_model(b, edge->mid_pos())));
        return true;
    case 3:
        // A circle is an ellipse of ratio 1 in the kernel, so circles, ellipses and arcs of both
        // give their centre.
        if (geom && geom->equation().type() == ellipse_type)
            points.push_back(to_host(to_model(b, static_cast<const ellipse&>(geom->equation()).centre)));
        return true;
    case 10: {
        if (!geom) return true;
        position local(pick.x, pick.y, pick.z);
        // The curve's equation is in the body's own space, so the pick is taken there through the
        // inverse transform. The foot found goes back through to_model.
        if (b->transform()) local = local * b->transform()->inverse();
        position foot;
        double t = 0;
        geom->equation().point_perp(local, foot, &t);
        const double t0 = edge->start_param(), t1 = edge->end_param();
        // The parameter of a periodic curve may come back a whole turn away from the edge's range.
        // For an edge from 5 to 7 with period 6.283, t = 0.5 becomes 6.783 and is seen to lie on
        // the edge; left at 0.5 it would be taken for a point past the ends.
        if (geom->equation().periodic() && geom->equation().param_period() > 0) {
            const double period = geom->equation().param_period();
            while (t < t0) t += period;
            while (t > t0 + period) t -= period;
        }
        if (t < t0 || t > t1) {
            // Past the edge's ends: the nearer end stands for it.
            const position s = edge->start_pos(), f = edge->end_pos();
            foot = (local - s).len() <= (local - f).len() ? s : f;
        }
        points.push_back(to_host(to_model(b, foot)));
        return true;
    }
    default:
        return true;
    }
}

// The line is tested as a ray from behind the viewer, past the body's box, so that
// every edge and face along it is met.
bool ray_hits(const ENTITY* e, const TsGePoint3d& through, const TsGeVector3d& dir, double edgeRadius,
              std::vector<TsDbBodyRayHit>& edgeHits, std::vector<TsDbBodyRayHit>& faceHits) {
    BODY* b = const_cast<BODY*>(as_body(e));
    if (!b) return false;
    // One bad number would spread through the length and the ray's start, so they are all refused
    // first.
    for (double v : {through.x, through.y, through.z, dir.x, dir.y, dir.z, edgeRadius})
        if (!std::isfinite(v)) return false;
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (!(len > 1e-12) || !std::isfinite(len) || edgeRadius < 0) return false;
    const box bx = b->bound();
    if (bx.empty()) return true;  // nothing to meet
    const position lo = bx.low(), hi = bx.high();
    const position mid((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const position p(through.x, through.y, through.z);
    // The distance to the box's middle plus its whole diagonal puts the start before the box for
    // any direction. Box (0,0,0) to (2,2,1) has diagonal 3; from (1,1,10.5) the middle is 10 away,
    // so back is 14. Looking down, the ray starts at z = 24.5; looking up, at z = -3.5, below the
    // box.
    const double back = (p - mid).len() + (hi - lo).len() + 1;
    if (!std::isfinite(back)) return false;
    const unit_vector d = normalise(vector(dir.x, dir.y, dir.z));
    const position root = p - vector(d) * back;
    std::vector<ray_hit> hits;
    // With radius 0 the edges are not tested and only faces are reported.
    if (edgeRadius > 0) {
        if (!api_ray_test_wires(root, d, edgeRadius, 0, {b}, hits).ok()) return false;
        // Hits on anything that is not an edge of this body get index 0 and are dropped; the face
        // loop below filters in the same way.
        for (const ray_hit& h : hits)
            if (std::intptr_t i = h.entity ? index_in(b, GK_EDGE, h.entity) : 0; i > 0)
                edgeHits.push_back({TsDbSubentId(TsDb::kEdgeSubentType, i), to_host(h.pos)});
    }
    // Faces get a tiny radius of their own, as the caller's radius is a tolerance for picking thin
    // edges.
    constexpr double kFaceRayRadius = 1e-6;
    if (!api_ray_test_body(root, d, kFaceRayRadius, 0, b, hits).ok()) return false;
    for (const ray_hit& h : hits)
        if (std::intptr_t i = h.entity ? index_in(b, GK_FACE, h.entity) : 0; i > 0)
            faceHits.push_back({TsDbSubentId(TsDb::kFaceSubentType, i), to_host(h.pos)});
    return true;
}

}  // namespace

// Called from gkrbridge_install_host_hooks, at load and on later calls. The table is filled
// completely before it is handed over, so a new hook must be set above the last line.
void gkrbridge_install_body_hooks() {
    TsDbBodyHooks h;
    h.deleteBody = delete_body;
    h.transformBody = transform_body;
    h.drawBody = draw_body;
    h.bodyExtents = body_extents;
    h.subentIdsAtMarker = subents_at_marker;
    h.massProperties = mass_properties;
    h.bodyCounts = body_counts;
    h.makeBox = make_box;
    h.makeCylinder = make_cylinder;
    h.makeSphere = make_sphere;
    h.extrudeCurves = extrude_curves;
    h.writeBodies = write_bodies;
    h.readBodies = read_bodies;
    h.edgeSnapPoints = edge_snap_points;
    h.rayHits = ray_hits;
    tsdbSetBodyHooks(h);
}
