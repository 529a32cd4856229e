// Offsets of planar wires of lines and circular arcs, worked out in the wire's plane
// and built again through api_build_wire.
#include <gkr/api.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A point of the plane in the frame (origin, x, y).
struct P2 {
    double u = 0, v = 0;
};

// Right-handed frame of the wire's plane. The operator % is the dot product and * between vectors
// the cross product. Going in with to() drops the height along n, so from() always gives a point
// exactly in the plane.
struct Frame {
    position o;
    unit_vector x, y, n;
    P2 to(const position& p) const { return {(p - o) % x, (p - o) % y}; }
    position from(const P2& p) const { return o + p.u * x + p.v * y; }
};

// One coedge of the wire: a line from a to b, or an arc about c of radius r turning
// counter-clockwise in the frame when ccw.
struct Seg {
    bool arc = false;
    P2 a, b, c;
    double r = 0;
    bool ccw = true;
    // Set for a closed edge, whose a and b coincide. Such a segment has no corner to trim and is
    // exempt from the zero-length check.
    bool full = false;
};

double dist(const P2& p, const P2& q) { return std::hypot(p.u - q.u, p.v - q.v); }

// Points where the infinite carriers of two segments meet.
std::vector<P2> meet(const Seg& s, const Seg& t) {
    std::vector<P2> out;
    // Solves k*k + 2*bq*k + cq = 0 for the distance k along the unit direction from l.a. A line
    // from the origin along u and a circle of radius 3 about (5, 0) give bq = -5, cq = 16, disc =
    // 9, hence k = 2 and k = 8.
    auto lineCircle = [&](const Seg& l, const Seg& c) {
        const double dx = l.b.u - l.a.u, dy = l.b.v - l.a.v, len = std::hypot(dx, dy);
        if (len < resabs) return;
        const double tx = dx / len, ty = dy / len;
        const double fx = l.a.u - c.c.u, fy = l.a.v - c.c.v;
        const double bq = fx * tx + fy * ty, cq = fx * fx + fy * fy - c.r * c.r;
        double disc = bq * bq - cq;
        // A slightly negative value still counts as touching. It is clamped to zero below, and the
        // tangent point then comes out twice, which does no harm to a nearest-point search.
        if (disc < -resabs * c.r) return;
        disc = std::sqrt(std::max(0.0, disc));
        for (double k : {-bq - disc, -bq + disc}) out.push_back({l.a.u + k * tx, l.a.v + k * ty});
    };
    if (!s.arc && !t.arc) {
        const double d1x = s.b.u - s.a.u, d1y = s.b.v - s.a.v, d2x = t.b.u - t.a.u, d2y = t.b.v - t.a.v;
        const double den = d1x * d2y - d1y * d2x;
        // The cross product is compared with the product of the lengths, so the test for parallel
        // lines depends on the angle and not on how long the segments are.
        if (std::fabs(den) < 1e-12 * std::hypot(d1x, d1y) * std::hypot(d2x, d2y)) return out;
        const double k = ((t.a.u - s.a.u) * d2y - (t.a.v - s.a.v) * d2x) / den;
        out.push_back({s.a.u + k * d1x, s.a.v + k * d1y});
    } else if (!s.arc) {
        lineCircle(s, t);
    } else if (!t.arc) {
        lineCircle(t, s);
    } else {
        const double d = dist(s.c, t.c);
        // No crossing when the circles are concentric, too far apart, or one lies inside the
        // other.
        if (d < resabs || d > s.r + t.r + resabs || d < std::fabs(s.r - t.r) - resabs) return out;
        // The foot of the common chord lies a along the line of centres and the crossings lie h to
        // either side. Two radii of 5 with centres 6 apart give a = 3 and h = 4.
        const double a = (s.r * s.r - t.r * t.r + d * d) / (2 * d);
        const double h = std::sqrt(std::max(0.0, s.r * s.r - a * a));
        const double mx = s.c.u + a * (t.c.u - s.c.u) / d, my = s.c.v + a * (t.c.v - s.c.v) / d;
        const double ox = -(t.c.v - s.c.v) / d, oy = (t.c.u - s.c.u) / d;
        out.push_back({mx + h * ox, my + h * oy});
        out.push_back({mx - h * ox, my - h * oy});
    }
    return out;
}

// The wire's coedges in chain order, or empty when it is not one chain of lines and
// circular arcs in the frame's plane.
bool readWire(WIRE* w, const Frame& f, std::vector<Seg>& segs, bool& closed) {
    const auto& cs = w->coedges();
    if (cs.empty()) return false;
    // A first coedge with a predecessor means the chain runs round; an open chain starts with
    // none.
    closed = cs.front()->previous() != nullptr;
    for (COEDGE* c : cs) {
        EDGE* e = c->edge();
        if (!e || !e->geometry()) return false;
        // Ends are swapped on a reversed coedge so that a to b follows the chain, which the corner
        // step relies on when it joins b of one segment to a of the next.
        const position a = c->sense() == FORWARD ? e->start_pos() : e->end_pos();
        const position b = c->sense() == FORWARD ? e->end_pos() : e->start_pos();
        if (std::fabs((a - f.o) % f.n) > 10 * resabs || std::fabs((b - f.o) % f.n) > 10 * resabs) return false;
        Seg s;
        s.a = f.to(a);
        s.b = f.to(b);
        const curve& eq = e->geometry()->equation();
        if (eq.type() == straight_type) {
            if (dist(s.a, s.b) < resabs) return false;
        } else if (eq.type() == ellipse_type) {
            const auto& el = static_cast<const ellipse&>(eq);
            if (std::fabs(el.radius_ratio - 1.0) > resnor) return false;
            const double along = el.normal % f.n;
            if (std::fabs(std::fabs(along) - 1.0) > resnor) return false;
            s.arc = true;
            s.c = f.to(el.centre);
            s.r = el.major_axis.len();
            // Counter-clockwise when the ellipse normal and the coedge sense agree: an opposed
            // normal on a reversed coedge gives false == false, which is true, as two reversals
            // cancel.
            s.ccw = (along > 0) == (c->sense() == FORWARD);
            s.full = e->closed();
        } else {
            return false;
        }
        segs.push_back(s);
    }
    return true;
}

// Unit tangent of the segment at p (on it).
P2 tangentAt(const Seg& s, const P2& p) {
    // The direction is the same all along a line, so p is not used. The division is sound because
    // readWire refuses lines shorter than resabs.
    if (!s.arc) {
        const double l = dist(s.a, s.b);
        return {(s.b.u - s.a.u) / l, (s.b.v - s.a.v) / l};
    }
    const double rx = (p.u - s.c.u) / s.r, ry = (p.v - s.c.v) / s.r;
    return s.ccw ? P2{-ry, rx} : P2{ry, -rx};
}

// Moves the segment by h to its right-hand side in the frame (tangent x normal).
bool offsetSeg(Seg& s, double h) {
    const P2 t = tangentAt(s, s.a);
    // Direction (1, 0) gives side (0, -1). On a counter-clockwise arc the right-hand side points
    // away from the centre, so the radius grows; on a clockwise arc it shrinks.
    const P2 side{t.v, -t.u};
    if (!s.arc) {
        s.a = {s.a.u + h * side.u, s.a.v + h * side.v};
        s.b = {s.b.u + h * side.u, s.b.v + h * side.v};
        return true;
    }
    const double out = (s.a.u - s.c.u) * side.u + (s.a.v - s.c.v) * side.v;
    const double r = out > 0 ? s.r + h : s.r - h;
    // A clockwise arc of radius 2 moved by 3 would get radius -1, so the offset fails instead of
    // turning the arc inside out.
    if (r < resabs) return false;
    // Both ends are scaled with the old radius, so s.r may be replaced only after the two calls.
    auto scale = [&](P2& p) { p = {s.c.u + (p.u - s.c.u) * r / s.r, s.c.v + (p.v - s.c.v) * r / s.r}; };
    scale(s.a);
    scale(s.b);
    s.r = r;
    return true;
}

}  // namespace

// Reads the wire into plane segments from a copy, moves each one sideways, trims neighbours to
// common corners and builds a new wire. The distance must be positive, so the side is chosen by
// the normal: reversing it offsets to the other side. The caller's body is not edited.
outcome api_offset_planar_wire(BODY* wire, double distance, const unit_vector& wire_normal, int gap_type,
                               BODY*& offset) {
    offset = nullptr;
    if (!wire) return outcome(GKR_NULL_ARGUMENT);
    if (gap_type != 2) return outcome(GKR_NOT_SUPPORTED);
    if (!std::isfinite(distance) || distance < resabs || distance > 1e10 || !std::isfinite(wire_normal.x()) || !std::isfinite(wire_normal.y()) || !std::isfinite(wire_normal.z()) ||
        wire_normal.len() < 0.5)
        return outcome(GKR_BAD_ARGUMENT);
    BODY* work = nullptr;
    outcome r = api_copy_body(wire, work);
    if (!r.ok()) return r;
    r = api_change_body_trans(work, nullptr);
    WIRE* w = r.ok() ? work->wire() : nullptr;
    if (!w && r.ok()) {
        for (ENTITY* e : work->entities(GK_WIRE)) {
            w = static_cast<WIRE*>(e);
            break;
        }
    }
    std::vector<Seg> segs;
    bool closed = false;
    Frame f;
    if (w && !w->coedges().empty()) {
        COEDGE* c0 = w->coedges().front();
        f.n = wire_normal;
        f.o = c0->sense() == FORWARD ? c0->edge()->start_pos() : c0->edge()->end_pos();
        // The seed must not be parallel to the normal, or nothing would be left after its normal
        // part is removed. A normal of (1, 0, 0) therefore takes the y axis as seed.
        const vector seed = std::fabs(f.n.x()) < 0.9 ? vector(1, 0, 0) : vector(0, 1, 0);
        f.x = normalise(seed - (seed % f.n) * f.n);
        f.y = normalise(f.n * f.x);
    }
    const bool read = w && readWire(w, f, segs, closed);
    // The copy goes before any result is tested, so the error returns below do not leak it. The
    // segments hold plain numbers and do not refer to it.
    api_del_entity(work);
    if (!r.ok()) return r;
    if (!read) return outcome(GKR_NOT_SUPPORTED);

    // The unmoved segments stay in segs: the corner choice needs the old corners and the reversal
    // test the old directions.
    std::vector<Seg> off = segs;
    for (Seg& s : off)
        if (!offsetSeg(s, distance)) return outcome(GKR_GEOMETRY_FAILED);
    // Corners: neighbours meet at the carrier crossing nearest to the old corner.
    const size_t n = off.size();
    // Three segments have three corners when closed and two when open. A lone full circle has none
    // and skips the loop.
    const size_t joints = closed ? n : n - 1;
    for (size_t j = 0; j < joints && !(n == 1 && off[0].full); ++j) {
        Seg& s = off[j];
        Seg& t = off[(j + 1) % n];
        P2 corner;
        // Tangent neighbours still touch after the move, so the shared point is taken directly
        // rather than from a nearly tangent intersection.
        if (dist(s.b, t.a) < resabs) {
            corner = s.b;
        } else {
            const P2 old = segs[j].b;
            double best = 1e300;
            for (const P2& p : meet(s, t))
                if (dist(p, old) < best) best = dist(p, old), corner = p;
            // The start value is still there when the carriers do not meet, as with an arc moved
            // clear of its neighbouring line.
            if (best > 1e299) return outcome(GKR_GEOMETRY_FAILED);
        }
        // Only the ends change here; an arc keeps its centre and its offset radius.
        s.b = corner;
        t.a = corner;
    }
    // A segment that vanished or turned round at this distance is refused.
    for (size_t i = 0; i < n; ++i) {
        const Seg& s = off[i];
        if (s.full) continue;
        if (dist(s.a, s.b) < resabs) return outcome(GKR_GEOMETRY_FAILED);
        // The trimmed line must still run the old way. If the old direction is (1, 0) and the new
        // ends are at u = 3 and u = 1, the product is -2 and the offset is refused.
        if (!s.arc) {
            const P2 t0 = tangentAt(segs[i], segs[i].a);
            if ((s.b.u - s.a.u) * t0.u + (s.b.v - s.a.v) * t0.v <= 0) return outcome(GKR_GEOMETRY_FAILED);
        }
    }
    std::vector<position> pts;
    std::vector<std::unique_ptr<curve>> curves;
    std::vector<curve*> raw;
    for (const Seg& s : off) {
        const position a = f.from(s.a), b = f.from(s.b);
        pts.push_back(a);
        if (!s.arc) {
            curves.push_back(std::make_unique<straight>(a, normalise(b - a)));
        } else {
            // The normal is flipped for a clockwise arc, so the new curve runs from a to b in
            // chain order.
            const unit_vector nz = s.ccw ? f.n : -f.n;
            curves.push_back(std::make_unique<ellipse>(f.from(s.c), nz, a - f.from(s.c), 1.0));
        }
        // Borrowed pointers: curves owns the objects and has to live until api_build_wire returns.
        // Growth of that vector moves the owners, not the curves.
        raw.push_back(curves.back().get());
    }
    // Each segment gives its start point, which is enough for a closed wire. An open chain of
    // three segments needs a fourth point, the last end.
    if (!closed) pts.push_back(f.from(off.back().b));
    return api_build_wire(nullptr, closed, (int)pts.size(), pts.data(), raw.data(), offset);
}
