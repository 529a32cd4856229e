#pragma once
// Offers every level of a face's ids in turn: the containing combines from the
// outside in, then the feature inside them. The delete command picks with it.
#include "feature/TsFwPickFeature.h"

class TsFwPickNestedFeature : public TsFwPickFeature {
public:
    using TsFwPickFeature::TsFwPickFeature;

    Fw::Status toggleFeatures(const ENTITY_LIST& picked, const ENTITY_LIST& faces, const TsFwPartInstance& instance,
                              const TsGePoint3d& pickPoint) override;
    FACE* getSelectedFace(const ENTITY_LIST& faces) override;
    // The id's feature at a level: null for a null id or one with fewer levels;
    // the leaf for a negative level or one equal to the number of links; else
    // the feature of that link (0 the outermost). A link past the combines that
    // is no combine, array, shell, pattern or composite is passed over: the face
    // is its inner feature's.
    static DbRef__TsFwFeature getFeature(const TsFwFeatureId& id, long level);
    void highlight(const TsFwFeatureId& id, long level, const TsFwPartInstance& instance) const;
    void unhighlight(const TsFwFeatureId& id, long level, const TsFwPartInstance& instance) const;

    DbRef__TsFwFeature pickedFeature() const { return getFeature(pickedId(), mLevel); }
    TsFwFeatureId pickedFeatureId() const { return feature(pickedId(), mLevel); }
    long level() const { return mLevel; }
    // The id cut at a level: links 0 to level without the leaf (to the link the
    // level stands for, passing over links as getFeature does); the id itself at
    // the number of links or when the level stands for the leaf; a null id for a
    // null id, a negative level or one beyond the id's levels.
    static TsFwFeatureId feature(const TsFwFeatureId& id, long level);
    // The number of leading links that are combines (-1 for a null id).
    static long levelsToPrimitiveFeature(const TsFwFeatureId& id);

private:
    long mLevel = -1;
};
