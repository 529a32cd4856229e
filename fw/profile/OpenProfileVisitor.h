#pragma once
// The common base of the visitors that turn an open profile's chains into
// closed shapes: the part's box in sketch coordinates, the lengthening of a
// chain's free ends to that box, the split of the box along the chain into
// two closed contours, and the numbering of new topology with profile tags
// (0x80 an edge grown from a vertex, 0x100 its far vertex, 0x200 the first
// side of an offset) so that tool-body faces can be named later. All of it
// works in the sketch plane's own coordinates (z = 0). The bodies made go to
// whoever collects them with getResult; the visitor never deletes them.
#include "profile/SketchVisitor.h"

#include <gkr/api.h>

namespace FwProfile {
struct Chain;
}

class OpenProfileVisitor : public SketchVisitor {
public:
    OpenProfileVisitor();
    ~OpenProfileVisitor() override;
    OpenProfileVisitor(const OpenProfileVisitor&) = delete;
    OpenProfileVisitor& operator=(const OpenProfileVisitor&) = delete;

    // Forwards to the open-profile visit (the caller passes an open profile).
    void visit(TsFwSketchFeat* sketch) override;
    using SketchVisitor::visit;
    void getResult(void* entityList) override;

    void setPatternTransform(const transf& t);
    bool hasPatternTransform() const { return mHasPatternTransform; }
    const transf& patternTransform() const { return *mpPatternTransform; }
    void setSingleSided(bool on) { mSingleSided = on; }
    bool isSingleSided() const { return mSingleSided; }

    // The part's box in sketch coordinates, flat at z = 0 and inflated by 2;
    // false without a part body.
    bool getBox(KlvxOpenProfile* profile, box& out) const;
    // Scales the box about the middle of its x and y ranges (z at 0).
    static void inflateBox(box& b, double factor);
    // Strictly inside: a point on the boundary is outside.
    static bool contains(const box& b, const position& p);
    // Lengthens the chain's free ends that lie inside the box to the box: a
    // straight end segment grows (its moved vertex marked "START" or "END"),
    // another end gets a straight extension along its end tangent, marked
    // "EXTENSION" (tagged from the end vertex: edge | 0x80, far vertex | 0x100). With contours, they receive the two closed wires into which the
    // chain splits the box (contour 1 first). The input wire is always
    // consumed; out is the lengthened wire (or null when contours are asked
    // for or on failure).
    bool extendToBox(BODY* wire, const box& b, BODY*& out, ENTITY_LIST* contours) const;
    // Numbers what has no profile tag yet: a coedge takes its partner's tag,
    // the rest get numbers above the largest tag of the body (such a coedge
    // is marked "CLOSING").
    static void cheapTag(BODY* body);
    static void deleteBODY(BODY*& body);

    // The same on the taken-apart form (no kernel body is made until the end).
    static bool extendChain(FwProfile::Chain& chain, const box& b);
    static bool createContours(const FwProfile::Chain& chain, const box& b, ENTITY_LIST& out);
    // The side of the box a point on its boundary lies on: 0 left, 1 top, 2 right, 3 bottom.
    static int classifySide(const position& p, const box& b);

protected:
    ENTITY_LIST mResult;

private:
    transf* mpPatternTransform;
    bool mSingleSided = false;
    bool mHasPatternTransform = false;
};

// True when the positions coincide within the kernel's absolute resolution.
bool isSamePointResabs(const position& a, const position& b);
// Clears the target, then appends each entry of the source in order.
void copyEntityList(const ENTITY_LIST& from, ENTITY_LIST& to);
