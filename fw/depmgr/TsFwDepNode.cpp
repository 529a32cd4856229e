/*
 * Implements what graph nodes share: joining and leaving the graph, spreading and lifting
 * exclusion, and filing. Work on the graph itself goes through withManager to the manager in
 * mDepMgr, which both addToDatabase overloads set before they register the node. Exclusion is held
 * in the flag word as a kind bit, suppressed or versioned, with an origin bit when it came through
 * another node. Lifting it runs from the outermost ancestor inwards, because a node cannot be
 * released while an input is excluded. The failure record is dropped when a node becomes excluded.
 */
#include "TsFwDepNode.h"

#include "TsFwDepMgr.h"
#include "TsFwDepNodeDbContext.h"
#include "TsFwErrorMgr.h"
#include "src/FwDrawing.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"

#include <tsdb/TsDbDatabase.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

FW_DEFINE_RUNTIME(TsFwDepNode, TsMeDGrNode);

namespace {

// Read access to a dependency node without opening it (see tsmePeekNode).
const TsFwDepNode* peek(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekNode(id)); }

// Runs `fn` on the node of `id` opened for write (or already open for write).
template <class Fn>
void withNode(const TsDbObjectId& id, Fn fn)
{
    TsMeWriteAccess access(id);
    // If the object is not a dependency node, fn does not run and nothing is reported, so callers
    // must preset any result they expect from it.
    if (auto* n = TsFwDepNode::cast(access.object()))
        fn(n);
}

template <class Fn>
Fw::Status withManager(const TsDbObjectId& id, Fn fn)
{
    TsMeWriteAccess access(id);
    auto* mgr = TsFwDepMgr::cast(access.object());
    return mgr != nullptr ? fn(mgr) : Fw::eGenericError;
}

const TsFwVersion kFlagLayoutChange(2, 0, 0, 11);
const TsFwVersion kFailedRecordAdded(2, 0, 0, 17);

} // namespace

TsFwDepNode::TsFwDepNode() = default;
TsFwDepNode::~TsFwDepNode() = default;

void TsFwDepNode::setDepMgr(const DbRef__TsFwDepMgr& mgr)
{
    assertWriteEnabled();
    mDepMgr = mgr.id();
}

Fw::Status TsFwDepNode::queueForUpdate()
{
    const DbRef__TsFwDepNode self(objectId());
    return withManager(mDepMgr, [&](TsFwDepMgr* mgr) { return mgr->dirtyDepNode(self); });
}

Fw::Status TsFwDepNode::queueForErase()
{
    const DbRef__TsFwDepNode self(objectId());
    return withManager(mDepMgr, [&](TsFwDepMgr* mgr) { return mgr->eraseDepNode(self); });
}

Fw::Status TsFwDepNode::connectDepNode(const DbRef__TsFwDepNode& input, bool complete)
{
    // A node that has no manager yet is checked against the graph FwDrawing gives for a null
    // database.
    const TsDbObjectId graphId = mDepMgr.isNull() ? FwDrawing::depMgr(nullptr) : mDepMgr;
    if (const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(graphId))) {
        // Looks for a path from this node to the input along dependents. Finding one means the
        // input already depends on this node, and the new edge would close a loop.
        if (mgr->pathExists(DbRef<TsMeDGrNode>(objectId()), DbRef<TsMeDGrNode>(input.id()),
                            &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges))
            return Fw::eCyclicDependency;
    }
    const DbRef<TsMeDGrNode> in(input.id());
    const int st = complete ? connectNode(in) : connectNodeStart(in);
    return static_cast<Fw::Status>(st);
}

// Turns the engine status into 0 for success and 1 for failure. The manager id and the failure
// record are not copied here.
int TsFwDepNode::copyFields(TsFwDepNode* from) { return TsMeDGrNode::copyFields(from) == TsMe::eOk ? 0 : 1; }

// One set bit of the combined mask 0xE800 is enough to answer 0.
int TsFwDepNode::computedSuccessfully() const { return isFlagBitOn(kExcluded | kComputeFailed | kMarked) ? 0 : 1; }

// Gives the kind, with versioned taking precedence, and adds the origin bits on request. A flag
// word of 0x20A00 gives 0x0800 without origin and 0x20800 with it.
std::uint32_t TsFwDepNode::exclusionFlags(int withOrigin) const
{
    if (!isFlagBitOn(kExcluded))
        return 0;
    std::uint32_t kind = isVersioned() ? kVersioned : kSuppressed;
    if (withOrigin != 0)
        kind |= flagWord() & kExcludedThroughOther;
    return kind;
}

// Origin bits are dropped from the answer: 0x20800 gives 0x8000, 0x8000 gives 0x0800, and flags
// without a kind give 0.
std::uint32_t TsFwDepNode::oppositeExclusionFlag(std::uint32_t flags)
{
    if ((flags & kExcluded) == 0)
        return 0;
    return (flags & kVersioned) != 0 ? kSuppressed : kVersioned;
}

void TsFwDepNode::setExclusionFlags(std::uint32_t flags, int origin, int)
{
    if ((flags & kExcluded) == 0)
        return;
    // An origin other than 1 or 2 adds no origin bit, which userExcluded reads as the user's own
    // exclusion.
    if (origin == 1)
        flags |= kComputeExcluded;
    else if (origin == 2)
        flags |= kCombineExcluded;
    // The old exclusion is replaced, not added to, so a change of kind leaves no trace of the
    // former one. Suppressing 0xA200 with origin 2 clears 0x8000 and 0x2000, keeps 0x0200 and
    // gives 0x10A00.
    setFlagWord((flagWord() & ~(kAllExclusion | kComputeFailed)) | flags);
    clearComputeFailedInfo();
}

void TsFwDepNode::clearExclusionFlags(std::uint32_t flags, int)
{
    // Does nothing unless the node carries a kind that was asked for. There is no status, so
    // callers test the flag afterwards, as unsuppress does.
    if (!isFlagBitOn(flags & kExcluded))
        return;
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        const TsFwDepNode* p = peek(c.node);
        if (p != nullptr && p->isExcluded())
            return; // a node cannot be released while an input is excluded
    }
    // Removes both kinds and the origin bits, whichever kind was asked for.
    setFlagBitOff(kAllExclusion);
}

// Walks up the excluded inputs depth first and appends each one after its own ancestors. If C
// depends on B and B on A, all suppressed, C receives A and then B. On an error the list may be
// partly filled and should not be used.
Fw::Status TsFwDepNode::getExcludedPredecessors(TsFwDepNodeTsMeDbRefArray& out) const
{
    const std::uint32_t opposite = oppositeExclusionFlag(exclusionFlags(1));
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        const TsFwDepNode* p = peek(c.node);
        if (p == nullptr || !p->isExcluded())
            continue;
        if (p->isVersioned())
            return Fw::eVersionedPredecessor;
        // Versioned inputs have returned above, so this catches a versioned node with a suppressed
        // input: the opposite of 0x8000 is 0x0800.
        if (isExcluded() && p->isFlagBitOn(opposite))
            return Fw::eUnsuppressBlocked;
        // An input excluded as a codependent cannot be released from this side.
        if (p->combineExcluded())
            return Fw::eUnsuppressBlocked;
        // An ancestor reached along two paths is walked once.
        if (!out.contains(c.node)) {
            // A blocked ancestor blocks this node too: its status is passed
            // up rather than reporting success with a partial list.
            Fw::Status st = p->getExcludedPredecessors(out);
            if (st != Fw::eOk)
                return st;
            if (!out.contains(c.node))
                out.append(c.node);
        }
    }
    return Fw::eOk;
}

// Collects the excluded ancestors, lifts them and then lifts this node. A blocked ancestor ends
// the call before any flag changes.
Fw::Status TsFwDepNode::unsuppress(int queue, int pass)
{
    if (!isExcluded())
        return Fw::eOk;
    TsFwDepNodeTsMeDbRefArray ancestors;
    Fw::Status st = getExcludedPredecessors(ancestors);
    if (st != Fw::eOk)
        return st;
    // The kind is read before clearing, since the flags it comes from are about to go.
    const std::uint32_t kind = exclusionFlags(0);
    for (int i = 0; i < ancestors.length(); ++i) {
        // The list runs outermost first, so each ancestor's inputs are already released when
        // clearExclusionFlags checks them.
        withNode(ancestors[i].id(), [&](TsFwDepNode* n) {
            n->clearExclusionFlags(kind, pass);
            if (queue != 0 && !n->isFlagBitOn(kind))
                n->queueForUpdate();
        });
    }
    clearExclusionFlags(kind, pass);
    // clearExclusionFlags can refuse silently, so the bit is tested again to tell a real release
    // from a refused one.
    if (isFlagBitOn(kind))
        return Fw::eNodeExcluded;
    if (queue != 0)
        queueForUpdate();
    return Fw::eOk;
}

// Works out from the inputs how this node ought to be excluded. 0 means the present flags already
// match, -1 and -2 mean versioned, -3 and -4 mean suppressed, with the even codes for codependent,
// and -5 means that no input accounts for an exclusion.
int TsFwDepNode::determineUnsuppressFailureMode() const
{
    std::uint32_t kind = 0;
    std::uint32_t origin = 0;
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        // A versioned input outranks suppressed ones, so the scan ends with it.
        if (kind == kVersioned)
            break;
        const TsFwDepNode* p = peek(c.node);
        if (p == nullptr || !p->isExcluded())
            continue;
        const std::uint32_t pOrigin = p->exclusionFlags(1) & kExcludedThroughOther;
        if (p->isVersioned()) {
            kind = kVersioned;
            origin = pOrigin;
        } else if (isVersioned() && p->isSuppressed()) {
            kind = kSuppressed;
            // Once an input gives the codependent origin, later suppressed inputs do not weaken
            // it.
            if (origin != kCombineExcluded)
                origin = pOrigin;
        } else if (isSuppressed()) {
            kind = p->exclusionFlags(0);
            if (origin != kCombineExcluded)
                origin = pOrigin;
        }
    }
    // Also reached when this node is not excluded itself and its excluded inputs are merely
    // suppressed, as neither later branch applies then.
    if (kind == 0)
        return -5;
    // An input excluded by the user has no origin bit, but seen from here the exclusion still
    // comes through another node.
    if (origin == 0)
        origin = kComputeExcluded;
    // With a user-suppressed input (0x0800) and this node at 0x10800, the expected value is
    // 0x20800. They differ, so the answer is -3; once setUnsuppressFailedMode has applied it, the
    // next call answers 0.
    if (exclusionFlags(1) == (kind | origin))
        return 0;
    const bool codependent = origin == kCombineExcluded;
    if (kind == kSuppressed)
        return codependent ? -4 : -3;
    return codependent ? -2 : -1;
}

// Brings the flags in line with what the inputs impose, using the code from
// determineUnsuppressFailureMode.
void TsFwDepNode::setUnsuppressFailedMode(int pass)
{
    switch (determineUnsuppressFailureMode()) {
    case 0:
        return;
    case -4:
        setExclusionFlags(kSuppressed, 2, pass);
        return;
    case -3:
        setExclusionFlags(kSuppressed, 1, pass);
        return;
    case -2:
        setExclusionFlags(kVersioned, 2, pass);
        return;
    case -1:
        setExclusionFlags(kVersioned, 1, pass);
        return;
    default:
        // No input explains the exclusion, so the kind is kept and marked as codependent. A node
        // with neither kind ends up suppressed.
        setExclusionFlags(isVersioned() ? kVersioned : kSuppressed, 2, pass);
    }
}

int TsFwDepNode::getUnsuppressGroup(std::uint32_t kind, TsMeDGrEdgeFilter filter,
                                    TsMeDGrNodeTsMeDbRefArray& out) const
{
    TsMeDGrNodeTsMeDbRefArray succs;
    getSuccessors(filter, succs, 1);
    for (int i = 0; i < succs.length(); ++i) {
        const TsFwDepNode* s = peek(succs[i].id());
        // Skipping nodes already collected ends the recursion where branches meet.
        if (s == nullptr || out.contains(succs[i].id()))
            continue;
        // A successor joins if it has the same kind, got it through another node and cannot be
        // unsuppressed directly. The base directlyUnsuppressable answers true, so just classes
        // that override it can qualify. The walk does not go past a successor that fails the test.
        if (s->exclusionFlags(0) == kind && s->isFlagBitOn(kExcludedThroughOther) && !s->directlyUnsuppressable()) {
            out.append(succs[i].id());
            s->getUnsuppressGroup(kind, filter, out);
        }
    }
    return TsMe::eOk;
}

// Lifts exclusion without the input check of the virtual overload and keeps the bits for
// restoreExclusionFlags. Since values are appended, saved should be empty on entry for the two
// lists to pair up by index.
void TsFwDepNode::clearExclusionFlags(const TsMeDGrNodeTsMeDbRefArray& nodes, std::vector<std::int32_t>& saved)
{
    for (int i = 0; i < nodes.length(); ++i) {
        std::int32_t bits = 0;
        withNode(nodes[i].id(), [&](TsFwDepNode* n) {
            bits = static_cast<std::int32_t>(n->flagWord() & kAllExclusion);
            n->setFlagBitOff(kAllExclusion);
        });
        // Pushed even if the node did not open, with 0, so that later entries keep their index.
        saved.push_back(bits);
    }
}

// Expects the same nodes in the same order as the clearing call. Bits are added to the flag word,
// so exclusion set in between is not removed.
void TsFwDepNode::restoreExclusionFlags(TsMeDGrNodeTsMeDbRefArray& nodes, const std::vector<std::int32_t>& saved)
{
    for (int i = 0; i < nodes.length() && i < static_cast<int>(saved.size()); ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(saved[static_cast<std::size_t>(i)]) & kAllExclusion;
        if (bits != 0)
            withNode(nodes[i].id(), [&](TsFwDepNode* n) { n->setFlagBitOn(bits); });
    }
}

void TsFwDepNode::clearComputeFailedInfo()
{
    // Write access is demanded only when there is a record to drop, so a node without one needs
    // none here.
    if (mFailedInfo) {
        assertWriteEnabled();
        mFailedInfo.reset();
    }
}

void TsFwDepNode::addComputeFailedInfo(Fw::Status status)
{
    assertWriteEnabled();
    // Stores the error TsFwErrorMgr holds at this moment, so call it before another operation can
    // replace that error. The kComputeFailed bit is set separately.
    mFailedInfo = std::make_unique<TsFwComputeFailedInfo>(status, TsFwErrorMgr::retrieveAcisError());
}

TsMeObject* TsFwDepNode::addToDatabase(TsMeDatabaseContext* ctx)
{
    if (TsMeObject::addToDatabase(ctx) == nullptr)
        return nullptr;
    auto* nodeCtx = dynamic_cast<TsFwDepNodeDbContext*>(ctx);
    // With another kind of context the node is stored but gets no manager and joins no graph.
    if (nodeCtx == nullptr)
        return this;
    mDepMgr = nodeCtx->getDepMgr().id();
    if (!mDepMgr.isNull() && nodeCtx->bAddToGraph() != 0) {
        const DbRef__TsFwDepNode self(objectId());
        withManager(mDepMgr, [&](TsFwDepMgr* mgr) { return mgr->addDepNode(self, 4, 1); });
    }
    return this;
}

TsFwDepNode* TsFwDepNode::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    if (db == nullptr)
        db = FwDrawing::current();
    if (TsMeObject::addToDatabase(persistence, db) == nullptr)
        return nullptr;
    mDepMgr = FwDrawing::depMgr(db);
    // The object id is taken after the base call has put the node into the database, because the
    // manager registers the node by that id.
    const DbRef__TsFwDepNode self(objectId());
    withManager(mDepMgr, [&](TsFwDepMgr* mgr) { return mgr->addDepNode(self, 0, flag); });
    return this;
}

int TsFwDepNode::refreshXref(int) { return 0; }
Fw::Status TsFwDepNode::transformBy(const TsGeMatrix3d&) { return Fw::eOk; }
void TsFwDepNode::orphaned() {}

// By default a node is its own equivalent; out may be null.
int TsFwDepNode::getEquivalentNode(DGrNodeResolveDb*, const DbRef__TsFwDepNode& node, DbRef__TsFwDepNode* out)
{
    if (out != nullptr)
        *out = node;
    return 0;
}

int TsFwDepNode::resolveAsInput(DGrNodeResolveDb*, const DbRef__TsFwDepNode&, int* a, int* b, DbRef__TsFwDepNode*)
{
    if (a != nullptr)
        *a = 0;
    if (b != nullptr)
        *b = 0;
    return 0;
}

void TsFwDepNode::setPatternTransform(const TsGeMatrix3d&) {}
TsGeMatrix3d TsFwDepNode::matPatternTransform() const { return TsGeMatrix3d(); }

// A node can be purged when nothing in the graph depends on it and no external dependents are
// flagged.
int TsFwDepNode::isPurgable() const
{
    if (hasExternalDependents())
        return 0;
    return successorConnections().empty() ? 1 : 0;
}

TsMeDBString TsFwDepNode::userName() const { return TsMeDBString(isA()->name()); }

void TsFwDepNode::debugDepNode() const
{
    if (const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(FwDrawing::depMgr(nullptr))))
        mgr->print(nullptr, mgr->getGraphNodes().lookup(objectId()), 0);
    std::string text;
    printNodeSpecificData(text);
    tsutPrintf("%s", text.c_str());
}

bool TsFwDepNode::xrefUnloaded() const { return part().isUnloaded(); }
TsDbDatabase* TsFwDepNode::xrefDatabase() const { return nullptr; }
bool TsFwDepNode::notifying(int) const { return false; }

Fw::Status TsFwDepNode::make(TsFwFeatureComputeData*& data)
{
    data = nullptr;
    return Fw::eOk;
}

bool TsFwDepNode::directlyUnsuppressable() const { return true; }
void TsFwDepNode::postCompute() {}
bool TsFwDepNode::computeDelayed() const { return false; }
bool TsFwDepNode::removeAsSoftDependency() { return false; }

void TsFwDepNode::printNodeSpecificData(std::string& out) const
{
    TsMeDGrNode::printNodeSpecificData(out);
    if (computeFailed())
        out += "\nCompute failed";
    if (isExcluded()) {
        out += isSuppressed() ? "\nSuppressed" : "\nVersioned";
        if (computeExcluded())
            out += " as dependent";
        else if (combineExcluded())
            out += " as codependent";
    }
    if (nodeMarked())
        out += "\nMarked node";
    if (mFailedInfo)
        out += "\nCompute failed: Error - " + mFailedInfo->text().str() + "\n";
}

bool TsFwDepNode::cloneIntoCurrentDrawing()
{
    if (TsFwEditorReactor::dcInProgress() == 0)
        return false;
    const TsFwDepMgr* cloning = TsFwEditorReactor::dcDepMgr();
    // The clone's target is recognised by comparing its manager with that of the current document.
    return cloning != nullptr && cloning->objectId() == TsFwAppl::getDepMgr(nullptr).id();
}

Tsrn::ErrorStatus TsFwDepNode::subErase(bool erasing)
{
    // Unerasing does no graph work here.
    if (!erasing)
        return Tsrn::eOk;
    // Undoing a clone into the current drawing takes the clone's nodes out of
    // the graph they joined; other undos and aborts restore the graph by filing.
    const bool undoingClone = isUndoing() && cloneIntoCurrentDrawing();
    if (!undoingClone && (isUndoing() || isTransactionAborting()))
        return Tsrn::eOk;
    // The edges go first, then the manager drops the node while its object id still identifies it,
    // and the engine's own erase comes last.
    disconnectNode();
    if (!mDepMgr.isNull()) {
        const DbRef__TsFwDepNode self(objectId());
        withManager(mDepMgr, [&](TsFwDepMgr* mgr) { return mgr->removeDepNode(self, undoingClone ? 1 : 0); });
    }
    TsMeDGrNode::subErase(erasing);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDepNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeDGrNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Other filers receive the engine's fields alone, so the manager id and failure record do not
    // travel with them. dwgInFields has the same test, and the two must stay alike.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeSoftPointerId(mDepMgr);
    // This byte tells the reader whether a record follows; both sides must keep the order of id,
    // marker and record.
    filer->writeUInt8(mFailedInfo ? 1 : 0);
    if (mFailedInfo)
        mFailedInfo->dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDepNode::dwgInFields(TsDbDwgFiler* filer)
{
    // The version comes from the filer's database, or from the node's own when the filer has none.
    return dwgInFields(filer, FwDrawing::version(filer->database() ? filer->database() : database()));
}

Tsrn::ErrorStatus TsFwDepNode::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsMeDGrNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    const bool fromFile = kind == TsDb::kFileFiler;
    // Runs after the engine has read the flag word. Undo data was written in the present layout
    // and must not be shifted.
    if (fromFile && version < kFlagLayoutChange) {
        // Older drawings kept the node bits one place higher.
        const std::uint32_t old = flagWord();
        // Clears bits 0x0400 to 0x4000 and puts them back one place lower, leaving 0x8000 and
        // above alone. An old 0x1000 becomes 0x0800, suppressed; unshifted it would read as
        // kInArray.
        setFlagWord((old & ~0x7C00u) | ((old >> 1) & 0x3E00u));
    }
    filer->readObjectId(&mDepMgr);
    // Files from before the marker have no such byte, and reading one would throw off whatever
    // follows. Undo data has it regardless of the drawing's version.
    if (!fromFile || version >= kFailedRecordAdded) {
        std::uint8_t hasRecord = 0;
        filer->readUInt8(&hasRecord);
        if (hasRecord == 1) {
            if (!mFailedInfo)
                mFailedInfo = std::make_unique<TsFwComputeFailedInfo>();
            mFailedInfo->dwgInFields(filer);
        } else {
            // Needed for undo: going back to a state without a failure must remove a record the
            // node has gained since.
            mFailedInfo.reset();
        }
    }
    return filer->filerStatus();
}
