// Tool bodies of combines opened for editing: the manager passes the requests
// to its model state, and the update orders nodes by the parts' priority.
#include "depmgr/TsFwDepMgr.h"

// Picks one of several candidate nodes by the place of its part in a list that all managers share
// through this static pointer, and forwards tool-body edits and queries to the manager's state.
// While the pointer is null, the choice falls on index 0. Without a state the edits are refused
// before backup() runs, and the queries answer 0 or a null reference.
const TsFwPartTsMeDbRefSet* TsFwDepMgr::prsStaticPrioritizedParts = nullptr;

std::size_t TsFwDepMgr::updateModelToolBodyEditedTieBreaker(std::span<const TsDbObjectId> candidates)
{
    const TsFwPartTsMeDbRefSet* parts = prsStaticPrioritizedParts;
    if (parts == nullptr)
        return 0;
    std::size_t best = 0;
    // Starts one past the last valid position, so the first listed part beats it. With the list A,
    // B, C and candidates in C, X, A, the positions 2, -1, 0 make the result 2.
    int bestIndex = parts->length();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(candidates[i]));
        const TsDbObjectId part = node != nullptr ? node->part().id() : TsDbObjectId();
        // A candidate without a part wins at once, even over a better-placed one already seen.
        if (part.isNull())
            return i;
        const int k = parts->find(part);
        if (k >= 0 && k < bestIndex) {
            bestIndex = k;
            best = i;
        }
    }
    return best;
}

Fw::Status TsFwDepMgr::addParametricBoolean(const DbRef<TsFwFeature>& boolean, const TsFwFeatureId& featureId,
                                            const TsFwPartInstance& instance)
{
    if (mState == nullptr)
        return Fw::eNotAllowedInState;
    backup();
    return mState->addParametricBoolean(boolean, featureId, instance);
}

Fw::Status TsFwDepMgr::removeParametricBoolean(const DbRef<TsFwFeature>& boolean)
{
    if (mState == nullptr)
        return Fw::eNotAllowedInState;
    backup();
    return mState->removeParametricBoolean(boolean);
}

Fw::Status TsFwDepMgr::setTargetActivePart(long index)
{
    if (mState == nullptr)
        return Fw::eNotAllowedInState;
    backup();
    return mState->setTargetActivePart(index);
}

long TsFwDepMgr::nbrEditedToolBodies() const { return mState != nullptr ? mState->nbrEditedToolBodies() : 0; }

DbRef__TsFwPart TsFwDepMgr::lastStackedToolBody() const
{
    return mState != nullptr ? mState->lastStackedToolBody() : DbRef__TsFwPart();
}
