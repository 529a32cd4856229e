/*
 * Finds the work feature behind a pick by way of the display entity that was hit. The public
 * functions differ just in the feature class, display class and kind they hand to pickOfKind,
 * which walks the records in order and stops at the first that passes its tests. The result is the
 * feature with the part instance it was seen in. When no record passes, the caller's feature and
 * instance stay as they were.
 */
#include "feature/work/FwDatumPick.h"

#include "feature/src/FwCurrentDoc.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumDisplay.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "feature/work/TsFwDatumSystemDisplay.h"
#include "feature/work/TsFwWorkPointDisplay.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

namespace {

// A null object gives null, so callers can pass on a failed lookup without a test of their own.
const TsFwFeatureDisplay* ofClass(const TsDbObject* object, const TsRxClass* displayClass)
{
    return object != nullptr && object->isA()->isDerivedFrom(displayClass) ? TsFwFeatureDisplay::cast(object)
                                                                              : nullptr;
}

// The display entity of the class a record hit: the record's entity, or the
// entity hit inside the picked block reference when it lies in the working drawing.
const TsFwFeatureDisplay* displayOf(const TsFwPickInfo& record, const TsRxClass* displayClass, bool& nested)
{
    nested = false;
    // The record's own entity wins; the nested one is looked at when this is not a display of the
    // class.
    if (const TsFwFeatureDisplay* d = ofClass(tsmePeekObject(record.entity), displayClass))
        return d;
    if (record.subEntity.isNull())
        return nullptr;
    const TsFwFeatureDisplay* d = ofClass(tsmePeekObject(record.subEntity), displayClass);
    // A display in another database does not count, even when its class fits.
    if (d == nullptr || d->database() != TsMeService::currentDoc().workingDatabase())
        return nullptr;
    nested = true;
    return d;
}

// Which displays a pick of work features looks at: work features' own
// (coordinate systems apart, or only those), or every display of one class.
enum class Displays { kDatum, kDatumSystem, kOfClass };

Fw::Status pickOfKind(const TsFwPickList& picks, const TsRxClass* featureClass, Displays kind,
                      const TsRxClass* displayClass, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                      int activeOnly)
{
    // Both datum kinds search through the common display base, whatever class was passed; kOfClass
    // alone uses the caller's.
    if (kind != Displays::kOfClass)
        displayClass = TsFwDatumDisplay::desc();
    // A class looked up by name may be unregistered and come in null; it must not reach
    // isDerivedFrom.
    if (displayClass == nullptr)
        return Fw::eGenericError;
    for (const TsFwPickInfo& record : picks.records) {
        bool nested = false;
        const TsFwFeatureDisplay* display = displayOf(record, displayClass, nested);
        if (display == nullptr)
            continue;
        const bool system = TsFwDatumSystemDisplay::cast(display) != nullptr;
        // TsFwDatumDisplay covers coordinate systems too, so the cast tells them apart. A picked
        // system is skipped for kDatum and an ordinary work plane for kDatumSystem; kOfClass
        // passes either way.
        if ((kind == Displays::kDatum && system) || (kind == Displays::kDatumSystem && !system))
            continue;
        const TsDbObject* f = tsmePeekObject(display->feature().id());
        const TsFwFeature* work = TsFwFeature::cast(f);
        // A null featureClass accepts every feature class, leaving the choice to the display test
        // above.
        if (work == nullptr || (featureClass != nullptr && !f->isA()->isDerivedFrom(featureClass)))
            continue;
        TsFwPartInstance found(DbRef<TsFwPart>(work->part().id()));
        if (nested) {
            // The picked path is kept for a nested hit, with its first id replaced by the part's,
            // so that the instance names the part as seen through that reference.
            std::vector<TsDbObjectId> path = record.path;
            path.front() = work->part().id();
            found = TsFwPartInstance(DbRef<TsFwPart>(work->part().id()), path);
        }
        // The search goes on after a mismatch, so a later record in the active instance can still
        // answer.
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
    return pickOfKind(picks, TsFwDatumPlane::desc(), Displays::kDatum, nullptr, feature, instance, activeOnly);
}

Fw::Status getDatumAxisFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                int activeOnly)
{
    return pickOfKind(picks, TsFwDatumAxis::desc(), Displays::kDatum, nullptr, feature, instance, activeOnly);
}

Fw::Status getDatumPointFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly)
{
    return pickOfKind(picks, TsFwDatumPoint::desc(), Displays::kDatum, nullptr, feature, instance, activeOnly);
}

Fw::Status getDatumSystemFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                  int activeOnly)
{
    return pickOfKind(picks, nullptr, Displays::kDatumSystem, nullptr, feature, instance, activeOnly);
}

Fw::Status getWorkPointFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                int activeOnly)
{
    return pickOfKind(picks, nullptr, Displays::kOfClass, TsFwWorkPointDisplay::desc(), feature, instance,
                      activeOnly);
}

Fw::Status getPath3dFeatFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly)
{
    // Looked up by name at each call, so the class is found as soon as it has been registered.
    return pickOfKind(picks, nullptr, Displays::kOfClass, tsrxClassByName("TsFwPath3dDisplay"), feature, instance,
                      activeOnly);
}
