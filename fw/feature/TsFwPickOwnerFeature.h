#pragma once
// Picks the owner feature of a face: the outermost containing feature, else
// the feature that made the face (past an input it was named under, such as a
// chamfer's edge). The selection subsystem's feature pick uses it.
#include "feature/TsFwPickFeatureNonhierarchical.h"

class TsFwPickOwnerFeature : public TsFwPickFeatureNonhierarchical {
public:
    using TsFwPickFeatureNonhierarchical::TsFwPickFeatureNonhierarchical;

    FACE* getSelectedFace(const ENTITY_LIST& faces) override;
    DbRef__TsFwFeature getFeature(const TsFwFeatureId& id) const override { return FwFeaturePick::owningFeature(id); }
    void highlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const override;
    void unhighlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const override;

    DbRef__TsFwFeature pickedFeature() const { return FwFeaturePick::owningFeature(pickedId()); }
};
