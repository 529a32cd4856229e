/*
 * Gives each piece of a split face a number derived from its parent, so that the piece can be
 * traced back. The listener on the original face holds the running count, and each split or copy
 * raises it by one.
 */
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"

#include <utility>

int ATTRIB_FACE_SPLIT_CMD_LISTENER_TYPE = -1;
constinit restore_list ATTRIB_FACE_SPLIT_CMD_LISTENER_subclasses;

int ATTRIB_FACE_SPLIT_CMD_LISTENER::typeCode() { return ATTRIB_FACE_SPLIT_CMD_LISTENER_TYPE; }

namespace {
restore_def gFaceSplitListenerDef(ATTRIB_FW_subclasses, "FACE_SPLIT_CMD_LISTENER",
                                  &ATTRIB_FACE_SPLIT_CMD_LISTENER_TYPE, FwDepId::restoreBareTag<ATTRIB_FACE_SPLIT_CMD_LISTENER>,
                                  ATTRIB_FACE_SPLIT_CMD_LISTENER_subclasses);
} // namespace

ATTRIB_FACE_SPLIT_CMD_LISTENER::ATTRIB_FACE_SPLIT_CMD_LISTENER(ENTITY* owner, int number, int parentNumber, int value)
    : FwTagProtocol(owner), mNumber(number), mParentNumber(parentNumber), mValue(value)
{
}

void ATTRIB_FACE_SPLIT_CMD_LISTENER::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_FACE_SPLIT_CMD_LISTENER*>(other);
    std::swap(mNumber, o->mNumber);
    std::swap(mParentNumber, o->mParentNumber);
    std::swap(mValue, o->mValue);
    // The count must be undone with the rest: once a split is rolled back, the next piece gets the
    // same number again.
    std::swap(mSplitCount, o->mSplitCount);
}

ENTITY* ATTRIB_FACE_SPLIT_CMD_LISTENER::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip,
                                                  SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_FACE_SPLIT_CMD_LISTENER;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    return t;
}

void ATTRIB_FACE_SPLIT_CMD_LISTENER::split_owner(ENTITY* piece)
{
    // Returning before the count is raised leaves no gap in the numbering.
    if (!piece)
        return;
    backup();
    ++mSplitCount;
    // Face 10 gives pieces 11 and 12, both with parent 10 and the same value; each piece starts
    // its own count at 0. Start numbers 10 and 20 leave room for nine direct pieces of face 10
    // before its numbers reach 20.
    new ATTRIB_FACE_SPLIT_CMD_LISTENER(piece, mNumber + mSplitCount, mNumber, mValue);
}

int is_ATTRIB_FACE_SPLIT_CMD_LISTENER(const ENTITY* e)
{
    return FwDepId::isTagOf(e, ATTRIB_FACE_SPLIT_CMD_LISTENER_TYPE) ? 1 : 0;
}

ATTRIB_FACE_SPLIT_CMD_LISTENER* findFaceSplitListener(const ENTITY* e)
{
    return FwDepId::firstTag<ATTRIB_FACE_SPLIT_CMD_LISTENER>(e, ATTRIB_FACE_SPLIT_CMD_LISTENER_TYPE);
}
