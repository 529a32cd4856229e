/*
 * Marks an edge with its persistent id, feature, face, two numbers and a drafted curve, and
 * carries the mark through copies, splits and merges. The curve is an ordinary heap object shared
 * by address between tags, so an ownership flag names the one that deletes it. Clones start with
 * the flag at 0, and lose() deletes the curve only where it is set.
 */
#include "depid/ATTRIB_MERGEABLE_EDGE.h"

#include "depid/TsFwEdgeId.h"

#include <gkr/geometry.h>

#include <utility>

int ATTRIB_MERGEABLE_EDGE_TYPE = -1;

namespace {
restore_list gNoSubclasses;
restore_def gMergeableDef(ATTRIB_FW_subclasses, "MERGEABLE_EDGE_ID", &ATTRIB_MERGEABLE_EDGE_TYPE,
                          FwDepId::restoreBareTag<ATTRIB_MERGEABLE_EDGE>, gNoSubclasses);
} // namespace

int ATTRIB_MERGEABLE_EDGE::typeCode() { return ATTRIB_MERGEABLE_EDGE_TYPE; }

// With a nonzero ownsCurve the tag takes the curve over and will delete it, so it must come from
// new and no other tag may own it.
ATTRIB_MERGEABLE_EDGE::ATTRIB_MERGEABLE_EDGE(ENTITY* owner, const DbRef__TsFwFeature& feature,
                                             const DbRef<TsFwEdgeId>& edgeId, curve* drafted, int ownsCurve,
                                             int firstNumber, int secondNumber, FACE* face)
    : FwTagProtocol(owner), mEdgeId(edgeId), mFeature(feature), mFace(face), mCurve(drafted), mOwnsCurve(ownsCurve),
      mFirst(firstNumber), mSecond(secondNumber)
{
}

ATTRIB_MERGEABLE_EDGE::ATTRIB_MERGEABLE_EDGE(const ATTRIB_MERGEABLE_EDGE& o)
    : FwTagProtocol(o), mEdgeId(o.mEdgeId), mFeature(o.mFeature), mFace(o.mFace), mCurve(o.mCurve), mOwnsCurve(0),
      mFirst(o.mFirst), mSecond(o.mSecond), mKind(o.mKind)
{
}

ENTITY* ATTRIB_MERGEABLE_EDGE::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_MERGEABLE_EDGE;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mEdgeId = mEdgeId;
    t->mFeature = mFeature;
    t->mFace = mFace;
    t->mCurve = mCurve;
    t->mOwnsCurve = 0;
    t->mFirst = mFirst;
    t->mSecond = mSecond;
    t->mKind = mKind;
    return t;
}

// The backup copy of a change swaps everything back, the ownership too.
void ATTRIB_MERGEABLE_EDGE::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_MERGEABLE_EDGE*>(other);
    std::swap(mEdgeId, o->mEdgeId);
    std::swap(mFeature, o->mFeature);
    std::swap(mFace, o->mFace);
    std::swap(mCurve, o->mCurve);
    std::swap(mOwnsCurve, o->mOwnsCurve);
    std::swap(mFirst, o->mFirst);
    std::swap(mSecond, o->mSecond);
    std::swap(mVentFace, o->mVentFace);
    std::swap(mKind, o->mKind);
}

void ATTRIB_MERGEABLE_EDGE::split_owner(ENTITY* piece)
{
    // The piece keeps the second number but gets 0 as its first: a tag with 3 and 7 yields a piece
    // with 0 and 7. The kind goes through the setter because the constructor does not take it.
    if (piece != nullptr)
        (new ATTRIB_MERGEABLE_EDGE(piece, mFeature, mEdgeId, mCurve, 0, 0, mSecond, mFace))->setKind(mKind);
}

void ATTRIB_MERGEABLE_EDGE::merge_owner(ENTITY* other, logical deleteOwner)
{
    // The tag may sit on either side of the merge, and deleteOwner tells which. If the survivor
    // has a tag already, nothing moves, so a call from the other side after a move changes
    // nothing.
    ENTITY* survivor = deleteOwner != 0 ? other : owner();
    ENTITY* vanishing = deleteOwner != 0 ? owner() : other;
    if (survivor == nullptr || FwDepId::firstTag<ATTRIB_MERGEABLE_EDGE>(survivor, ATTRIB_MERGEABLE_EDGE_TYPE) != nullptr)
        return;
    if (ATTRIB_MERGEABLE_EDGE* v = FwDepId::firstTag<ATTRIB_MERGEABLE_EDGE>(vanishing, ATTRIB_MERGEABLE_EDGE_TYPE))
        v->move(survivor);
}

// Pieces and copies hold the same address, so their draftedCurve() may be used only until the
// owning tag is lost.
void ATTRIB_MERGEABLE_EDGE::lose()
{
    // The curve is no kernel entity: it cannot come back with a rolled-back
    // loss, so the tag forgets it outright.
    if (mOwnsCurve != 0 && mCurve != nullptr) {
        delete mCurve;
        mCurve = nullptr;
        mOwnsCurve = 0;
    }
    ATTRIB_FW::lose();
}
