/*
 * Resolves the picked id to its outermost holding feature, finds one of that feature's faces among
 * those given, and lets the feature draw its own highlight.
 */
#include "feature/TsFwPickOwnerFeature.h"

#include "feature/FwFeatureListUtil.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>

FACE* TsFwPickOwnerFeature::getSelectedFace(const ENTITY_LIST& faces)
{
    ENTITY_LIST related;
    FwFeatureListUtil::relatedFaces(pickedFeature(), related);
    // A feature named under an input finds its faces by the picked id alone.
    getFacesOfFeatureId(pickedId(), related);
    // The order of `faces` decides which match is returned.
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i] != nullptr && related.lookup(faces[i]) >= 0)
            return static_cast<FACE*>(faces[i]);
    return nullptr;
}

void TsFwPickOwnerFeature::highlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const
{
    DbRef<TsFwFeature> owner(FwFeaturePick::owningFeature(id).id(), TsDb::kForRead);
    // The feature works on a local copy, as the caller's instance is const; a feature that does
    // not open is passed over silently.
    TsFwPartInstance where = instance;
    if (owner.isOpen())
        owner->highlight(where);
}

void TsFwPickOwnerFeature::unhighlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const
{
    DbRef<TsFwFeature> owner(FwFeaturePick::owningFeature(id).id(), TsDb::kForRead);
    TsFwPartInstance where = instance;
    if (owner.isOpen())
        owner->unhighlight(where);
}
