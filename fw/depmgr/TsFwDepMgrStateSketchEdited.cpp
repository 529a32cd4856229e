/*
 * Limits sketch editing to what the edited feature consumes, asking the feature afresh on each
 * call instead of keeping a list.
 */
#include "TsFwDepMgrStateSketchEdited.h"

#include "TsFwDepMgr.h"
#include "feature/TsFwFeature.h"

TsFwDepMgrStateSketchEdited::TsFwDepMgrStateSketchEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateSketchEdited::~TsFwDepMgrStateSketchEdited() = default;

Fw::Status TsFwDepMgrStateSketchEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

int TsFwDepMgrStateSketchEdited::allowableSketch(const TsDbObjectId& sketch) const
{
    DbRef<TsFwFeature> feature(mFeature, TsDb::kForRead);
    // With no feature set, or one that cannot be opened for reading, no sketch is allowed.
    if (!feature.isOpen())
        return 0;
    TsFwFeatureTsMeDbRefArray consumed;
    if (feature->getConsumedSketch(consumed) != Fw::eOk)
        return 0;
    for (int i = 0; i < consumed.length(); ++i)
        if (consumed[i].id() == sketch)
            return 1;
    return 0;
}
