#include "feature/TsFwSketchFeat.h"

#include "app/msgfile/MessageFile.h"

#include <tsdb/TsDbDwgFiler.h>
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

TsMeObject* TsFwSketchFeat::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwFeature::addToDatabase(ctx);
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
