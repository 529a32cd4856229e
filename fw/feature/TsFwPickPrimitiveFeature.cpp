/*
 * Reduces a picked id to the first feature inside its combines and answers every question about
 * the pick from that. primitiveLink makes the choice, and the feature, the cut id, the face search
 * and the highlights all follow from it. Only calcTransform walks the links by itself, since it
 * needs the combine around the feature.
 */
#include "feature/TsFwPickPrimitiveFeature.h"

#include "feature/FwCombineQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/src/FwCurrentDoc.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>

namespace {
// The cast is unchecked, so `of` must hold faces only; the first match in the order of `faces`
// wins.
FACE* firstFaceIn(const ENTITY_LIST& faces, const ENTITY_LIST& of)
{
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i] != nullptr && of.lookup(faces[i]) >= 0)
            return static_cast<FACE*>(faces[i]);
    return nullptr;
}

// The first link that holds features and is no combine, null for the leaf: the
// leading combines and the inputs a feature was named under (the edge of a
// chamfer, the work point of a hole) are passed over.
const TsFwParentFeatureId* primitiveLink(const TsFwFeatureId& id)
{
    const TsFwParentFeatureId* link = FwFeaturePick::holdingLink(id.parentFeatures().start());
    // The input links are skipped again after each combine. Combine A, input E, combine B, array P
    // gives P; combine A, input E and a leaf gives null.
    while (link != nullptr && FwFeaturePick::isCombine(link->feature()))
        link = FwFeaturePick::holdingLink(link->next());
    return link;
}
} // namespace

DbRef__TsFwFeature TsFwPickPrimitiveFeature::primitiveFeature(const TsFwFeatureId& id)
{
    const TsFwParentFeatureId* link = primitiveLink(id);
    return link != nullptr ? link->feature() : id.leafFeature();
}

TsFwFeatureId TsFwPickPrimitiveFeature::primitiveFeatureId(const TsFwFeatureId& id)
{
    const TsFwParentFeatureId* at = primitiveLink(id);
    TsFwFeatureId out;
    TsFwParentFeatureIdList links;
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link != nullptr; link = link->next()) {
        links.push(*link);
        // A null `at` never matches a link here, so the loop then runs through all links and the
        // leaf is added below.
        if (link == at) {
            out.parentFeatures(links);
            return out;
        }
    }
    out.parentFeatures(links);
    out.leafFeature(id.leafFeature());
    return out;
}

TsGeMatrix3d TsFwPickPrimitiveFeature::calcTransform(const TsFwFeatureId& id)
{
    const TsFwParentFeatureId* last = nullptr;
    // Stops at the first link that is no combine. For combines A and B around a hole `last` is B,
    // and B's offset is the one returned.
    for (TsFwParentFeatureId* link = id.parentFeatures().start();
         link != nullptr && FwFeaturePick::isCombine(link->feature()); link = link->next())
        last = link;
    TsGeMatrix3d m;
    if (last != nullptr) {
        FwCombineQueries::offsetTransform(last->feature().id(), m);
        return m;
    }
    FwCurrentDoc::activePartInstance().transform(m, 1);
    return m;
}

FACE* TsFwPickPrimitiveFeature::getSelectedFace(const ENTITY_LIST& faces)
{
    const TsFwFeatureId id = primitiveFeatureId(pickedId());
    ENTITY_LIST of;
    if (id.leafFeature().isNull())
        getFeatureFaces(id.parentFeatures(), of);
    else
        getFeatureFaces(id, of);
    return firstFaceIn(faces, of);
}

void TsFwPickPrimitiveFeature::highlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const
{
    TsFwFeatureId every = primitiveFeatureId(id);
    // The array instance is zeroed on the reduced copy, so the caller's id keeps its own number.
    // unhighlight has to do the same to address the same faces.
    every.setArrayInstance(0);
    FwFeaturePick::highlightId(every, instance, 1);
}

void TsFwPickPrimitiveFeature::unhighlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const
{
    TsFwFeatureId every = primitiveFeatureId(id);
    every.setArrayInstance(0);
    FwFeaturePick::highlightId(every, instance, 0);
}
