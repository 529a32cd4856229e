#pragma once
// Picks the primitive feature of a face: the first containing feature that is
// not a combine, else the feature that made the face (a hole, not the work
// point it is named under). Sketched-feature picks use it with class lists.
#include "feature/TsFwPickFeatureNonhierarchical.h"

class TsFwPickPrimitiveFeature : public TsFwPickFeatureNonhierarchical {
public:
    using TsFwPickFeatureNonhierarchical::TsFwPickFeatureNonhierarchical;

    FACE* getSelectedFace(const ENTITY_LIST& faces) override;
    TsGeMatrix3d transform() const override { return calcTransform(pickedId()); }
    DbRef__TsFwFeature getFeature(const TsFwFeatureId& id) const override { return primitiveFeature(id); }
    void highlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const override;
    void unhighlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const override;

    TsFwFeatureId pickedFeature() const { return primitiveFeatureId(pickedId()); }
    static DbRef__TsFwFeature primitiveFeature(const TsFwFeatureId& id);
    // The links up to the primitive feature's (no leaf), or every link and the
    // leaf when the leaf is the primitive feature.
    static TsFwFeatureId primitiveFeatureId(const TsFwFeatureId& id);
    // The offset of the innermost leading combine; else the active part instance's.
    static TsGeMatrix3d calcTransform(const TsFwFeatureId& id);
};
