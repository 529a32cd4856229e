/*
 * Brings a view's automatic centre lines and thread annotations up to date, as the flags ask.
 * After the object and view checks, centre lines are made or erased first; threads follow, either
 * erased or rebuilt in a pass that resets the thread registry, scans the view, walks the source
 * objects and then finishes the pass. The walk recurses through block references, building up a
 * matrix and an instance path, and ends at parts, where the thread annotations are updated. A
 * nonzero result from a step stops the walk.
 */
#include "drawing/FwViewAnnotations.h"

#include "app/BlockRecordIterator.h"
#include "acisutil/FwKernelBulletin.h"
#include "drawing/annotations/FwViewCenterLines.h"
#include "drawing/annotations/FwViewThreads.h"
#include "drawing/annotations/TsFwTapHoleDisp.h"
#include "drawing/annotations/ThreadViewRegistry.h"
#include "drawing/annotations/TsFwCtrline.h"
#include "part/TsFwPart.h"

#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsme/DbRef.h>

namespace FwDrawing {
namespace {
// The function-local static is built at first use, so an observer can be set during static
// initialisation too. An empty function means that nobody is listening.
OccurrenceObserver& observer()
{
    static OccurrenceObserver o;
    return o;
}
} // namespace

void setOccurrenceObserver(OccurrenceObserver o) { observer() = std::move(o); }

int annotatePartOccurrence(const TsFwPart& part, TsKdDwgView& view, std::vector<TsDbObjectId> path,
                           const TsGeMatrix3d& matrix)
{
    setTapHolePropSet();
    // A part without a body is passed over.
    if (!part.isMaterialized())
        return 0;
    // The path is taken by value, so this id is added to a private copy and the caller's path
    // stays fit for the next entity of the same block.
    path.push_back(part.objectId());
    if (observer())
        observer()(path, matrix);
    outcome result;
    FwAcisUtil::FwKernelBulletin bulletin(result, 1);
    updateThreadAnnotations(view, matrix, path);
    return 0;
}

int annotateBlockReference(const TsDbBlockReference& reference, const TsGeMatrix3d& matrix, TsKdDwgView& view,
                           std::vector<TsDbObjectId> path)
{
    // The reference's own transform is applied first and the outer placement second. For a block
    // nested in another, the matrix becomes outer * inner, which takes the innermost coordinates
    // straight to those of the top level.
    const TsGeMatrix3d m = matrix * reference.blockTransform();
    path.push_back(reference.objectId());
    DbRef<TsDbBlockTableRecord> record(reference.blockTableRecord(), TsDb::kForRead);
    if (!record.isOpen())
        return 0;
    BlockRecordIterator it(record.get());
    if (it.status() != Tsrn::eOk)
        return 0;
    int result = 0;
    // Erased or unopenable entities are passed over without ending the loop; a nonzero result does
    // end it and is handed up through the nested calls.
    for (TsDbBlockTableRecordIterator* i = it.iterator(); !i->done() && result == 0; i->step()) {
        DbRef<TsDbEntity> e(i->objectId(), TsDb::kForRead);
        if (!e.isOpen() || e->isErased())
            continue;
        // A part directly in this block gets the path [reference, part] when the walk began at
        // this reference. Nested references are entered only while visible, so an invisible one
        // hides all the parts below it.
        if (const auto* part = TsFwPart::cast(e.get()))
            result = annotatePartOccurrence(*part, view, path, m);
        else if (const auto* ref = TsDbBlockReference::cast(e.get()); ref && ref->visibility() == TsDb::kVisible)
            result = annotateBlockReference(*ref, m, view, path);
    }
    return result;
}

Tsrn::ErrorStatus updateViewAnnotations(const TsDbObjectId& object, TsKdDwgView& view, int flags)
{
    if (object.isNull())
        return Tsrn::eInvalidInput;
    {
        DbRef<TsDbEntity> o(object, TsDb::kForRead);
        if (!o.isOpen() || (TsDbBody::cast(o.get()) == nullptr && TsDb3dSolid::cast(o.get()) == nullptr))
            return Tsrn::eInvalidInput;
    }
    // This comes before the flags are looked at, so annotations such a view already has are
    // neither refreshed nor erased.
    if (view.noAnnotation() || TsKdIsoView::cast(&view) != nullptr)
        return Tsrn::eOk;
    // Automatic centre lines (flag 2): made for the view's feature kinds, or all of
    // the view's centre lines erased when it shows none.
    if ((flags & 2) != 0) {
        if (view.automaticCenterLines()) {
            createViewCenterLines(view, TsKdClDflts::forView(&view).getAutoClFeatTypes());
        } else {
            for (const TsDbObjectId& id : tskdGetAllAnnotations(view.objectId(), TsFwCtrline::desc())) {
                DbRef<TsDbObject> cl(id, TsDb::kForWrite);
                if (cl.isOpen())
                    cl->erase();
            }
        }
    }
    // Threads (flag 1): all of the view's thread annotations erased when it shows none.
    if ((flags & 1) == 0)
        return Tsrn::eOk;
    // With threads switched off the function returns before the registry is touched, so no pass
    // has to be finished on this path.
    if (!view.threadDisplay()) {
        for (const TsDbObjectId& id : tskdGetAllAnnotations(view.objectId(), TsFwTapHoleDisp::desc())) {
            DbRef<TsDbObject> a(id, TsDb::kForWrite);
            if (a.isOpen())
                a->erase();
        }
        return Tsrn::eOk;
    }
    // From here on both ways out call finishThreadPass, and a new early return must do the same to
    // keep the pair matched.
    resetThreadRegistry(view);
    bool scanned = false;
    {
        outcome result;
        FwAcisUtil::FwKernelBulletin bulletin(result, 1);
        scanned = collectViewThreads(view);
    }
    // A scan that reports false skips the walk but still ends the pass, and the update counts as
    // successful.
    if (!scanned) {
        finishThreadPass();
        return Tsrn::eOk;
    }
    // The walk over the base view's source objects.
    std::vector<TsDbObjectId> sources;
    {
        const TsDbObjectId baseId = view.baseView();
        // A view that is its own base supplies its viewed object directly; otherwise the base view
        // is opened for it. If that fails, the list stays empty and the walk does nothing.
        if (baseId == view.objectId()) {
            sources.push_back(view.viewedObject());
        } else {
            DbRef<TsKdDwgView> base(baseId, TsDb::kForRead);
            if (base.isOpen())
                sources.push_back(base->viewedObject());
        }
    }
    for (const TsDbObjectId& id : sources) {
        DbRef<TsDbEntity> e(id, TsDb::kForRead);
        if (!e.isOpen())
            continue;
        int result = 0;
        // The walk starts at the top level, hence the empty path and the identity matrix.
        if (const auto* part = TsFwPart::cast(e.get()))
            result = annotatePartOccurrence(*part, view, {}, TsGeMatrix3d());
        else if (const auto* ref = TsDbBlockReference::cast(e.get()))
            result = annotateBlockReference(*ref, TsGeMatrix3d(), view, {});
        if (result != 0)
            break;
    }
    finishThreadPass();
    return Tsrn::eOk;
}
} // namespace FwDrawing
