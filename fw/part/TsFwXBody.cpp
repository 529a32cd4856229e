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

namespace {

// The status of a query on the part, and the part when it opened.
TsMe::Status reach(const OpenPart& part)
{
    if (part.ref.isUnloaded())
        return TsMe::eInUnloadedXref;
    return part.isOpen() ? TsMe::eOk : TsMe::eWrongObject;
}

} // namespace

TsMe::Status TsFwXBody::hasSuppressedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    answer = st == TsMe::eOk ? part->hasSuppressedNodes(tools != 0, skip != 0) : 0;
    return st;
}

TsMe::Status TsFwXBody::hasVersionedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    answer = st == TsMe::eOk ? part->hasVersionedNodes(tools != 0, skip != 0) : 0;
    return st;
}

TsMe::Status TsFwXBody::hasExcludedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    answer = st == TsMe::eOk ? part->hasExcludedNodes(tools != 0, skip != 0) : 0;
    return st;
}

TsMe::Status TsFwXBody::isCentered(const TsDbObjectId& id, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    answer = st == TsMe::eOk && part->isCentered() ? 1 : 0;
    return st;
}

TsMe::Status TsFwXBody::transformPart(const TsDbObjectId& id, const TsGeMatrix3d& xform)
{
    if (!isInWorkingDatabase(id))
        return exists(id) && DbRef<TsFwPart>(id).isUnloaded() ? TsMe::eInUnloadedXref : TsMe::eWrongObject;
    TsFwPart* part = nullptr;
    if (tsdbOpenObject(part, id, TsDb::kForWrite) != Tsrn::eOk)
        return TsMe::eWrongObject;
    const Tsrn::ErrorStatus es = part->transformBy(xform);
    part->close();
    return es == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
}
