// Part instances as values the rest of the module passes around: made from a
// part, cleared, compared with a part, hidden and shown, and carried into the
// destination of a deep clone.
#include "part/TsFwPartInstance.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "part/TsFwPart.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeStatus.h>

namespace {

TsAsmInternalApi* assemblyModeller() { return dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()); }

// The clone of `id` in the map; null when it has none.
TsDbObjectId mapped(const TsDbIdMapping* map, const TsDbObjectId& id)
{
    if (map == nullptr || id.isNull())
        return TsDbObjectId();
    TsDbIdPair pair(id, TsDbObjectId(), false);
    return map->compute(pair) ? pair.value() : TsDbObjectId();
}

} // namespace

TsFwPartInstance::TsFwPartInstance(const DbRef<TsFwPart>& part) : mPart(part)
{
    if (!part.isNull())
        mPath.push_back(part.id());
}

int TsFwPartInstance::operator==(const DbRef<TsFwPart>& part) const
{
    return mPart.id() == part.id() && mPath.empty() ? 1 : 0;
}

void TsFwPartInstance::clear()
{
    mPart = DbRef<TsFwPart>();
    mPath.clear();
    mTransform.setToIdentity();
}

const TsFwPartInstance& TsFwPartInstance::emptyInstance()
{
    static const TsFwPartInstance empty;
    return empty;
}

namespace {

void setShown(const DbRef<TsFwPart>& partRef, const std::vector<TsDbObjectId>& path, bool shown)
{
    TsAsmInternalApi* api = path.size() < 2 ? nullptr : assemblyModeller();
    if (api == nullptr) {
        DbRef<TsFwPart> part(partRef.id(), TsDb::kForWrite);
        if (!part.isOpen())
            return;
        if (shown)
            part->unblank();
        else
            part->blank();
        return;
    }
    const TsDbObjectIdArray blockRefs(path.begin() + 1, path.end());
    api->setOccurrenceVisibility(blockRefs, shown ? 1 : 0);
}

} // namespace

void TsFwPartInstance::blank() { setShown(mPart, mPath, false); }
void TsFwPartInstance::unblank() { setShown(mPart, mPath, true); }

int TsFwPartInstance::replicateNode(const TsFwPartInstance& source)
{
    TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    mTransform = source.mTransform;
    if (TsFwEditorReactor::dcInProgress() == 0) {
        mPart = source.mPart;
        mPath = source.mPath;
        return TsMe::eOk;
    }
    const TsDb::DeepCloneType type = TsFwEditorReactor::dcContext();
    const bool insert = type == TsDb::kDcInsert || type == TsDb::kDcInsertCopy;
    mPath.clear();

    const DbRef<TsFwPart>& part = source.mPart;
    if (part.isNull() || part.isUnloaded()) {
        TsDbDatabase* fromDb = map != nullptr ? map->origDb() : nullptr;
        if (insert && part.isExternal(fromDb)) {
            mPart = source.mPart;
            mPath = source.mPath;
            return TsMe::eOk;
        }
        if (!(part.isUnloaded() && part.isExternal(fromDb))) {
            clear();
            return TsMe::eNotMapped;
        }
        // An unloaded external part stays as it is; its occurrence is mapped
        // like any other below.
        mPart = source.mPart;
        if (!source.mPath.empty())
            mPath.push_back(source.mPath[0]);
    } else {
        const TsDbObjectId clone = mapped(map, part.id());
        if (clone.isNull()) {
            clear();
            return TsMe::eNotMapped;
        }
        mPart = DbRef<TsFwPart>(clone);
        mPath.push_back(clone);
    }

    TsAsmInternalApi* api = assemblyModeller();
    if (api != nullptr && map != nullptr) {
        TsDbObjectIdArray remapped(source.mPath.begin(), source.mPath.end());
        api->remapInstancePath(remapped, *map, TsGeMatrix3d());
    }
    for (std::size_t i = 1; i < source.mPath.size(); ++i) {
        const TsDbObjectId& entry = source.mPath[i];
        if (i == 1 && entry.isNull())
            continue;
        const TsDbObjectId value = mapped(map, entry);
        if (!value.isNull()) {
            mPath.push_back(value);
            continue;
        }
        // The innermost block reference may stay where it is when it lies in the
        // database the assembly modeller names for it.
        TsDbObjectId dbObject;
        if (i == 1 && api != nullptr && !entry.isNull() && api->databaseObjectId(entry, 0, dbObject) == TsMe::eOk &&
            dbObject == entry) {
            mPath.push_back(entry);
            continue;
        }
        clear();
        return TsMe::eNotMapped;
    }
    return TsMe::eOk;
}
