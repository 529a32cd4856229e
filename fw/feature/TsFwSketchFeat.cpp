/*
 * Keeps a sketch tied to its work plane through creation, filing, copying and replication. The
 * plane is held as an object id and is also connected as a dependency node when the sketch enters
 * the database. Filing and copyFields carry the id itself, while replicateFrom swaps it for the
 * replica's own plane.
 */
#include "feature/TsFwSketchFeat.h"

#include "app/msgfile/MessageFile.h"

#include <tsdb/TsDbDwgFiler.h>
#include <vmekcom/FwCustomFilters.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeStatus.h>

FW_DEFINE_RUNTIME(TsFwSketchFeat, TsFwFeature)

TsFwSketchFeat::TsFwSketchFeat() = default;

TsFwSketchFeat::TsFwSketchFeat(const DbRef__TsFwPart& part, const TsDbObjectId& plane)
    : TsFwFeature(part, 0, true), mPlane(plane)
{
}

TsFwSketchFeat::~TsFwSketchFeat() = default;

void TsFwSketchFeat::toggleTransientFlag(std::int32_t mask)
{
    // One set bit is enough to clear the whole mask: flags 2 with mask 6 become 0, and the next
    // call makes them 6.
    if ((mTransientFlags & mask) != 0)
        mTransientFlags &= ~mask;
    else
        mTransientFlags |= mask;
}

int TsFwSketchFeat::wasConsumed() const
{
    TsMeDGrNodeTsMeDbRefArray successors;
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors, 0);
    return successors.isEmpty() ? 0 : 1;
}

const char* TsFwSketchFeat::uiName() const { return messageOrDefault("Sketch", 27, 1); }

unsigned long TsFwSketchFeat::customFilter() const { return FW_SKETCHS; }

TsMeObject* TsFwSketchFeat::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwFeature::addToDatabase(ctx);
    // The dependency is made only after the base class has added the sketch, and not at all when
    // that failed or no plane is set.
    if (added != nullptr && !mPlane.isNull())
        connectDepNode(DbRef__TsFwDepNode(mPlane));
    return added;
}

Tsrn::ErrorStatus TsFwSketchFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // dwgInFields must keep the same order and the same filer kinds, or the fields after this one
    // would be read out of step. Other filers do not carry the plane.
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->writeSoftPointerId(mPlane);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSketchFeat::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->readObjectId(&mPlane);
    return filer->filerStatus();
}

int TsFwSketchFeat::copyFields(const TsFwSketchFeat& other)
{
    assertWriteEnabled();
    // The base class takes a non-const pointer, hence the cast. Both sketches then name the same
    // plane; no dependency is connected here.
    TsFwFeature::copyFields(const_cast<TsFwSketchFeat*>(&other));
    mPlane = other.mPlane;
    mTransientFlags = other.mTransientFlags;
    return 0;
}

int TsFwSketchFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwFeature::replicateFrom(source, resolver);
    const auto* sketch = TsFwSketchFeat::cast(&source);
    // A source that is no sketch hands back the base class's status and leaves the plane
    // untouched.
    if (st != TsMe::eOk || sketch == nullptr)
        return st;
    // The replica lies on the replica of the source's plane; a copy without one fails.
    mPlane = resolver != nullptr && !sketch->mPlane.isNull()
                 ? resolver->refNewNode(DbRef<TsMeDGrNode>(sketch->mPlane), 1).id()
                 : TsDbObjectId();
    return mPlane.isNull() ? TsMe::eFail : TsMe::eOk;
}
