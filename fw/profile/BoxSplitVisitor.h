#pragma once
// Splits a box around the part's section in the sketch plane along an open
// profile's single chain: the two closed contours on either side, as wires or
// (covered) sheets in model space. A profile of several chains, a part
// without body or section, or a chain that cannot reach the box gives nothing.
#include "profile/OpenProfileVisitor.h"

class BoxSplitVisitor : public OpenProfileVisitor {
public:
    void setCover(bool on) { mCover = on; }
    bool cover() const { return mCover; }
    using OpenProfileVisitor::visit;
    void visit(KlvxOpenProfile* profile) override;

private:
    bool mCover = false;
};
