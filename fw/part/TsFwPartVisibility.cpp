// Showing and hiding a part's work features.
#include "part/TsFwPart.h"

#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsme/TsMeDGrNode.h>

#include <memory>

namespace {

bool onFrozenLayer(const DbRef<TsFwFeatureDisplay>& display)
{
    DbRef<TsFwFeatureDisplay> d(display.id(), TsDb::kForRead);
    if (!d.isOpen())
        return false;
    const TsDbObjectId layerId = d->layerId();
    d.release();
    TsDbLayerTableRecord* layer = nullptr;
    if (tsdbOpenObject(layer, layerId, TsDb::kForRead) != Tsrn::eOk)
        return false;
    const bool frozen = layer->isFrozen();
    layer->close();
    return frozen;
}

// Shows or hides every work feature of the class in the part's features: on
// show, only those with a display entity, and `frozen` is the answer when one
// of them lies on a frozen layer; on hide every one. `userCreatedOnly` leaves
// out work features another feature made.
template <class Kind>
Fw::Status setDatumVisibility(const TsFwFeatureTsMeDbRefArray features, TsDb::Visibility visibility,
                              Fw::Status frozen, bool userCreatedOnly)
{
    Fw::Status result = Fw::eOk;
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwFeature> f(features[i].id(), TsDb::kForWrite);
        Kind* datum = f.isOpen() ? Kind::cast(f.get()) : nullptr;
        if (datum == nullptr || (userCreatedOnly && datum->isUserCreated() == 0))
            continue;
        if (visibility == TsDb::kInvisible) {
            datum->makeInvisible();
            continue;
        }
        if (datum->datumDisplay().isNull())
            continue;
        if (frozen != Fw::eOk && onFrozenLayer(datum->datumDisplay()))
            result = frozen;
        datum->makeVisible();
    }
    return result;
}

} // namespace

Fw::Status TsFwPart::setWorkPointVisibility(TsDb::Visibility visibility)
{
    assertWriteEnabled();
    // Work points another feature placed keep their visibility; a work point
    // that lies on a frozen layer is not reported.
    return setDatumVisibility<TsFwDatumPoint>(mFeatures, visibility, Fw::eOk, true);
}

Fw::Status TsFwPart::setWorkAxisVisibility(TsDb::Visibility visibility)
{
    assertWriteEnabled();
    return setDatumVisibility<TsFwDatumAxis>(mFeatures, visibility, Fw::eWorkAxesFrozen, false);
}

Fw::Status TsFwPart::setWorkPlaneVisibility(TsDb::Visibility visibility)
{
    assertWriteEnabled();
    return setDatumVisibility<TsFwDatumPlane>(mFeatures, visibility, Fw::eWorkPlanesFrozen, false);
}

Fw::Status TsFwPart::updateFeatureDisplays() const
{
    DbRef<TsDbBlockTableRecord> block(ownerId(), TsDb::kForRead);
    std::unique_ptr<TsDbBlockTableRecordIterator> it(block.isOpen() ? block->newIterator() : nullptr);
    if (it == nullptr)
        return Fw::eGenericError;
    for (; !it->done(); it->step()) {
        if (TsFwFeatureDisplay::cast(tsmePeekObject(it->objectId())) == nullptr)
            continue;
        // Opened for write and closed: the host draws it again.
        DbRef<TsFwFeatureDisplay> display(it->objectId(), TsDb::kForWrite);
        if (display.isOpen())
            display->refresh();
    }
    return Fw::eOk;
}

void TsFwPart::getVisibleDatumFeatures(DbRefTsMeValSet<TsFwFeature>& out) const
{
    assertReadEnabled();
    for (int i = 0; i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature feature(mFeatures[i].id(), TsDb::kForRead);
        if (!feature.isOpen())
            continue;
        const auto* datum = TsFwDatumFeat::cast(feature.get());
        const bool shown = datum != nullptr ? datum->isVisible() != 0
                                            : displayShownQuery != nullptr && displayShownQuery(feature.get());
        if (shown)
            out.add(mFeatures[i].id());
    }
}
