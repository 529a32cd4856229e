#include "history/TsFwHistoryMgr.h"

#include "history/ATTRIB_FW_HISTORY.h"
#include "history/FwHistoryStopGap.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/savres.h>

namespace {
// No block holds more objects than this; a larger count is damage.
constexpr int kMaxObjects = 1 << 20;
} // namespace

namespace FwHistory {
TsFwHistoryMgr& currentHistoryMgr()
{
    static TsFwHistoryMgr mgr;
    return mgr;
}
} // namespace FwHistory

int TsFwHistoryMgr::isBBEmpty(const BULLETIN_BOARD* bb)
{
    for (; bb; bb = bb->next())
        if (!bb->empty())
            return 0;
    return 1;
}

BULLETIN_BOARD* TsFwHistoryMgr::lastBB(BULLETIN_BOARD* first)
{
    while (first && first->next())
        first = first->next();
    return first;
}

BULLETIN_BOARD* TsFwHistoryMgr::previousBB(BULLETIN_BOARD* first, BULLETIN_BOARD* bb)
{
    if (!first || !bb)
        return nullptr;
    for (BULLETIN_BOARD* b = first; b; b = b->next())
        if (b->next() == bb)
            return b;
    return nullptr;
}

BULLETIN_BOARD* TsFwHistoryMgr::firstNonemptyBB(BULLETIN_BOARD* first)
{
    for (BULLETIN_BOARD* b = lastBB(first); b; b = previousBB(first, b))
        if (!b->empty())
            return b;
    return nullptr;
}

void TsFwHistoryMgr::addBToBB(BULLETIN* b, BULLETIN_BOARD* bb)
{
    if (b && bb)
        bb->add(b);
}

void TsFwHistoryMgr::detachBulletin(BULLETIN* b, BULLETIN_BOARD* bb)
{
    if (b && bb)
        bb->detach(b);
}

ENTITY* TsFwHistoryMgr::findBulletinEntity(const BULLETIN* b)
{
    if (!b)
        return nullptr;
    switch (b->type()) {
    case CREATE_BULLETIN:
    case CHANGE_BULLETIN:
        return b->new_entity_ptr();
    case DELETE_BULLETIN:
        return b->old_entity_ptr();
    default:
        return nullptr;
    }
}

TsFwHistoryState* TsFwHistoryMgr::acquireCurrentDelta(TsFwHistoryStream* stream, int clear)
{
    BULLETIN_BOARD* current = current_bb();
    if (!stream || isBBEmpty(current))
        return nullptr;
    auto* board = new BULLETIN_BOARD;
    for (BULLETIN_BOARD* k = firstNonemptyBB(current); k; k = previousBB(current, k))
        while (BULLETIN* b = k->start_b()) {
            k->detach(b);
            board->add(b);
        }
    board->set_status(bb_succeeded);
    TsFwHistoryState* s = stream->acquireBulletinBoard(board);
    if (clear)
        clear_current_delta_state();
    return s;
}

void TsFwHistoryMgr::clearCurrentDelta()
{
    BULLETIN_BOARD* current = current_bb();
    if (!current || !current->is_open())
        clear_current_delta_state();
}

TsFwHistoryStream* TsFwHistoryMgr::getAttachedStream(BODY* body) const
{
    ATTRIB* a = find_attrib(body, get_ATTRIB_FW_TYPE(), ATTRIB_FW_HISTORY_TYPE);
    return a ? static_cast<ATTRIB_FW_HISTORY*>(a)->stream() : nullptr;
}

void TsFwHistoryMgr::detach(BODY* body)
{
    mCorrupt = false;
    ATTRIB* a = find_attrib(body, get_ATTRIB_FW_TYPE(), ATTRIB_FW_HISTORY_TYPE);
    if (!a)
        return;
    api_bb_begin();
    a->lose();
    outcome ok;
    api_bb_end(ok);
}

int TsFwHistoryMgr::save(TsFwHistoryStream* stream, ENTITY_LIST& list)
{
    std::vector<TsFwHistoryObject*> objects;
    stream->scan(objects, 1);
    write_int(static_cast<int>(objects.size()));
    for (TsFwHistoryObject* o : objects)
        o->save(list, objects);
    return 1;
}

TsFwHistoryStream* TsFwHistoryMgr::restore()
{
    const int n = read_int();
    if (restore_failed() || n < 1 || n > kMaxObjects) {
        restore_mark_failed();
        return nullptr;
    }
    // A block read while another waits for its fix-up cannot be linked reliably.
    if (!mPending.empty())
        mCorrupt = true;
    TsFwHistoryStream* stream = nullptr;
    for (int i = 0; i < n && !restore_failed(); ++i) {
        const int type = read_int();
        if (type == TsFwHistoryObject::kStream) {
            auto* s = new TsFwHistoryStream;
            if (!stream)
                stream = s;
            mPending.push_back(s);
            s->restore();
        } else if (type == TsFwHistoryObject::kState) {
            auto* s = new TsFwHistoryState;
            mPending.push_back(s);
            s->restore();
        } else {
            // Not a record this system writes: the block is damaged.
            restore_mark_failed();
        }
    }
    return stream;
}

int TsFwHistoryMgr::fix_pointers(ENTITY* array[])
{
    const std::vector<TsFwHistoryObject*> pending = std::move(mPending);
    mPending.clear();
    for (TsFwHistoryObject* o : pending)
        o->fix_pointers(array, pending);
    return 1;
}
