// The feature array's base: its sub-model and inputs, its record, and the
// compute every kind runs (the common checks, then the copies once per instance).
#include "feature/pattern/TsFwFeatureArray.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depid/SurfaceIdResolverList.h"
#include "depid/TsFwDepId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "feature/FwArrayCopyOwner.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <gkr/api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

FW_DEFINE_RUNTIME(TsFwFeatureArray, TsFwConstructionFeat)

namespace {

// File records older than these versions lack the feature order or the independent instances;
// dwgInFields then skips the field and leaves it empty.
const TsFwVersion kFeatureOrderFiled(1, 0, 0, 3);
const TsFwVersion kIndependentInstancesFiled(2, 0, 0, 10);

bool exactly(const TsRxObject* object, const char* className)
{
    // Compares the object's own class name, so a subclass does not match; kindOf below does accept
    // subclasses.
    return object != nullptr && object->isA() != nullptr && std::strcmp(object->isA()->name(), className) == 0;
}

bool kindOf(const TsRxObject* object, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    // A class name that is not registered answers false here, the same as an object of another
    // class.
    return object != nullptr && cls != nullptr && object->isKindOf(cls);
}

// A feature, or an object without a run-time class (taken for one).
bool featureOrUnknown(const TsRxObject* object)
{
    return object != nullptr && (object->isA() == nullptr || TsFwFeature::cast(object) != nullptr);
}

// Removes the null references of a set; the set is replaced only when it held some.
void dropNulls(TsMeDGrNodeTsMeDbRefSet& set)
{
    bool any = false;
    for (int i = 0; i < set.length() && !any; ++i)
        any = set[i].isNull();
    if (!any)
        return;
    TsMeDGrNodeTsMeDbRefSet kept;
    for (int i = 0; i < set.length(); ++i)
        if (!set[i].isNull())
            kept.add(set[i].id());
    set = kept;
}

// A sweep copy along a part-edge 3D path that is not itself in an array:
// false when its traits or path cannot be had.
bool sweepAlongFreePath(const TsFwDepNode* copy)
{
    const auto* sweep = TsFwVolFeatWithTrim::cast(copy);
    if (sweep == nullptr)
        return false;
    TsFwSweepTraits traits;
    if (sweep->getTraits(traits, 0) != Fw::eOk)
        return false;
    const auto* path = TsFwPath3dFeat::cast(tsmePeekObject(traits.path3d().id()));
    // A path that belongs to an array itself is refused, as is a path that does not run along part
    // edges.
    return path != nullptr && path->pathType() == TsFwPath3dTraits::kPartEdge && !path->isInArray();
}

// The array of the copy's part whose sub-model holds the copy.
TsDbObjectId arrayHoldingCopy(const TsDbObjectId& copy)
{
    const auto* f = TsFwFeature::cast(tsmePeekObject(copy));
    if (f == nullptr)
        return TsDbObjectId();
    const FwPartRead part(f->partId());
    if (!part)
        return TsDbObjectId();
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        // An entry that is not an array, or whose sub-model cannot be opened, leaves `graph` null
        // and the search moves on; the first sub-model that holds the copy decides.
        const auto* array = TsFwFeatureArray::cast(tsmePeekObject(features[i].id()));
        const auto* graph = array != nullptr ? TsMeDGraph::cast(tsmePeekObject(array->refSubModel().id())) : nullptr;
        if (graph != nullptr && graph->isGraphNode(copy))
            return features[i].id();
    }
    return TsDbObjectId();
}

// The part's arrays with their base features and first sub-model node of the class.
void listArrayedCopies(const TsDbObjectId& partId, const char* className, std::vector<FwArrayCopy::ArrayedCopy>& out)
{
    const FwPartRead part(partId);
    if (!part)
        return;
    // A null class name and a name that is not registered both leave `cls` null, and then the
    // first node that can be opened is taken as the copy.
    const TsRxClass* cls = className != nullptr ? tsrxClassByName(className) : nullptr;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        const auto* array = TsFwFeatureArray::cast(tsmePeekObject(features[i].id()));
        if (array == nullptr)
            continue;
        FwArrayCopy::ArrayedCopy entry;
        entry.array = features[i].id();
        DbRef__TsFwFeature base;
        array->getArrayInfo(base);
        entry.base = base.id();
        if (const auto* graph = TsMeDGraph::cast(tsmePeekObject(array->refSubModel().id()))) {
            TsMeDGrNodeTsMeDbRefArray nodes;
            graph->getGraphNodes(nodes);
            for (int k = 0; k < nodes.length() && entry.copy.isNull(); ++k) {
                const TsRxObject* node = tsmePeekObject(nodes[k].id());
                if (node != nullptr && (cls == nullptr || node->isKindOf(cls)))
                    entry.copy = nodes[k].id();
            }
        }
        // The entry is listed even when no node matched; its `copy` is then null, so a reader of
        // the list has to test it.
        out.push_back(entry);
    }
}

// The registration is a side effect of initialising this constant: the comma expression calls both
// setters and then yields true. Removing the constant as unused would take both functions away
// from FwArrayCopy.
const bool kFinderRegistered =
    (FwArrayCopy::setFinder(&arrayHoldingCopy), FwArrayCopy::setCopyLister(&listArrayedCopies), true);

} // namespace

TsFwFeatureArray::TsFwFeatureArray() = default;

TsFwFeatureArray::TsFwFeatureArray(const DbRef__TsFwPart& part) : TsFwConstructionFeat(part, true)
{
    // The flag makes computeCopy clear a copy's failure mark before it computes the copy again, so
    // a mark left by one instance is not taken for a failure of the next.
    setFlagBitOn(kClearCopyFailures);
}

TsFwFeatureArray::~TsFwFeatureArray() = default;

// Copies the references and not the nodes behind them: afterwards both arrays name the same
// sub-model, inputs and copies. replicateFrom is the method that gives an array a sub-model of its
// own.
void TsFwFeatureArray::copyArrayFields(const TsFwFeatureArray& from)
{
    assertWriteEnabled();
    setFeatureColor(from.getFeatureColor());
    mBaseFeature = from.mBaseFeature;
    mResolver = from.mResolver;
    mSubModel = from.mSubModel;
    mPrimaryInputs = from.mPrimaryInputs;
    mSecondaryInputs = from.mSecondaryInputs;
    mFeatureOrder = from.mFeatureOrder;
    mIndependent = from.mIndependent;
}

// --- building and inspecting --------------------------------------------------------

void TsFwFeatureArray::setSubModelInfo(const DbRef<TsMeDGraph>& subModel, DGrNodeInputResolveDb* resolver)
{
    assertWriteEnabled();
    mSubModel = subModel;
    mResolver = resolver;
}

void TsFwFeatureArray::setArrayInfo(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    mBaseFeature = feature;
}

// The place in this list matters. rSelectNode uses it to choose among copies that are ready
// together, and the two searches for the base feature's copy run through it from opposite ends.
void TsFwFeatureArray::addToFeatureOrder(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    mFeatureOrder.append(feature);
}

void TsFwFeatureArray::addPrimaryInput(const DbRef<TsMeDGrNode>& node)
{
    // Before the array is in a database it has no object id and cannot be open for write, so the
    // check applies to a stored array only.
    if (!objectId().isNull())
        assertWriteEnabled();
    mPrimaryInputs.add(node.id());
}

void TsFwFeatureArray::addSecondaryInput(const DbRef<TsMeDGrNode>& node)
{
    if (!objectId().isNull())
        assertWriteEnabled();
    mSecondaryInputs.add(node.id());
}

void TsFwFeatureArray::removeInputNode(const DbRef<TsMeDGrNode>& node)
{
    if (!objectId().isNull())
        assertWriteEnabled();
    // A node can be in both sets, since fixInputNodes may file one input as primary for one copy
    // and secondary for another, so both are searched.
    for (TsMeDGrNodeTsMeDbRefSet* set : {&mPrimaryInputs, &mSecondaryInputs}) {
        if (!set->contains(node.id()))
            continue;
        TsMeDGrNodeTsMeDbRefSet kept;
        for (int i = 0; i < set->length(); ++i)
            if ((*set)[i].id() != node.id())
                kept.add((*set)[i].id());
        *set = kept;
    }
}

void TsFwFeatureArray::addIndependentInstance(std::int32_t instance)
{
    assertWriteEnabled();
    // The set holds signed numbers while instanceOrder deals in unsigned ones. Instance 0xFFFF0001
    // is kept as -65535, and the casts in audit and hasInstance bring the same bits back.
    mIndependent.add(instance);
}

// Moves the sub-model's outside connections onto the array. While the copies were made,
// placeholder nodes stood in the sub-model for the nodes the copies depend on. Here each such node
// becomes a primary or secondary input, the copies are cut loose from the placeholder, and the
// array itself is connected to the node in their stead. Primary means that a terminal of the base
// feature's copy uses the input.
Fw::Status TsFwFeatureArray::fixInputNodes()
{
    if (mResolver == nullptr || mSubModel.isNull())
        return Fw::eGenericError;
    TsFwDepNodeTsMeDbRefArray terminals;
    {
        // The terminals wanted are those of the copy and not of the base feature, because the
        // successors compared with them below are sub-model nodes.
        const DbRef<TsMeDGrNode> copy = mResolver->refNewNode(DbRef<TsMeDGrNode>(mBaseFeature.id()), 1);
        TsMeWriteAccess access(copy.id());
        if (auto* f = TsFwFeature::cast(access.object()))
            f->getValidTerminals(&terminals);
    }
    TsMeDGrNodeTsMeDbRefSet inputs;
    TsMeDGrNodeTsMeDbRefArray holders;
    // The two lists run in parallel: holders[i] is the placeholder that stands for inputs[i], and
    // the loop below relies on that pairing.
    mResolver->getInputNodes(inputs, holders);
    TsMeDGrNodeTsMeDbRefArray real;
    for (int i = 0; i < inputs.length(); ++i)
        real.append(inputs[i]);
    {
        TsMeWriteAccess access(mSubModel.id());
        auto* graph = TsMeDGraph::cast(access.object());
        if (graph == nullptr)
            return Fw::eGenericError;
        if (const int st = tsmeTransferInputNodes(*graph, *mResolver, holders, real); st != TsMe::eOk)
            return Fw::Status(st);
    }
    const TsFwFeature* base = TsFwFeature::cast(tsmePeekObject(mBaseFeature.id()));
    // For a loft any of the terminals makes an input primary; for other bases the first one alone
    // does. A base whose class cannot be told is treated as a loft. computeInstances repeats this
    // test, and the two must agree or a copy would compute in one group while its inputs are filed
    // under the other.
    const bool loftBase = base == nullptr || base->isA() == nullptr || kindOf(base, "TsFwLoftFeat");
    const auto isTerminal = [&](const TsDbObjectId& id, bool any) {
        if (!any)
            return terminals.length() > 0 && terminals[0].id() == id;
        for (int k = 0; k < terminals.length(); ++k)
            if (terminals[k].id() == id)
                return true;
        return false;
    };
    for (int i = 0; i < real.length(); ++i) {
        const DbRef<TsMeDGrNode> input = real[i];
        const DbRef<TsMeDGrNode> holder = holders[i];
        TsMeDGrNodeTsMeDbRefArray succs;
        {
            const TsMeDGrNode* h = tsmePeekNode(holder.id());
            if (h == nullptr)
                return Fw::eGenericError;
            if (const int st = h->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs); st != TsMe::eOk)
                return Fw::Status(st);
        }
        bool plain = false;
        TsDbObjectId edgeCopy;
        for (int k = 0; k < succs.length(); ++k) {
            const TsDbObjectId s = succs[k].id();
            // Decided per successor, so one input can end up in both sets: with a terminal and
            // another copy both using it, it is added as primary for the first and as secondary
            // for the second.
            if (isTerminal(s, loftBase))
                addPrimaryInput(input);
            else
                addSecondaryInput(input);
            TsMeWriteAccess access(s);
            auto* node = TsMeDGrNode::cast(access.object());
            if (node == nullptr)
                return Fw::eGenericError;
            // The edge has to be read and copied before the disconnect below, which takes the
            // connection away.
            const DbRef<TsMeDGrEdgeNode> edge = node->getEdgeNode(holder.id());
            if (edge.isNull()) {
                // One plain connection makes the array's own link plain. A typed edge copied for
                // an earlier successor is then not needed and is erased after the loop.
                plain = true;
            } else if (!plain && edgeCopy.isNull()) {
                // The engine's node copy: of the edge's kind and not connected (a
                // copy of the whole record would keep the sub-model's ends, and an
                // edge types one connection only).
                const TsMeDGrNode* typed = tsmePeekNode(edge.id());
                DbRef<TsMeDGrNode> made;
                if (typed != nullptr && typed->replicateNode(nullptr, database(), made) == TsMe::eOk)
                    edgeCopy = made.id();
            }
            if (const int st = node->disconnectNode(holder); st != TsMe::eOk)
                return Fw::Status(st);
            // The copy may be connected to the real node as well as to the placeholder; both links
            // go, so that the dependency runs through the array.
            if (node->hasPredecessor(input.id()))
                if (const int st = node->disconnectNode(input); st != TsMe::eOk)
                    return Fw::Status(st);
        }
        {
            // The placeholder has done its work.
            TsMeWriteAccess access(holder.id());
            if (auto* h = TsMeDGrNode::cast(access.object()))
                h->erase(true);
        }
        // A placeholder that no copy used adds neither an input nor a connection, though it has
        // been erased all the same.
        if (succs.length() == 0)
            continue;
        if (plain) {
            if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(input.id())); st != Fw::eOk)
                return st;
            if (!edgeCopy.isNull()) {
                TsMeWriteAccess access(edgeCopy);
                if (access.object() != nullptr)
                    access.object()->erase(true);
            }
        } else if (!edgeCopy.isNull()) {
            // The copies' place in the part's order is no input of the array: it
            // has its own (an array made at the end of its part already depends
            // on the part's last feature), and one link to a node is enough.
            if (hasPredecessor(input.id()) || kindOf(tsmePeekObject(edgeCopy), "TsFwDepEdgeFeatureOrdering")) {
                TsMeWriteAccess access(edgeCopy);
                if (access.object() != nullptr)
                    access.object()->erase(true);
            } else if (connectNode(DbRef<TsMeDGrEdgeNode>(edgeCopy), input) != TsMe::eOk) {
                return Fw::eGenericError;
            }
        }
    }
    return Fw::eOk;
}

// Lists the copies in the order they are to compute, which computeInstances follows from front to
// back. The order depends on spCurrentParent, read by rSelectNode: with it set, ties go by that
// array's feature order, otherwise to the first node ready. An unreadable sub-model gives an empty
// list.
void TsFwFeatureArray::subModelNodes(TsMeDGrNodeTsMeDbRefArray& out) const
{
    out.removeAll();
    if (const auto* graph = TsMeDGraph::cast(tsmePeekObject(mSubModel.id())))
        graph->findAffectedNodes(&out, &TsFwFeatureArray::rSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
}

// Works in two passes because the second needs the finished list: the first marks the nodes as
// belonging to an array and gathers the construction features, the second gives that list to the
// ids.
void TsFwFeatureArray::insertArrayParentBeforeChildren()
{
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(mSubModel.id()));
    if (graph == nullptr)
        return;
    TsMeDGrNodeTsMeDbRefArray nodes;
    graph->getGraphNodes(nodes);
    TsFwFeatureTsMeDbRefArray features;
    for (int i = 0; i < nodes.length(); ++i) {
        TsMeWriteAccess access(nodes[i].id());
        // isNewBase refuses a copy without this mark, so it has to be set before a compute looks
        // for the base feature's copy.
        if (auto* n = TsFwDepNode::cast(access.object()))
            n->setIsInArray();
        if (TsFwConstructionFeat::cast(access.object()) != nullptr)
            features.append(DbRef__TsFwFeature(nodes[i].id()));
    }
    if (features.length() == 0)
        return;
    for (int i = 0; i < nodes.length(); ++i) {
        TsMeWriteAccess access(nodes[i].id());
        if (auto* id = TsFwDepId::cast(access.object()))
            id->insertArrayParentBeforeChildren(DbRef__TsFwFeature(objectId()), features);
    }
}

bool TsFwFeatureArray::isNewBase(const TsFwFeature* copy) const
{
    // Only a node of a sub-model is a copy.
    if (copy == nullptr || copy->bIsArrayBaseFeature() == 0 || !copy->isInArray())
        return false;
    // Bit 0x800000 of a face draft from before 7.0.0.5 is its edge repair: a
    // copy is the base only when it is of the base feature's class.
    const TsRxObject* base = tsmePeekObject(mBaseFeature.id());
    // With the base feature's class unknown there is nothing to compare, and the copy's own flag
    // is taken as enough.
    if (base == nullptr || base->isA() == nullptr)
        return true;
    return copy->isA() == base->isA();
}

void TsFwFeatureArray::getNewBaseFeatureTerminals(TsFwDepNodeTsMeDbRefArray& out) const
{
    out.removeAll();
    // Takes the first match from the front, while rNewBaseFeature takes the last one. The two
    // agree as long as a single copy passes isNewBase.
    for (int i = 0; i < mFeatureOrder.length(); ++i) {
        TsMeWriteAccess access(mFeatureOrder[i].id());
        auto* f = TsFwFeature::cast(access.object());
        if (isNewBase(f)) {
            f->getValidTerminals(&out);
            return;
        }
    }
}

DbRef__TsFwFeature TsFwFeatureArray::rNewBaseFeature() const
{
    for (int i = mFeatureOrder.length() - 1; i >= 0; --i)
        if (isNewBase(TsFwFeature::cast(tsmePeekObject(mFeatureOrder[i].id()))))
            return mFeatureOrder[i];
    return DbRef__TsFwFeature();
}

// Tells the ids in the sub-model which instance is being computed. computeInstances calls it with
// the instance's number before the copies compute, and with -1 on the way out to say that none is.
void TsFwFeatureArray::setArrayInstance(long instance)
{
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(mSubModel.id()));
    if (graph == nullptr)
        return;
    const TsMeDGrNodeTsMeDbRefSet& nodes = graph->getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        // Looks without opening for write first, so that nodes without an id to set are left
        // alone.
        if (TsFwDepId::cast(tsmePeekObject(nodes[i].id())) == nullptr)
            continue;
        TsMeWriteAccess access(nodes[i].id());
        if (auto* id = TsFwDepId::cast(access.object()))
            id->setArrayInstance(DbRef__TsFwFeature(objectId()), instance);
    }
}

// Finds the instances that dependent nodes refer to. It follows the graph from this array to the
// nodes it affects and reads the surface ids filed there; an id owned by this array whose first
// parent link is an array link yields that link's instance number. Results are added to `out`,
// which is not cleared first.
void TsFwFeatureArray::getModifiedInstances(Int32TsMeValSet& out) const
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
    if (mgr == nullptr)
        return;
    TsMeDGrNodeTsMeDbRefArray seed, affected;
    seed.append(DbRef<TsMeDGrNode>(objectId()));
    mgr->findAffectedNodes(seed, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
    for (int i = 0; i < affected.length(); ++i) {
        const auto* id = TsFwDepId::cast(tsmePeekObject(affected[i].id()));
        if (id == nullptr)
            continue;
        TsFwSurfaceIdResolverTsMeValList resolvers;
        if (id->getSurfaceIdResolvers(resolvers) != Fw::eOk)
            continue;
        for (const TsFwSurfaceIdResolver& r : resolvers) {
            if (r.ownerFeature().id() != objectId())
                continue;
            const TsFwParentFeatureId* first = r.parentFeatures().start();
            // The cast relies on the isArrayParent test just above: that is what tells an array
            // link from a plain parent link.
            if (first != nullptr && first->isArrayParent())
                out.add(static_cast<std::int32_t>(static_cast<const TsFwArrayParentFeatureId*>(first)->instanceId()));
        }
    }
}

// Chooses which of the ready nodes comes next. Objects that are not features go first, so that a
// feature finds them already handled; after them the feature order of spCurrentParent decides.
std::size_t TsFwFeatureArray::rSelectNode(std::span<const TsDbObjectId> ready)
{
    for (std::size_t i = 0; i < ready.size(); ++i)
        if (!featureOrUnknown(tsmePeekObject(ready[i])))
            return i;
    if (spCurrentParent != nullptr) {
        const TsFwFeatureTsMeDbRefArray& order = spCurrentParent->mFeatureOrder;
        // The outer loop runs over the feature order, so the earliest in that order wins and not
        // the earliest in `ready`. With the order A, B and the ready list B, A the answer is 1,
        // the index of A.
        for (int k = 0; k < order.length(); ++k)
            for (std::size_t i = 0; i < ready.size(); ++i)
                if (ready[i] == order[k].id())
                    return i;
    }
    // Reached when no array is being computed or its order names none of the ready nodes. An empty
    // list also answers 0, which is then no valid index.
    return 0;
}

// --- which copies need the array context ------------------------------------------------

bool TsFwFeatureArray::needsArrayContext(const TsFwDepNode* copy, const TsFwDepNode* newBase)
{
    // A true answer makes computeCopy publish the instance's transform with the flag on while this
    // copy computes. The tests look at how the copy ends or what path it follows, together with
    // the exact class of the base copy's terminal.
    if (copy == nullptr || newBase == nullptr)
        return false;
    if (exactly(copy, "TsFwDatumPoint2Holes") && exactly(newBase, "TsFwHoleFeat"))
        return true;
    const bool profileBase = exactly(newBase, "TsFwClosedProfile2d");
    // The copy has to stand on the profile directly; one that reaches it through another node does
    // not count here.
    const bool profilePredecessor = profileBase && copy->hasPredecessor(newBase->objectId());
    const int termination = [&] {
        const auto* trim = TsFwVolFeatWithTrim::cast(copy);
        return trim != nullptr ? trim->getTrimType() : -1;
    }();
    const int volume = [&] {
        const auto* trim = TsFwVolFeatWithTrim::cast(copy);
        return trim != nullptr ? trim->getVolumeFeatureType() : 0;
    }();
    using T = TsFwVolFeatWithTrim;
    using V = TsFwVolWithTrimTraits;
    const bool toPlaneOrFromTo = termination == T::kToPlane || termination == T::kFromTo;
    if (profilePredecessor && (volume == V::kExtrusion || volume == V::kRevolution) && toPlaneOrFromTo)
        return true;
    if (profilePredecessor && volume == V::kSweep && (toPlaneOrFromTo || termination == T::kToFace))
        return true;
    // Unlike the tests above, this one does not ask that the profile be a direct predecessor of
    // the sweep.
    return volume == V::kSweep && profileBase && sweepAlongFreePath(copy);
}

// --- compute ------------------------------------------------------------------------------

Fw::Status TsFwFeatureArray::compute(const TsFwComputeContext&)
{
    // Runs the checks and clears old failures; the copies themselves are made by computeInstances.
    // Every refusal leaves before the copies are touched.
    if (const Fw::Status st = TsFwFeature::compute(TsFwComputeAsNormalContext::defaultContext()); st != Fw::eOk)
        return st;
    {
        DbRef__TsFwPart part(partId(), TsDb::kForRead);
        if (!part.isOpen() || !part->isMaterialized())
            return Fw::ePredecessorsFailed;
    }
    const auto* base = TsFwDepNode::cast(tsmePeekObject(mBaseFeature.id()));
    if (base == nullptr || base->computeFailed())
        return Fw::ePredecessorsFailed;
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
    if (mgr != nullptr && mgr->isInTransientUpdateState() != 0 && base->nodeMarked())
        return Fw::ePredecessorsFailed;
    if (TsMeDGraph::cast(tsmePeekObject(mSubModel.id())) == nullptr || mSubModel.id().isErased()) {
        // A damaged drawing: computing no copy would pass for an array of one.
        tsutPrintf("\n%s: the array's copies are missing; run AUDIT to repair the drawing.", name());
        return Fw::eGenericError;
    }
    dropNulls(mPrimaryInputs);
    dropNulls(mSecondaryInputs);
    TsMeDGrNodeTsMeDbRefArray nodes;
    subModelNodes(nodes);
    // Marks from an earlier compute would otherwise still stand on copies that are not reached
    // this time, for instance those that follow a failed one.
    for (int i = 0; i < nodes.length(); ++i) {
        TsMeWriteAccess access(nodes[i].id());
        if (auto* n = TsFwDepNode::cast(access.object())) {
            n->clearComputeFailed();
            n->clearComputeFailedInfo();
        }
    }
    return Fw::eOk;
}

// The identity is the resting state of the primary inputs: computeInstances puts it back after an
// instance and again on the way out, so that other readers of these nodes do not get an instance's
// position.
void TsFwFeatureArray::setPrimaryTransforms(const TsGeMatrix3d& xform) const
{
    for (int i = 0; i < mPrimaryInputs.length(); ++i) {
        TsMeWriteAccess access(mPrimaryInputs[i].id());
        if (auto* n = TsFwDepNode::cast(access.object()))
            n->setPatternTransform(xform);
    }
}

// Sets or clears the flag alone and passes no matrix. computeCopy turns it on for a copy outside
// the base group, and computeInstances turns it off after the instance.
void TsFwFeatureArray::setSecondaryFlags(bool on) const
{
    for (int i = 0; i < mSecondaryInputs.length(); ++i) {
        TsMeWriteAccess access(mSecondaryInputs[i].id());
        auto* n = TsFwDepNode::cast(access.object());
        if (n == nullptr || n->hasPatternTransform() == on)
            continue;
        if (on)
            n->setPatternTransformFlag();
        else
            n->clearPatternTransformFlag();
    }
}

// Runs the same sub-model once per instance: it fetches the transform, pushes a parent link, gives
// the ids the instance number, computes the copies in order and then takes these settings back
// before the next one. Expects compute to have passed, since the base feature and the sub-model
// are not checked again here.
Fw::Status TsFwFeatureArray::computeInstances()
{
    std::vector<std::uint32_t> order;
    if (const Fw::Status st = instanceOrder(order); st != Fw::eOk)
        return st;

    TsFwDepNodeTsMeDbRefArray terminals;
    getNewBaseFeatureTerminals(terminals);
    // The first terminal stands for the base feature's copy from here on. When none is found it
    // stays null, and every copy is then computed as part of the base group.
    const DbRef<TsMeDGrNode> newBase = terminals.length() > 0 ? DbRef<TsMeDGrNode>(terminals[0].id())
                                                               : DbRef<TsMeDGrNode>();
    const TsRxObject* base = tsmePeekObject(mBaseFeature.id());
    const bool loftBase = base == nullptr || base->isA() == nullptr || kindOf(base, "TsFwLoftFeat");
    // The base group: the copies that get the instance transform on the primary inputs.
    std::unordered_set<TsDbObjectId> baseGroup;
    for (int i = 0; i < terminals.length() && !newBase.isNull(); ++i) {
        // The same rule as in fixInputNodes: a loft counts with its whole list of terminals, other
        // bases with the first one.
        if (!loftBase && i > 0)
            break;
        baseGroup.insert(terminals[i].id());
        TsMeDGrNodeTsMeDbRefArray succs;
        if (const TsMeDGrNode* t = tsmePeekNode(terminals[i].id()))
            t->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
        // The direct successors join the terminal: for a profile that is the copy built on it,
        // which has to see the inputs moved by the same transform.
        for (int k = 0; k < succs.length(); ++k)
            baseGroup.insert(succs[k].id());
    }

    // Whatever way the compute leaves, nothing after it reads an instance.
    struct Restore {
        TsFwFeatureArray& array;
        TsFwParentFeatureIdList pushed;
        bool instance = false;
        FwDepId::ArrayInstanceScope moduleWide;
        ~Restore()
        {
            array.setPrimaryTransforms(TsGeMatrix3d());
            array.setSecondaryFlags(false);
            // `pushed` holds a link between the push and its matching pop in the loop, so there is
            // something to pop here just when a cancel left in between. Popping without the test
            // would disturb the links of the callers.
            if (pushed.nbrParents() > 0)
                TsFwDepMgr::currentParentFeatureIdList().pop(pushed);
            if (instance)
                array.setArrayInstance(-1);
            TsFwFeatureArray::spCurrentParent = nullptr;
        }
    } restore{*this, {}, false, {}};
    // Has to be set before subModelNodes runs below, since rSelectNode reads it to put the copies
    // in this array's order.
    spCurrentParent = this;
    restore.instance = true;

    TsMeDGrNodeTsMeDbRefArray nodes;
    subModelNodes(nodes);
    // Each copy computes in a kernel board of its own inside the array's: a
    // copy that fails is rolled back alone, the user is told which instance
    // it was, and the other instances compute on. The array fails only when
    // no instance could be made, with the first failure's status.
    Fw::Status firstFailure = Fw::eOk;
    std::size_t made = 0;
    for (const std::uint32_t instance : order) {
        TsGeMatrix3d xform;
        // A missing transform ends the whole array, unlike a failed copy, which costs its own
        // instance.
        if (const Fw::Status st = arrayInstanceTransform(instance, xform); st != Fw::eOk)
            return st;
        const TsFwArrayParentFeatureId link(DbRef__TsFwFeature(objectId()), static_cast<long>(instance));
        // The link goes both on the manager's list, where features computed now pick it up as
        // their parent, and on `pushed`, which remembers what has to be taken off again.
        TsFwDepMgr::currentParentFeatureIdList().push(link);
        restore.pushed.push(link);
        setArrayInstance(static_cast<long>(instance));
        FwDepId::publishArrayInstance(xform, false);
        // The copies after a failed one in the instance would read what it
        // did not make: the instance stops there.
        Fw::Status failed = Fw::eOk;
        for (int i = 0; i < nodes.length() && failed == Fw::eOk; ++i) {
            const bool inBase = newBase.isNull() || baseGroup.count(nodes[i].id()) != 0;
            const Fw::Status st = computeCopy(nodes[i], xform, inBase, newBase);
            // A cancel leaves at once and is not reported as a failed copy; Restore undoes the
            // half-finished instance.
            if (st == Fw::eCancelled)
                return st;
            if (st != Fw::eOk) {
                reportFailedCopy(nodes[i], instance, st);
                failed = st;
            }
        }
        TsFwDepMgr::currentParentFeatureIdList().pop(restore.pushed);
        restore.pushed = TsFwParentFeatureIdList();
        // The next instance must start from clean inputs: flags off, transforms back to the
        // identity and no instance position published.
        setSecondaryFlags(false);
        setPrimaryTransforms(TsGeMatrix3d());
        FwDepId::publishArrayInstance(TsGeMatrix3d(), false);
        if (failed == Fw::eOk)
            ++made;
        else if (firstFailure == Fw::eOk)
            firstFailure = failed;
    }
    // With three instances of which the second fails, `made` is 2 and the array succeeds. When all
    // three fail, the first one's status is returned. An empty order also gives eOk, as nothing
    // failed.
    return made == 0 ? firstFailure : Fw::eOk;
}

void TsFwFeatureArray::reportFailedCopy(const DbRef<TsMeDGrNode>& node, std::uint32_t instance,
                                        Fw::Status status) const
{
    const auto* n = TsFwDepNode::cast(tsmePeekObject(node.id()));
    std::string text = messageOrDefault("\nFailed to compute %s.", messageModule(), 4);
    const std::string name = n != nullptr ? std::string(n->userName().c_str()) : std::string();
    // The text comes from the message file, so the name is put in by hand: a text without %s stays
    // as it is, and is not run as a format.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    text += " " + instanceName(instance) + " of " + std::string(this->name()) + " cannot be made.";
    // The array goes on without the instance: the user is told why it failed.
    std::string why = messageOrDefault("\nError : %s", 57, 3);
    if (const auto at = why.find("%s"); at != std::string::npos)
        why.replace(at, 2, TsFwErrorMgr::getErrorMessage(status).c_str());
    // The finished texts go in as arguments, so a percent sign in a feature's name is printed and
    // not read as a format.
    tsutPrintf("%s%s", text.c_str(), why.c_str());
}

std::string TsFwFeatureArray::instanceName(std::uint32_t instance) const
{
    return "Instance " + std::to_string(instance);
}

// Prepares the inputs for the copy's group, has the manager compute that one node, and takes the
// result from two places: the status returned and the failure mark on the copy. The caller has to
// have pushed the parent link and set the instance number first.
Fw::Status TsFwFeatureArray::computeCopy(const DbRef<TsMeDGrNode>& node, const TsGeMatrix3d& xform, bool inBaseGroup,
                                         const DbRef<TsMeDGrNode>& newBase)
{
    const TsRxObject* object = tsmePeekObject(node.id());
    // Other nodes leave the inputs as the copy before them set them.
    if (featureOrUnknown(object)) {
        if (inBaseGroup) {
            const auto* copy = TsFwDepNode::cast(object);
            const auto* base = TsFwDepNode::cast(tsmePeekObject(newBase.id()));
            // Published with the flag on for this copy only; the call after the compute turns it
            // off again for the next one.
            if (needsArrayContext(copy, base))
                FwDepId::publishArrayInstance(xform, true);
            setPrimaryTransforms(xform);
        } else {
            // An earlier copy of the same instance may have left the instance's transform on the
            // primary inputs, so it is taken off before this one reads them.
            setPrimaryTransforms(TsGeMatrix3d());
            setSecondaryFlags(true);
        }
    }
    if (isFlagBitOn(kClearCopyFailures)) {
        TsMeWriteAccess access(node.id());
        if (auto* n = TsFwDepNode::cast(access.object())) {
            n->clearComputeFailed();
            n->clearComputeFailedInfo();
        }
    }
    // Stands as the answer when the manager cannot be opened.
    Fw::Status st = Fw::eGenericError;
    {
        TsMeWriteAccess access(depMgrId());
        if (auto* mgr = TsFwDepMgr::cast(access.object()))
            st = mgr->computeFragment(DbRef__TsFwDepNode(node.id()), 1, 0, nullptr);
    }
    FwDepId::publishArrayInstance(xform, false);
    // The manager's state may take a failure in and answer 0, leaving the copy
    // marked failed: the array stops at it all the same.
    if (st == Fw::eOk)
        if (const auto* n = TsFwDepNode::cast(tsmePeekObject(node.id())); n != nullptr && n->computeFailed())
            st = n->computeFailedInfo() != nullptr ? n->computeFailedInfo()->status() : Fw::eGenericError;
    if (st == Fw::eOk && featureOrUnknown(object))
        linkCopyFaces(node.id());
    return st;
}

void TsFwFeatureArray::linkCopyFaces(const TsDbObjectId& copy) const
{
    BODY* body = nullptr;
    {
        const FwPartRead part(partId());
        if (part)
            body = part->getBody();
    }
    if (body == nullptr)
        return;
    // A tool body's faces are named before it meets the part, without the
    // manager's parent links: the copy's faces that name no instance of this
    // array get the links of the instance being computed, from the array's own
    // inwards (a link pushed around the array's compute names no container of
    // the copy: the array's plain inputs pass the composite edge filter).
    TsFwParentFeatureIdList current;
    bool inside = false;
    // Copies the links from this array's own onwards. With the list holding an outer link, this
    // array's instance 2 and an inner link, `current` gets the last two.
    for (const TsFwParentFeatureId* l = TsFwDepMgr::currentParentFeatureIdList().start(); l; l = l->next()) {
        inside = inside || (l->isArrayParent() && l->feature().id() == objectId());
        if (inside)
            current.push(*l);
    }
    // Without a link of this array on the list no instance of it is being computed, and there is
    // nothing to add.
    if (!inside)
        return;
    ENTITY_LIST surfaces;
    get_all_surfaces(body, surfaces);
    for (ENTITY* s = surfaces.first(); s != nullptr; s = surfaces.next()) {
        ENTITY_LIST tags;
        collectStagAttribs(s, tags);
        for (ENTITY* t = tags.first(); t != nullptr; t = tags.next()) {
            auto* tag = static_cast<ATTRIB_STAG*>(t);
            // Faces made by other features keep their ids unchanged.
            if (tag->featureId().leafFeature().id() != copy)
                continue;
            bool linked = false;
            // The same copy makes faces for one instance after another, and those of earlier
            // instances are already on the body. Their link to this array marks them as done;
            // without the test they would get the current instance's link on top of their own.
            for (const TsFwParentFeatureId* l = tag->featureId().parentFeatures().start(); l && !linked; l = l->next())
                linked = l->isArrayParent() && l->feature().id() == objectId();
            if (linked)
                continue;
            TsFwFeatureId id = tag->featureId();
            id.append(current);
            tag->setFeatureId(id);
        }
    }
}

// --- node and feature slots ------------------------------------------------------------

void TsFwFeatureArray::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out)
{
    if (out == nullptr)
        return;
    {
        TsMeWriteAccess access(mBaseFeature.id());
        if (auto* f = TsFwFeature::cast(access.object()))
            f->getValidTerminals(out);
    }
    // The array itself goes last, after the base feature's terminals, so code that takes the first
    // entry gets one of the base feature's whenever it has any.
    out->append(DbRef__TsFwDepNode(objectId()));
}

Tsrn::ErrorStatus TsFwFeatureArray::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwConstructionFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Other filers get the base class's part alone. What follows has to match dwgInFields field by
    // field: base feature, sub-model, both input sets, the counted order, then the independent
    // instances.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeSoftPointerId(mBaseFeature.id());
    filer->writeSoftPointerId(mSubModel.id());
    dwgOutRefSet(filer, mPrimaryInputs);
    dwgOutRefSet(filer, mSecondaryInputs);
    filer->writeInt32(mFeatureOrder.length());
    for (int i = 0; i < mFeatureOrder.length(); ++i)
        filer->writeSoftPointerId(mFeatureOrder[i].id());
    mIndependent.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeatureArray::dwgInFields(TsDbDwgFiler* filer)
{
    TsFwConstructionFeat::dwgInFields(filer);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    const bool file = kind == TsDb::kFileFiler;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    // The fields are read into locals and assigned at the end, so a record that breaks off midway
    // leaves these members as they were.
    TsDbSoftPointerId base, sub;
    filer->readSoftPointerId(&base);
    filer->readSoftPointerId(&sub);
    TsMeDGrNodeTsMeDbRefSet primary, secondary;
    dwgInRefSet(filer, primary);
    dwgInRefSet(filer, secondary);
    TsFwFeatureTsMeDbRefArray order;
    // The version matters for files alone: an undo record comes from dwgOutFields, which writes
    // the order and the independent instances whatever the version.
    if (!file || !(version < kFeatureOrderFiled)) {
        std::int32_t count = 0;
        filer->readInt32(&count);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // Every reference takes at least a byte: a count beyond the record is damage.
        if (count < 0 || count > (1 << 24))
            return Tsrn::eInvalidInput;
        // Stops at the first read error, so a damaged count, which may be as high as 16777216 and
        // still pass the check, does not run on past the data.
        for (std::int32_t i = 0; i < count && filer->filerStatus() == Tsrn::eOk; ++i) {
            TsDbSoftPointerId id;
            filer->readSoftPointerId(&id);
            order.append(id);
        }
    }
    Int32TsMeValSet independent(16);
    if (!file || !(version < kIndependentInstancesFiled))
        independent.dwgInFields(filer);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mBaseFeature = DbRef__TsFwFeature(base);
    mSubModel = DbRef<TsMeDGraph>(sub);
    mPrimaryInputs = primary;
    mSecondaryInputs = secondary;
    mFeatureOrder = order;
    mIndependent = independent;
    // The resolver is not part of the record, so one left from building would not belong to the
    // fields just read.
    mResolver = nullptr;
    return filer->filerStatus();
}

void TsFwFeatureArray::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    // Covers the references that dwgOutFields writes; a new reference field has to be added to
    // both and to dwgInFields.
    set.add(mBaseFeature.id());
    set.add(mSubModel.id());
    for (int i = 0; i < mPrimaryInputs.length(); ++i)
        set.add(mPrimaryInputs[i].id());
    for (int i = 0; i < mSecondaryInputs.length(); ++i)
        set.add(mSecondaryInputs[i].id());
    for (int i = 0; i < mFeatureOrder.length(); ++i)
        set.add(mFeatureOrder[i].id());
}

void TsFwFeatureArray::preAudit() { TsMeObject::doAudit(); }

int TsFwFeatureArray::audit(TsMeAuditContext& context)
{
    const std::string self = "Feature array " + objectId().handle().toString();
    // Findings are counted and reported in any case; `fix` decides whether something is changed.
    // It needs both a context that asks for repairs and an array that is, or can be, open for
    // write.
    const bool fix = context.fixErrors() && (isWriteEnabled() || upgradeOpen() == Tsrn::eOk);
    // Without its base feature or its sub-model the array has nothing to repeat: it goes.
    const TsDbObjectId base = mBaseFeature.id();
    const TsDbObjectId sub = mSubModel.id();
    const bool noBase = base.isNull() || base.isErased() || TsFwFeature::cast(tsmePeekObject(base)) == nullptr;
    const bool noSubModel = sub.isNull() || sub.isErased() || TsMeDGraph::cast(tsmePeekObject(sub)) == nullptr;
    if (noBase || noSubModel) {
        context.errorsFound(1);
        // When both are missing, the text names the base feature alone and one error is counted.
        std::string text = self + (noBase ? " has no base feature" : " has no sub-model");
        if (fix) {
            erase(true);
            context.errorsFixed(1);
            text += "; it was erased";
        }
        context.report().report(text);
        return 1;
    }
    // Inputs and copies that name nodes no longer there.
    const auto gone = [](const TsDbObjectId& id) {
        return id.isNull() || id.isErased() || TsMeDGrNode::cast(tsmePeekObject(id)) == nullptr;
    };
    for (TsMeDGrNodeTsMeDbRefSet* set : {&mPrimaryInputs, &mSecondaryInputs}) {
        TsMeDGrNodeTsMeDbRefSet kept;
        for (int i = 0; i < set->length(); ++i) {
            if (!gone((*set)[i].id())) {
                kept.add((*set)[i].id());
                continue;
            }
            context.errorsFound(1);
            context.report().report(self + " takes input " + (*set)[i].id().handle().toString() +
                                    ", which is missing" + (fix ? "; it was dropped" : ""));
        }
        if (fix && kept.length() != set->length()) {
            // With five inputs of which two are gone, two errors were counted above and 5 - 3 = 2
            // are counted as fixed here.
            context.errorsFixed(set->length() - kept.length());
            *set = kept;
        }
    }
    TsFwFeatureTsMeDbRefArray order;
    for (int i = 0; i < mFeatureOrder.length(); ++i) {
        const TsDbObjectId id = mFeatureOrder[i].id();
        // Asks more than the input check does: a node that still exists but is not a feature has
        // no place in the order either.
        if (!gone(id) && TsFwFeature::cast(tsmePeekObject(id)) != nullptr) {
            order.append(mFeatureOrder[i]);
            continue;
        }
        context.errorsFound(1);
        context.report().report(self + " orders copy " + id.handle().toString() + ", which is missing" +
                                (fix ? "; it was dropped" : ""));
    }
    if (fix && order.length() != mFeatureOrder.length()) {
        context.errorsFixed(mFeatureOrder.length() - order.length());
        mFeatureOrder = order;
    }
    // Independent instances the counts do not have (counts that cannot be read keep them).
    Int32TsMeValSet kept(16);
    bool dropped = false;
    for (const std::int32_t n : mIndependent.values()) {
        if (hasInstance(static_cast<std::uint32_t>(n)) != 0) {
            kept.add(n);
            continue;
        }
        dropped = true;
        char text[16];
        // Shown as eight hexadecimal digits, so instance 65538 reads 00010002; with the closing
        // zero that takes 9 of the 16 characters.
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(n));
        context.errorsFound(1);
        if (fix)
            context.errorsFixed(1);
        context.report().report(self + " leaves out instance " + text + ", which its counts do not have" +
                                (fix ? "; it was dropped" : ""));
    }
    if (fix && dropped)
        mIndependent = kept;
    return 1;
}

// Answers 1 when the array's counts include the instance, 0 when they do not, and -1 when the
// order cannot be worked out. audit drops an independent instance on 0 alone, so the difference
// between 0 and -1 has to be kept.
int TsFwFeatureArray::hasInstance(std::uint32_t instance) const
{
    std::vector<std::uint32_t> order;
    if (instanceOrder(order) != Fw::eOk)
        return -1;
    // The order leaves the independent instances out: ask it without them.
    if (mIndependent.contains(static_cast<std::int32_t>(instance))) {
        Int32TsMeValSet none(16);
        auto* self = const_cast<TsFwFeatureArray*>(this);
        // The member is empty for the length of one call and is swapped back before the status is
        // looked at, so a failure does not lose the set. An early return between the two swaps
        // would.
        std::swap(self->mIndependent, none);
        const Fw::Status st = instanceOrder(order);
        std::swap(self->mIndependent, none);
        if (st != Fw::eOk)
            return -1;
    }
    // Instance 0 counts as present without being looked up in the order, provided the order could
    // be worked out.
    return instance == 0 || std::find(order.begin(), order.end(), instance) != order.end() ? 1 : 0;
}

// Moves the copies in the sub-model; the base feature and the inputs are not touched here. With an
// unreadable sub-model the list is empty and nothing moves.
Fw::Status TsFwFeatureArray::transformBy(const TsGeMatrix3d& xform)
{
    TsMeDGrNodeTsMeDbRefArray nodes;
    subModelNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        TsMeWriteAccess access(nodes[i].id());
        if (auto* n = TsFwDepNode::cast(access.object()))
            n->transformBy(xform);
    }
    return Fw::eOk;
}

// Makes this array a copy of the source with a sub-model of its own. The base feature and the
// inputs are found through the caller's resolver; the sub-model's nodes are then replicated
// through `nested`, which has to know every outside node beforehand. The feature order comes last,
// because it names copies that do not exist until then.
int TsFwFeatureArray::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwConstructionFeat::replicateFrom(source, resolver); st != TsMe::eOk)
        return st;
    const auto* from = TsFwFeatureArray::cast(&source);
    // Replication in place (a copy of the sub-model alone) is not offered.
    if (from == nullptr || resolver == nullptr || from == this)
        return TsMe::eFail;
    const auto mapped = [&](const TsDbObjectId& id) { return resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1); };
    mBaseFeature = DbRef__TsFwFeature(mapped(from->mBaseFeature.id()).id());
    mIndependent = from->mIndependent;
    DGrNodeInputResolveDb nested{from->mSubModel};
    const auto mapInputs = [&](const TsMeDGrNodeTsMeDbRefSet& in, TsMeDGrNodeTsMeDbRefSet& out) {
        TsMeDGrNodeTsMeDbRefSet made;
        for (int i = 0; i < in.length(); ++i) {
            const DbRef<TsMeDGrNode> copy = mapped(in[i].id());
            // An input without a counterpart fails the whole replication: the new copies would
            // otherwise have no node to take its place.
            if (copy.isNull() || nested.addInputNodes(in[i], copy) != TsMe::eOk)
                return false;
            made.add(copy.id());
        }
        out = made;
        return true;
    };
    if (!mapInputs(from->mPrimaryInputs, mPrimaryInputs) || !mapInputs(from->mSecondaryInputs, mSecondaryInputs))
        return TsMe::eFail;
    // The ids in the sub-model name their array as a parent, so the source array is entered as an
    // outside node too and its links are led to the new array.
    const DbRef<TsMeDGrNode> self = mapped(from->objectId());
    if (self.isNull() || nested.addInputNodes(DbRef<TsMeDGrNode>(from->objectId()), self) != TsMe::eOk)
        return TsMe::eFail;
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(from->mSubModel.id()));
    if (graph == nullptr || graph->isA() == nullptr)
        return TsMe::eFail;
    // Created from the source graph's run-time class, so that a derived graph stays one: subErase,
    // for example, looks for a TsFwDepMgr in the sub-model.
    auto* fresh = TsMeDGraph::cast(graph->isA()->create());
    TsDbObjectId freshId;
    if (fresh == nullptr ||
        fresh->addToDatabase(TsMeDatabaseContext(database() != nullptr ? database() : graph->database(),
                                                 TsDbObjectId()),
                             freshId) != Tsrn::eOk) {
        // The graph still belongs to this function when it could not be added; deleting a null
        // pointer does nothing, so one branch serves both failures.
        delete fresh;
        return TsMe::eFail;
    }
    // Closed here because the replication below reaches the graph through its reference and has to
    // open it itself.
    fresh->close();
    mSubModel = DbRef<TsMeDGraph>(freshId);
    TsMeDGrNodeTsMeDbRefArray all;
    graph->getGraphNodes(all);
    if (tsmeReplicateGraph(*graph, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes, all, nested,
                           mSubModel) != TsMe::eOk)
        return TsMe::eFail;
    TsFwFeatureTsMeDbRefArray order;
    for (int i = 0; i < from->mFeatureOrder.length(); ++i) {
        // The order names sub-model nodes, so they are looked up in `nested`, which made them, and
        // not in the caller's resolver.
        const DbRef<TsMeDGrNode> copy = nested.refNewNode(DbRef<TsMeDGrNode>(from->mFeatureOrder[i].id()), 1);
        if (copy.isNull())
            return TsMe::eFail;
        order.append(DbRef__TsFwFeature(copy.id()));
    }
    mFeatureOrder = order;
    mResolver = nullptr;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwFeatureArray::subErase(bool erasing)
{
    // An unerase, an undo and an aborting transaction leave the sub-model alone: there the
    // database restores the objects by itself, and erasing the copies from here would work against
    // it.
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    assertWriteEnabled();
    if (!mSubModel.isNull()) {
        TsMeDGrNodeTsMeDbRefArray nodes;
        // The copies are listed and erased before the graph, since they are found through it; once
        // it is gone they could no longer be reached.
        subModelNodes(nodes);
        {
            TsMeWriteAccess access(mSubModel.id());
            if (auto* mgr = TsFwDepMgr::cast(access.object()))
                mgr->eraseAffected(nodes, erasing ? 1 : 0);
        }
        TsMeWriteAccess access(mSubModel.id());
        if (access.object() != nullptr)
            access.object()->erase(true);
    }
    return TsFwConstructionFeat::subErase(erasing);
}
