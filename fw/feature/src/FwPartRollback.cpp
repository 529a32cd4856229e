#include "FwPartRollback.h"

#include "feature/TsFwFeatureId.h"
#include "part/TsFwPart.h"

namespace FwFeatureRollback {

Fw::Status rollPartBackBefore(const DbRef__TsFwFeature& feature, int suppress)
{
    TsDbObjectId partId;
    {
        DbRef__TsFwFeature f(feature.id(), TsDb::kForRead);
        if (!f.isOpen())
            return Fw::eGenericError;
        partId = f->partId();
    }
    DbRef<TsFwPart> part(partId, TsDb::kForWrite);
    return part.isOpen() ? part->rollback(feature, suppress) : Fw::eGenericError;
}

Fw::Status rollPartBackBefore(const TsFwFeatureId& id, int suppress)
{
    return rollPartBackBefore(id.ownerFeature(), suppress);
}

} // namespace FwFeatureRollback
