/*
 * Settles which feature a pick on one or more faces means when several features have left their
 * ids on those faces. The ids are gathered from the faces, narrowed to features that hold the
 * picked entities, filtered by class and counted, so that an id found on more faces ranks higher.
 * The picker then folds the members of one array or pattern into a single candidate, takes a sole
 * survivor at once, and otherwise lets the user step through the rest, highest count first. The
 * candidate list is a set of parallel vectors, so any step that adds or reorders must treat ids,
 * counts, labels and levels alike.
 */
#include "feature/TsFwPickFeatureNonhierarchical.h"

#include "app/msgfile/MessageFile.h"
#include "feature/FwFeatureListUtil.h"
#include "part/TsFwPart.h"
#include "select/FwHighlight.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <qit/CI_Util.h>
#include <qit/CToolTip.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsEdInput.h>

#include <set>

namespace FwFeaturePick {

// False also when the object does not open or the class name is not registered, so a caller cannot
// tell those cases from a plain mismatch.
bool isOfClass(const DbRef__TsFwFeature& feature, const char* className)
{
    const TsDbObject* object = tsmePeekObject(feature.id());
    const TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isA() != nullptr && object->isA()->isDerivedFrom(cls);
}

// An object that cannot be examined counts as a combine, so a walk up the parents stops at it
// instead of passing over it.
bool isCombine(const DbRef__TsFwFeature& feature)
{
    // An erased object does not open: its class cannot be asked.
    const TsDbObject* object = tsmePeekObject(feature.id());
    if (object == nullptr || object->isErased() || object->isA() == nullptr)
        return true;
    return isOfClass(feature, "TsFwParametricBoolean");
}

bool isContainer(const DbRef__TsFwFeature& feature)
{
    for (const char* cls : {"TsFwFeatureArray", "TsFwHollowFeat", "TsFwPatternFeat", "TsFwCompositeFeat"})
        if (isOfClass(feature, cls))
            return true;
    return false;
}

// Walks from the given link, itself included, to the first combine or container; null when the
// chain ends without one.
const TsFwParentFeatureId* holdingLink(const TsFwParentFeatureId* from)
{
    while (from != nullptr && !isCombine(from->feature()) && !isContainer(from->feature()))
        from = from->next();
    return from;
}

// With parents fillet, array, combine the answer is the array, since the nearest holder wins.
// Without a holder the leaf feature stands for itself.
DbRef__TsFwFeature owningFeature(const TsFwFeatureId& id)
{
    const TsFwParentFeatureId* link = holdingLink(id.parentFeatures().start());
    return link != nullptr ? link->feature() : id.leafFeature();
}

std::string featureName(const DbRef__TsFwFeature& feature)
{
    const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(feature.id()));
    return f != nullptr ? f->name() : std::string();
}

// Adds to what is already in the list, so it can be called again with another level: an id met
// before gains count but keeps its first label and level.
void collect(const TsFwPickFeature& picker, const ENTITY_LIST& picked, const ENTITY_LIST& faces, FeatureOf featureOf,
             long level, Candidates& out)
{
    for (int fi = 0; fi < faces.count(); ++fi) {
        auto* face = dynamic_cast<FACE*>(faces[fi]);
        if (face == nullptr)
            continue;
        TsFwFeatureIdTsMeValArray found;
        collectEntityFeatureIds(face->geometry(), found);
        std::vector<TsFwFeatureId> ids;
        for (int i = 0; i < found.length(); ++i)
            ids.push_back(found[i]);
        // Without picked entities every id of the face stays in play. With them, an id stays only
        // if its feature contains one; ids that give no feature pass here and are dropped in the
        // counting loop.
        if (picked.iteration_count() > 0) {
            TsFwFeatureTsMeDbRefSet features;
            for (const TsFwFeatureId& id : ids) {
                const DbRef__TsFwFeature f = featureOf(picker, id, level);
                if (!f.isNull())
                    features.add(f.id());
            }
            if (!features.isEmpty()) {
                TsFwFeatureTsMeDbRefSet kept;
                selectFeaturesContainingEdgeorFace(picked, features, kept);
                std::vector<TsFwFeatureId> remaining;
                for (const TsFwFeatureId& id : ids) {
                    const DbRef__TsFwFeature f = featureOf(picker, id, level);
                    if (f.isNull() || kept.contains(f.id()))
                        remaining.push_back(id);
                }
                ids.swap(remaining);
            }
        }
        // A face that points to one id alone is stronger evidence and counts double. If one face
        // carries A and B and another only A, A gets 1 + 2 = 3 and B gets 1. The size is taken
        // before the class filter, so an id rejected below still rules out the bonus.
        const int bonus = ids.size() == 1 ? 1 : 0;
        for (const TsFwFeatureId& id : ids) {
            const DbRef__TsFwFeature f = featureOf(picker, id, level);
            if (f.isNull() || !picker.passesFilters(f))
                continue;
            // Linear search by id equality; k equal to the size means the id is new.
            std::size_t k = 0;
            while (k < out.ids.size() && !(out.ids[k] == id))
                ++k;
            if (k == out.ids.size()) {
                out.ids.push_back(id);
                out.counts.push_back(0);
                out.labels.push_back(featureName(f));
                out.levels.push_back(level);
            }
            out.counts[k] += 1 + bonus;
        }
    }
}

// Sorts indices rather than the vectors, then rebuilds all four in that order. Equal counts keep
// the order in which they were met: counts 1, 3, 3 give the index order 1, 2, 0.
void orderByCount(Candidates& c)
{
    std::vector<std::size_t> order(c.ids.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c.counts[a] > c.counts[b]; });
    Candidates sorted;
    for (std::size_t i : order) {
        sorted.ids.push_back(c.ids[i]);
        sorted.counts.push_back(c.counts[i]);
        sorted.labels.push_back(c.labels[i]);
        sorted.levels.push_back(c.levels[i]);
    }
    c = std::move(sorted);
}

// Cycles through the candidates until one is accepted or the user cancels. Returns an index into
// the list as passed, or -1 for an empty list or a cancel.
int walkImpl(const Candidates& c, const TsGePoint3d& pickPoint, void (*highlight)(void*, int, int), void* context)
{
    if (c.ids.empty())
        return -1;
    const double anchor[3] = {pickPoint.x, pickPoint.y, pickPoint.z};
    CToolTip tip(anchor, 1, nullptr, false);
    CI_Cursor cursor(3);
    for (std::size_t i = 0;; i = (i + 1) % c.ids.size()) {
        highlight(context, static_cast<int>(i), 1);
        tip.show(c.labels[i].c_str());
        const CI_Util::Answer a = CI_Util::labelAcceptPrompt(c.labels[i].c_str(), messageOrDefault("Enter an option", 69, 63),
                                                             messageOrDefault("Next", 69, 62));
        // Switched off before the answer is looked at, so that no way out of the loop leaves a
        // candidate lit.
        highlight(context, static_cast<int>(i), 0);
        if (a == CI_Util::kCancelled)
            return -1;
        if (a == CI_Util::kAccepted)
            return static_cast<int>(i);
    }
}

void highlightId(const TsFwFeatureId& id, const TsFwPartInstance& instance, int on)
{
    ENTITY_LIST edges, faces;
    // An id without a leaf is described by its parent chain alone, so the edges and faces are
    // looked up through that.
    if (id.leafFeature().isNull()) {
        getFeatureEdges(id.parentFeatures(), edges);
        getFeatureFaces(id.parentFeatures(), faces);
    } else {
        getFeatureEdges(id, edges);
        getFeatureFaces(id, faces);
    }
    const TsFwFeature* owner = TsFwFeature::cast(tsmePeekObject(id.ownerFeature().id()));
    if (owner == nullptr)
        return;
    // The owner may belong to another part than the one picked in; the highlight then needs an
    // instance of the owner's own part.
    TsFwPartInstance where = instance;
    if (owner->part().id() != instance.part().id())
        where = TsFwPartInstance(DbRef<TsFwPart>(owner->part().id()));
    FwSelect::highlightSubEnts(edges, where, on);
    FwSelect::highlightSubEnts(faces, where, on);
}

} // namespace FwFeaturePick

namespace {
// The downcast holds because toggleFeatures passes this function together with its own object. The
// level plays no part here.
DbRef__TsFwFeature featureOfNonhierarchical(const TsFwPickFeature& picker, const TsFwFeatureId& id, long)
{
    return static_cast<const TsFwPickFeatureNonhierarchical&>(picker).getFeature(id);
}

} // namespace

Fw::Status TsFwPickFeatureNonhierarchical::toggleFeatures(const ENTITY_LIST& picked, const ENTITY_LIST& faces,
                                                          const TsFwPartInstance& instance,
                                                          const TsGePoint3d& pickPoint)
{
    tsedInitGet(0, nullptr);
    if (faces.iteration_count() == 0)
        return Fw::eGenericError;
    FwFeaturePick::Candidates c;
    FwFeaturePick::collect(*this, picked, faces, &featureOfNonhierarchical, 0, c);
    if (c.ids.empty())
        return Fw::eBadInput;
    // One candidate per feature array or pattern: the first one met.
    std::set<std::string> seen;
    FwFeaturePick::Candidates collapsed;
    // Folding is keyed by the owner's name, and the first member keeps its own count: members with
    // counts 2 and 1 leave one candidate with 2, not 3.
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
        const DbRef__TsFwFeature owner = FwFeaturePick::owningFeature(c.ids[i]);
        if (FwFeaturePick::isOfClass(owner, "TsFwFeatureArray") || FwFeaturePick::isOfClass(owner, "TsFwPatternFeat")) {
            if (!seen.insert(FwFeaturePick::featureName(owner)).second)
                continue;
        }
        collapsed.ids.push_back(c.ids[i]);
        collapsed.counts.push_back(c.counts[i]);
        // A member of a container is shown under the container's name; one held by a combine, or
        // by nothing, under its leaf's.
        collapsed.labels.push_back(FwFeaturePick::isContainer(owner)
                                       ? FwFeaturePick::featureName(owner)
                                       : FwFeaturePick::featureName(c.ids[i].leafFeature()));
        collapsed.levels.push_back(0);
    }
    if (collapsed.ids.size() == 1) {
        setPicked(collapsed.ids[0], instance);
        return Fw::eOk;
    }
    // Must come before the walk, because the chosen index refers to the sorted list.
    FwFeaturePick::orderByCount(collapsed);
    const int chosen = FwFeaturePick::walk(collapsed, pickPoint, [&](int i, int on) {
        if (on != 0)
            highlight(collapsed.ids[static_cast<std::size_t>(i)], instance);
        else
            unhighlight(collapsed.ids[static_cast<std::size_t>(i)], instance);
    });
    // A cancel returns before setPicked, so this call leaves the earlier picked id as it was.
    if (chosen < 0)
        return Fw::eCancelled;
    setPicked(collapsed.ids[static_cast<std::size_t>(chosen)], instance);
    return Fw::eOk;
}
