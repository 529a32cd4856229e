#pragma once
// One step of a part's history: the kernel bulletins that lead from the previous
// state to this one. States on the active path run from the stream's start state
// to its current state; states rolled back hang in their predecessor's branches.
#include "history/TsFwHistoryObject.h"

#include <cstdint>
#include <set>
#include <vector>

class BULLETIN_BOARD;
class TsFwHistoryStream;

class TsFwHistoryState : public TsFwHistoryObject {
public:
    static constexpr std::uint8_t kActive = 0x1;

    TsFwHistoryState(); // joins the set of live states
    TsFwHistoryState(TsFwHistoryStream* stream, TsFwHistoryState* previous, BULLETIN_BOARD* board);
    ~TsFwHistoryState() override; // disposes of its board (see the .cpp) and leaves the stream
    TsFwHistoryState(const TsFwHistoryState&) = delete;
    TsFwHistoryState& operator=(const TsFwHistoryState&) = delete;

    int save(ENTITY_LIST& list, const std::vector<TsFwHistoryObject*>& objects) const override;
    int fix_pointers(ENTITY* array[], const std::vector<TsFwHistoryObject*>& objects) override;
    int type() const override { return kState; }
    // Reads a state record (after its type) from the kernel's restore stream; false on damage.
    bool restore();

    TsFwHistoryStream* stream() const { return mpStream; }
    TsFwHistoryState* previous() const { return mpPrevious; }
    TsFwHistoryState* nextActive() const { return mpNextActive; }
    const std::vector<TsFwHistoryState*>& branches() const { return mBranches; }
    BULLETIN_BOARD* bb() const { return mpBB; }
    int index() const { return mIndex; }
    bool isActive() const { return (mFlags & kActive) != 0; }

    static const std::set<TsFwHistoryState*>& liveStates();
    // Clears the entity numbers of bulletins read but never fixed (a damaged restore).
    void forgetUnlinkedBulletins();

private:
    friend class TsFwHistoryStream;
    void disposeBoard();

    TsFwHistoryStream* mpStream = nullptr;
    TsFwHistoryState* mpPrevious = nullptr;
    TsFwHistoryState* mpNextActive = nullptr;
    std::vector<TsFwHistoryState*> mBranches;
    BULLETIN_BOARD* mpBB = nullptr;
    std::int32_t mIndex = -1;
    std::uint8_t mFlags = 0;
    // Object numbers of a restored state until fix_pointers.
    int mSaved[3] = {-1, -1, -1};
};
