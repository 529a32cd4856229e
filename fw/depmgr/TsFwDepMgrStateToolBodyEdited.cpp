/*
 * Manages nested editing of the tool bodies of combines, on top of whatever state it wraps.
 * Opening a combine pushes it on mStack, makes its tool body active and rebuilds mPrioritized, the
 * order in which the parts are computed. As nodes are cleaned, cleanDepNode() compares the parts
 * still waiting with that order and closes the tool bodies that are done. When the last one is
 * done the decorator unlinks itself. mStack and mStackIds run in parallel and must grow and shrink
 * together.
 */
#include "TsFwDepMgrStateToolBodyEdited.h"

#include "TsFwDepMgr.h"
#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"
#include "src/FwCombineLinks.h"
#include "src/FwDrawing.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

// The first versions whose records hold the base instance and the stack ids. Reading an older
// record must skip these fields, or the fields after them would be read from the wrong place.
const TsFwVersion kBaseInstanceFiled(2, 0, 0, 21);
const TsFwVersion kStackIdsFiled(2, 0, 0, 23);
// More stacked tool bodies than this means a damaged record.
constexpr std::int32_t kMaxStack = 1 << 16;

TsFwPartInstance toolBodyInst(const TsDbObjectId& boolean, int rebuild)
{
    TsFwPartInstance inst;
    // The hook may be unset or may fail; either way the caller gets a cleared instance, not a
    // half-filled one.
    if (FwCombineLinks::toolBodyInst == nullptr || !FwCombineLinks::toolBodyInst(boolean, rebuild, inst))
        inst.clear();
    return inst;
}

DbRef__TsFwPart toolPartOf(const TsDbObjectId& boolean) { return toolBodyInst(boolean, 0).part(); }

// Gives a null part when the id is null, cannot be looked up or is not a dependency node, so
// callers test for that.
DbRef__TsFwPart partOfNode(const TsDbObjectId& node)
{
    const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekObject(node));
    return n != nullptr ? n->part() : DbRef__TsFwPart();
}

// The combines under which a combine was opened, outermost first; a feature
// id without links names the combine alone.
std::vector<TsDbObjectId> linksOf(const TsFwFeatureId& id, const TsDbObjectId& boolean)
{
    std::vector<TsDbObjectId> links;
    for (const TsFwParentFeatureId* l = id.parentFeatures().start(); l != nullptr; l = l->next())
        links.push_back(l->feature().id());
    // This fallback keeps an entry with an empty feature id usable. notifyRemoved() passes a null
    // combine and so gets an empty list for such an id.
    if (links.empty() && !boolean.isNull())
        links.push_back(boolean);
    return links;
}

// The parts of the tool-body instances, in order, as the application hears of them.
std::vector<TsDbObjectId> partIds(const std::vector<TsFwPartInstance>& instances)
{
    std::vector<TsDbObjectId> ids;
    for (const TsFwPartInstance& inst : instances)
        ids.push_back(inst.part().id());
    return ids;
}

const TsFwAppl* currentAppl() { return TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(FwDrawing::current()).id())); }

template <class T>
void writeRefs(TsDbDwgFiler* filer, const DbRefTsMeValArray<T>& refs)
{
    // The count comes first, because readRefs() needs it to know how many references follow.
    filer->writeInt32(refs.length());
    for (int i = 0; i < refs.length(); ++i)
        refs[i].dwgOutFields(filer, 0);
}

// A stack length as filed; a negative one, or one the record cannot hold, is damage.
Tsrn::ErrorStatus readStackLength(TsDbDwgFiler* filer, std::int32_t& n)
{
    n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    // Checked before anything is allocated or looped over. For example, -1 is refused, 65536
    // passes the fixed limit, and 65537 does not; a count above the filer's size is refused too.
    // The error is also set on the filer, since callers return its status.
    if (n < 0 || n > kMaxStack || static_cast<std::size_t>(n) > filer->size()) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    return Tsrn::eOk;
}

template <class T>
Tsrn::ErrorStatus readRefs(TsDbDwgFiler* filer, DbRefTsMeValArray<T>& refs)
{
    refs.removeAll();
    std::int32_t n = 0;
    if (readStackLength(filer, n) != Tsrn::eOk)
        return filer->filerStatus();
    // A read error stops the loop, so a short record does not fill the list with empty references.
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<T> ref;
        ref.dwgInFields(filer, 0);
        refs.append(ref);
    }
    return filer->filerStatus();
}

} // namespace

TsFwDepMgrStateToolBodyEdited::TsFwDepMgrStateToolBodyEdited(const DbRef__TsFwDepMgr& mgr)
    : TsFwDepMgrDecoratorState(mgr, Wrapping::Everything)
{
}

TsFwDepMgrStateToolBodyEdited::TsFwDepMgrStateToolBodyEdited(const DbRef__TsFwDepMgr& mgr,
                                                             const TsFwPartInstance& baseInstance)
    : TsFwDepMgrDecoratorState(mgr, Wrapping::Everything), mBaseInstance(baseInstance)
{
}

TsFwDepMgrStateToolBodyEdited::~TsFwDepMgrStateToolBodyEdited() = default;

Fw::Status TsFwDepMgrStateToolBodyEdited::changeState(TsFwDepMgrState* newState)
{
    TsFwDepMgr* mgr = manager();
    // Asked before the rule is applied, because newState may be deleted below.
    const bool removeDecorator = newState != nullptr && newState->removeToolBodyEditedDecorator() != 0;
    Fw::Status st = applyRule(Rule::Forward, newState);
    // This state answers 0 whatever the wrapped state answered, and 0 hands
    // the new state to the manager: one that was refused is destroyed here
    // rather than left linked nowhere.
    if (st != Fw::eOk && newState != nullptr && newState != nextState())
        delete newState;
    // Goes through the current state, which may have changed when the rule was applied.
    if (removeDecorator && mgr != nullptr && mgr->currentState() != nullptr)
        mgr->currentState()->removeToolBodyEdited();
    return Fw::eOk;
}

// Makes the instance the application's active part; nothing happens when the application object
// cannot be opened for writing.
void TsFwDepMgrStateToolBodyEdited::activate(const TsFwPartInstance& instance)
{
    TsMeWriteAccess access(TsFwAppl::getAppl(FwDrawing::current()).id());
    if (auto* appl = TsFwAppl::cast(access.object()))
        appl->setActivePart(instance, 1);
}

void TsFwDepMgrStateToolBodyEdited::notifyRemoved(const TsFwFeatureId& id) const
{
    std::vector<TsFwPartInstance> removed;
    for (const TsDbObjectId& link : linksOf(id, TsDbObjectId()))
        removed.push_back(toolBodyInst(link, 0));
    if (const TsFwAppl* appl = currentAppl())
        appl->onStackedToolBodyRemoved(partIds(removed));
}

DbRef__TsFwPart TsFwDepMgrStateToolBodyEdited::lastStackedToolBody() const
{
    return mStack.isEmpty() ? DbRef__TsFwPart() : toolPartOf(mStack[mStack.length() - 1].id());
}

// Picks the part that is active once k tool bodies are closed, so k runs from 0 to the stack
// length. With three entries, k = 0 gives the tool body of mStack[2], k = 2 that of mStack[0], and
// k = 3 the base part.
Fw::Status TsFwDepMgrStateToolBodyEdited::setTargetActivePart(long k)
{
    const long n = mStack.length();
    if (k < 0 || k > n)
        return Fw::eGenericError;
    mTargetPart = k == n ? mBaseInstance.part() : toolPartOf(mStack[static_cast<int>(n - k - 1)].id());
    return Fw::eOk;
}

DbRef__TsFwPart TsFwDepMgrStateToolBodyEdited::targetActivePart() const
{
    // Until setTargetActivePart() has stored a part, the general rule of the base class applies.
    return mTargetPart.isNull() ? TsFwDepMgrState::targetActivePart() : mTargetPart;
}

long TsFwDepMgrStateToolBodyEdited::lastIndexToCompute() const
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return -1;
    const DbRef__TsFwPart target = targetActivePart();
    // Going back to the base part means computing the whole list. An empty list gives -1, the same
    // as nothing to compute.
    if (target.id() == mBaseInstance.part().id())
        return mgr->nbrChangedNodes() - 1;
    // Searches from the end for the last node that belongs to the target part or to no part. If
    // the nodes lie in parts A, B, A, C and the target is A, the result is 2, so the node of B is
    // computed on the way.
    for (int i = mgr->nbrChangedNodes() - 1; i >= 0; --i) {
        const TsDbObjectId part = partOfNode(mgr->changedNodes()[i].id()).id();
        if (part.isNull() || part == target.id())
            return i;
    }
    return -1;
}

Fw::Status TsFwDepMgrStateToolBodyEdited::setup()
{
    TsFwDepMgr::updateModelTieBreakerFcn = &TsFwDepMgr::updateModelToolBodyEditedTieBreaker;
    // The static pointer refers to this object's own list, so cleanup() must run before the state
    // is destroyed. Rebuilding the list changes it in place and keeps the pointer valid.
    TsFwDepMgr::prsStaticPrioritizedParts = &mPrioritized;
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateToolBodyEdited::cleanup()
{
    // Both static hooks are reset before the wrapped state is asked, so they are cleared even if
    // it fails.
    TsFwDepMgr::updateModelTieBreakerFcn = &TsMeDGraph::rFIFOSelectNode;
    TsFwDepMgr::prsStaticPrioritizedParts = nullptr;
    return nextState() != nullptr ? nextState()->cleanup() : Fw::eOk;
}

// Opens one more tool body: prepares the parts that hold the combines, pushes the combine,
// switches the active part, tells the application and queues the combine for computing. The
// priorities are rebuilt last, since they are derived from the stack.
Fw::Status TsFwDepMgrStateToolBodyEdited::addParametricBoolean(const DbRef<TsFwFeature>& boolean,
                                                               const TsFwFeatureId& featureId,
                                                               const TsFwPartInstance&)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr || boolean.isNull())
        return Fw::eGenericError;
    const std::vector<TsDbObjectId> links = linksOf(featureId, boolean.id());
    // The parts that hold the combines go back to them and are shown.
    DbRefTsMeValArray<TsFwPart> touched;
    for (const TsDbObjectId& link : links) {
        const DbRef__TsFwPart part = partOfNode(link);
        if (part.isNull())
            continue;
        rollbackPart(part, DbRef__TsFwDepNode(link));
        TsMeWriteAccess access(part.id());
        if (auto* p = TsFwPart::cast(access.object()))
            p->setVisibility(TsDb::kVisible, true);
        // A part can hold several of the combines; it is listed once so that its body is reset
        // once.
        if (!touched.contains(part.id()))
            touched.append(part);
    }
    {
        TsMeWriteAccess access(boolean.id());
        if (auto* f = TsFwFeature::cast(access.object())) {
            f->unblank();
            f->setFeatureEdited(false);
        }
    }
    const DbRef__TsFwPart toolPart = toolPartOf(boolean.id());
    if (!toolPart.isNull() && !touched.contains(toolPart.id()))
        touched.append(toolPart);

    // The two pushes belong together: entry i of mStackIds describes entry i of mStack.
    mStack.append(boolean);
    mStackIds.push_back(featureId);
    activate(toolBodyInst(boolean.id(), 0));

    // The application hears of the enclosing instance and of the tool bodies
    // the links open, up to this combine.
    std::vector<TsFwPartInstance> opened;
    // The new combine is already on the stack, so the enclosing tool body is the entry before the
    // last. For the first combine it is the base instance.
    opened.push_back(mStack.length() < 2 ? mBaseInstance : toolBodyInst(mStack[mStack.length() - 2].id(), 0));
    for (const TsDbObjectId& link : links) {
        opened.push_back(toolBodyInst(link, 0));
        if (link == boolean.id())
            break;
    }
    if (const TsFwAppl* appl = currentAppl())
        appl->onStackedToolBodyAdded(partIds(opened));
    // Activated a second time with the rebuild argument set, after the application has heard of
    // the new tool body.
    activate(toolBodyInst(boolean.id(), 1));

    // The combine must be in the changed-node list for the update to compute it with the edited
    // tool body.
    if (!mgr->changedNodes().contains(boolean.id()))
        mgr->addChangedNode(DbRef__TsFwDepNode(boolean.id()));
    for (int i = 0; i < touched.length(); ++i) {
        TsMeWriteAccess access(touched[i].id());
        if (auto* p = TsFwPart::cast(access.object()))
            p->resetBody(true);
    }
    return rebuildPrioritizedParts();
}

// Collects the parts involved in the open edits and has the manager put them in order. The
// position of a part in mPrioritized is its priority, and cleanDepNode() compares these positions.
Fw::Status TsFwDepMgrStateToolBodyEdited::rebuildPrioritizedParts()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    DbRefTsMeValArray<TsFwPart> listed;
    // Skips null parts and duplicates, so each part has a single position.
    const auto list = [&](const DbRef__TsFwPart& part) {
        if (!part.isNull() && !listed.contains(part.id()))
            listed.append(part);
    };
    for (int i = mStack.length() - 1; i >= 0; --i) {
        const std::vector<TsDbObjectId> links = linksOf(mStackIds[static_cast<std::size_t>(i)], mStack[i].id());
        // Only the innermost entry adds a tool part of its own, that of its outermost link; the
        // other parts come from the nodes the links name.
        if (i == mStack.length() - 1 && !links.empty())
            list(toolPartOf(links.front()));
        for (const TsDbObjectId& link : links)
            list(partOfNode(link));
    }
    mPrioritized.removeAll();
    DbRefTsMeValSet<TsFwPart> ordered;
    const Fw::Status st = mgr->getOrderedParts(listed, ordered);
    for (int i = 0; i < ordered.length(); ++i)
        mPrioritized.append(ordered[i]);
    return st;
}

// Closes a combine by computing the nodes that its enclosing part needs. The stack is not popped
// here: that happens in cleanDepNode() as the nodes go through it.
Fw::Status TsFwDepMgrStateToolBodyEdited::removeParametricBoolean(const DbRef<TsFwFeature>& boolean)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr || mStack.isEmpty())
        return Fw::eGenericError;
    const int n = mStack.length();
    int at = -1;
    // Searched from the top, so the innermost entry wins if a combine is on the stack twice.
    for (int i = n - 1; i >= 0 && at < 0; --i)
        if (mStack[i].id() == boolean.id())
            at = i;
    if (at < 0)
        return Fw::eOk;
    // Aims at the part around the combine. With n = 3 and at = 2 the argument is 1, which selects
    // mStack[1]; with at = 0 it is 3, the base part.
    setTargetActivePart(n - at);
    // Cleaning may end the edit and destroy this state: the rest goes through
    // whatever state is current then.
    const long last = lastIndexToCompute();
    // The bound is taken once, and each pass cleans whatever node is first by then. A bound of 2
    // allows three passes, fewer if the list runs empty.
    for (long j = 0; j <= last && mgr->nbrChangedNodes() > 0; ++j) {
        const DbRef__TsFwDepNode first(mgr->changedNodes()[0].id());
        mgr->currentState()->cleanDepNode(first);
    }
    return Fw::eOk;
}

// Closes the tool bodies that are no longer needed once this node is done, then lets the wrapped
// state do the actual cleaning. A node that is not in the changed-node list closes nothing.
Fw::Status TsFwDepMgrStateToolBodyEdited::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    // Fetched first, because removeToolBodyEdited() below may unlink this state, and the wrapped
    // one is still needed after that.
    TsFwDepMgrState* wrapped = nextState();
    if (mgr == nullptr || wrapped == nullptr)
        return Fw::eGenericError;
    if (mgr->changedNodes().contains(node.id())) {
        // t: the earliest priority among the parts still to compute.
        int t = mPrioritized.length();
        // The node being cleaned does not count. If it is the last one, t stays at the list
        // length, which lies behind each position in the list.
        for (int i = 0; i < mgr->nbrChangedNodes(); ++i) {
            const TsDbObjectId id = mgr->changedNodes()[i].id();
            if (id == node.id())
                continue;
            const DbRef__TsFwPart part = partOfNode(id);
            if (part.isNull()) {
                // A node without a part may matter to any of them, so -1 keeps all tool bodies
                // open.
                t = -1;
                break;
            }
            const int k = mPrioritized.find(part.id());
            if (k < 0)
                return Fw::eGenericError;
            t = std::min(t, k);
        }
        // Tool bodies whose parts are done leave the stack.
        while (mStack.length() >= 2) {
            // The top entry leaves when the part below it comes before all the waiting parts. With
            // the order A, B, C and only C waiting, t is 2: a tool body B below has position 1, so
            // the top closes. With B waiting, t is 1 and it stays.
            const int below = mPrioritized.find(toolPartOf(mStack[mStack.length() - 2].id()).id());
            if (below < 0)
                return Fw::eGenericError;
            if (below >= t)
                break;
            const TsFwFeatureId popped = mStackIds.back();
            mStack.removeAt(mStack.length() - 1);
            mStackIds.pop_back();
            // The tool body below becomes active before the application hears that the popped one
            // is gone.
            activate(toolBodyInst(mStack[mStack.length() - 1].id(), 1));
            notifyRemoved(popped);
        }
        if (mStack.length() == 1) {
            const int base = mPrioritized.find(mBaseInstance.part().id());
            if (base < 0)
                return Fw::eGenericError;
            // The last tool body closes only when the base part itself is done, and the decorator
            // goes with it.
            if (base < t)
                mgr->currentState()->removeToolBodyEdited();
        }
    }
    // No member is touched from here on, as this state may already be unlinked.
    return wrapped->cleanDepNode(node);
}

// Closes the open tool bodies from the innermost outwards, activating the enclosing instance each
// time and the base instance at the end. The entries stay on the stack during the loop, because
// each step looks up the one below.
Fw::Status TsFwDepMgrStateToolBodyEdited::removeToolBodyEdited()
{
    setTargetActivePart(mStack.length());
    for (int i = mStack.length() - 1; i >= 0; --i) {
        activate(i > 0 ? toolBodyInst(mStack[i - 1].id(), 1) : mBaseInstance);
        notifyRemoved(mStackIds[static_cast<std::size_t>(i)]);
    }
    // Unlinking comes last, since the loop still needs the stack and its ids.
    return unlinkSelf() == Fw::eOk ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwDepMgrStateToolBodyEdited::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    TsFwDepMgr* mgr = manager();
    TsFwDepMgrState* wrapped = nextState();
    if (mgr == nullptr || wrapped == nullptr)
        return Fw::eGenericError;
    // Counted before the wrapped roll-back runs, so that nodes it queues can be noticed.
    const int before = mgr->nbrChangedNodes();
    const Fw::Status st = wrapped->rollbackAffectedParts(parts);
    if (st != Fw::eOk)
        return st;
    // A roll-back that queued more nodes asks for the affected nodes again.
    if (mgr->nbrChangedNodes() > before)
        return mgr->currentState()->determineAffectedNodes();
    return Fw::eOk;
}

// Adds to what the wrapped state reports the combines under which the tool bodies were opened.
Fw::Status TsFwDepMgrStateToolBodyEdited::listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts,
                                                                TsFwFeatureTsMeDbRefArray& features) const
{
    if (nextState() != nullptr)
        nextState()->listOfRolledBackParts(parts, features);
    const TsDbObjectId top = mStack.isEmpty() ? TsDbObjectId() : mStack[mStack.length() - 1].id();
    for (int i = 0; i < mStack.length(); ++i) {
        for (const TsDbObjectId& link : linksOf(mStackIds[static_cast<std::size_t>(i)], mStack[i].id())) {
            // The innermost combine and any links after it are left out; the loop then goes on
            // with the next stack entry.
            if (link == top)
                break;
            appendRolledBack(link, parts, features);
        }
    }
    return Fw::eOk;
}

int TsFwDepMgrStateToolBodyEdited::allowInvisibleActivePart() const
{
    // With nothing wrapped, an invisible active part is not allowed.
    return nextState() != nullptr ? nextState()->allowInvisibleActivePart() : 0;
}
int TsFwDepMgrStateToolBodyEdited::permanentUpdate() const
{
    return nextState() != nullptr ? nextState()->permanentUpdate() : 1;
}
BODY* TsFwDepMgrStateToolBodyEdited::body(const DbRef__TsFwPart& part) const
{
    return nextState() != nullptr ? nextState()->body(part) : TsFwDepMgrState::body(part);
}
// The body belongs to the wrapped state; with nothing wrapped the call has no effect.
void TsFwDepMgrStateToolBodyEdited::setBody(const DbRef__TsFwPart& part, BODY* b)
{
    if (nextState() != nullptr)
        nextState()->setBody(part, b);
}
Fw::Status TsFwDepMgrStateToolBodyEdited::computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status)
{
    return nextState() != nullptr ? nextState()->computeFailedProcessing(node, status)
                                  : TsFwDepMgrState::computeFailedProcessing(node, status);
}
Fw::Status TsFwDepMgrStateToolBodyEdited::determineAffectedNodes()
{
    return nextState() != nullptr ? nextState()->determineAffectedNodes() : TsFwDepMgrState::determineAffectedNodes();
}
Fw::Status TsFwDepMgrStateToolBodyEdited::preliminaryTasks(const TsFwPartTsMeDbRefSet& parts)
{
    return nextState() != nullptr ? nextState()->preliminaryTasks(parts) : Fw::eOk;
}
Fw::Status TsFwDepMgrStateToolBodyEdited::determineAffectedParts(TsFwPartTsMeDbRefSet& parts)
{
    return nextState() != nullptr ? nextState()->determineAffectedParts(parts)
                                  : TsFwDepMgrState::determineAffectedParts(parts);
}
DbRef__TsFwDepNode TsFwDepMgrStateToolBodyEdited::earliestAffectedFeature(const DbRef__TsFwPart& part) const
{
    return nextState() != nullptr ? nextState()->earliestAffectedFeature(part)
                                  : TsFwDepMgrState::earliestAffectedFeature(part);
}

Tsrn::ErrorStatus TsFwDepMgrStateToolBodyEdited::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepMgrState::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The order of the fields is the record layout and must match dwgInFields(). All fields are
    // written, whatever version is read later.
    mBaseInstance.dwgOutFields(filer);
    mTargetPart.dwgOutFields(filer, 0);
    writeRefs(filer, mPrioritized);
    writeRefs(filer, mStack);
    filer->writeInt32(static_cast<std::int32_t>(mStackIds.size()));
    for (const TsFwFeatureId& id : mStackIds)
        id.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDepMgrStateToolBodyEdited::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepMgrState::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    // Undo data is written by dwgOutFields() with all its fields, so the version tests apply to
    // drawings only.
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    if (undo || !(version < kBaseInstanceFiled)) {
        if ((es = mBaseInstance.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    }
    mTargetPart.dwgInFields(filer, 0);
    if (readRefs(filer, mPrioritized) != Tsrn::eOk || readRefs(filer, mStack) != Tsrn::eOk)
        return filer->filerStatus();
    // Cleared even when the record has no ids, so that ids from before the read do not stay
    // attached to the new stack.
    mStackIds.clear();
    if (undo || !(version < kStackIdsFiled)) {
        std::int32_t n = 0;
        if (readStackLength(filer, n) != Tsrn::eOk)
            return filer->filerStatus();
        for (std::int32_t i = 0; i < n; ++i) {
            TsFwFeatureId id;
            // The first id that cannot be read ends the reading, and the ids before it stay in the
            // list.
            if (id.dwgInFields(filer, version, 0) != Tsrn::eOk)
                return filer->filerStatus();
            mStackIds.push_back(id);
        }
    }
    // Every stack entry has its id, also in records that had none.
    mStackIds.resize(static_cast<std::size_t>(mStack.length()));
    return filer->filerStatus();
}
