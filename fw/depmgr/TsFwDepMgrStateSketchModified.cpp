/*
 * Keeps the list of modified sketches and files it with the drawing. addSketch() keeps the ids
 * unique and in the order they came, which lets removeSketch() stop at the first match. As a
 * decorator it refuses new states through Rule::RefuseAll.
 */
#include "TsFwDepMgrStateSketchModified.h"

#include "TsFwDepMgr.h"
#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>

TsFwDepMgrStateSketchModified::TsFwDepMgrStateSketchModified(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Queries) {}
TsFwDepMgrStateSketchModified::~TsFwDepMgrStateSketchModified() = default;

Fw::Status TsFwDepMgrStateSketchModified::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::RefuseAll, newState); }

bool TsFwDepMgrStateSketchModified::hasSketch(const TsDbObjectId& sketch) const
{
    return std::find(mSketches.begin(), mSketches.end(), sketch) != mSketches.end();
}

bool TsFwDepMgrStateSketchModified::addSketch(const TsDbObjectId& sketch)
{
    // A null id is not added. A sketch already listed keeps its place, and the call still reports
    // true.
    if (!sketch.isNull() && !hasSketch(sketch))
        mSketches.push_back(sketch);
    return hasSketch(sketch);
}

bool TsFwDepMgrStateSketchModified::removeSketch(const TsDbObjectId& sketch)
{
    auto it = std::find(mSketches.begin(), mSketches.end(), sketch);
    if (it == mSketches.end())
        return false;
    mSketches.erase(it);
    return true;
}

Tsrn::ErrorStatus TsFwDepMgrStateSketchModified::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwDepMgrState::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Soft pointers refer to the sketches without owning them.
    return filer->writeIdList(mSketches, TsDb::kSoftPointerRef);
}

Tsrn::ErrorStatus TsFwDepMgrStateSketchModified::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepMgrState::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() == TsDb::kUndoFiler || version >= TsFwVersion(2, 0, 0, 18))
        return filer->readIdList(&mSketches);
    return es;
}
