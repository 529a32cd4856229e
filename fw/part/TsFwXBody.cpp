#include "TsFwXBody.h"

#include "TsFwPart.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

FW_DEFINE_RUNTIME(TsFwXBody, TsMeXBody)

namespace {

// The part opened for read; not open for an unloaded reference.
struct OpenPart {
    explicit OpenPart(const TsDbObjectId& id) : ref(id)
    {
        if (!ref.isUnloaded())
            ref.open(TsDb::kForRead);
    }
    DbRef<TsFwPart> ref;
    bool isOpen() const { return ref.isOpen(); }
    const TsFwPart* operator->() const { return ref.get(); }
};

} // namespace

bool TsFwXBody::exists(const TsDbObjectId& id) const
{
    OpenPart part(id);
    return part.ref.isUnloaded() || part.isOpen();
}

bool TsFwXBody::isInWorkingDatabase(const TsDbObjectId& id) const
{
    OpenPart part(id);
    if (!part.isOpen())
        return false;
    TsDbDatabase* db = part->database();
    const TsMeDoc doc = TsMeService::getTsMeDoc(db);
    return db != nullptr && !doc.isNull() && doc.workingDatabase() == db;
}

bool TsFwXBody::isMaterialized(const TsDbObjectId& id) const
{
    OpenPart part(id);
    return part.isOpen() && part->isMaterialized();
}

bool TsFwXBody::isMirrored(const TsDbObjectId& id) const
{
    OpenPart part(id);
    return part.isOpen() && part->isMirrored();
}

TsMe::Status TsFwXBody::getToolBodies(const TsDbObjectId& id, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    if (part.ref.isUnloaded())
        return TsMe::eInUnloadedXref;
    if (!part.isOpen())
        return TsMe::eWrongObject;
    DbRefTsMeValArray<TsFwPart> tools;
    part->getToolBodies(tools);
    for (int i = 0; i < tools.length(); ++i)
        out.push_back(tools[i].id());
    return TsMe::eOk;
}

BODY* TsFwXBody::getBody(const TsDbObjectId& id) const
{
    OpenPart part(id);
    return part.isOpen() ? part->getBody() : nullptr;
}
