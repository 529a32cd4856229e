#pragma once
// Picks the owner feature of a face: the outermost containing feature, else
// the feature that made the face. The selection subsystem's feature pick uses it.
#include "feature/TsFwPickFeatureNonhierarchical.h"

class TsFwPickOwnerFeature : public TsFwPickFeatureNonhierarchical {
public:
    using TsFwPickFeatureNonhierarchical::TsFwPickFeatureNonhierarchical;

    FACE* getSelectedFace(const ENTITY_LIST& faces) override;
    DbRef__TsFwFeature getFeature(const TsFwFeatureId& id) const override { return id.ownerFeature(); }
    void highlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const override;
    void unhighlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const override;

    DbRef__TsFwFeature pickedFeature() const { return pickedId().ownerFeature(); }
};
