/*
 * Gathers the features of the picked faces level by level into one candidate list and lets the
 * user walk it. toggleFeatures finds the deepest level, collects and orders the candidates of each
 * level through getFeature, then stores the accepted id with its level. pickedFeature and
 * pickedFeatureId read those two together, because the cut to a level is made on demand by
 * feature. levelsToPrimitiveFeature sets the highest level that getFeature and feature accept, so
 * a change to its count moves all three.
 */
#include "feature/TsFwPickNestedFeature.h"

#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwPickFeatureNonhierarchical.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsrn/TsEdInput.h>

namespace {
// Gives getFeature the signature that collect takes as a function pointer. An id without this
// level yields a null feature.
DbRef__TsFwFeature featureAtLevel(const TsFwPickFeature&, const TsFwFeatureId& id, long level)
{
    return TsFwPickNestedFeature::getFeature(id, level);
}

// An id with links but no leaf, such as one cut by feature, is not null.
bool isNullId(const TsFwFeatureId& id)
{
    return id.parentFeatures().nbrParents() == 0 && id.leafFeature().isNull();
}

// The link a level stands for, null for the leaf. Past the leading combines a
// feature can be named under an input that holds nothing (the edge a chamfer
// stands on, the work point of a hole): such a link is no level of its own, the
// level goes on to the next link that holds features, else to the leaf.
const TsFwParentFeatureId* linkAtLevel(const TsFwFeatureId& id, long level)
{
    TsFwParentFeatureId* link = id.parentFeatures().start();
    // A level equal to the number of links runs off the end and leaves null, which stands for the
    // leaf.
    for (long i = 0; i < level && link != nullptr; ++i)
        link = link->next();
    return FwFeaturePick::holdingLink(link);
}
} // namespace

long TsFwPickNestedFeature::levelsToPrimitiveFeature(const TsFwFeatureId& id)
{
    if (isNullId(id))
        return -1;
    long levels = 0;
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link != nullptr; link = link->next()) {
        // Only the leading run counts: combine, combine, array, combine gives 2, so levels 0 to 2
        // are valid and level 2 is the array.
        if (!FwFeaturePick::isCombine(link->feature()))
            break;
        ++levels;
    }
    return levels;
}

DbRef__TsFwFeature TsFwPickNestedFeature::getFeature(const TsFwFeatureId& id, long level)
{
    // A negative level passes this test and gives the leaf below, whereas feature answers it with
    // a null id.
    if (isNullId(id) || levelsToPrimitiveFeature(id) < level)
        return DbRef__TsFwFeature();
    if (level < 0)
        return id.leafFeature();
    const TsFwParentFeatureId* link = linkAtLevel(id, level);
    return link != nullptr ? link->feature() : id.leafFeature();
}

TsFwFeatureId TsFwPickNestedFeature::feature(const TsFwFeatureId& id, long level)
{
    if (isNullId(id) || level < 0 || levelsToPrimitiveFeature(id) < level)
        return TsFwFeatureId();
    const TsFwParentFeatureId* at = linkAtLevel(id, level);
    if (at == nullptr)
        return id;
    TsFwParentFeatureIdList links;
    for (TsFwParentFeatureId* link = id.parentFeatures().start(); link != nullptr; link = link->next()) {
        // Links passed over stay in the cut. With combine A, input E, pattern P and level 1, the
        // link found is P and the cut holds A, E and P.
        links.push(*link);
        if (link == at)
            break;
    }
    TsFwFeatureId cut;
    cut.parentFeatures(links);
    return cut;
}

Fw::Status TsFwPickNestedFeature::toggleFeatures(const ENTITY_LIST& picked, const ENTITY_LIST& faces,
                                                 const TsFwPartInstance& instance, const TsGePoint3d& pickPoint)
{
    tsedInitGet(0, nullptr);
    if (faces.iteration_count() == 0)
        return Fw::eGenericError;
    // Stays at -1 when no face carries a usable id; the level loop then does not run and the
    // result is eBadInput.
    long deepest = -1;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = dynamic_cast<FACE*>(faces[i]);
        if (face == nullptr)
            continue;
        TsFwFeatureIdTsMeValArray ids;
        collectEntityFeatureIds(face->geometry(), ids);
        for (int k = 0; k < ids.length(); ++k)
            deepest = std::max(deepest, levelsToPrimitiveFeature(ids[k]));
    }
    FwFeaturePick::Candidates all;
    // Ordering within each level keeps outer features ahead of inner ones, even when an inner one
    // has the higher count.
    for (long level = 0; level <= deepest; ++level) {
        FwFeaturePick::Candidates c;
        FwFeaturePick::collect(*this, picked, faces, &featureAtLevel, level, c);
        FwFeaturePick::orderByCount(c);
        for (std::size_t k = 0; k < c.ids.size(); ++k) {
            all.ids.push_back(c.ids[k]);
            all.counts.push_back(c.counts[k]);
            all.labels.push_back(c.labels[k]);
            all.levels.push_back(level);
        }
    }
    if (all.ids.empty())
        return Fw::eBadInput;
    std::size_t chosen = 0;
    // A single candidate is taken at once, without a walk or a highlight.
    if (all.ids.size() > 1) {
        const int i = FwFeaturePick::walk(all, pickPoint, [&](int k, int on) {
            const auto at = static_cast<std::size_t>(k);
            if (on != 0)
                highlight(all.ids[at], all.levels[at], instance);
            else
                unhighlight(all.ids[at], all.levels[at], instance);
        });
        if (i < 0)
            return Fw::eCancelled;
        chosen = static_cast<std::size_t>(i);
    }
    // The level and the id change together; a cancelled walk has returned before this and leaves
    // both as they were.
    mLevel = all.levels[chosen];
    setPicked(all.ids[chosen], instance);
    return Fw::eOk;
}

FACE* TsFwPickNestedFeature::getSelectedFace(const ENTITY_LIST& faces)
{
    const TsFwFeatureId id = pickedFeatureId();
    if (isNullId(id))
        return nullptr;
    ENTITY_LIST of;
    // A cut id has no leaf, so its faces are looked up by the links alone.
    if (id.leafFeature().isNull())
        getFeatureFaces(id.parentFeatures(), of);
    else
        getFeatureFaces(id, of);
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i] != nullptr && of.lookup(faces[i]) >= 0)
            return static_cast<FACE*>(faces[i]);
    return nullptr;
}

void TsFwPickNestedFeature::highlight(const TsFwFeatureId& id, long level, const TsFwPartInstance& instance) const
{
    const TsFwFeatureId cut = feature(id, level);
    if (!isNullId(cut))
        FwFeaturePick::highlightId(cut, instance, 1);
}

void TsFwPickNestedFeature::unhighlight(const TsFwFeatureId& id, long level, const TsFwPartInstance& instance) const
{
    // Must cut exactly as highlight does, or other faces than the highlighted ones would be reset.
    const TsFwFeatureId cut = feature(id, level);
    if (!isNullId(cut))
        FwFeaturePick::highlightId(cut, instance, 0);
}
