/*
 * Builds the closed outline of a thin wall for each chain of an open profile. The visit fetches
 * the wires, moves them into sketch space, offsets them, lengthens them to the box if asked, joins
 * the two sides and moves the result back to model space. The other side of the wall is the second
 * offset or, without one, the source chain itself. Edge tags tell chain, side and source edge
 * apart, so offsetWire has to run before close. A chain that fails is freed and skipped, and the
 * loop goes on with the next.
 */
#include "profile/WireOffsetAndCloseVisitor.h"

#include "profile/FwProfileKernel.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/src/FwChain.h"

#include "depid/FwArrayInstance.h"

#include <gkr/api.h>

#include <cmath>
#include <vector>

using FwProfile::Chain;
using FwProfile::ChainSeg;

// Shared by all visitors and left at the mask of the last offsetWire call whose distance was
// accepted.
int WireOffsetAndCloseVisitor::mnOffsetSideMask = 0;

namespace {
constexpr int kFirstSide = 0x200;

bool place(BODY* body, const TsGeMatrix3d& m) { return FwProfile::placeBody(body, m).ok(); }

// A tag of 5 on the first side becomes 0x205; an untagged piece stays at -1.
int orMask(int tag, int mask) { return tag >= 0 ? (tag | mask) : -1; }
} // namespace

WireOffsetAndCloseVisitor::WireOffsetAndCloseVisitor(double thickness1, double thickness2, bool bothSides,
                                                     const vector& direction, bool extendToBox, bool coverResult)
    : mThickness1(thickness1), mThickness2(thickness2), mBothSides(bothSides), mDirection(direction),
      mExtendToBox(extendToBox), mCoverResult(coverResult)
{}

bool WireOffsetAndCloseVisitor::offsetWire(BODY* wire, BODY*& out, double distance, const unit_vector& direction,
                                           int sideMask)
{
    out = nullptr;
    // Written as a negated comparison so that NaN is refused along with zero, negative and tiny
    // distances.
    if (!(distance >= resabs) || !std::isfinite(distance))
        return false;
    mnOffsetSideMask = sideMask;
    Chain source;
    if (wire == nullptr || !Chain::read(wire, source))
        return false;
    // Plane normal for the kernel call: with tangent (1,0,0) and direction (0,1,0) it is (0,0,-1),
    // and tangent x normal gives the direction back. A direction parallel to the first segment
    // leaves no normal and is refused.
    const vector side = direction * source.segs.front().tangentAtStart();
    if (side.len() < resnor)
        return false;
    BODY* raw = nullptr;
    if (!api_offset_planar_wire(wire, distance, normalise(side), 2, raw).ok() || raw == nullptr)
        return false;
    Chain offset;
    // Tags are carried over by index, so both chains must have the same number of segments. The
    // chain holds its own curve copies, which is why raw can be deleted right after.
    const bool read = Chain::read(raw, offset) && offset.segs.size() == source.segs.size();
    api_del_entity(raw);
    if (!read)
        return false;
    // The offset of each edge and vertex carries its source's tag on this side.
    for (std::size_t i = 0; i < offset.segs.size(); ++i) {
        offset.segs[i].tag = orMask(source.segs[i].tag, sideMask);
        offset.segs[i].startTag = orMask(source.segs[i].startTag, sideMask);
        offset.segs[i].endTag = orMask(source.segs[i].endTag, sideMask);
    }
    BODY* built = offset.build();
    if (built == nullptr)
        return false;
    if (FwProfile::checkWireSelfInters(FwProfile::firstWire(built))) {
        api_del_entity(built);
        return false;
    }
    out = built;
    return true;
}

// Works on copies of both wires, which stay with the caller. With a from (0,0) to (10,0) and b
// from (0,2) to (10,2), the loop runs (0,0), (0,2), (10,2), (10,0) and back.
bool WireOffsetAndCloseVisitor::close(BODY* a, BODY* b, BODY*& out, int chainNumber)
{
    out = nullptr;
    Chain ca, cb;
    if (a == nullptr || b == nullptr || !Chain::read(a, ca) || !Chain::read(b, cb) || ca.closed || cb.closed)
        return false;
    const position a0 = ca.start(), a1 = ca.end();
    // Without this turn the closing edges would cross the wall from corner to opposite corner.
    if ((a0 - cb.end()).len() < (a0 - cb.start()).len())
        cb.reverse();
    // a0 -> E1 -> B -> E2 (run backwards) -> A backwards -> a0.
    const int base = (chainNumber & 0x3F) << 10;
    // The + 2 keeps 0 and 1 free for the closing edges: in chain 1, tag 0x205 becomes 0x400 |
    // 0x207 = 0x607. Tags up to 0x3FD stay clear of the chain bits.
    auto closing = [base](ChainSeg& s) { s.tag = s.tag >= 0 ? (base | (s.tag + 2)) : -1; };
    for (ChainSeg& s : ca.segs)
        closing(s);
    for (ChainSeg& s : cb.segs)
        closing(s);
    ca.reverse();
    // Coinciding ends would need a closing line of no length, which has no direction.
    if (isSamePointResabs(a0, cb.start()) || isSamePointResabs(a1, cb.end()))
        return false;
    Chain loop;
    loop.closed = true;
    ChainSeg e1 = ChainSeg::line(a0, cb.start());
    e1.tag = base;
    ChainSeg e2 = ChainSeg::line(cb.end(), a1);
    e2.tag = base + 1;
    loop.segs.push_back(std::move(e1));
    for (ChainSeg& s : cb.segs)
        loop.segs.push_back(std::move(s));
    loop.segs.push_back(std::move(e2));
    for (ChainSeg& s : ca.segs)
        loop.segs.push_back(std::move(s));
    out = loop.build();
    return out != nullptr;
}

void WireOffsetAndCloseVisitor::visit(KlvxOpenProfile* p)
{
    if (p == nullptr)
        return;
    box b;
    if (mExtendToBox && !getBox(p, b))
        return;
    TsGeMatrix3d toModel;
    if (p->placement(toModel) != Fw::eOk)
        return;
    const TsGeMatrix3d toSketch = toModel.inverse();
    std::vector<BODY*> chains;
    for (std::size_t i = 0; i < p->ptrlstProfiles().size(); ++i) {
        BODY* w = nullptr;
        if (p->getWire(w, 1, nullptr, static_cast<int>(i)) != Fw::eOk || w == nullptr)
            continue;
        if (!place(w, toSketch)) {
            api_del_entity(w);
            continue;
        }
        chains.push_back(w);
    }
    const transf sketchOfModel = FwDepId::kernelTransf(toSketch);
    // n counts the wires actually obtained, so a profile without a wire does not use up a chain
    // number.
    for (std::size_t n = 0; n < chains.size(); ++n) {
        BODY* w = chains[n];
        const bool symmetric = mBothSides && std::fabs(mThickness2 - mThickness1) < resabs;
        Chain c;
        if (!Chain::read(w, c) || mDirection.len() < resnor) {
            deleteBODY(w);
            continue;
        }
        unit_vector d = normalise(normalise(mDirection) * sketchOfModel);
        // With equal thicknesses the wall is the same whichever side comes first. The
        // perpendicular to the first segment is used, since it can never be parallel to it as
        // mDirection might be.
        if (symmetric)
            d = normalise(vector(0, 0, 1) * c.segs.front().tangentAtStart());
        BODY* first = nullptr;
        BODY* second = nullptr;
        if (offsetWire(w, first, mThickness1, d, kFirstSide) && mExtendToBox) {
            BODY* grown = nullptr;
            extendToBox(first, b, grown, nullptr);
            first = grown;
        }
        // A refused second offset, such as one with a thickness below resabs, leaves second null,
        // and the source chain then forms that side.
        if (mBothSides)
            offsetWire(w, second, mThickness2, -d, 0);
        if (mExtendToBox) {
            bool grownOk = false;
            if (second != nullptr) {
                BODY* grown = nullptr;
                grownOk = extendToBox(second, b, grown, nullptr);
                second = grown;
            }
            // Reached when there is no second offset or its lengthening gave nothing; the source
            // chain is lengthened in its place.
            if (second == nullptr) {
                BODY* grown = nullptr;
                BODY* chain = w;
                w = nullptr;
                grownOk = extendToBox(chain, b, grown, nullptr);
                w = grown;
            }
            if (!grownOk) {
                deleteBODY(first);
                deleteBODY(second);
                deleteBODY(w);
                continue;
            }
        }
        // From here just one of second and w is left, and partner is the pointer that frees it.
        if (second != nullptr)
            deleteBODY(w);
        BODY* partner = second != nullptr ? second : w;
        BODY* closed = nullptr;
        if (first != nullptr && partner != nullptr && close(partner, first, closed, static_cast<int>(n)) &&
            !place(closed, toModel))
            deleteBODY(closed);
        deleteBODY(first);
        deleteBODY(partner);
        if (closed != nullptr)
            mResult.add(closed);
    }
    if (mCoverResult)
        coverResult(p);
}

void WireOffsetAndCloseVisitor::coverResult(KlvxOpenProfile* p)
{
    if (p == nullptr || mResult.iteration_count() == 0)
        return;
    // The list is emptied and refilled from a copy, so that it ends up holding just the bodies
    // that passed.
    ENTITY_LIST wires;
    copyEntityList(mResult, wires);
    mResult.clear();
    for (int i = 0; i < wires.count(); ++i) {
        auto* w = static_cast<BODY*>(wires[i]);
        if (w == nullptr || !p->coverContour(w))
            continue;
        if (!isSingleSided() && !p->makeLaminar(w))
            continue;
        mResult.add(w);
    }
}
