#include "FwPartRollback.h"

#include "feature/FwFeatureIdUtil.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwPart.h"

namespace FwFeatureRollback {

Fw::Status rollPartBackBefore(const DbRef__TsFwFeature& feature, int prune)
{
    TsDbObjectId partId;
    int index = -1;
    if (!TsFwPart::featurePosition(feature.id(), partId, index))
        return Fw::eGenericError;
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen() || part->historyStream() == nullptr)
        return Fw::eGenericError;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = index - 1; i >= 0; --i) {
        DbRef__TsFwFeature f(features[i].id(), TsDb::kForRead);
        if (!f.isOpen() || f->isExcluded() || FwFeatureIds::featureIsKindOf(features[i], "TsFwConstructionFeat") != 1)
            continue;
        TsFwHistoryState* state = f->historyState();
        if (state == nullptr)
            return Fw::eGenericError;
        return part->historyStream()->changeState(state, prune) == 1 ? Fw::eOk : Fw::eGenericError;
    }
    // Nothing builds the body in front of the feature: back to the stream's start.
    return part->historyStream()->changeState(nullptr, prune) == 1 ? Fw::eOk : Fw::eGenericError;
}

} // namespace FwFeatureRollback
