/*
 * Extends an open sketch chain until both ends lie on a box around the part, and on request closes
 * it along the box into two contours, one on each side of the chain. getBox supplies the part's
 * box in sketch coordinates; extendToBox widens a given box to hold the wire, runs extendChain and
 * then builds either one open wire or the pair from createContours. The geometry is worked out in
 * the sketch plane with z at 0, and box sides are numbered 0 left, 1 top, 2 right, 3 bottom
 * throughout. cheapTag numbers the coedges and vertices of a body that have no tag yet.
 */
#include "profile/OpenProfileVisitor.h"

#include "profile/KlvxOpenProfile.h"
#include "profile/FwProfileKernel.h"
#include "profile/src/FwChain.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/FwArrayInstance.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"

#include <cmath>
#include <vector>

using FwProfile::Chain;
using FwProfile::ChainSeg;

namespace {
// These bits are or-ed into the tag of a chain's end vertex to name what grows from it: vertex tag
// 5 gives edge 0x85 and far vertex 0x105.
constexpr int kGrownEdge = 0x80;
constexpr int kFarVertex = 0x100;
// A candidate crossing farther than this does not count.
constexpr double kFarthest = 1e6;

// Where the ray p + t d meets the infinite line q + s e (2D, z ignored); false when parallel.
bool crossLines2d(const position& p, const vector& d, const position& q, const vector& e, position& x)
{
    const double den = d.x() * e.y() - d.y() * e.x();
    if (std::fabs(den) < 1e-12)
        return false;
    // From (0,0) along (1,0) to the line x = 10 running (0,1), den is 1 and t is 10. A negative t
    // is a crossing behind p, which is still returned, so the caller checks the direction.
    const double t = ((q.x() - p.x()) * e.y() - (q.y() - p.y()) * e.x()) / den;
    x = position(p.x() + t * d.x(), p.y() + t * d.y(), 0);
    return true;
}

// The point where the ray from v along dir first meets a side of the box,
// searching the sides left, top, right, bottom.
bool extensionPoint(const position& v, const unit_vector& dir, const box& b, position& out)
{
    const double x0 = b.x_range().start_pt(), x1 = b.x_range().end_pt();
    const double y0 = b.y_range().start_pt(), y1 = b.y_range().end_pt();
    const position starts[4] = {position(x0, y0, 0), position(x0, y1, 0), position(x1, y1, 0), position(x1, y0, 0)};
    const vector dirs[4] = {vector(0, 1, 0), vector(1, 0, 0), vector(0, -1, 0), vector(-1, 0, 0)};
    const position flat(v.x(), v.y(), 0);
    double best = kFarthest;
    bool found = false;
    // The sides are treated as endless lines. For a point inside the box the nearest crossing
    // ahead lies on a real side, so v has to be inside or on the box.
    for (int k = 0; k < 4; ++k) {
        position x;
        if (!crossLines2d(flat, dir, starts[k], dirs[k], x))
            continue;
        // The point is already on a side; extendChain sees that nothing moved and adds no segment.
        if (isSamePointResabs(x, flat)) {
            out = x;
            return true;
        }
        const double ahead = (x - flat) % dir;
        const double d = (x - flat).len();
        if (ahead > 0 && d < best) {
            best = d;
            out = x;
            found = true;
        }
    }
    return found;
}

// Absence is -1 because 0 can be a real tag.
int tagOf(const ENTITY* e)
{
    std::uint16_t t = 0;
    return FwDepId::profileTag(e, t) ? static_cast<int>(t) : -1;
}
} // namespace

bool isSamePointResabs(const position& a, const position& b) { return same_point(a, b, resabs); }

// Copies the pointers, not the entities. The target is cleared first, so it must not be the source
// list.
void copyEntityList(const ENTITY_LIST& from, ENTITY_LIST& to)
{
    to.clear();
    for (int i = 0; i < from.count(); ++i)
        if (from[i] != nullptr)
            to.add(from[i]);
}

OpenProfileVisitor::OpenProfileVisitor() : mpPatternTransform(new transf) {}

OpenProfileVisitor::~OpenProfileVisitor() { delete mpPatternTransform; }

// A sketch of another kind arrives as null, so the other overload has to accept null.
void OpenProfileVisitor::visit(TsFwSketchFeat* sketch) { visit(KlvxOpenProfile::cast(sketch)); }

// The pointer must be to an ENTITY_LIST; its contents are replaced.
void OpenProfileVisitor::getResult(void* entityList)
{
    if (entityList != nullptr)
        copyEntityList(mResult, *static_cast<ENTITY_LIST*>(entityList));
}

void OpenProfileVisitor::setPatternTransform(const transf& t)
{
    *mpPatternTransform = t;
    mHasPatternTransform = true;
}

// Without a part body, an open sketch plane or a box with content this returns false and leaves
// the output as it was.
bool OpenProfileVisitor::getBox(KlvxOpenProfile* profile, box& out) const
{
    if (profile == nullptr)
        return false;
    DbRef<TsFwPart> part(profile->partId(), TsDb::kForRead);
    BODY* body = part.isOpen() ? static_cast<BODY*>(part->body()) : nullptr;
    DbRef<TsFwDatumOrientedPlane> plane(profile->sketchPlane(), TsDb::kForRead);
    if (body == nullptr || !plane.isOpen())
        return false;
    const box world = get_body_box(body);
    if (world.empty())
        return false;
    const transf toSketch = FwDepId::kernelTransf(plane->getTransform()).inverse();
    box flat;
    bool first = true;
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick high or low for x, y and z: k = 5 takes high x, low y, high z. All
        // eight corners are needed, since on a tilted plane any of them can be the outermost.
        const position c((k & 1 ? world.high() : world.low()).x(), (k & 2 ? world.high() : world.low()).y(),
                         (k & 4 ? world.high() : world.low()).z());
        const position s = c * toSketch;
        const box one(position(s.x(), s.y(), 0), position(s.x(), s.y(), 0));
        // The first corner starts the box, so nothing depends on what a default box holds.
        if (first)
            flat = one;
        else
            flat |= one;
        first = false;
    }
    inflateBox(flat, 2.0);
    out = flat;
    return true;
}

// Scales about the centre and flattens z to 0: with factor 2 a range of 0 to 10 becomes -5 to 15.
void OpenProfileVisitor::inflateBox(box& b, double factor)
{
    const double mx = b.x_range().mid_pt(), my = b.y_range().mid_pt();
    const double hx = 0.5 * b.x_range().length() * factor, hy = 0.5 * b.y_range().length() * factor;
    b = box(position(mx - hx, my - hy, 0), position(mx + hx, my + hy, 0));
}

bool OpenProfileVisitor::contains(const box& b, const position& p)
{
    // The box is shrunk a little so that a point on a side counts as outside, and extendChain then
    // leaves that end alone.
    const double factor = 1.0 - 2.0 * resabs;
    const double mx = b.x_range().mid_pt(), my = b.y_range().mid_pt();
    const double hx = 0.5 * b.x_range().length() * factor, hy = 0.5 * b.y_range().length() * factor;
    return p.x() > mx - hx && p.x() < mx + hx && p.y() > my - hy && p.y() < my + hy;
}

// Changes the chain in place. On false its start may already have been extended, so the chain
// should then be dropped, as extendToBox does.
bool OpenProfileVisitor::extendChain(Chain& chain, const box& b)
{
    if (chain.segs.empty() || chain.closed)
        return false;
    for (int end = 0; end < 2; ++end) {
        // Fetched anew in each pass: an insertion at the front moves the segments, and in a chain
        // of one segment both passes work on the same one.
        ChainSeg& s = end == 0 ? chain.segs.front() : chain.segs.back();
        const position v = end == 0 ? s.a : s.b;
        if (!contains(b, v))
            continue;
        const unit_vector out = end == 0 ? -s.tangentAtStart() : s.tangentAtEnd();
        position x;
        if (!extensionPoint(v, out, b, x))
            return false;
        if (isSamePointResabs(x, v))
            continue;
        if (s.isStraight()) {
            // The end segment is lengthened: its end vertex moves onto the box.
            (end == 0 ? s.a : s.b) = x;
            (end == 0 ? s.startMark : s.endMark) = end == 0 ? "START" : "END";
            // The stored line has to follow the vertex that was moved.
            s.geom = std::make_unique<straight>(s.a, normalise(s.b - s.a));
            continue;
        }
        const int vtag = end == 0 ? s.startTag : s.endTag;
        // A curved end keeps its shape and gets a tangent line. It runs x to v at the start and v
        // to x at the end, so the chain keeps one direction.
        ChainSeg grown = end == 0 ? ChainSeg::line(x, v) : ChainSeg::line(v, x);
        grown.mark = "EXTENSION";
        if (vtag >= 0) {
            grown.tag = vtag | kGrownEdge;
            (end == 0 ? grown.startTag : grown.endTag) = vtag | kFarVertex;
            (end == 0 ? grown.endTag : grown.startTag) = vtag;
        }
        if (end == 0)
            chain.segs.insert(chain.segs.begin(), std::move(grown));
        else
            chain.segs.push_back(std::move(grown));
    }
    return true;
}

// The point must lie on the box, as whatever fits no other side is called bottom. A corner goes to
// the first match: the upper right one gives 1, the lower left one 0.
int OpenProfileVisitor::classifySide(const position& p, const box& b)
{
    if (std::fabs(p.x() - b.x_range().start_pt()) < resabs)
        return 0;
    if (std::fabs(p.y() - b.y_range().end_pt()) < resabs)
        return 1;
    if (std::fabs(p.x() - b.x_range().end_pt()) < resabs)
        return 2;
    return 3;
}

bool OpenProfileVisitor::createContours(const Chain& chain, const box& b, ENTITY_LIST& out)
{
    if (chain.segs.empty() || chain.closed)
        return false;
    const double x0 = b.x_range().start_pt(), x1 = b.x_range().end_pt();
    const double y0 = b.y_range().start_pt(), y1 = b.y_range().end_pt();
    // Corners clockwise from the lower left, listed twice so that a run can pass index 3 without
    // wrapping. Side i goes from k[i] to k[i + 1] in the direction along[i].
    const position k[8] = {position(x0, y0, 0), position(x0, y1, 0), position(x1, y1, 0), position(x1, y0, 0),
                           position(x0, y0, 0), position(x0, y1, 0), position(x1, y1, 0), position(x1, y0, 0)};
    const vector along[4] = {vector(0, 1, 0), vector(1, 0, 0), vector(0, -1, 0), vector(-1, 0, 0)};
    const position e0 = chain.start(), e1 = chain.end();
    const int s0 = classifySide(e0, b), s1 = classifySide(e1, b);
    // p is the end met first going clockwise from the lower left corner; on a shared side the
    // direction of that side decides.
    bool e0IsP = s0 < s1 || (s0 == s1 && (e1 - e0) % along[s0] >= 0);
    const position p = e0IsP ? e0 : e1, q = e0IsP ? e1 : e0;
    const int r = e0IsP ? s0 : s1, o = e0IsP ? s1 : s0;
    // Corner runs between the two ends, each beginning at its first point.
    auto run = [&](const position& from, int first, int last, const position& to) {
        std::vector<position> pts{from};
        for (int i = first; i <= last; ++i) {
            // An end that sits on a corner would otherwise give a segment of no length.
            if (i == first && isSamePointResabs(k[i], from))
                continue;
            if (i == last && isSamePointResabs(k[i], to))
                continue;
            pts.push_back(k[i]);
        }
        pts.push_back(to);
        return pts;
    };
    // With p on the left side and q on the right, r is 0 and o is 2: the first run takes the two
    // top corners, the second k[3] and k[4], the bottom ones. With both on one side the first
    // takes none and the second all four.
    const std::vector<position> contour1 = run(p, r + 1, o, q);
    const std::vector<position> contour2 = run(q, o + 1, r + 4, p);
    ENTITY_LIST made;
    for (const std::vector<position>* pts : {&contour1, &contour2}) {
        // The chain from its start to its end, then the box back to its start.
        Chain c = chain;
        std::vector<position> back = *pts;
        // The chain stops at e1, so the way back must begin there; a run that begins at e0 is
        // reversed.
        if (isSamePointResabs(back.front(), e0))
            back.assign(pts->rbegin(), pts->rend());
        for (std::size_t i = 0; i + 1 < back.size(); ++i)
            c.segs.push_back(ChainSeg::line(back[i], back[i + 1]));
        c.closed = true;
        BODY* w = c.build();
        if (w == nullptr) {
            // The caller gets both contours or neither, so a first wire already built is deleted.
            for (int i = 0; i < made.count(); ++i)
                api_del_entity(made[i]);
            return false;
        }
        made.add(w);
    }
    out.add(made);
    return true;
}

// The wire is used up whether this succeeds or not, so the caller must not touch it afterwards. It
// must hold exactly one open wire.
bool OpenProfileVisitor::extendToBox(BODY* wire, const box& given, BODY*& out, ENTITY_LIST* contours) const
{
    out = nullptr;
    Chain chain;
    const bool read = wire != nullptr && wire->entities(GK_WIRE).size() == 1 && Chain::read(wire, chain) &&
                      !chain.closed;
    box b = given;
    // Joining the wire's box keeps both chain ends inside or on the working box, as extensionPoint
    // needs. It has to happen before the wire is deleted.
    if (read)
        b |= get_body_box(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    if (!read || b.x_range().length() < resabs || b.y_range().length() < resabs)
        return false;
    // The working box keeps the flat z of the sketch.
    b = box(position(b.x_range().start_pt(), b.y_range().start_pt(), 0),
            position(b.x_range().end_pt(), b.y_range().end_pt(), 0));
    if (!extendChain(chain, b))
        return false;
    // When contours are asked for, the single wire is not built and out stays null.
    if (contours != nullptr)
        return createContours(chain, b, *contours);
    out = chain.build();
    return out != nullptr;
}

void OpenProfileVisitor::cheapTag(BODY* body)
{
    if (body == nullptr)
        return;
    outcome r;
    api_bb_begin();
    std::vector<ENTITY*> all;
    for (ENTITY* c : body->entities(GK_COEDGE))
        all.push_back(c);
    // Marks where coedges stop and vertices begin in the list, so that the partner lookup is
    // limited to coedges.
    const std::size_t coedges = all.size();
    for (ENTITY* v : body->entities(GK_VERTEX))
        all.push_back(v);
    int top = 0;
    std::vector<ENTITY*> aside;
    for (std::size_t i = 0; i < all.size(); ++i) {
        ENTITY* e = all[i];
        const int t = tagOf(e);
        if (t >= 0) {
            top = std::max(top, t);
            continue;
        }
        if (i < coedges) {
            COEDGE* partner = static_cast<COEDGE*>(e)->partner();
            // An untagged coedge takes its partner's number, so both sides of the edge carry the
            // same tag.
            if (partner != nullptr && tagOf(partner) >= 0) {
                new ATTRIB_PROFTAG(e, static_cast<std::uint16_t>(tagOf(partner)));
                continue;
            }
        }
        // Numbering waits for a second loop because the highest tag is known only after all
        // entities are seen. With 3 and 7 present, the new tags start at 8.
        aside.push_back(e);
    }
    // A coedge numbered here closes the shape (a side of the box): the
    // computations that sweep it look for the mark.
    for (std::size_t i = 0; i < aside.size(); ++i) {
        ENTITY* e = aside[i];
        if (tagOf(e) >= 0)
            continue;
        new ATTRIB_PROFTAG(e, static_cast<std::uint16_t>(++top));
        if (dynamic_cast<COEDGE*>(e) != nullptr)
            FwProfile::attachNamedAttribute(e, "CLOSING");
    }
    api_bb_end(r);
}

// Clears the caller's pointer too, so a second call does nothing.
void OpenProfileVisitor::deleteBODY(BODY*& body)
{
    if (body != nullptr)
        api_del_entity(body);
    body = nullptr;
}
