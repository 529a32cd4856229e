// The pattern's compute: its instanced features recomputed as tool bodies in
// groups of compatible operation types, each group copied to the instances and
// met with the part in one boolean; a feature that fails as a tool body is
// computed once per instance on the part. A nested pattern stops and resumes
// through its start index and resume id (5138, 5139, 5140).
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternComputeData.h"
#include "feature/pattern/TsFwPatternFeat.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "part/TsFwPart.h"
#include "part/TsFwStaticData.h"

#include <gkr/api.h>
#include <gkr/empty_body.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// Gives null when the current document has no document info, so each caller has to test the
// result.
TsFwStaticData* staticData()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? &info->staticData() : nullptr;
}
// A null stack means that no outermost pattern compute is running in the document. pushToolBody
// and popToolBody refuse to work then.
std::vector<BODY*>* toolBodyStack()
{
    TsFwStaticData* data = staticData();
    return data != nullptr ? data->patternToolBodyStack() : nullptr;
}
// This compares the exact class, while the two tests below go by cast.
bool isNormal(const TsFwComputeContext& context) { return context.isA() == TsFwComputeAsNormalContext::desc(); }
bool isToolBody(const TsFwComputeContext& context) { return TsFwComputeAsToolBodyContext::cast(&context) != nullptr; }
bool isInstance(const TsFwComputeContext& context) { return TsFwComputeAsInstanceContext::cast(&context) != nullptr; }

// Used for messages only: a feature that cannot be opened gives an empty string, and one without a
// name of its own gives its user name.
std::string featureName(const DbRef__TsFwFeature& feature)
{
    FwObjectRead<TsFwFeature> f(feature.id());
    if (!f)
        return std::string();
    return *f->name() != '\0' ? std::string(f->name()) : std::string(f->userName().c_str());
}
} // namespace

// --- the stand-in body ------------------------------------------------------------------
//
// The part keeps its body object (its attributes and history stay on it); its
// contents trade places with the stacked body, so that features computed as
// tool bodies build into the empty contents while the stack's bottom holds the
// part's material (TsFwComputeContext::getRootBlankBody reads it there).

Fw::Status TsFwPatternFeat::pushToolBody(BODY* body)
{
    std::vector<BODY*>* stack = toolBodyStack();
    if (stack == nullptr)
        return Fw::eGenericError;
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* partBody = part != nullptr ? part->bodyToModify() : nullptr;
    if (partBody == nullptr)
        return Fw::eGenericError;
    // A null body asks for a fresh, empty one. After the swap the part is empty and held carries
    // the material the part had.
    BODY* held = body != nullptr ? body : gkr_make_empty_body();
    if (!api_swap_body_contents(partBody, held).ok()) {
        // Only a body made here is discarded on failure; one passed in stays with the caller.
        if (body == nullptr)
            held->lose();
        return Fw::eGenericError;
    }
    // The body goes on the stack only after the swap succeeded, so an entry stands for contents
    // that popToolBody can swap back.
    stack->push_back(held);
    return Fw::eOk;
}

// Reverses pushToolBody: the part gets the stacked contents back, and collected receives what the
// features built meanwhile. The caller then has to dispose of collected, as computeCleanUp does.
// On failure collected is null.
Fw::Status TsFwPatternFeat::popToolBody(BODY*& collected)
{
    collected = nullptr;
    std::vector<BODY*>* stack = toolBodyStack();
    if (stack == nullptr || stack->empty())
        return Fw::eGenericError;
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* partBody = part != nullptr ? part->bodyToModify() : nullptr;
    if (partBody == nullptr)
        return Fw::eGenericError;
    BODY* held = stack->back();
    stack->pop_back();
    if (!api_swap_body_contents(partBody, held).ok())
        return Fw::eGenericError;
    collected = held;
    return Fw::eOk;
}

// --- fragments --------------------------------------------------------------------------

namespace {
// A node's compute record is asked for by whoever computes it: the update
// engine (a friend of the node) and a pattern's fragments. A node class that
// does not override make names the base's slot through itself.
struct ComputeRecord : TsFwDepNode {
    static Fw::Status of(TsFwDepNode* node, TsFwFeatureComputeData*& data)
    {
        return (node->*(&ComputeRecord::make))(data);
    }
};
} // namespace

// Opens the bulletin board that endPatternFragmentCompute closes, so the two calls must come in
// pairs around one feature's compute. The record asked for here belongs to this pattern, which
// holds one at a time in mpFragmentData.
void TsFwPatternFeat::beginPatternFragmentCompute(const DbRef__TsFwFeature& feature)
{
    api_bb_begin();
    delete mpFragmentData;
    mpFragmentData = nullptr;
    TsMeWriteAccess access(feature.id());
    if (auto* node = TsFwDepNode::cast(access.object()))
        ComputeRecord::of(node, mpFragmentData);
}

void TsFwPatternFeat::endPatternFragmentCompute(Fw::Status status, const DbRef__TsFwFeature& feature)
{
    {
        // A nested pattern's record goes with the fragment.
        TsMeWriteAccess access(feature.id());
        // The nested pattern's make stored this same record in its mpComputeData. The pointer is
        // cleared before the delete below would leave it dangling.
        if (auto* nested = TsFwPatternFeat::cast(access.object()); nested != nullptr && nested != this)
            nested->mpComputeData = nullptr;
    }
    delete mpFragmentData;
    mpFragmentData = nullptr;
    // The last two statuses are pauses of a nested pattern, not failures. What it has built up to
    // the pause must stay, because it goes on from its start index instead of building that again.
    if (status == Fw::eOk || status == Fw::eNodeExcluded || status == kStoppedAtOperationChange ||
        status == kContinuePerInstance) {
        outcome ok;
        api_bb_end(ok);
        return;
    }
    // A failed fragment leaves nothing behind.
    outcome failed(GKR_NOT_SUPPORTED);
    api_bb_end(failed);
}

namespace {
// Opens the feature for write and computes it in the context.
Fw::Status computeFeature(const DbRef__TsFwFeature& feature, const TsFwComputeContext& context)
{
    // The write access has to stay open through the call, since a pattern's compute asserts that
    // it is open for write.
    TsMeWriteAccess access(feature.id());
    auto* node = TsFwDepNode::cast(access.object());
    if (node == nullptr)
        return Fw::eGenericError;
    return node->compute(context);
}
} // namespace

// --- parent lists -----------------------------------------------------------------------

void TsFwPatternFeat::setParentFeatureLists(int index, const TsFwComputeContext& context, std::uint32_t id)
{
    // The link names this pattern and one instance id. It is pushed on the global list and, behind
    // the context's own parents, on the features computed earlier.
    const TsFwArrayParentFeatureId link(DbRef__TsFwFeature(objectId()), static_cast<long>(id));
    TsFwDepMgr::currentParentFeatureIdList().push(link);
    TsFwParentFeatureIdList list;
    list.push(context.parentFeatureIdList());
    list.push(link);
    // Only the features before index are told. With index 2, features 0 and 1 get the list, while
    // feature 2 receives its parents through the instance context made in computeAtInstance.
    for (int k = 0; k < index && k < mInstancedFeatures.length(); ++k) {
        TsMeWriteAccess access(mInstancedFeatures[k].id());
        auto* f = TsFwConstructionFeat::cast(access.object());
        if (auto* nested = TsFwPatternFeat::cast(f))
            nested->pushParentFeatures(list);
        else if (f != nullptr)
            f->pushParentFeatures(list);
    }
}

// Takes back what setParentFeatureLists pushed and therefore needs the same index, context and id.
// The link now stands before the context's parents, the reverse of the order in which they were
// pushed.
void TsFwPatternFeat::clearParentFeatureLists(int index, const TsFwComputeContext& context, std::uint32_t id)
{
    const TsFwArrayParentFeatureId link(DbRef__TsFwFeature(objectId()), static_cast<long>(id));
    TsFwParentFeatureIdList one;
    one.push(link);
    TsFwDepMgr::currentParentFeatureIdList().pop(one);
    if (context.parentFeatureIdList().nbrParents() > 0)
        one.append(context.parentFeatureIdList());
    for (int k = 0; k < index && k < mInstancedFeatures.length(); ++k) {
        TsMeWriteAccess access(mInstancedFeatures[k].id());
        auto* f = TsFwConstructionFeat::cast(access.object());
        if (auto* nested = TsFwPatternFeat::cast(f))
            nested->popParentFeatures(one);
        else if (f != nullptr)
            f->popParentFeatures(one);
    }
}

// For a nested pattern the two placements add up: an instance shifted by 5 inside an outer
// instance shifted by 100 along the same axis lands at 105. On failure out keeps its value.
Fw::Status TsFwPatternFeat::instanceTransform(std::uint32_t id, const TsFwComputeContext& context,
                                              TsGeMatrix3d& out) const
{
    if (mpSchedule == nullptr)
        return Fw::eGenericError;
    TsGeMatrix3d placed;
    if (const Fw::Status st = mpSchedule->getInstTransform(id, placed); st != Fw::eOk)
        return st;
    // The instance's own transform first, then the one it is computed in.
    out = context.instanceTransform() * placed;
    return Fw::eOk;
}

// --- start index ------------------------------------------------------------------------

void TsFwPatternFeat::initializeStartIndex()
{
    // Sets this pattern and the patterns nested in it back to their first feature, so that nothing
    // of an earlier compute's position is resumed.
    mStartIndex = 0;
    mResumeInstId = 0;
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        TsMeWriteAccess access(mInstancedFeatures[i].id());
        auto* nested = TsFwPatternFeat::cast(access.object());
        // The test against this keeps a pattern that lists itself from recursing without end.
        if (nested != nullptr && nested != this && nested->isA() == TsFwPatternFeat::desc())
            nested->initializeStartIndex();
    }
}

// Moves on by one feature, innermost pattern first: as long as a nested pattern has features left,
// the index here stays put. With three plain features and the index at 1, the first call gives 2
// and kContinuePerInstance, the next gives 3 and eOk.
Fw::Status TsFwPatternFeat::incrementStartIndex()
{
    {
        TsMeWriteAccess access(instancedFeature(mStartIndex).id());
        auto* nested = TsFwPatternFeat::cast(access.object());
        if (nested != nullptr && nested != this && nested->incrementStartIndex() == kContinuePerInstance)
            return kContinuePerInstance;
    }
    ++mStartIndex;
    // The resume id belonged to the feature just left; the next one starts at its first instance.
    mResumeInstId = 0;
    return mStartIndex < mInstancedFeatures.length() ? kContinuePerInstance : Fw::eOk;
}

// --- compute ----------------------------------------------------------------------------

Fw::Status TsFwPatternFeat::compute(const TsFwComputeContext& context)
{
    assertWriteEnabled();
    // The base compute is given the normal context whatever context this pattern was called with.
    Fw::Status st = TsFwFeature::compute(TsFwComputeAsNormalContext::defaultContext());
    bool skipMarked = false;
    if (st == Fw::ePredecessorsFailed) {
        const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
        const int marked = instancedFeaturesMarked();
        // The compute goes on past failed predecessors only while the model is determining
        // failures and only when some, but not all, features are marked. With one of three marked
        // the other two are computed; with none or all three marked the failure is returned.
        if (mgr == nullptr || mgr->modelState() != FwModelState::DetermineComputeFailures || marked == 0 ||
            marked == mInstancedFeatures.length())
            return st;
        skipMarked = true;
    } else if (st != Fw::eOk) {
        return st;
    }
    if (mpSchedule == nullptr) {
        if (!mUnknownScheduleName.empty())
            tsutPrintf("\n%s: its instance schedule is of an unknown kind (%s); it cannot compute.", userName().c_str(),
                       mUnknownScheduleName.c_str());
        return Fw::eGenericError;
    }
    // A count that cannot be read would leave no instance to compute: say why.
    if (st = mpSchedule->checkParameters(); st != Fw::eOk) {
        tsutPrintf("\n%s: a count, spacing or angle of its instance schedule is missing, cannot be read or is "
                   "refused.",
                   userName().c_str());
        return st;
    }
    // On refusal the call has put kNotPatternable into st, so that is what the caller sees.
    if (!isFeatureCollectionPatternable(mInstancedFeatures, st))
        return st;
    const bool normal = isNormal(context);
    std::unique_ptr<TsFwPatternComputeData> ownData;
    if (normal) {
        // The tool-body stack lives for this outermost compute.
        TsFwStaticData* data = staticData();
        // A stack that already exists means another outermost compute is under way in this
        // document; a second one would mix its bodies with the first one's.
        if (data == nullptr || data->patternToolBodyStack() != nullptr)
            return Fw::eGenericError;
        data->setPatternToolBodyStack(new std::vector<BODY*>);
        initializeStartIndex();
        // The loop below relies on the order of the part. The status is not looked at: when the
        // ordering fails, the list stays as it was.
        orderInstancedFeatures();
        if (mpComputeData == nullptr) {
            // Computed without the update engine's make: the count is the pattern's own.
            TsFwFeatureComputeData* made = nullptr;
            make(made);
            // make has also stored the record in mpComputeData. ownData takes it over so that it
            // is freed when this compute returns.
            ownData.reset(mpComputeData);
        }
    }
    // A nested pattern that is computed on an instance of the outer one builds straight on the
    // part and uses none of the tool-body grouping below.
    if (isInstance(context))
        return computeAsInstance(context);

    Fw::Status result = Fw::eOk;
    TsFwDepMgr::currentParentFeatureIdList().clear();
    // kNoBoolean stands for a group whose type is still open; the first feature with a type of its
    // own settles it.
    int current = kNoBoolean;
    result = pushToolBody(nullptr);
    // The outermost pattern starts at 0 here, a nested one at the feature where it stopped last
    // time.
    for (int i = mStartIndex; result == Fw::eOk && i < mInstancedFeatures.length(); ++i) {
        const DbRef__TsFwFeature feature = instancedFeature(i);
        int op = TsFwVolumeFeat::kNoOperation;
        bool compatible = false, nestedPattern = false;
        {
            // Read and closed again before the feature computes.
            FwObjectRead<TsFwFeature> f(feature.id());
            if (skipMarked && f && f->nodeMarked())
                continue;
            op = operationType(f.get());
            if (current == kNoBoolean)
                current = op;
            compatible = operationTypesAreCompatible(f.get(), current);
            nestedPattern = TsFwPatternFeat::cast(f.get()) != nullptr;
        }
        // An operation of another kind ends the group. For join, join, cut the two joins are
        // applied together first, and the cut opens a group of its own.
        if (!compatible) {
            result = applyCurrentToolBody(context, current);
            if (result != Fw::eOk)
                break;
            // A nested pattern does not go on with the next group itself. It notes the feature and
            // returns, and the outer pattern calls it again once a new body is pushed.
            if (!normal) {
                mStartIndex = i;
                return kStoppedAtOperationChange;
            }
            result = pushToolBody(nullptr);
            if (result != Fw::eOk)
                break;
            current = op;
        }
        Fw::Status s = Fw::eOk;
        {
            const TsFwComputeAsToolBodyContext asTool;
            beginPatternFragmentCompute(feature);
            s = computeFeature(feature, asTool);
            endPatternFragmentCompute(s, feature);
        }
        // An excluded feature counts as done: it adds nothing, and it is no reason to turn to the
        // instances.
        if (s == Fw::eOk || s == Fw::eNodeExcluded)
            continue;
        // What was collected so far meets the part before this feature goes on.
        result = applyCurrentToolBody(context, current);
        if (result != Fw::eOk)
            break;
        if (s == kStoppedAtOperationChange) {
            if (!normal) {
                mStartIndex = i;
                return kStoppedAtOperationChange;
            }
            result = pushToolBody(nullptr);
            // The nested pattern's start index has moved to a feature of another type, so the
            // group's type must be read afresh from it.
            current = kNoBoolean;
            --i; // the nested pattern resumes at its own start index
            continue;
        }
        bool anyFailed = false;
        // Within a pattern that itself computes as a tool body the seed is included and the first
        // failing instance stops the run, leaving the outer pattern to go on per instance.
        result = computeFeaturePerInstance(i, context, 0, !normal, isToolBody(context), anyFailed);
        if (result == kContinuePerInstance)
            return result; // start index and resume id say where
        if (result != Fw::eOk)
            break;
        // The per-instance compute worked on the part itself, so the features that follow need a
        // new empty body to build into.
        result = pushToolBody(nullptr);
        // A nested pattern keeps its current type, so a later feature of another type still stops
        // it at the compatibility test.
        if (normal)
            current = kNoBoolean;
        if (result == Fw::eOk && nestedPattern) {
            // Only the nested feature at which the nested pattern stood has been computed on the
            // instances. If it has more, the index is stepped back so that the same nested pattern
            // comes round again.
            TsMeWriteAccess access(feature.id());
            if (auto* nested = TsFwPatternFeat::cast(access.object());
                nested != nullptr && nested->incrementStartIndex() == kContinuePerInstance)
                --i;
        }
    }
    if (result == Fw::eOk)
        result = applyCurrentToolBody(context, current);
    // The clean-up takes result by reference and can turn it into kAllInstancesFailed, so it has
    // to come before the return.
    computeCleanUp(context, result);
    if (ownData != nullptr) {
        // The record is freed with ownData on return, and the member must not outlive it.
        mpComputeData = nullptr;
    }
    return result;
}

// Computes one feature on the part at each instance in turn. A fromId other than 0 decides the
// start, and includeSeed is then ignored. The returned status covers schedule errors, cancelling
// and the strict stop; other failures of the feature show only in anyFailed and in the compute
// record.
Fw::Status TsFwPatternFeat::computeFeaturePerInstance(int index, const TsFwComputeContext& context,
                                                      std::uint32_t fromId, bool includeSeed, bool strict,
                                                      bool& anyFailed)
{
    anyFailed = false;
    TsMeInstanceIterator it(mpSchedule);
    if (fromId != 0)
        it.init(fromId);
    else
        it.init(includeSeed);
    for (; !it.done(); ++it) {
        const std::uint32_t id = it.instId();
        Fw::Status s = Fw::eOk;
        if (const Fw::Status st = computeAtInstance(index, context, id, s); st != Fw::eOk)
            return st;
        if (s == Fw::eOk || s == Fw::eNodeExcluded)
            continue;
        // Cancelling ends the run at once and is not counted as a failed instance.
        if (s == Fw::eCancelled)
            return s;
        anyFailed = true;
        if (strict) {
            // The position is kept for computeAsInstance. If instance 3 fails, the ones before it
            // stay built and the resume starts with 3 itself.
            mStartIndex = index;
            mResumeInstId = id;
            return kContinuePerInstance;
        }
        if (mpComputeData != nullptr)
            mpComputeData->addFailureAtIndex(index);
    }
    return Fw::eOk;
}

// Two results come back: the return value tells whether the instance could be placed, computed how
// the feature fared there. Nothing returns between setting and clearing the parent lists, so they
// stay balanced even when the feature fails.
Fw::Status TsFwPatternFeat::computeAtInstance(int index, const TsFwComputeContext& context, std::uint32_t id,
                                              Fw::Status& computed)
{
    TsGeMatrix3d xform;
    if (const Fw::Status st = instanceTransform(id, context, xform); st != Fw::eOk)
        return st;
    const DbRef__TsFwFeature feature = instancedFeature(index);
    TsFwParentFeatureIdList parents;
    parents.push(context.parentFeatureIdList());
    parents.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(objectId()), static_cast<long>(id)));
    const TsFwComputeAsInstanceContext instance(xform, parents, context.permitComputeFailures());
    setParentFeatureLists(index, context, id);
    beginPatternFragmentCompute(feature);
    computed = computeFeature(feature, instance);
    endPatternFragmentCompute(computed, feature);
    clearParentFeatureLists(index, context, id);
    return Fw::eOk;
}

// Computes only the feature at mStartIndex, on the instances of this nested pattern. The outer
// pattern moves to the next feature through incrementStartIndex and calls again.
Fw::Status TsFwPatternFeat::computeAsInstance(const TsFwComputeContext& context)
{
    assertWriteEnabled();
    if (mpSchedule == nullptr)
        return Fw::eGenericError;
    const DbRef__TsFwFeature feature = instancedFeature(mStartIndex);
    TsMeInstanceIterator it(mpSchedule);
    // A resume id of 0 means that there is nothing to resume.
    it.init(mResumeInstId != 0 ? mResumeInstId : mpSchedule->firstInstId(false));
    bool told = false;
    for (; !it.done(); ++it) {
        const std::uint32_t id = it.instId();
        Fw::Status s = Fw::eOk;
        if (const Fw::Status st = computeAtInstance(mStartIndex, context, id, s); st != Fw::eOk)
            return st;
        if (s == Fw::eOk || s == Fw::eNodeExcluded)
            continue;
        // When failures are not permitted, the first one ends the run. Otherwise the loop passes
        // over the instance, and the message appears once, however many instances fail.
        if (!context.permitComputeFailures())
            return kInstanceFailedStrict;
        if (!told) {
            told = true;
            const std::string owner = featureName(context.parentFeatureIdList().ownerFeature());
            tsutPrintf(TsFwAppl::getMessage(2003).c_str(), featureName(feature).c_str(), owner.c_str());
        }
    }
    return Fw::eOk;
}

// Works for the outermost compute only; a nested pattern must leave the stack alone, because the
// outer one is still using it.
Fw::Status TsFwPatternFeat::computeCleanUp(const TsFwComputeContext& context, Fw::Status& result)
{
    if (!isNormal(context))
        return Fw::eOk;
    if (TsFwStaticData* data = staticData(); data != nullptr && data->patternToolBodyStack() != nullptr) {
        // A compute that stopped half way gives the part its material back.
        while (!data->patternToolBodyStack()->empty()) {
            BODY* collected = nullptr;
            // popToolBody can fail before it takes anything off the stack, so without this break
            // the loop might never end.
            if (popToolBody(collected) != Fw::eOk)
                break;
            api_del_entity(collected);
        }
        delete data->patternToolBodyStack();
        // The null pointer is what lets the next outermost compute start.
        data->setPatternToolBodyStack(nullptr);
    }
    if (mpComputeData == nullptr)
        return Fw::eOk;
    // A cancelled compute keeps its status, whatever the counters say.
    if (result != Fw::eCancelled && mpComputeData->allFeatureInstancesFailed()) {
        result = kAllInstancesFailed;
        return Fw::eOk;
    }
    const int processed = mpComputeData->numProcessedInstances();
    bool printed = false;
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        const int failures = mpComputeData->getNumFailuresAtIndex(i);
        const std::string feature = featureName(instancedFeature(i));
        const std::string pattern = featureName(DbRef__TsFwFeature(objectId()));
        // With 5 unsuppressed instances 4 are processed besides the seed: 4 failures give the
        // message for a feature that failed everywhere, 1 failure gives the one that states the
        // number.
        if (failures == processed) {
            tsutPrintf(TsFwAppl::getMessage(2002).c_str(), feature.c_str(), pattern.c_str());
            printed = true;
        } else if (failures > 0) {
            tsutPrintf(TsFwAppl::getMessage(2001).c_str(), failures, feature.c_str(), pattern.c_str());
            printed = true;
        }
    }
    if (printed)
        tsutPrintf("\n");
    // The pattern and its sketches are marked as consumed only after a compute that succeeded.
    if (result == Fw::eOk)
        consume();
    return Fw::eOk;
}
