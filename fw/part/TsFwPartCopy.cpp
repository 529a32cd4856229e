// Copies of a part made by the host: every copy of a part within one command
// is made from one attribute-free copy of it (its osnap cache), so the part's
// tagged body is copied once per command, not once per copy. The caches go at
// the end of the command.
#include "part/TsFwPart.h"

#include "app/FwPartCreation.h"
#include "app/TsFwDocInfo.h"
#include "part/TsFwStaticData.h"

#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>

#include <algorithm>

namespace {

// Set while a cache is being filled: the nested copy copies the source itself.
bool gFillingCache = false;

} // namespace

void TsFwPart::releaseOsnapCaches()
{
    TsFwStaticData* data = TsFwDocInfo::currentStaticData();
    if (data == nullptr)
        return;
    TsFwStaticData::Ids& parts = data->getOsnapCacheList();
    for (const TsDbObjectId& id : parts) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForRead, true) != Tsrn::eOk)
            continue;
        if (auto* part = TsFwPart::cast(obj)) {
            delete part->mOsnapCache;
            part->mOsnapCache = nullptr;
        }
        obj->close();
    }
    parts.clear();
}

Tsrn::ErrorStatus TsFwPart::copyFrom(const TsRxObject* other)
{
    const TsFwPart* source = TsFwPart::cast(other);
    if (source == nullptr || gFillingCache || source == this)
        return TsDbBody::copyFrom(other);
    TsFwPart* cache = source->mOsnapCache;
    if (cache == nullptr) {
        cache = new TsFwPart;
        gFillingCache = true;
        const Tsrn::ErrorStatus es = cache->copyFrom(source);
        gFillingCache = false;
        if (es != Tsrn::eOk) {
            delete cache;
            return es;
        }
        FwApp::stripAttributes(cache->mPhysicalBody);
        // The cache belongs to the source's transient state, not to its record.
        const_cast<TsFwPart*>(source)->mOsnapCache = cache;
        if (TsFwStaticData* data = TsFwDocInfo::currentStaticData()) {
            TsFwStaticData::Ids& parts = data->getOsnapCacheList();
            if (parts.empty())
                processAtEndOfCommand([]() { releaseOsnapCaches(); });
            if (std::find(parts.begin(), parts.end(), source->objectId()) == parts.end())
                parts.push_back(source->objectId());
        }
    }
    const Tsrn::ErrorStatus es = TsDbBody::copyFrom(cache);
    if (es == Tsrn::eOk)
        markShallowCopy();
    return es;
}

const TsFwPart* TsFwPart::osnapCache() const { return readable().mOsnapCache; }

void TsFwPart::setOsnapCache(TsFwPart* cache)
{
    if (cache != mOsnapCache)
        delete mOsnapCache;
    mOsnapCache = cache;
}
