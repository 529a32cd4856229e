#pragma once
// The history of one part body: a tree of states whose active path leads from
// the start state (the body when the stream began) to the current state. The
// body is rolled between states by rolling the states' bulletin boards; states
// rolled back stay as redo branches until pruned.
//
// Ownership: a stream has one owner at a time. The live history attribute that
// carries it on a body (its carrier, the one that took it last) owns it: losing
// that attribute destroys the stream. While no live attribute carries it (before
// it is attached, or after a roll took the attribute away) the part that points to
// it owns it and deletes it when it lets go of it. A stream going away tells its
// part (the lost listener), so the part never keeps a pointer to a dead stream.
#include "history/TsFwHistoryObject.h"

#include <gkr/entity_list.h>

#include <cstdint>
#include <map>
#include <vector>

class ATTRIB_FW_HISTORY;
class BODY;
class BULLETIN;
class BULLETIN_BOARD;
class TsFwHistoryState;

class TsFwHistoryStream : public TsFwHistoryObject {
public:
    // A new stream with its start state; with a body, a history attribute carrying it
    // is attached to the body.
    TsFwHistoryStream(BODY* body, int persistent);
    // An empty stream for a restore.
    TsFwHistoryStream();
    // Shares the states of the other stream.
    TsFwHistoryStream(const TsFwHistoryStream& other);
    TsFwHistoryStream& operator=(const TsFwHistoryStream& other);
    // Destroys every state, newest first. A copy shares the states of its original and
    // destroys none of them.
    ~TsFwHistoryStream() override;

    int save(ENTITY_LIST& list, const std::vector<TsFwHistoryObject*>& objects) const override;
    int fix_pointers(ENTITY* array[], const std::vector<TsFwHistoryObject*>& objects) override;
    int type() const override { return kStream; }
    // Reads a stream record (after its type); false on damage.
    bool restore();

    void attach(BODY* body);
    // The live history attribute that owns the stream, or null when the part owns it.
    ATTRIB_FW_HISTORY* carrier() const { return mpCarrier; }
    bool isCarried() const { return mpCarrier != nullptr; }
    // Makes the attribute (null: none) the owner; the previous carrier gives the stream up.
    void setCarrier(ATTRIB_FW_HISTORY* carrier);
    TsFwHistoryState* currentState() const { return mpCurrentState; }
    TsFwHistoryState* startState() const { return mpStartState; }
    // The state entered under the index, null when there is none.
    TsFwHistoryState* getHistoryState(std::int32_t index) const;
    int isPersistent() const { return mPersistent ? 1 : 0; }
    void makePersistent(int persistent) { mPersistent = persistent != 0; }
    int nextStateIndex() const { return mNextIndex; }
    // 1 for the current state and its predecessors.
    int inActivePath(const TsFwHistoryState* state) const;

    // Rolls the body to the target (null: the start state); 1 on success or when
    // already there, 0 when the target cannot be reached.
    int changeState(TsFwHistoryState* target, int prune);
    // To the end of the active path, then along each state's first redo branch; 0 or 5000.
    int rollAllTheWayForward();
    void pruneForwardBranch(TsFwHistoryState* state, int keepNext);
    void pruneInactiveBranches();

    // Entities recorded in the active path whose identity at the level is the type.
    void scanForSpecifiedEntityType(int level, int typeId, ENTITY_LIST& list, int includeNew) const;
    void scanForAttribStags(ENTITY_LIST& list, int includeNew) const;
    // The stream and its states (only the active path with activeOnly).
    void scan(std::vector<TsFwHistoryObject*>& objects, int activeOnly) const;
    // Makes the history attributes recorded in the active path carry this stream.
    void postRestoreFixup();

    void dump(FILE* fp) const;
    static void dumpBB(FILE* fp, const BULLETIN_BOARD* bb, bool managerStyle = false);
    static void dumpBulletin(FILE* fp, const BULLETIN* b, bool managerStyle = false);
    static float mTotalSize;

    // Told of every state change of every stream, before (with the target and the
    // prune flag) and after it: the part that owns the stream, unless replaced.
    using ChangeStateListener = void (*)(TsFwHistoryStream* stream, TsFwHistoryState* target, int prune,
                                         bool before);
    static ChangeStateListener mChangeStateListener;
    // Told when a stream that owns its states is destroyed: the part that points to it.
    using LostListener = void (*)(TsFwHistoryStream* stream);
    static LostListener mLostListener;

    // Appends a state holding the board after the current state (the manager's distribution).
    TsFwHistoryState* acquireBulletinBoard(BULLETIN_BOARD* board);

private:
    friend class TsFwHistoryState;
    void enterState(TsFwHistoryState* s);
    void forgetState(TsFwHistoryState* s);
    int rollBackward();
    int rollForward(TsFwHistoryState* branch);
    void notifyParts(TsFwHistoryState* target, int prune, bool before);
    void deleteBranch(TsFwHistoryState* s);
    void pruneBranch(TsFwHistoryState* s, int withSelf);
    void traverseBranch(TsFwHistoryState* s, std::vector<TsFwHistoryObject*>& objects, int activeOnly) const;

    TsFwHistoryState* mpStartState = nullptr;
    TsFwHistoryState* mpCurrentState = nullptr;
    std::int32_t mNextIndex = 0;
    bool mPersistent = false;
    std::map<std::int32_t, TsFwHistoryState*> mIndexMap;
    bool mOwnsStates = true;
    ATTRIB_FW_HISTORY* mpCarrier = nullptr;
    int mSaved[2] = {-1, -1};
};
