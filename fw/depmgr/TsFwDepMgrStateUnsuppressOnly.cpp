#include "TsFwDepMgrStateUnsuppressOnly.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUnsuppressOnly::TsFwDepMgrStateUnsuppressOnly(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrNodeListState(mgr) {}
TsFwDepMgrStateUnsuppressOnly::~TsFwDepMgrStateUnsuppressOnly() = default;

Fw::Status TsFwDepMgrStateUnsuppressOnly::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateUnsuppressOnly::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    // The first part that rolls back is the only one; one that cannot is
    // passed over.
    for (int i = 0; i < parts.length(); ++i) {
        const DbRef__TsFwDepNode feature = earliestAffectedFeature(parts[i]);
        if (!feature.isNull() && rollbackPart(parts[i], feature) == Fw::eOk)
            return Fw::eOk;
    }
    removeListedFromChanged();
    return Fw::eOk;
}
