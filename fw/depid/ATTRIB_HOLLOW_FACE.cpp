/*
 * Keeps face tags linked in a two-level star: an original face's tag lists its pieces' tags, and a
 * piece's tag has the original's as its first partner. Copying and splitting add links on both
 * sides, losing a tag takes them away, and merging moves them to the surviving original. Partners
 * are raw addresses, so a file-wide list of lost tags tells which may still be followed. Tags call
 * backup() before changing themselves or a partner, so that a rollback restores both ends of a
 * link.
 */
#include "depid/ATTRIB_HOLLOW_FACE.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>

#include <cstdint>
#include <utility>

int ATTRIB_HOLLOW_FACE_TYPE = -1;

namespace {
restore_list gNoSubclasses;
restore_def gHollowDef(ATTRIB_FW_subclasses, "Shelling_husk_face", &ATTRIB_HOLLOW_FACE_TYPE,
                       FwDepId::restoreBareTag<ATTRIB_HOLLOW_FACE>, gNoSubclasses);

// Addresses of tags lost or destroyed; an address may come back with a new tag.
ENTITY_LIST& lostHollowFaceTags()
{
    static ENTITY_LIST list;
    return list;
}

ATTRIB_HOLLOW_FACE* tagOf(const ENTITY* e)
{
    return FwDepId::firstTag<ATTRIB_HOLLOW_FACE>(e, ATTRIB_HOLLOW_FACE_TYPE);
}

void removeFrom(ENTITY_LIST& list, ENTITY* e)
{
    if (list.lookup(e) >= 0)
        list.remove(e);
}

// Packs the list: null entries are skipped, so count() of the result is the number of real
// entries. The entities themselves are shared, not duplicated.
ENTITY_LIST liveCopy(const ENTITY_LIST& l)
{
    ENTITY_LIST out;
    for (int i = 0; i < l.count(); ++i)
        if (l[i] != nullptr)
            out.add(l[i]);
    return out;
}
} // namespace

int ATTRIB_HOLLOW_FACE::typeCode() { return ATTRIB_HOLLOW_FACE_TYPE; }

bool ATTRIB_HOLLOW_FACE::isLost(const ENTITY* tag) { return lostHollowFaceTags().lookup(tag) >= 0; }

// Memory of a destroyed tag can be reused for this one. Unless the address is struck off here,
// isLost() would report a live tag as lost and its partners would skip it.
ATTRIB_HOLLOW_FACE::ATTRIB_HOLLOW_FACE() { removeFrom(lostHollowFaceTags(), this); }

// The tag takes over the entities in applicationData, since lose() will lose them. The link to the
// partner is one-way; the caller must add this tag to the partner's list, as split_owner does.
ATTRIB_HOLLOW_FACE::ATTRIB_HOLLOW_FACE(FACE* face, ENTITY* partner, int originalFace,
                                       const ENTITY_LIST& applicationData, int excludedFace, SplitCallback split,
                                       MergeCallback merge)
    : FwTagProtocol(reinterpret_cast<ENTITY*>(face)), mAppData(liveCopy(applicationData)), mOriginal(originalFace),
      mExcluded(excludedFace), mSplit(split), mMerge(merge)
{
    removeFrom(lostHollowFaceTags(), this);
    if (partner != nullptr)
        mPartners.add(partner);
}

ATTRIB_HOLLOW_FACE::ATTRIB_HOLLOW_FACE(const ATTRIB_HOLLOW_FACE& o)
    : FwTagProtocol(o), mPartners(liveCopy(o.mPartners)), mAppData(liveCopy(o.mAppData)), mOriginal(o.mOriginal),
      mExcluded(o.mExcluded), mBits(o.mBits), mSplit(o.mSplit), mMerge(o.mMerge)
{
    removeFrom(lostHollowFaceTags(), this);
}

ATTRIB_HOLLOW_FACE::~ATTRIB_HOLLOW_FACE() { lostHollowFaceTags().add(this); }

ATTRIB_HOLLOW_FACE* ATTRIB_HOLLOW_FACE::firstPartner() const
{
    for (int i = 0; i < mPartners.count(); ++i)
        if (mPartners[i] != nullptr)
            return static_cast<ATTRIB_HOLLOW_FACE*>(mPartners[i]);
    return nullptr;
}

// The entities listed before are only dropped from the list, not lost.
void ATTRIB_HOLLOW_FACE::setFaces(const ENTITY_LIST& entities)
{
    backup();
    mAppData = liveCopy(entities);
}

bool ATTRIB_HOLLOW_FACE::setFlagBit(unsigned bit)
{
    const bool was = flagBit(bit);
    backup();
    mBits |= bit;
    return was;
}

void ATTRIB_HOLLOW_FACE::copyCommon(ENTITY_LIST& list, const ATTRIB_HOLLOW_FACE* from, pointer_map* pm,
                                    int dpcpy_skip, SCAN_TYPE scan)
{
    copy_common(list, from, pm, dpcpy_skip, scan);
    // A default-built tag counts as an original, so this must be reset: a copy is a piece even
    // when its source is an original.
    mOriginal = 0;
    mExcluded = from->mExcluded;
    mSplit = from->mSplit;
    mMerge = from->mMerge;
    // The copy joins the original face's tag that the source's first partners lead to.
    const ATTRIB_HOLLOW_FACE* original = from;
    // From an original the loop does not run; from a piece it takes one step to the original. The
    // limit of 64 steps ends the walk if the links form a ring, which is why mOriginal is tested
    // again below.
    for (int guard = 0; original != nullptr && original->mOriginal == 0 && guard < 64; ++guard)
        original = original->firstPartner();
    if (original != nullptr && original->mOriginal != 0 && !isLost(original)) {
        auto* o = const_cast<ATTRIB_HOLLOW_FACE*>(original);
        mPartners.add(o);
        o->backup();
        o->mPartners.add(this);
    }
    // Application data travel as their places in the copy's list until fix_pointers.
    for (int i = 0; i < from->mAppData.count(); ++i)
        if (from->mAppData[i] != nullptr)
            mAppData.add(reinterpret_cast<ENTITY*>(static_cast<std::intptr_t>(list.lookup(from->mAppData[i]))));
    if (from->flagBit(kInvertedOriginalFace))
        mBits |= kInvertedOriginalFace;
}

ENTITY* ATTRIB_HOLLOW_FACE::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_HOLLOW_FACE;
    t->copyCommon(list, this, pm, dpcpy_skip, scan);
    return t;
}

void ATTRIB_HOLLOW_FACE::copy_scan(ENTITY_LIST& list, SCAN_TYPE scan, int dpcpy_skip) const
{
    // Listing the application data here gets them copied too and gives them the places that
    // copyCommon looks up.
    ATTRIB_FW::copy_scan(list, scan, dpcpy_skip);
    for (int i = 0; i < mAppData.count(); ++i)
        if (mAppData[i] != nullptr)
            list.add(mAppData[i]);
}

void ATTRIB_HOLLOW_FACE::fix_pointers(ENTITY* array[], SCAN_TYPE scan)
{
    fix_common(array, scan);
    // Each entry is still a place number, not an address, and must not be followed before
    // read_array has turned it into the copied entity. Partners need no such step, because
    // copyCommon stored real addresses.
    ENTITY_LIST fixed;
    for (int i = 0; i < mAppData.count(); ++i)
        if (ENTITY* e = read_array(array, mAppData[i]))
            fixed.add(e);
    mAppData = fixed;
}

void ATTRIB_HOLLOW_FACE::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_HOLLOW_FACE*>(other);
    std::swap(mPartners, o->mPartners);
    std::swap(mAppData, o->mAppData);
    std::swap(mOriginal, o->mOriginal);
    std::swap(mExcluded, o->mExcluded);
    std::swap(mBits, o->mBits);
    std::swap(mSplit, o->mSplit);
    std::swap(mMerge, o->mMerge);
}

void ATTRIB_HOLLOW_FACE::lose()
{
    lostHollowFaceTags().add(this);
    backup();
    // Losing an original leaves its live pieces without a partner; losing a piece only strikes it
    // off the original's list. With pieces A and B, losing A leaves the original listing B.
    if (mOriginal != 0) {
        for (int i = 0; i < mPartners.count(); ++i) {
            auto* p = static_cast<ATTRIB_HOLLOW_FACE*>(mPartners[i]);
            if (p != nullptr && !isLost(p)) {
                p->backup();
                p->mPartners.clear();
            }
        }
    } else if (ATTRIB_HOLLOW_FACE* p = firstPartner(); p != nullptr && !isLost(p)) {
        p->backup();
        removeFrom(p->mPartners, this);
    }
    mPartners.clear();
    for (int i = 0; i < mAppData.count(); ++i)
        if (mAppData[i] != nullptr)
            mAppData[i]->lose();
    mAppData.clear();
    ATTRIB_FW::lose();
}

void ATTRIB_HOLLOW_FACE::debug_ent(FILE* fp) const
{
    ATTRIB_FW::debug_ent(fp);
    if (fp == nullptr)
        return;
    for (int i = 0; i < mPartners.count(); ++i)
        if (mPartners[i] != nullptr)
            std::fprintf(fp, "Attribute pointer : %p\n", static_cast<const void*>(mPartners[i]));
    for (int i = 0; i < mAppData.count(); ++i)
        if (mAppData[i] != nullptr)
            std::fprintf(fp, "Application data pointer : %p\n", static_cast<const void*>(mAppData[i]));
    std::fprintf(fp, "Original face (T/F) : %s\n", mOriginal != 0 ? "T" : "F");
    std::fprintf(fp, "is XCluded face (T/F) : %s\n", mExcluded != 0 ? "T" : "F");
    std::fprintf(fp, "IsInvertedOriginalFace Bit Set (T/F) : %s\n", flagBit(kInvertedOriginalFace) ? "T" : "F");
}

void ATTRIB_HOLLOW_FACE::split_owner(ENTITY* piece)
{
    if (piece == nullptr)
        return;
    // The piece carries the face's names (its data are the names' tags) so that it is
    // named from them as the face is.
    ENTITY_LIST copies;
    // The piece needs entities of its own: lose() loses a tag's application data, so shared ones
    // would vanish from the face when the piece's tag is lost.
    for (int i = 0; i < mAppData.count(); ++i) {
        ENTITY* c = nullptr;
        if (const auto* stag = dynamic_cast<const ATTRIB_STAG*>(mAppData[i]))
            c = new ATTRIB_STAG(nullptr, stag);
        else if (mAppData[i] != nullptr)
            c = copy_entity_from_entity(mAppData[i]);
        if (c != nullptr)
            copies.add(c);
    }
    // Splitting a piece links the new tag to the same original, not to the piece, which keeps the
    // star two levels deep.
    ATTRIB_HOLLOW_FACE* original = mOriginal != 0 ? this : firstPartner();
    auto* t = new ATTRIB_HOLLOW_FACE(reinterpret_cast<FACE*>(piece), original, 0, copies, mExcluded, mSplit, mMerge);
    if (flagBit(kInvertedOriginalFace))
        t->mBits |= kInvertedOriginalFace;
    if (original != nullptr) {
        original->backup();
        original->mPartners.add(t);
    }
    // Called last, when the piece's tag is already attached and linked.
    if (mSplit != nullptr)
        mSplit(owner(), piece);
}

void ATTRIB_HOLLOW_FACE::merge_owner(ENTITY* other, logical deleteOwner)
{
    ATTRIB_HOLLOW_FACE* otherTag = tagOf(other);
    if (otherTag == nullptr) {
        sys_error(GKR_CHECK_FAILED);
        return;
    }
    // The survivor's tag does the work; the vanishing side's call only checks.
    if (deleteOwner != 0)
        return;
    ATTRIB_HOLLOW_FACE* s = this;
    ATTRIB_HOLLOW_FACE* v = otherTag;
    // A vanishing piece's tag is simply lost, which also unlinks it from its original, unless it
    // has two or more live partners; then it is left alone.
    if (v->mOriginal == 0) {
        if (liveCopy(v->mPartners).count() >= 2)
            return;
        v->lose();
        return;
    }
    // From here on the vanishing tag is an original. The callback runs before any link changes, so
    // it sees both partner lists as they were.
    if (mMerge != nullptr)
        mMerge(v, s);
    // Both are originals, so the survivor adopts the other's pieces: if s lists A and v lists B
    // and C, s ends with A, B and C, and B and C name only s.
    if (s->mOriginal != 0) {
        s->backup();
        v->backup();
        for (int i = 0; i < v->mPartners.count(); ++i) {
            auto* p = static_cast<ATTRIB_HOLLOW_FACE*>(v->mPartners[i]);
            if (p == nullptr)
                continue;
            p->backup();
            p->mPartners.clear();
            p->mPartners.add(s);
            s->mPartners.add(p);
        }
        // Must come before lose(), which would otherwise clear the partner lists of the pieces
        // just handed to s.
        v->mPartners.clear();
        v->lose();
    } else {
        // The survivor is only a piece, so the original's tag replaces it on the face and keeps
        // its own pieces. The face is read first because unhook() detaches s from it.
        ENTITY* face = s->owner();
        s->backup();
        s->mPartners.clear();
        s->unhook();
        s->lose();
        v->move(face);
    }
}
