/*
 * Keeps a reference to a dependency id and forwards comparing, filing and mapping to that id or to
 * the FwDepId helpers. Copying and transfer replace the reference by its mapped counterpart, which
 * may be null. Erasing goes the other way: the id goes with the geometry when nothing else depends
 * on it.
 */
#include "TsFwDepRefId.h"

#include "depid/TsFwDepId.h"

#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_RUNTIME(TsFwDepRefId, TsFwGeometryID);

TsFwDepRefId& TsFwDepRefId::operator=(const TsFwDepRefId& other)
{
    mRef = other.mRef;
    return *this;
}

// A null own reference equals nothing, not even another null one.
int TsFwDepRefId::isEqual(const TsFwGeometryID& other) const
{
    const TsFwDepRefId* dep = TsFwDepRefId::cast(&other);
    if (dep == nullptr || mRef.isNull())
        return 0;
    const TsFwDepId* mine = TsFwDepId::cast(tsmePeekObject(mRef.id()));
    return mine != nullptr && mine->isEqual(dep->mRef) != 0 ? 1 : 0;
}

Tsrn::ErrorStatus TsFwDepRefId::dwgOutFields(TsDbDwgFiler* filer) const
{
    return FwDepId::writeOriginRef(filer, mRef.id());
}

Tsrn::ErrorStatus TsFwDepRefId::dwgInFields(TsDbDwgFiler* filer)
{
    TsDbObjectId id = mRef.id();
    const Tsrn::ErrorStatus es = FwDepId::readOriginRef(filer, id);
    mRef = DbRef<TsFwDepId>(id);
    return es;
}

int TsFwDepRefId::replicateGeometryID(FwGeometryIdResolver* resolver, TsFwGeometryID* source)
{
    const TsFwDepRefId* from = TsFwDepRefId::cast(source);
    const TsDbObjectId old = from != nullptr ? from->mRef.id() : TsDbObjectId();
    mRef = DbRef<TsFwDepId>(FwDepId::mappedNode(resolver != nullptr ? resolver->nodeResolver() : nullptr, old));
    if (!mRef.isNull())
        return 1;
    if (resolver != nullptr && !old.isNull())
        resolver->addUnresolved(old);
    return 0;
}

int TsFwDepRefId::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    mRef = DbRef<TsFwDepId>(FwDepId::mappedNode(resolver, mRef.id()));
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDepRefId::subErase(int erasing)
{
    if (erasing == 0 || mRef.isNull() || mRef.isErased())
        return Tsrn::eOk;
    TsMeDGrNodeTsMeDbRefArray users;
    if (const TsMeDGrNode* id = tsmePeekNode(mRef.id()))
        id->getSuccessors(TsMeDGraph::bIncludeEdgeNodes, users);
    // A single successor is taken as the geometry being erased; with none or several the id stays.
    if (users.length() != 1)
        return Tsrn::eOk;
    {
        // The user is disconnected first, so that it keeps no link to an erased id, and the block
        // ends its write access before the id is opened.
        TsMeWriteAccess user(users[0].id());
        if (auto* node = TsMeDGrNode::cast(user.object()))
            node->disconnectNode(DbRef<TsMeDGrNode>(mRef.id()));
    }
    TsMeWriteAccess id(mRef.id());
    if (TsDbObject* object = id.object())
        object->erase();
    return Tsrn::eOk;
}
