// The queries that walk the dependency graph or the part's combines rather than
// a single body: user-created features before and after a node, and the
// highlighting of everything a feature made.
#include "feature/FwFeatureIdQueries.h"

#include "feature/FwCombineQueries.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwParentFeatureId.h"

#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwHighlight.h"

#include <gkr/api.h>

#include <memory>
#include <unordered_set>

namespace {

bool isUserCreatedFeature(const TsDbObjectId& id, bool& isFeature)
{
    const auto* f = TsFwFeature::cast(tsmePeekObject(id));
    isFeature = f != nullptr;
    return f != nullptr && f->isUserCreated() != 0;
}

int noTypedEdges(const DbRef<TsMeDGrEdgeNode>&) { return 0; }

// 1 when the class is one of the named ones or derives from one, -1 when it
// cannot be told, else 0.
int kindOfAny(const DbRef__TsFwFeature& f, std::initializer_list<const char*> classes)
{
    for (const char* cls : classes) {
        const int k = FwFeatureIds::featureIsKindOf(f, cls);
        if (k != 0)
            return k;
    }
    return 0;
}

} // namespace

void getSuccessorUserCreatedFeatures(const DbRef__TsFwFeature& feature, TsFwFeatureTsMeDbRefSet& out)
{
    const auto* node = TsFwFeature::cast(tsmePeekObject(feature.id()));
    const auto* mgr = node != nullptr ? TsFwDepMgr::cast(tsmePeekObject(node->depMgrId())) : nullptr;
    if (mgr == nullptr)
        return;
    TsMeDGrNodeTsMeDbRefArray seeds, affected;
    seeds.append(feature.id());
    if (mgr->findAffectedNodes(seeds, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes) !=
        TsMe::eOk)
        return;
    for (int i = 0; i < affected.length(); ++i) {
        bool isFeature = false;
        if (affected[i].id() != feature.id() && isUserCreatedFeature(affected[i].id(), isFeature))
            out.add(affected[i].id());
    }
}

void getImmediatePredecessorUserCreatedFeatures(const DbRef<TsMeDGrNode>& node, TsFwFeatureTsMeDbRefSet& out)
{
    // Breadth first through what the user did not make, each node once.
    std::vector<TsDbObjectId> pending{node.id()};
    std::unordered_set<TsDbObjectId> seen{node.id()};
    for (std::size_t k = 0; k < pending.size(); ++k) {
        const TsMeDGrNode* n = tsmePeekNode(pending[k]);
        if (n == nullptr)
            continue;
        TsMeDGrNodeTsMeDbRefArray preds;
        n->getPredecessors(&noTypedEdges, preds);
        for (int i = 0; i < preds.length(); ++i) {
            bool isFeature = false;
            if (isUserCreatedFeature(preds[i].id(), isFeature))
                out.add(preds[i].id());
            else if (seen.insert(preds[i].id()).second)
                pending.push_back(preds[i].id());
        }
    }
}

int highlightFeatureGeometry(const DbRef__TsFwFeature& feature, const TsFwPartInstance& instance,
                             TsFwParentFeatureIdList& parents, int highlight)
{
    TsFwFeatureTsMeDbRefArray features;
    {
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (!part.isOpen() || part->isErased())
            return 0;
        features = part->getAllFeatures();
    }
    if (!features.contains(feature.id())) {
        // The feature may live in the tool part of one of the part's combines.
        int total = 0;
        for (int i = 0; i < features.length(); ++i) {
            if (kindOfAny(features[i], {"TsFwParametricBoolean"}) == 0)
                continue;
            TsFwPartInstance tool;
            if (!FwCombineQueries::toolBodyInst(features[i].id(), tool))
                continue;
            parents.push(TsFwParentFeatureId(features[i]));
            total += highlightFeatureGeometry(feature, tool, parents, highlight);
            delete parents.pop();
        }
        return total;
    }
    // How the feature names what it made: a chain link for features made of
    // others (all instances of an array at once), else the feature as leaf.
    bool linked = true;
    if (kindOfAny(feature, {"TsFwHollowFeat", "TsFwParametricBoolean", "TsFwCompositeFeat"}) != 0)
        parents.push(TsFwParentFeatureId(feature));
    else if (kindOfAny(feature, {"TsFwFeatureArray", "TsFwPatternFeat"}) == 1)
        parents.push(TsFwArrayParentFeatureId(feature, 0));
    else
        linked = false;
    ENTITY_LIST entities;
    if (linked) {
        getFeatureEdges(parents, entities);
        getFeatureFaces(parents, entities);
    } else {
        const TsFwFeatureId id(parents, feature, -1);
        getFeatureEdges(id, entities);
        getFeatureFaces(id, entities);
    }
    FwSelect::highlightSubEnts(entities, instance, highlight);
    if (linked)
        delete parents.pop();
    return 1;
}
