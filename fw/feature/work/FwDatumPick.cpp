#include "feature/work/FwDatumPick.h"

#include "feature/src/FwCurrentDoc.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumDisplay.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "feature/work/TsFwDatumSystemDisplay.h"

#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

namespace {

// The display entity a record hit: the record's entity, or the entity hit
// inside the picked block reference when it lies in the working drawing.
const TsFwDatumDisplay* displayOf(const TsFwPickInfo& record, bool& nested)
{
    nested = false;
    const TsDbObject* top = tsmePeekObject(record.entity);
    if (const TsFwDatumDisplay* d = TsFwDatumDisplay::cast(top))
        return d;
    if (record.subEntity.isNull())
        return nullptr;
    const TsDbObject* hit = tsmePeekObject(record.subEntity);
    const TsFwDatumDisplay* d = TsFwDatumDisplay::cast(hit);
    if (d == nullptr || d->database() != TsMeService::currentDoc().workingDatabase())
        return nullptr;
    nested = true;
    return d;
}

Fw::Status pickOfKind(const TsFwPickList& picks, const TsRxClass* featureClass, bool systemDisplay,
                      DbRef__TsFwFeature& feature, TsFwPartInstance& instance, int activeOnly)
{
    for (const TsFwPickInfo& record : picks.records) {
        bool nested = false;
        const TsFwDatumDisplay* display = displayOf(record, nested);
        if (display == nullptr)
            continue;
        if (systemDisplay ? TsFwDatumSystemDisplay::cast(display) == nullptr
                          : TsFwDatumSystemDisplay::cast(display) != nullptr)
            continue;
        const TsDbObject* f = tsmePeekObject(display->feature().id());
        const TsFwFeature* work = TsFwFeature::cast(f);
        if (work == nullptr || (featureClass != nullptr && !f->isA()->isDerivedFrom(featureClass)))
            continue;
        TsFwPartInstance found(DbRef<TsFwPart>(work->part().id()));
        if (nested) {
            std::vector<TsDbObjectId> path = record.path;
            path.front() = work->part().id();
            found = TsFwPartInstance(DbRef<TsFwPart>(work->part().id()), path);
        }
        if (activeOnly != 0 && found != FwCurrentDoc::activePartInstance())
            continue;
        feature = display->feature();
        instance = found;
        return Fw::eOk;
    }
    return Fw::eGenericError;
}

} // namespace

Fw::Status getDatumPlaneFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly)
{
    return pickOfKind(picks, TsFwDatumPlane::desc(), false, feature, instance, activeOnly);
}

Fw::Status getDatumAxisFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                int activeOnly)
{
    return pickOfKind(picks, TsFwDatumAxis::desc(), false, feature, instance, activeOnly);
}

Fw::Status getDatumPointFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly)
{
    return pickOfKind(picks, TsFwDatumPoint::desc(), false, feature, instance, activeOnly);
}

Fw::Status getDatumSystemFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                  int activeOnly)
{
    return pickOfKind(picks, nullptr, true, feature, instance, activeOnly);
}
