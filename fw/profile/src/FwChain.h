#pragma once
// A wire of one chain taken apart into its segments, each with its profile tags,
// and built again. The open-profile visitors lengthen, split, offset and close
// chains on this form and build each result once, so that a failed step leaves
// no half-made kernel body behind.
#include <gkr/api.h>

#include <memory>
#include <vector>

namespace FwProfile {

struct ChainSeg {
    std::unique_ptr<curve> geom; // runs from a to b along its own direction
    position a, b;
    int tag = -1;      // of the coedge; -1 none
    int startTag = -1; // of the vertex at a
    int endTag = -1;   // of the vertex at b
    // Named marks (static names; null none): of the edge, of the vertex at a, at b.
    const char* mark = nullptr;
    const char* startMark = nullptr;
    const char* endMark = nullptr;

    ChainSeg() = default;
    ChainSeg(const ChainSeg& o);
    ChainSeg& operator=(const ChainSeg& o);
    ChainSeg(ChainSeg&&) = default;
    ChainSeg& operator=(ChainSeg&&) = default;

    static ChainSeg line(const position& from, const position& to);
    void reverse();
    // Unit direction of travel at a (start) or b (end).
    unit_vector tangentAtStart() const;
    unit_vector tangentAtEnd() const;
    bool isStraight() const { return geom && geom->type() == straight_type; }
};

struct Chain {
    std::vector<ChainSeg> segs;
    bool closed = false;

    position start() const { return segs.front().a; }
    position end() const { return segs.back().b; }
    // The segments of the body's first wire in coedge order, with their tags;
    // false for an empty body or a curve the visitors do not take (lines,
    // circular arcs and ellipses are taken).
    static bool read(BODY* body, Chain& out);
    // The tagged wire body; null when the kernel refuses it. A vertex takes the
    // tag (and named mark) of the segment that starts there, else that of the
    // one ending there; a segment's mark goes on its edge.
    BODY* build() const;
    void reverse();
};

} // namespace FwProfile
