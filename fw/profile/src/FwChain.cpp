/*
 * Takes a kernel wire apart into segments that own their curves, and builds a tagged wire from
 * them again. Chain::read brings every segment into the chain's direction of travel and applies
 * the body's transform, so later steps need neither coedge sense nor transform. Changes are then
 * made on the segments alone, and Chain::build makes the new body in one kernel transaction.
 */
#include "profile/src/FwChain.h"

#include "profile/FwProfileKernel.h"

#include "depid/ATTRIB_PROFTAG.h"

namespace FwProfile {

namespace {
// Tags are 16 bits wide and widened to int, which leaves -1 free to mean no tag.
int tagOf(const ENTITY* e)
{
    std::uint16_t t = 0;
    return e != nullptr && FwDepId::profileTag(e, t) ? static_cast<int>(t) : -1;
}

void setTag(ENTITY* e, int tag)
{
    if (e == nullptr || tag < 0)
        return;
    // Old tags go first, so that the entity ends up with a single one; the new attribute attaches
    // itself to the entity.
    FwDepId::removeProfileTags(e);
    new ATTRIB_PROFTAG(e, static_cast<std::uint16_t>(tag));
}
} // namespace

// The curve is copied deeply because each segment owns its own; the marks are static names, so
// their pointers are shared.
ChainSeg::ChainSeg(const ChainSeg& o)
    : geom(o.geom ? o.geom->make_copy() : nullptr), a(o.a), b(o.b), tag(o.tag), startTag(o.startTag),
      endTag(o.endTag), mark(o.mark), startMark(o.startMark), endMark(o.endMark)
{}

ChainSeg& ChainSeg::operator=(const ChainSeg& o)
{
    if (this != &o) {
        ChainSeg copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// The two points must be apart, or there is no direction to normalise.
ChainSeg ChainSeg::line(const position& from, const position& to)
{
    ChainSeg s;
    s.a = from;
    s.b = to;
    s.geom = std::make_unique<straight>(from, normalise(to - from));
    return s;
}

void ChainSeg::reverse()
{
    std::swap(a, b);
    std::swap(startTag, endTag);
    std::swap(startMark, endMark);
    if (isStraight()) {
        geom = std::make_unique<straight>(a, normalise(b - a));
    } else if (geom && geom->type() == ellipse_type) {
        auto* e = static_cast<ellipse*>(geom.get());
        // Turning the normal round makes the ellipse run the other way through the same points, so
        // the curve still leads from a to b after the swap.
        e->normal = -e->normal;
        e->refresh();
    }
}

// The curve must be set: without one the segment does not count as straight and the curve is
// evaluated.
unit_vector ChainSeg::tangentAtStart() const
{
    if (isStraight())
        return normalise(b - a);
    return normalise(geom->eval_direction(geom->param(a)));
}

unit_vector ChainSeg::tangentAtEnd() const
{
    if (isStraight())
        return normalise(b - a);
    return normalise(geom->eval_direction(geom->param(b)));
}

bool Chain::read(BODY* body, Chain& out)
{
    // Cleared first, but a failure further on leaves the segments read so far in out.
    out = Chain();
    WIRE* w = firstWire(body);
    if (w == nullptr || w->coedges().empty())
        return false;
    const transf* t = body->transform();
    // In an open wire nothing precedes the first coedge; in a closed one the last coedge does.
    out.closed = w->coedges().front()->previous() != nullptr;
    for (COEDGE* c : w->coedges()) {
        EDGE* e = c->edge();
        if (e == nullptr || e->geometry() == nullptr)
            return false;
        const curve& eq = e->geometry()->equation();
        if (eq.type() != straight_type && eq.type() != ellipse_type)
            return false;
        ChainSeg s;
        const bool fwd = c->sense() == FORWARD;
        s.a = fwd ? e->start_pos() : e->end_pos();
        s.b = fwd ? e->end_pos() : e->start_pos();
        s.geom.reset(eq.make_copy());
        if (t != nullptr) {
            s.a = s.a * *t;
            s.b = s.b * *t;
            *s.geom *= *t;
        }
        // A line rebuilt from its ordered ends already points from a to b, whatever the coedge
        // sense; an ellipse has to be turned when the coedge runs against its edge.
        if (eq.type() == straight_type) {
            s.geom = std::make_unique<straight>(s.a, normalise(s.b - s.a));
        } else if (!fwd) {
            auto* el = static_cast<ellipse*>(s.geom.get());
            el->normal = -el->normal;
            el->refresh();
        }
        // A tag on the coedge takes precedence over one on the edge.
        s.tag = tagOf(c) >= 0 ? tagOf(c) : tagOf(e);
        s.startTag = tagOf(c->start());
        s.endTag = tagOf(c->end());
        out.segs.push_back(std::move(s));
    }
    return true;
}

BODY* Chain::build() const
{
    if (segs.empty())
        return nullptr;
    std::vector<position> pts;
    std::vector<curve*> curves;
    for (const ChainSeg& s : segs) {
        if (!s.geom)
            return nullptr;
        pts.push_back(s.a);
        curves.push_back(s.geom.get());
    }
    // Three segments give three points when closed, the last running back to the first, and four
    // when open.
    if (!closed)
        pts.push_back(segs.back().b);
    BODY* body = nullptr;
    outcome r;
    api_bb_begin();
    r = api_build_wire(nullptr, closed, static_cast<int>(pts.size()), pts.data(), curves.data(), body);
    WIRE* w = r.ok() ? firstWire(body) : nullptr;
    // Tags are set by index, so a wire with another number of edges is treated as a failure and
    // undone by api_bb_end.
    if (w == nullptr || w->coedges().size() != segs.size()) {
        r = outcome(GKR_GEOMETRY_FAILED);
    } else {
        const auto& cs = w->coedges();
        for (std::size_t i = 0; i < cs.size(); ++i) {
            setTag(cs[i], segs[i].tag);
            // In a closed chain the segment before the first is the last one.
            const ChainSeg* prev = i > 0 ? &segs[i - 1] : (closed ? &segs.back() : nullptr);
            const int prevEnd = prev != nullptr ? prev->endTag : -1;
            setTag(cs[i]->start(), segs[i].startTag >= 0 ? segs[i].startTag : prevEnd);
            attachNamedAttribute(cs[i]->edge(), segs[i].mark);
            attachNamedAttribute(cs[i]->start(), segs[i].startMark != nullptr ? segs[i].startMark
                                                 : prev != nullptr            ? prev->endMark
                                                                              : nullptr);
        }
        // The last vertex of an open chain starts no segment, so the loop above has not reached
        // it.
        if (!closed) {
            setTag(cs.back()->end(), segs.back().endTag);
            attachNamedAttribute(cs.back()->end(), segs.back().endMark);
        }
    }
    api_bb_end(r);
    return r.ok() ? body : nullptr;
}

// Both the order and each segment must be turned, or the ends would no longer join.
void Chain::reverse()
{
    std::vector<ChainSeg> back;
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
        back.push_back(std::move(*it));
        back.back().reverse();
    }
    segs = std::move(back);
}

} // namespace FwProfile
