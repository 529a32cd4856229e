#pragma once
// Stop-gap until the part entity lands: the part's filing statics that the tags
// and the history attribute read, and the order of features in their part.
#include "app/TsFwVersion.h"

#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsFwHistoryStream;
class TsFwHistoryState;

struct TsFwPartStopGap {
    // Host filer kind of the part's own write or read in progress (0 file, 2 undo).
    static inline int mFilerType = 0;
    // Modeller version of the drawing being filed.
    static inline TsFwVersion mDatabaseVersion{6, 0, 0, 3};
    // Feature lists of the parts, each in part order.
    static inline std::vector<std::vector<TsDbObjectId>> mFeatureLists;

    // Told of every history state change of every stream, before (with the target and
    // the prune flag) and after it: what the drawing's parts hear.
    static inline void (*mNotifyChangeState)(TsFwHistoryStream* stream, TsFwHistoryState* target, int prune,
                                             bool before) = nullptr;

    // Position of the feature in its part and the part's number; false when unknown.
    static bool featurePosition(const TsDbObjectId& feature, int& part, int& index)
    {
        for (std::size_t p = 0; p < mFeatureLists.size(); ++p)
            for (std::size_t i = 0; i < mFeatureLists[p].size(); ++i)
                if (mFeatureLists[p][i] == feature) {
                    part = static_cast<int>(p);
                    index = static_cast<int>(i);
                    return true;
                }
        return false;
    }
};
