/*
 * Deletes a feature together with the nodes that depend on it and brings the model up to date.
 * Normally a feature is given or picked, widened to a delete set by the dependency manager, the
 * registered hooks and the features' delete groups, and confirmed by the user. If the model
 * already has update failures, the failed nodes form the set instead, with no pick or question.
 * Both routes then queue the set for erasure, update, clear up failures caused by the deletion,
 * and set up base features for touched parts that have none.
 */
#include "app/FwDeleteFeature.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depid/TsFwDepId.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwFeature.h"
#include "feature/work/TsFwDatumFeat.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwFeatureSelect.h"

#include <tsdb/TsRxDictionary.h>
#include <tsme/CommandData.h>
#include <tsme/TsMeDGraph.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

using NodeArray = TsMeDGrNodeTsMeDbRefArray;
constexpr int kMsgModule = 116;
constexpr const char* kCommand = "KVDELFEAT";

std::vector<FwDeleteFeature::Hooks>& hooks()
{
    // The list is created on first use, so addHooks() also works when called during the static
    // initialisation of another source file.
    static std::vector<FwDeleteFeature::Hooks> list;
    return list;
}

bool isOfClass(const TsDbObjectId& id, const char* className)
{
    // The class is looked up by name at run time, and derived classes match too. A missing object
    // or an unregistered class name gives false.
    const TsDbObject* object = tsmePeekObject(id);
    const TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isA() != nullptr && object->isA()->isDerivedFrom(cls);
}

DbRef<TsFwAppl> currentAppl() { return TsFwAppl::getAppl(nullptr); }

// Runs fn on the current drawing's dependency manager opened for write;
// `otherwise` when it does not open.
template <class R, class F>
R withDepMgr(R otherwise, F fn)
{
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(nullptr).id(), TsDb::kForWrite);
    return mgr.isOpen() ? fn(*mgr.get()) : otherwise;
}

void abortCommand() { FwCommandBracket::abort(); }

void printUpdateFailed() { tsutPrintf("%s", messageOrDefault("Update model failed.", kMsgModule, 21)); }

// A manager that does not open counts as no failure here. The command does not get far on that,
// because updateModel() returns an error in the same situation.
bool updateFailed() { return withDepMgr(0, [](TsFwDepMgr& m) { return m.updateFailureExlcudeExternalNodes(); }) != 0; }

Fw::Status updateModel(int report)
{
    return withDepMgr(Fw::eGenericError, [&](TsFwDepMgr& m) { return m.updateModel(1, report, nullptr); });
}

Fw::Status findDeleteAffected(const NodeArray& selection, NodeArray& deleteSet)
{
    return withDepMgr(Fw::eGenericError, [&](TsFwDepMgr& m) {
        return m.findDeleteAffectedNodes(selection, deleteSet, false, true, true, false, true);
    });
}

// Step 10: parametric booleans leave the manager; nodes with external
// dependents are orphaned and stay, the rest are queued for erasure. False
// when the manager refused a node (its model state allows no erasure): the
// caller aborts, so nothing is half deleted and the user hears why.
bool queueErasure(const NodeArray& deleteSet, TsFwPartTsMeDbRefSet& parts, bool removeBooleans)
{
    // This is a separate pass so that the booleans have left the manager before the first node is
    // queued. Those with external dependents are passed over, as the loop below keeps them.
    if (removeBooleans)
        for (int i = 0; i < deleteSet.length(); ++i) {
            const TsDbObjectId id = deleteSet[i].id();
            const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekObject(id));
            if (n != nullptr && !n->hasExternalDependents() && isOfClass(id, "TsFwParametricBoolean"))
                withDepMgr(0, [&](TsFwDepMgr& m) { return m.removeParametricBoolean(DbRef<TsFwFeature>(id)); });
        }
    for (int i = 0; i < deleteSet.length(); ++i) {
        DbRef<TsFwDepNode> n(deleteSet[i].id(), TsDb::kForWrite);
        if (!n.isOpen())
            continue;
        if (n->hasExternalDependents()) {
            n->orphaned();
            continue;
        }
        const DbRef<TsFwPart> part = n->part();
        // Remembers the part of each node about to be queued, once per part, for the base feature
        // step at the end of the command. Orphaned nodes never get here, so they add no part.
        if (!part.isNull() && !parts.contains(part.id()))
            parts.append(part);
        if (n->queueForErase() != Fw::eOk) {
            // The model state is fetched only to tell the user why the deletion was refused.
            const int state = withDepMgr(0, [](TsFwDepMgr& m) { return static_cast<int>(m.modelStateForCommands()); });
            TsFwAppl::echoNotAllowedInCurrentState(kCommand, state);
            return false;
        }
    }
    return true;
}

// Asks with the message that fits what will be deleted; true when confirmed.
bool confirm(bool suppressed, bool highlighted)
{
    // The last prompt also serves when neither flag is set, for instance when a hook's show()
    // asked to skip highlighting and nothing is suppressed.
    const char* prompt = nullptr;
    if (suppressed && highlighted)
        prompt = messageOrDefault("\nHighlighted and suppressed features will be deleted. Continue? No/<Yes>: ",
                                  kMsgModule, 58);
    else if (suppressed)
        prompt = messageOrDefault("\nSuppressed features will be deleted. Continue? [No/Yes] <Yes>: ", kMsgModule, 59);
    else
        prompt = messageOrDefault("\nHighlighted features will be deleted. Continue? [No/Yes] <Yes>: ", kMsgModule, 20);
    tsedInitGet(0, messageOrDefault("Yes No", kMsgModule, 19));
    char answer[133] = {};
    const int rc = tsedGetKword(prompt, answer);
    // A cancel or an error means no. Otherwise only the keyword No declines, so pressing Enter
    // confirms, as the default in the prompt says.
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return false;
    return !(rc == TSRT_NORM && strcasecmp(answer, "No") == 0);
}

// A work feature's hidden display is shown for the question; true when it was.
bool showDatum(const DbRef<TsFwFeature>& feature)
{
    // Returns false for a datum that is already visible, so the caller hides again only what was
    // shown here and leaves the user's own display setting alone.
    DbRef<TsFwDatumFeat> datum(feature.id(), TsDb::kForWrite);
    if (!datum.isOpen() || TsFwDatumFeat::cast(datum.get()) == nullptr || datum->datumDisplay().isNull() ||
        datum->isVisible() != 0)
        return false;
    datum->makeVisible();
    const DbRef<TsFwPart> part = datum->part();
    // Ends the write access before the part's instances are redrawn, so that drawing does not meet
    // the datum open for write.
    datum.release();
    TsFwPartInstance::drawAllInstances(part, 0);
    return true;
}

void hideDatum(const DbRef<TsFwFeature>& feature)
{
    DbRef<TsFwDatumFeat> datum(feature.id(), TsDb::kForWrite);
    if (datum.isOpen() && TsFwDatumFeat::cast(datum.get()) != nullptr)
        datum->makeInvisible();
}

} // namespace

namespace FwDeleteFeature {
void addHooks(const Hooks& h) { hooks().push_back(h); }
void removeHooks(const Hooks& h)
{
    auto& list = hooks();
    // An entry matches only if all four function pointers are equal. Every matching entry goes, so
    // a set of hooks that was added twice is removed by one call.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Hooks& x) {
                                  return x.addOwners == h.addOwners && x.show == h.show && x.hide == h.hide &&
                                         x.unhighlight == h.unhighlight;
                              }),
               list.end());
}
} // namespace FwDeleteFeature

// Widens the set by the delete groups of its features and returns nonzero on failure. With A and B
// in the set and S in A's group, the input becomes A, B, S, and deleteSet is refilled with the
// nodes affected by those three. If no group has members, the set is left as it was.
int addDeleteGroups(NodeArray& deleteSet)
{
    // A copy is needed because deleteSet is emptied before the manager fills it again.
    NodeArray input = deleteSet;
    NodeArray groups;
    for (int i = 0; i < deleteSet.length(); ++i) {
        const TsDbObjectId id = deleteSet[i].id();
        // Nodes that are not features, and polar arrays, contribute no group of their own but stay
        // in the input.
        if (TsFwFeature::cast(tsmePeekObject(id)) == nullptr || isOfClass(id, "TsFwPolarFeatArray"))
            continue;
        // Read access: a feature's consumed sketches may live in its record.
        FwObjectRead<TsFwFeature> f(id);
        if (f.get() == nullptr)
            continue;
        TsFwDepNodeTsMeDbRefArray group;
        f->getDeleteGroup(group);
        for (int k = 0; k < group.length(); ++k)
            groups.append(group[k].id());
    }
    if (groups.length() == 0)
        return 0;
    for (int k = 0; k < groups.length(); ++k)
        input.append(groups[k]);
    deleteSet.removeAll();
    return withDepMgr(Fw::eGenericError, [&](TsFwDepMgr& m) {
        return static_cast<Fw::Status>(
            m.findAffectedNodes(input, &deleteSet, TsMeDGraph::rFIFOSelectNode, TsMeDGraph::bExcludeEdgeNodes));
    });
}

// Builds the delete set from the nodes that fail to compute. Pass 0 is used for failures found
// when the command starts, pass 1 for those left by the deletion itself.
Fw::Status collectFailedNodes(NodeArray& deleteSet, TsFwPartTsMeDbRefSet&, int pass)
{
    NodeArray failed;
    // The returned 0 is there only because withDepMgr() needs a value; the result is the filled
    // array.
    withDepMgr(0, [&](TsFwDepMgr& m) {
        m.computeFailedNodes(failed);
        return 0;
    });
    // Nodes with external dependents are not to be erased, so they are dropped before the search.
    // The loop runs backwards because removeAt() shifts later entries down: after removing index
    // 2, the old index 3 moves there, and it has already been checked.
    for (int i = failed.length() - 1; i >= 0; --i) {
        const TsFwDepId* id = TsFwDepId::cast(tsmePeekObject(failed[i].id()));
        if (id != nullptr && id->hasExternalDependents())
            failed.removeAt(i);
    }
    const Fw::Status s = withDepMgr(Fw::eGenericError, [&](TsFwDepMgr& m) {
        return m.findDeleteAffectedNodes(failed, deleteSet, pass == 1, true, true, false, true);
    });
    if (s != Fw::eOk)
        return s;
    return addDeleteGroups(deleteSet) != 0 ? Fw::eGenericError : Fw::eOk;
}

void onDeleteFeat() { onDeleteFeat(DbRef<TsFwFeature>(), 1); }

void onDeleteFeat(DbRef<TsFwFeature> feature, int interactive)
{
    // An object id supplied as command data takes precedence over the argument. A null id is
    // ignored, which leaves the argument or the pick.
    const std::vector<CommandData::Item> given = CommandData::cmdData().items(kCommand, CommandData::kObjectId);
    if (!given.empty() && !given.front().id.isNull())
        feature = DbRef<TsFwFeature>(given.front().id);
    // With interactive 0 no bracket is begun here and no confirmation is asked below.
    if (interactive != 0 && !FwCommandBracket::begin(kCommand))
        return;
    NodeArray deleteSet;
    TsFwPartTsMeDbRefSet parts;
    // While failures exist, a feature that was passed in is not used: the failed nodes are what
    // gets deleted.
    if (updateFailed()) {
        if (collectFailedNodes(deleteSet, parts, 0) != Fw::eOk)
            return abortCommand();
    } else {
        if (feature.isNull()) {
            FwPickedFeature picked;
            if (pickFeatureFromSet(messageOrDefault("\nSelect feature to delete:", kMsgModule, 56), picked) !=
                    Fw::eOk ||
                picked.feature.isNull())
                return abortCommand();
            feature = picked.feature;
        }
        // A supplied id may belong to something other than a feature, so the cast is checked
        // before anything is collected.
        const TsFwFeature* chosen = TsFwFeature::cast(tsmePeekObject(feature.id()));
        if (chosen == nullptr)
            return abortCommand();
        const DbRef<TsFwPart> part = chosen->part();
        NodeArray selection;
        selection.append(feature.id());
        if (findDeleteAffected(selection, deleteSet) != Fw::eOk)
            return abortCommand();
        bool appended = false;
        // The loop does not stop at the first hook that returns true, so each one can add its
        // owners to the selection.
        for (const FwDeleteFeature::Hooks& h : hooks())
            if (h.addOwners != nullptr && h.addOwners(part, deleteSet, selection))
                appended = true;
        if (appended) {
            // The set was computed from the selection before the hooks extended it, so it is built
            // again from the larger one.
            deleteSet.removeAll();
            const TsFwPart* p = TsFwPart::cast(tsmePeekObject(part.id()));
            // For a part used as a toolbody, the set comes from the manager's minimum
            // compute-affected search instead of the delete-affected one. If that search finds
            // sketches, their soft failures are removed as well.
            if (p != nullptr && p->usedAsToolbody()) {
                NodeArray failing, sketches, ids;
                withDepMgr(0, [&](TsFwDepMgr& m) {
                    m.findMinimumSetComputeAffectedNodes(selection, failing, sketches, ids);
                    if (sketches.length() > 0)
                        m.removeSoftFailures(sketches, ids);
                    return 0;
                });
                deleteSet = failing;
            } else if (findDeleteAffected(selection, deleteSet) != Fw::eOk)
                return abortCommand();
        }
        // Comes after the hooks, so that the groups are taken from the final set and the user is
        // asked about everything they add.
        if (addDeleteGroups(deleteSet) != 0)
            return abortCommand();
        if (interactive != 0) {
            // Show the chosen feature when it is hidden, ask, and hide it again on a no.
            bool skipHighlight = false;
            bool shownDatum = showDatum(feature);
            const FwDeleteFeature::Hooks* shownBy = nullptr;
            // Hooks get their turn only if the datum code showed nothing, and the first one to
            // succeed ends the search. shownBy points into the hook list, so hooks must not be
            // added or removed before its last use below.
            for (const FwDeleteFeature::Hooks& h : hooks())
                if (!shownDatum && shownBy == nullptr && h.show != nullptr && h.show(feature, skipHighlight))
                    shownBy = &h;
            // Clears the hooks' own highlighting from the whole set before the features are lit
            // for the question.
            for (const FwDeleteFeature::Hooks& h : hooks())
                if (h.unhighlight != nullptr)
                    for (int i = 0; i < deleteSet.length(); ++i)
                        h.unhighlight(deleteSet[i].id());
            TsFwPartInstance active;
            if (const TsFwAppl* appl = TsFwAppl::cast(tsmePeekObject(currentAppl().id())))
                active = appl->activePartInst();
            bool suppressed = false;
            bool highlighted = false;
            std::vector<TsDbObjectId> lit;
            for (int i = 0; i < deleteSet.length(); ++i) {
                // Nodes skipped here are neither lit nor counted for the prompt, but they stay in
                // the delete set. With two ordinary features and one excluded, the two are lit,
                // both flags become true and the prompt mentions highlighted and suppressed
                // features.
                const TsDbObjectId id = deleteSet[i].id();
                DbRef<TsFwFeature> f(id, TsDb::kForRead);
                if (!f.isOpen() || TsFwFeature::cast(f.get()) == nullptr || isOfClass(id, "TsFwDatumOrientedPlane"))
                    continue;
                if (f->isFlagBitOn(TsFwDepNode::kExcluded)) {
                    suppressed = true;
                } else if (!skipHighlight) {
                    f->highlight(active);
                    lit.push_back(id);
                    highlighted = true;
                }
            }
            const bool yes = confirm(suppressed, highlighted);
            // Runs for either answer and before any erasure, and touches only the features that
            // were lit above.
            for (const TsDbObjectId& id : lit) {
                DbRef<TsFwFeature> f(id, TsDb::kForRead);
                if (f.isOpen())
                    f->unhighlight(active);
            }
            if (!yes) {
                if (shownDatum)
                    hideDatum(feature);
                if (shownBy != nullptr && shownBy->hide != nullptr)
                    shownBy->hide(feature);
                return abortCommand();
            }
        }
    }
    // Only this first round removes parametric booleans from the manager; the follow-up round
    // passes false.
    if (!queueErasure(deleteSet, parts, true))
        return abortCommand();
    if (updateModel(0) != Fw::eOk) {
        printUpdateFailed();
        return abortCommand();
    }
    // Removing nodes can make surviving ones fail, so those are collected and deleted too. This
    // happens once: failures that remain after the second update are not collected again.
    if (updateFailed()) {
        deleteSet.removeAll();
        if (collectFailedNodes(deleteSet, parts, 1) != Fw::eOk)
            return abortCommand();
        if (!queueErasure(deleteSet, parts, false))
            return abortCommand();
        if (updateModel(1) != Fw::eOk) {
            printUpdateFailed();
            return abortCommand();
        }
    }
    for (int i = 0; i < parts.length(); ++i) {
        DbRef<TsFwPart> part(parts[i].id(), TsDb::kForWrite);
        // Only parts that have no base after the deletion need new base features; the others are
        // left alone.
        if (!part.isOpen() || !part->base().isNull())
            continue;
        TsFwDepNodeDbContext context(part->database(), nullptr, 1);
        part->initializeBaseFeatures(nullptr, &context);
    }
    // Setting up base features comes after the earlier updates, so the model is updated once more
    // before the command ends.
    if (updateModel(1) != Fw::eOk) {
        printUpdateFailed();
        return abortCommand();
    }
    FwCommandBracket::end();
}
