/*
 * A database node that stands for the body of one part. It holds a reference to the part, and body
 * follows that reference each time, so no body pointer is stored here. A node built from a part
 * that has a base is also connected to that base in the dependency graph. On replication the copy
 * is tied to the part being made, and that part is told of the copy.
 */
#include "depid/TsFwBodyId.h"

#include "depmgr/DepResolverDb.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>

#include <cstdio>

FW_DEFINE_DATABASE(TsFwBodyId, TsFwDepNode, "BODYID")

namespace {
// The part reference is filed for these two kinds alone; writer and reader share the test so that
// their layouts agree.
bool carriesPart(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwBodyId::TsFwBodyId(DbRef<TsFwPart>& part) : mPart(part.id())
{
    // The part is opened just to learn its base. If it cannot be opened, the reference is still
    // kept but no connection is made.
    DbRef<TsFwPart> read(part.id(), TsDb::kForRead);
    if (read.isOpen() && !read->base().isNull())
        connectDepNode(DbRef__TsFwDepNode(read->base().id()), true);
}

TsFwBodyId::TsFwBodyId(const TsFwBodyId& other) : TsFwDepNode(), mPart(other.mPart.id())
{
    TsFwDepNode::copyFields(const_cast<TsFwBodyId*>(&other));
}

TsFwBodyId& TsFwBodyId::operator=(const TsFwBodyId& other)
{
    if (this != &other) {
        TsFwDepNode::copyFields(const_cast<TsFwBodyId*>(&other));
        mPart.setId(other.mPart.id());
    }
    return *this;
}

TsFwBodyId::~TsFwBodyId() = default;

const BODY* TsFwBodyId::body() const
{
    // A feature computes with its part open for write, and a termination face is
    // re-found from inside that compute: an open part is read as it stands.
    if (const TsDbObject* open = mPart.isNull() ? nullptr : tsmePeekObject(mPart.id());
        open != nullptr && open->isReadEnabled())
        if (const TsFwPart* part = TsFwPart::cast(open))
            return part->getBody();
    // Otherwise the part is opened for this call. One that cannot be opened gives null, so callers
    // must test the result.
    DbRef<TsFwPart> read(mPart.id(), TsDb::kForRead);
    return read.isOpen() ? read->getBody() : nullptr;
}

void TsFwBodyId::setPart(const DbRef<TsFwPart>& part)
{
    assertWriteEnabled();
    mPart.setId(part.id());
}

int TsFwBodyId::copyFields(TsFwBodyId* target)
{
    if (target)
        target->TsFwDepNode::copyFields(this);
    return 0;
}

Tsrn::ErrorStatus TsFwBodyId::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The base class's fields come first, here and in dwgInFields.
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (carriesPart(filer))
        mPart.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBodyId::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (carriesPart(filer))
        mPart.dwgInFields(filer);
    return filer->filerStatus();
}

int TsFwBodyId::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const
{
    const int status = TsFwDepNode::replicateNode(resolver, db, out);
    // When the result is this very node no replica was made, and going on would tie the original
    // to the new part.
    if (status != 0 || out.id() == objectId())
        return status;
    auto* dep = dynamic_cast<DepResolverDb*>(resolver);
    // Without a part being made there is nothing to tie the replica to, so it stays as the base
    // class left it.
    if (!dep || dep->refPart().isNull())
        return status;
    // The replica stands for the body of the part being made.
    TsFwBodyId* copy = nullptr;
    if (tsdbOpenObject(copy, out.id(), TsDb::kForWrite) == Tsrn::eOk) {
        copy->setPart(dep->refPart());
        copy->close();
    }
    // The other half of the link: the copy now refers to the part, and the part must name the copy
    // as its body id.
    DbRef<TsFwPart> target(dep->refPart().id(), TsDb::kForWrite);
    if (target.isOpen())
        target->setBodyId(DbRef<TsFwBodyId>(out.id()));
    return status;
}

void TsFwBodyId::printNodeSpecificData(std::string& out) const
{
    out += "\nBody id for part\t: " + TsFwPart::listingName(mPart.id()) + "\n";
    TsFwDepNode::printNodeSpecificData(out);
}
