/*
 * Marks topology during a trim with where it came from, and keeps the marks through splits,
 * copies, merges and rollback. The two specialised marks build on the base mark's source pointer
 * and add their own data. On a split or copy they look for an equal mark with tagsOn before they
 * create one; on a merge they sort out the two entities with mergeRoles and move a mark across.
 * Setters call backup before they change a member, and roll_swap exchanges the members level by
 * level.
 */
#include "depid/ATTRIB_TRIM_BREP.h"

#include <utility>

int ATTRIB_TRIM_BREP_TYPE = -1;
int ATTRIB_TRIM_BREP_ENDS_TYPE = -1;
int ATTRIB_TRIM_BREP_TERM_TYPE = -1;
// constinit has the list ready before dynamic initialization starts, so a restore_def can refer to
// it in whatever order the static objects are built.
constinit restore_list ATTRIB_TRIM_BREP_subclasses;

namespace {
// Must stay above the definitions that use it: within one source file, such objects are
// initialized from top to bottom.
restore_list gNoSubclasses;
restore_def gTrimDef(ATTRIB_FW_subclasses, "TRIM_FACE_ID", &ATTRIB_TRIM_BREP_TYPE,
                     FwDepId::restoreBareTag<ATTRIB_TRIM_BREP>, ATTRIB_TRIM_BREP_subclasses);
// Hung under the TRIM_FACE_ID list, not the ATTRIB_FW one, to match level 4 in FwTrimSubTag and
// the three type codes that tagsOn searches by.
restore_def gEndsDef(ATTRIB_TRIM_BREP_subclasses, "ENDCAPS", &ATTRIB_TRIM_BREP_ENDS_TYPE,
                     FwDepId::restoreBareTag<ATTRIB_TRIM_BREP_ENDS>, gNoSubclasses);
restore_def gTermDef(ATTRIB_TRIM_BREP_subclasses, "TERMINATION", &ATTRIB_TRIM_BREP_TERM_TYPE,
                     FwDepId::restoreBareTag<ATTRIB_TRIM_BREP_TERM>, gNoSubclasses);

// The owner's tags of the class (type code at level 4 under TRIM_FACE_ID).
template <class T>
std::vector<T*> tagsOn(const ENTITY* e)
{
    // Collecting first lets callers move or add marks without upsetting the walk. A null entity
    // gives an empty list, so callers can pass a piece or survivor before testing it.
    std::vector<T*> out;
    if (e == nullptr)
        return out;
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE, T::typeCode()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE, T::typeCode()))
        out.push_back(static_cast<T*>(a));
    return out;
}

// Survivor and vanishing entity of a merge seen from a tag on `owner`.
void mergeRoles(ENTITY* owner, ENTITY* other, logical deleteOwner, ENTITY*& survivor, ENTITY*& vanishing)
{
    survivor = deleteOwner != 0 ? other : owner;
    vanishing = deleteOwner != 0 ? owner : other;
}
} // namespace

int ATTRIB_TRIM_BREP::typeCode() { return ATTRIB_TRIM_BREP_TYPE; }
int ATTRIB_TRIM_BREP_ENDS::typeCode() { return ATTRIB_TRIM_BREP_ENDS_TYPE; }
int ATTRIB_TRIM_BREP_TERM::typeCode() { return ATTRIB_TRIM_BREP_TERM_TYPE; }

ATTRIB_TRIM_BREP::ATTRIB_TRIM_BREP(ENTITY* owner, ENTITY* source)
    : FwTagProtocol(owner), mSource(source != nullptr ? source : owner)
{
}

bool ATTRIB_TRIM_BREP::isSameOrigin(const ATTRIB_TRIM_BREP* other) const
{
    // Compares addresses, so two restored marks, both with a null source, count as the same
    // origin.
    return other == this || (other != nullptr && other->mSource == mSource);
}

ENTITY* ATTRIB_TRIM_BREP::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_TRIM_BREP;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    // The source pointer is taken over as it is and not looked up in pm, so the copy names the
    // same entity as the original.
    t->mSource = mSource;
    return t;
}

void ATTRIB_TRIM_BREP::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    std::swap(mSource, static_cast<ATTRIB_TRIM_BREP*>(other)->mSource);
}

// --- ENDCAPS ----------------------------------------------------------------------

ATTRIB_TRIM_BREP_ENDS::ATTRIB_TRIM_BREP_ENDS(ENTITY* owner, ENTITY* source, int flag)
    : FwTrimSubTag(owner, source), mFlag(flag)
{
}

void ATTRIB_TRIM_BREP_ENDS::reset()
{
    // The source stays, so isSameOrigin gives the same answer after a reset.
    backup();
    mFlag = 0;
}

bool ATTRIB_TRIM_BREP_ENDS::isSameTag(const ATTRIB_TRIM_BREP_ENDS* other) const
{
    return other == this || (other != nullptr && other->mSource == mSource && other->mFlag == mFlag);
}

ENTITY* ATTRIB_TRIM_BREP_ENDS::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_TRIM_BREP_ENDS;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mSource = mSource;
    t->mFlag = mFlag;
    return t;
}

void ATTRIB_TRIM_BREP_ENDS::roll_swap(ENTITY* other)
{
    ATTRIB_TRIM_BREP::roll_swap(other);
    std::swap(mFlag, static_cast<ATTRIB_TRIM_BREP_ENDS*>(other)->mFlag);
}

void ATTRIB_TRIM_BREP_ENDS::split_owner(ENTITY* piece)
{
    // Source and flag must both match. A piece with the same source but flag 1 still gets a second
    // mark from one with flag 0.
    for (ATTRIB_TRIM_BREP_ENDS* t : tagsOn<ATTRIB_TRIM_BREP_ENDS>(piece))
        if (isSameTag(t))
            return;
    if (piece != nullptr)
        new ATTRIB_TRIM_BREP_ENDS(piece, mSource, mFlag);
}

void ATTRIB_TRIM_BREP_ENDS::merge_owner(ENTITY* other, logical deleteOwner)
{
    ENTITY* survivor = nullptr;
    ENTITY* vanishing = nullptr;
    mergeRoles(owner(), other, deleteOwner, survivor, vanishing);
    // When the owner survives, this mark is itself on the survivor and the merge ends here. So a
    // move happens just when the owner vanishes, and of several marks on it the first one moved
    // blocks the rest.
    if (!tagsOn<ATTRIB_TRIM_BREP_ENDS>(survivor).empty())
        return;
    const std::vector<ATTRIB_TRIM_BREP_ENDS*> v = tagsOn<ATTRIB_TRIM_BREP_ENDS>(vanishing);
    if (!v.empty() && survivor != nullptr)
        v.front()->move(survivor);
}

// --- TERMINATION ------------------------------------------------------------------

ATTRIB_TRIM_BREP_TERM::ATTRIB_TRIM_BREP_TERM(ENTITY* owner, ENTITY* source, int kind, int value)
    : FwTrimSubTag(owner, source), mKind(kind), mValue(value)
{
}

ATTRIB_TRIM_BREP_TERM::ATTRIB_TRIM_BREP_TERM(ENTITY* owner, ENTITY* source, int kind, int value, int forwardCell,
                                             int reversedCell, unsigned char marker)
    : FwTrimSubTag(owner, source), mKind(kind), mValue(value), mMarker(marker), mForwardCell(forwardCell),
      mReversedCell(reversedCell)
{
}

void ATTRIB_TRIM_BREP_TERM::fill(int kind, int value, int forwardCell, int reversedCell, unsigned char marker)
{
    // One backup covers all five assignments. Source, point and direction keep their values; the
    // last two are set by setPointAndDirection.
    backup();
    mKind = kind;
    mValue = value;
    mForwardCell = forwardCell;
    mReversedCell = reversedCell;
    mMarker = marker;
}

void ATTRIB_TRIM_BREP_TERM::setKind(int kind)
{
    backup();
    mKind = kind;
}

void ATTRIB_TRIM_BREP_TERM::setMarker(unsigned char marker)
{
    backup();
    mMarker = marker;
}

void ATTRIB_TRIM_BREP_TERM::reset()
{
    backup();
    // These values must stay equal to the member initialisers in the class, because a restored
    // mark is expected to look like a reset one. The source is left alone.
    mKind = 0;
    mValue = 0;
    mMarker = 255;
    mForwardCell = -1;
    mReversedCell = -1;
    mPoint = position(0, 0, 0);
    mDirection = vector(0, 0, 0);
}

bool ATTRIB_TRIM_BREP_TERM::isSameTag(const ATTRIB_TRIM_BREP_TERM* other) const
{
    // Point and direction are left out, so a piece whose mark differs just in those counts as
    // already marked and split_owner adds nothing.
    return other == this ||
           (other != nullptr && other->mSource == mSource && other->mKind == mKind && other->mValue == mValue &&
            other->mMarker == mMarker && other->mForwardCell == mForwardCell && other->mReversedCell == mReversedCell);
}

void ATTRIB_TRIM_BREP_TERM::getPointAndDirection(position& point, vector& direction) const
{
    point = mPoint;
    direction = mDirection;
}

void ATTRIB_TRIM_BREP_TERM::setPointAndDirection(const position& point, const vector& direction)
{
    backup();
    mPoint = point;
    mDirection = direction;
}

void ATTRIB_TRIM_BREP_TERM::copyMembers(const ATTRIB_TRIM_BREP_TERM& o)
{
    // No backup here, as copy_data calls this on an object it has just created. A new member has
    // to be added here and in roll_swap, reset and, if it tells marks apart, isSameTag.
    mSource = o.mSource;
    mKind = o.mKind;
    mValue = o.mValue;
    mMarker = o.mMarker;
    mForwardCell = o.mForwardCell;
    mReversedCell = o.mReversedCell;
    mPoint = o.mPoint;
    mDirection = o.mDirection;
}

ENTITY* ATTRIB_TRIM_BREP_TERM::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_TRIM_BREP_TERM;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->copyMembers(*this);
    return t;
}

void ATTRIB_TRIM_BREP_TERM::roll_swap(ENTITY* other)
{
    ATTRIB_TRIM_BREP::roll_swap(other);
    auto* o = static_cast<ATTRIB_TRIM_BREP_TERM*>(other);
    std::swap(mKind, o->mKind);
    std::swap(mValue, o->mValue);
    std::swap(mMarker, o->mMarker);
    std::swap(mForwardCell, o->mForwardCell);
    std::swap(mReversedCell, o->mReversedCell);
    std::swap(mPoint, o->mPoint);
    std::swap(mDirection, o->mDirection);
}

void ATTRIB_TRIM_BREP_TERM::split_owner(ENTITY* piece)
{
    for (ATTRIB_TRIM_BREP_TERM* t : tagsOn<ATTRIB_TRIM_BREP_TERM>(piece))
        if (isSameTag(t))
            return;
    if (piece == nullptr)
        return;
    auto* t = new ATTRIB_TRIM_BREP_TERM(piece, mSource, mKind, mValue, mForwardCell, mReversedCell, mMarker);
    // The constructor takes no point or direction; without this call the piece would keep the zero
    // defaults.
    t->setPointAndDirection(mPoint, mDirection);
}

void ATTRIB_TRIM_BREP_TERM::merge_owner(ENTITY* other, logical deleteOwner)
{
    ENTITY* survivor = nullptr;
    ENTITY* vanishing = nullptr;
    mergeRoles(owner(), other, deleteOwner, survivor, vanishing);
    // Unlike ENDCAPS, this can also act from a mark on the survivor and fetch the other entity's
    // mark.
    const std::vector<ATTRIB_TRIM_BREP_TERM*> v = tagsOn<ATTRIB_TRIM_BREP_TERM>(vanishing);
    if (v.empty() || survivor == nullptr)
        return;
    const std::vector<ATTRIB_TRIM_BREP_TERM*> s = tagsOn<ATTRIB_TRIM_BREP_TERM>(survivor);
    // Only the first mark on each side is compared. Survivor 0 and vanishing 2 moves the mark, and
    // the survivor then holds both, as nothing is removed. Survivor 2 and vanishing 0 leaves it
    // where it is, and so do equal values.
    if (!s.empty()) {
        if (s.front()->mValue == v.front()->mValue)
            return;
        if (v.front()->mValue != 1 && v.front()->mValue != 2)
            return;
    }
    v.front()->move(survivor);
}
