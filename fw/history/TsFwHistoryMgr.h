#pragma once
// The per-document history manager: hands the kernel's pending delta to the
// history streams of the parts it touched, and writes and reads the streams
// inside the kernel's save stream of each body.
#include <gkr/entity_list.h>

#include <vector>

class BODY;
class BULLETIN;
class BULLETIN_BOARD;
class TsFwHistoryObject;
class TsFwHistoryState;
class TsFwHistoryStream;

class TsFwHistoryMgr {
public:
    TsFwHistoryMgr() = default;
    TsFwHistoryMgr(const TsFwHistoryMgr&) = default;
    TsFwHistoryMgr& operator=(const TsFwHistoryMgr&) = default;

    // Moves every bulletin of the pending delta, oldest first, into one board that
    // the stream acquires; null when the delta is empty. With clear set, the kernel's
    // current delta state is cleared afterwards.
    TsFwHistoryState* acquireCurrentDelta(TsFwHistoryStream* stream, int clear);
    // Clears the kernel's current delta state unless a board is open.
    void clearCurrentDelta();

    // The stream carried by the body's history attribute, or null.
    TsFwHistoryStream* getAttachedStream(BODY* body) const;
    // Clears the corrupt flag and loses the body's history attribute (and the stream).
    void detach(BODY* body);
    bool isHistoryStreamCorrupt() const { return mCorrupt; }

    static int isBBEmpty(const BULLETIN_BOARD* bb);
    static BULLETIN_BOARD* lastBB(BULLETIN_BOARD* first);
    static BULLETIN_BOARD* previousBB(BULLETIN_BOARD* first, BULLETIN_BOARD* bb);
    static BULLETIN_BOARD* firstNonemptyBB(BULLETIN_BOARD* first);
    static void addBToBB(BULLETIN* b, BULLETIN_BOARD* bb);
    static void detachBulletin(BULLETIN* b, BULLETIN_BOARD* bb);
    static ENTITY* findBulletinEntity(const BULLETIN* b);

private:
    friend class ATTRIB_FW_HISTORY;
    // One stream's object block: the stream and the states of its active path.
    int save(TsFwHistoryStream* stream, ENTITY_LIST& list);
    // Reads one block into the pending objects; the block's stream, or null on damage.
    TsFwHistoryStream* restore();
    // Links the pending objects and empties them.
    int fix_pointers(ENTITY* array[]);

    std::vector<TsFwHistoryObject*> mPending;
    bool mCorrupt = false;
};
