#pragma once
// Stop-gap until the part entity lands: the part's filing statics that the tags
// and the history attribute read, the order of features in their part, and the
// few part members a feature calls (feature list, body, history stream, name,
// command state), each named after the part member it stands for.
#include "app/TsFwVersion.h"

#include <tsdb/TsDbObjectId.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class BODY;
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

    // What a part object holds that features read and change, by the part's object id.
    struct Part {
        std::vector<TsDbObjectId> features;
        BODY* body = nullptr;
        TsFwHistoryStream* stream = nullptr;
        std::string name;
        unsigned commandState = 0;
        bool combined = false;
    };
    static inline std::map<TsDbObjectId, Part> mParts;

    static Part* part(const TsDbObjectId& id)
    {
        auto it = mParts.find(id);
        return it == mParts.end() ? nullptr : &it->second;
    }
    static void installFeature(const TsDbObjectId& p, const TsDbObjectId& feature)
    {
        if (Part* r = part(p))
            r->features.push_back(feature);
    }
    static void uninstallFeature(const TsDbObjectId& p, const TsDbObjectId& feature)
    {
        if (Part* r = part(p))
            r->features.erase(std::remove(r->features.begin(), r->features.end(), feature), r->features.end());
    }
    static std::vector<TsDbObjectId> getAllFeatures(const TsDbObjectId& p)
    {
        const Part* r = part(p);
        return r ? r->features : std::vector<TsDbObjectId>();
    }
    static BODY* getBody(const TsDbObjectId& p)
    {
        const Part* r = part(p);
        return r ? r->body : nullptr;
    }
    static TsFwHistoryStream* historyStream(const TsDbObjectId& p)
    {
        const Part* r = part(p);
        return r ? r->stream : nullptr;
    }
    static bool getCommandState(const TsDbObjectId& p, unsigned bit)
    {
        const Part* r = part(p);
        return r && (r->commandState & bit) != 0;
    }
    static void setIsCombined(const TsDbObjectId& p)
    {
        if (Part* r = part(p))
            r->combined = true;
    }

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
        int p = static_cast<int>(mFeatureLists.size());
        for (const auto& [id, r] : mParts) {
            for (std::size_t i = 0; i < r.features.size(); ++i)
                if (r.features[i] == feature) {
                    part = p;
                    index = static_cast<int>(i);
                    return true;
                }
            ++p;
        }
        return false;
    }
};
