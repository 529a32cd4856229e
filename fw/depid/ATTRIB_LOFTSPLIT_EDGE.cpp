/*
 * Marks an entity with its place in a loft and passes the mark to split pieces and copies with all
 * its values. The feature, cross-section, data and history manager are carried along unchanged,
 * and the pointers among them are shared between tags rather than duplicated. Setters call
 * backup() before they write, and roll_swap exchanges the fields when the kernel rolls back. A
 * helper strips the tags from a list of entities.
 */
#include "depid/ATTRIB_LOFTSPLIT_EDGE.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>

#include <utility>

int ATTRIB_LOFTSPLIT_EDGE_TYPE = -1;

namespace {
restore_list gNoSubclasses;
restore_def gLoftSplitDef(ATTRIB_FW_subclasses, "LOFTSPLIT_EDGE_ID", &ATTRIB_LOFTSPLIT_EDGE_TYPE,
                          FwDepId::restoreBareTag<ATTRIB_LOFTSPLIT_EDGE>, gNoSubclasses);
} // namespace

int ATTRIB_LOFTSPLIT_EDGE::typeCode() { return ATTRIB_LOFTSPLIT_EDGE_TYPE; }

// mValue is no parameter and starts at 0; code that clones a tag through this constructor must set
// it afterwards.
ATTRIB_LOFTSPLIT_EDGE::ATTRIB_LOFTSPLIT_EDGE(ENTITY* owner, unsigned short index, void* data,
                                             const DbRef__TsFwFeature& feature, TsFwLoftXsection* crossSection,
                                             unsigned char flag, TsFwHistoryMgr* historyManager, int moved)
    : FwTagProtocol(owner), mFeature(feature), mCrossSection(crossSection), mIndex(index), mFlag(flag), mData(data),
      mHistoryManager(historyManager), mMoved(moved)
{
}

void ATTRIB_LOFTSPLIT_EDGE::setValue(int value)
{
    backup();
    mValue = value;
}

void ATTRIB_LOFTSPLIT_EDGE::setTagMovedFlag()
{
    backup();
    mMoved = 1;
}

ENTITY* ATTRIB_LOFTSPLIT_EDGE::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_LOFTSPLIT_EDGE;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mFeature = mFeature;
    t->mCrossSection = mCrossSection;
    t->mIndex = mIndex;
    t->mFlag = mFlag;
    t->mData = mData;
    t->mHistoryManager = mHistoryManager;
    t->mValue = mValue;
    t->mMoved = mMoved;
    return t;
}

void ATTRIB_LOFTSPLIT_EDGE::roll_swap(ENTITY* other)
{
    // A field added to the class must be swapped here and assigned in copy_data, or rollbacks and
    // copies would silently miss it.
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_LOFTSPLIT_EDGE*>(other);
    std::swap(mFeature, o->mFeature);
    std::swap(mCrossSection, o->mCrossSection);
    std::swap(mIndex, o->mIndex);
    std::swap(mFlag, o->mFlag);
    std::swap(mData, o->mData);
    std::swap(mHistoryManager, o->mHistoryManager);
    std::swap(mValue, o->mValue);
    std::swap(mMoved, o->mMoved);
}

void ATTRIB_LOFTSPLIT_EDGE::split_owner(ENTITY* piece)
{
    // The new tag attaches itself to the piece, so its pointer need not be kept. A tag the piece
    // already has is not looked for.
    if (piece != nullptr)
        (new ATTRIB_LOFTSPLIT_EDGE(piece, mIndex, mData, mFeature, mCrossSection, mFlag, mHistoryManager, mMoved))
            ->mValue = mValue;
}

namespace FwDepId {
void removeLoftSplitEdgeTags(ENTITY_LIST& entities)
{
    for (int i = 0; i < entities.count(); ++i) {
        ENTITY* e = entities[i];
        // Finds one tag per entity; a second one on the same entity would stay. Null entries and
        // untagged entities are passed over without opening a board.
        ATTRIB* tag = e != nullptr ? find_attrib(e, get_ATTRIB_FW_TYPE(), ATTRIB_LOFTSPLIT_EDGE_TYPE) : nullptr;
        if (tag == nullptr)
            continue;
        outcome result;
        api_bb_begin();
        tag->lose();
        api_bb_end(result);
    }
}
} // namespace FwDepId
