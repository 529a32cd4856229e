#pragma once
// The outline of a thin wall along each chain of an open profile: the chain
// offset by a thickness to one side (or to both sides by two thicknesses),
// optionally lengthened to the part box, and closed into one wire by two
// straight edges. Closed wires of chain n carry profile tags based on
// (n & 0x3F) << 10: the closing edges base + 0 and base + 1, every other edge
// base | (its source tag + 2). A chain whose offset changes its number of
// edges or crosses itself is left out; the other chains are still made.
#include "profile/OpenProfileVisitor.h"

class WireOffsetAndCloseVisitor : public OpenProfileVisitor {
public:
    WireOffsetAndCloseVisitor(double thickness1, double thickness2, bool bothSides, const vector& direction,
                              bool extendToBox, bool coverResult);

    using OpenProfileVisitor::visit;
    void visit(KlvxOpenProfile* profile) override;
    // Covers the result wires into sheets in place; a wire that cannot be
    // covered (or made laminar) is dropped.
    void coverResult(KlvxOpenProfile* profile);

    void setThicknesses(double first, double second) { mThickness1 = first, mThickness2 = second; }
    void setBothSides(bool on) { mBothSides = on; }
    void setDirection(const vector& d) { mDirection = d; }
    void setExtendToBox(bool on) { mExtendToBox = on; }
    void setCoverResult(bool on) { mCoverResult = on; }

    // The wire offset by distance towards direction, with its tags OR the side
    // mask; false (out null) when the offset is refused.
    static bool offsetWire(BODY* wire, BODY*& out, double distance, const unit_vector& direction, int sideMask);
    // The closed wire of two open wires joined end to nearest end; false when either has not two free ends.
    static bool close(BODY* a, BODY* b, BODY*& out, int chainNumber);

    // The tag bit of the offset side being built (0x200 the first side, 0 the second).
    static int mnOffsetSideMask;

private:
    double mThickness1;
    double mThickness2;
    bool mBothSides;
    vector mDirection;
    bool mExtendToBox;
    bool mCoverResult;
};
