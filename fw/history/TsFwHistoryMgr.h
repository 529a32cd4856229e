#pragma once
// The per-document history manager: hands the kernel's pending delta to the
// history streams of the parts it touched, and writes and reads the streams
// inside the kernel's save stream of each body.
#include <gkr/entity_list.h>
#include <tsdb/TsDbObjectId.h>

#include <vector>

class BODY;
class BULLETIN;
class BULLETIN_BOARD;
class TsFwHistoryObject;
class TsFwHistoryState;
class TsFwHistoryStream;
class TsDbDatabase;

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

    // One body to distribute to: its stream, or null to discard what belongs to it.
    struct Target {
        BODY* body;
        TsFwHistoryStream* stream;
    };
    // Splits the pending delta among the targets' streams, board by board: each kernel
    // board gives each touched stream at most one state; what belongs to a body without a
    // stream is discarded; what belongs to no target stays with the kernel. Nothing while
    // a kernel board is open or the delta is empty.
    void distributeCurrentDelta(const std::vector<Target>& targets);

    // Distributes the pending delta to the part's stream or, without a part, to the
    // streams of the updated parts that were not created (read) since the part lists
    // were cleared; then, with clear set, clears the kernel's current delta state.
    // Nothing at all when the pending delta is empty.
    void distributeCurrentDelta(int clear, const TsDbObjectId& part);

    // Parts written or drawn, and parts read, since the lists were last cleared.
    void addUpdatedPart(const TsDbObjectId& part);
    void addCreatedPart(const TsDbObjectId& part);
    void clearPartLists();
    void onDatabaseToBeDestroyed(const TsDbDatabase* db);
    const std::vector<TsDbObjectId>& updatedParts() const { return mUpdatedParts; }
    const std::vector<TsDbObjectId>& createdParts() const { return mCreatedParts; }

    // The stream carried by the body's history attribute, or null.
    TsFwHistoryStream* getAttachedStream(BODY* body) const;
    // Clears the corrupt flag and loses the body's history attribute (and the stream).
    void detach(BODY* body);
    bool isHistoryStreamCorrupt() const { return mCorrupt; }

    // Marked roll-back and pruning of the current kernel board. Each acts on the
    // bulletins after the mark (all of them for a null mark), newest first, and does
    // nothing when the mark is the last bulletin or is not in the current board.
    static BULLETIN* getLastBulletinInCurrentBB(BULLETIN_BOARD*& current);
    // Undoes and deletes them.
    void rollbackToBulletin(BULLETIN* mark);
    // Deletes them without undoing.
    void deleteFromBulletin(BULLETIN* mark);
    // Deletes, without undoing, those that created entities of the body (and, with
    // includeChanges, those that changed them).
    void deleteBodyBulletins(BODY* body, BULLETIN* mark, bool includeChanges);
    // Removes every trace of free edges (isolines) created or deleted after the mark.
    void deleteIsolineCreationBulletins(BULLETIN* mark);
    // Removes every bulletin of the current delta state about the entity.
    void deleteAllRelatedBulletins(ENTITY* entity);
    // With the current board closed, deletes the change bulletins that only cached a
    // bounding box, in every board from the current one on.
    void deleteBoundingBoxBulletins();
    // True for a change bulletin whose entity differs from its backup only by a
    // cached bounding box.
    static bool isBoundingBoxOnlyChange(const BULLETIN* b);

    static int isBBEmpty(const BULLETIN_BOARD* bb);
    static BULLETIN_BOARD* lastBB(BULLETIN_BOARD* first);
    static BULLETIN_BOARD* previousBB(BULLETIN_BOARD* first, BULLETIN_BOARD* bb);
    static BULLETIN_BOARD* firstNonemptyBB(BULLETIN_BOARD* first);
    static void addBToBB(BULLETIN* b, BULLETIN_BOARD* bb);
    static void detachBulletin(BULLETIN* b, BULLETIN_BOARD* bb);
    static ENTITY* findBulletinEntity(const BULLETIN* b);
    // The body a topology entity (or an attribute's owner) belongs to, or null.
    static BODY* owningBody(ENTITY* e);
    // True when a bulletin of the board is about a face, edge, vertex or coedge whose
    // geometry is `geometry`.
    static bool isGeometryOwnerInBB(const BULLETIN_BOARD* bb, const ENTITY* geometry);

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
    std::vector<TsDbObjectId> mUpdatedParts;
    std::vector<TsDbObjectId> mCreatedParts;
};

// Settles the pending delta before anything touches a part's history: hands it to
// the streams of the parts it touched when a local part of the current drawing has
// history, else drops it; nothing while a kernel board is open. Returns 1.
int checkDistributeHistory();
