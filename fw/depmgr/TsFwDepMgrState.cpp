/*
 * Supplies the default answer to each request a manager state can get, mostly a refusal, and the
 * steps that concrete states share. In an update, determineAffectedNodes turns the changed nodes
 * into their ordered closure, the parts are found and rolled back from that order, and
 * cleanDepNode takes nodes out until the last one settles the manager. Transitions run through
 * applyRule and wrapOrReplace, which put decorators outermost and exchange the plain state beneath
 * them. The manager owns the chain, so a transition can destroy the very state whose method is
 * running.
 */
#include "TsFwDepMgrState.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateStable.h"
#include "TsFwDepMgrStateUpdateFailure.h"
#include "src/FwStateAcceptance.h"
#include "src/FwPartAccess.h"
#include "src/FwDrawing.h"

#include "app/TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

TsFwDepMgrState::TsFwDepMgrState(const DbRef__TsFwDepMgr& mgr) : mDepMgr(mgr.id()) {}
TsFwDepMgrState::~TsFwDepMgrState() = default;

TsFwDepMgr* TsFwDepMgrState::manager() const
{
    // The state holds only the manager's id and looks the object up on each call; callers test for
    // null before using it.
    return TsFwDepMgr::cast(const_cast<TsDbObject*>(tsmePeekObject(mDepMgr)));
}

bool TsFwDepMgrState::notifying() const { return false; }
// A refused state is not taken over, so whoever offered it still has to delete it.
Fw::Status TsFwDepMgrState::changeState(TsFwDepMgrState*) { return Fw::eStateTransitionRefused; }
// ModelState shares its numbers with type(), which dwgOutFields writes to the drawing; renumbering
// either would change what stored drawings mean.
TsFwDepMgrState::ModelState TsFwDepMgrState::modelState() const { return static_cast<ModelState>(type()); }
Fw::Status TsFwDepMgrState::nextState(TsFwDepMgrState*) { return Fw::eNotAllowedInState; }
TsFwDepMgrState* TsFwDepMgrState::nextState() const { return nullptr; }
int TsFwDepMgrState::isStable() const { return 0; }
int TsFwDepMgrState::isPersistentEditedState() const { return 0; }
int TsFwDepMgrState::isDecorator(ModelState&) const { return 0; }
int TsFwDepMgrState::isDecorator() const { return 0; }
int TsFwDepMgrState::hasToolBodyEditedDecorator() const { return 0; }
int TsFwDepMgrState::hasPartInstanceInvalidDecorator() const { return 0; }
int TsFwDepMgrState::hasAssemblyModelerNotInModelModeDecorator() const { return 0; }
int TsFwDepMgrState::hasXrefPartsOutOfDateDecorator() const { return 0; }

// Defines one isValid overload for each state class. The class of the pointer picks the overload
// and with it the value of the entering state, which is checked against the type of this one. The
// pointer itself is not used, so null would do as well.
#define FW_IS_VALID_(CLASS, VALUE)                                                                \
    int TsFwDepMgrState::isValid(const CLASS*) const { return FwStateAcceptance::accepts(FwModelState::VALUE, type()); }
FW_IS_VALID_(TsFwDepMgrStateTranslateParts, TranslateParts)
FW_IS_VALID_(TsFwDepMgrStateXrefEdit, XrefEdit)
FW_IS_VALID_(TsFwDepMgrStateXrefPartsOutOfDate, XrefPartsOutOfDate)
FW_IS_VALID_(TsFwDepMgrStateSketchModified, SketchModified)
FW_IS_VALID_(TsFwDepMgrStateDetermineUnsuppressFailures, DetermineUnsuppressFailures)
FW_IS_VALID_(TsFwDepMgrStateDetermineComputeFailures, DetermineComputeFailures)
FW_IS_VALID_(TsFwDepMgrStateAssmNotInModelMode, AssmNotInModelMode)
FW_IS_VALID_(TsFwDepMgrStatePartInstInvalid, PartInstInvalid)
FW_IS_VALID_(TsFwDepMgrStateToolBodyEdited, ToolBodyEdited)
FW_IS_VALID_(TsFwDepMgrStateUpdateAll, UpdateAll)
FW_IS_VALID_(TsFwDepMgrStateUpdateFailure, UpdateFailure)
FW_IS_VALID_(TsFwDepMgrStateUnsuppressOnly, UnsuppressOnly)
FW_IS_VALID_(TsFwDepMgrStateUpdateOnly, UpdateOnly)
FW_IS_VALID_(TsFwDepMgrStateFeatureDeleted, FeatureDeleted)
FW_IS_VALID_(TsFwDepMgrStateBehind, Behind)
FW_IS_VALID_(TsFwDepMgrStateShellEdited, ShellEdited)
FW_IS_VALID_(TsFwDepMgrStateSurfCutEdited, SurfCutEdited)
FW_IS_VALID_(TsFwDepMgrStateSketchEdited, SketchEdited)
FW_IS_VALID_(TsFwDepMgrStateBaseEdited, BaseEdited)
FW_IS_VALID_(TsFwDepMgrStateEdited, Edited)
FW_IS_VALID_(TsFwDepMgrStateStable, Stable)
#undef FW_IS_VALID_

Fw::Status TsFwDepMgrState::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // A node that was not in the list changes nothing, so cleaning it twice cannot settle the
    // manager twice.
    if (!mgr->removeChangedNode(node.id()))
        return Fw::eOk;
    if (mgr->nbrChangedNodes() == 0)
        return settleAfterUpdate();
    // While tool bodies are edited the update may stop early; that decision
    // belongs to the tool-body state.
    return Fw::eOk;
}

Fw::Status TsFwDepMgrState::cleanShort(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    if (!mgr->removeChangedNode(node.id()))
        return Fw::eOk;
    // The node has already left the list at this point. While tool bodies are edited the remaining
    // nodes give eNotAllowedInState, where cleanDepNode would answer eOk.
    if (mgr->nbrChangedNodes() != 0)
        return mgr->hasToolBodyEditedDecorator() ? Fw::eNotAllowedInState : Fw::eOk;
    return settleAfterUpdate();
}

// Ends an update by moving the manager to UpdateFailure if it recorded a failure, otherwise to
// Stable.
Fw::Status TsFwDepMgrState::settleAfterUpdate()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    const DbRef__TsFwDepMgr ref(mgr->objectId());
    TsFwDepMgrState* next = mgr->updateFailure() ? static_cast<TsFwDepMgrState*>(new TsFwDepMgrStateUpdateFailure(ref))
                                                 : new TsFwDepMgrStateStable(ref);
    // The current state is asked, not this one, because this one may lie beneath decorators that
    // have a say in the change. On success this state may be gone, so only locals are used below.
    const Fw::Status st = mgr->currentState()->changeState(next);
    if (st != Fw::eOk)
        delete next;
    return st;
}

// Collects all nodes reachable from the changed ones, edge nodes included, in the order they are
// to be updated. The manager's own list is left alone, so a caller can still split the result.
Fw::Status TsFwDepMgrState::affectedByChanged(TsMeDGrNodeTsMeDbRefArray& out) const
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsMeDGrNodeTsMeDbRefArray seeds;
    for (int i = 0; i < mgr->nbrChangedNodes(); ++i)
        seeds.append(mgr->changedNodes()[i].id());
    // The tie-breaker is a static of the manager that setup() resets; it decides between nodes
    // that are ready together.
    if (mgr->findAffectedNodes(seeds, &out, TsFwDepMgr::updateModelTieBreakerFcn, &TsMeDGraph::bIncludeEdgeNodes) !=
        TsMe::eOk)
        return Fw::eGenericError;
    return Fw::eOk;
}

Fw::Status TsFwDepMgrState::determineAffectedNodes()
{
    TsMeDGrNodeTsMeDbRefArray affected;
    if (affectedByChanged(affected) != Fw::eOk)
        return Fw::eGenericError;
    // The manager needs no test here, since affectedByChanged fails without one. From now on the
    // changed nodes are in update order, which earliestAffectedFeature depends on.
    manager()->setChangedNodes(affected);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrState::determineAffectedParts(TsFwPartTsMeDbRefSet& parts)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsFwDepMgrState* current = mgr->currentState();
    // The limit comes from the outermost state, which may stop the update before the end of the
    // list. Without a current state it is -1 and the loop does not run.
    const long last = current != nullptr ? current->lastIndexToCompute() : -1;
    for (long i = 0; i <= last && i < mgr->nbrChangedNodes(); ++i) {
        tsmePrefetchAhead(mgr->changedNodes(), static_cast<int>(i));
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(mgr->changedNodes()[static_cast<int>(i)].id()));
        if (node == nullptr)
            continue;
        const DbRef__TsFwPart part = node->part();
        // Parts of other databases are left out, and a part with several changed nodes is added
        // once.
        if (!part.isNull() && part.id().database() == mgr->database() && !parts.contains(part.id()))
            parts.append(part);
    }
    return Fw::eOk;
}

bool TsFwDepMgrState::isFeatureOf(const TsDbObjectId& node, const DbRef__TsFwPart& part)
{
    const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekObject(node));
    // The class is looked up by name at run time; while it is not registered, no node counts as a
    // feature.
    const TsRxClass* feature = tsrxClassByName("TsFwFeature");
    return n != nullptr && feature != nullptr && n->isA()->isDerivedFrom(feature) && n->part().id() == part.id();
}

DbRef__TsFwDepNode TsFwDepMgrState::earliestAffectedFeature(const DbRef__TsFwPart& part) const
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return {};
    // Uses the same limit as determineAffectedParts, so a feature beyond the last node to compute
    // is never the roll-back point.
    const long last = mgr->currentState() != nullptr ? mgr->currentState()->lastIndexToCompute() : -1;
    for (long i = 0; i <= last && i < mgr->nbrChangedNodes(); ++i) {
        const TsDbObjectId id = mgr->changedNodes()[static_cast<int>(i)].id();
        if (isFeatureOf(id, part))
            return DbRef__TsFwDepNode(id);
    }
    return {};
}

Fw::Status TsFwDepMgrState::rollbackPart(const DbRef__TsFwPart& part, const DbRef__TsFwDepNode& feature, bool discard,
                                         TsMeDGrNodeTsMeDbRefArray* computed)
{
    TsMeWriteAccess access(part.id());
    TsFwPart* p = TsFwPart::cast(access.object());
    if (p == nullptr)
        return Fw::eGenericError;
    // The history has to go before the rollback, so that the part is rebuilt and does not use the
    // stored states.
    if (discard)
        p->discardHistory();
    // rollback needs an array to fill; a caller that passes null gets the result dropped.
    TsMeDGrNodeTsMeDbRefArray scratch;
    return p->rollback(DbRef__TsFwFeature(feature.id()), computed != nullptr ? *computed : scratch, 0);
}

Fw::Status TsFwDepMgrState::listOfRolledBackParts(TsFwPartTsMeDbRefSet&, TsFwFeatureTsMeDbRefArray&) const
{
    return Fw::eOk;
}

void TsFwDepMgrState::appendRolledBack(const TsDbObjectId& feature, TsFwPartTsMeDbRefSet& parts,
                                       TsFwFeatureTsMeDbRefArray& features)
{
    const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(feature));
    if (node == nullptr || node->part().isNull())
        return;
    // Both lists grow together: rollbackPartsAfterEdits finds a part at k and takes the feature at
    // the same k.
    parts.append(node->part());
    features.append(feature);
}

Fw::Status TsFwDepMgrState::rollbackPartsAfterEdits(const TsFwPartTsMeDbRefSet& parts, TsMeDGrNodeTsMeDbRefArray* computed)
{
    TsFwDepMgr* mgr = manager();
    TsFwPartTsMeDbRefSet rolled;
    TsFwFeatureTsMeDbRefArray to;
    if (mgr != nullptr && mgr->currentState() != nullptr) {
        // Asked of the current state, because the edit that rolled parts back may belong to a
        // state other than this one. A failure stops the work before any part is touched.
        const Fw::Status st = mgr->currentState()->listOfRolledBackParts(rolled, to);
        if (st != Fw::eOk)
            return st;
    }
    for (int i = 0; i < parts.length(); ++i) {
        // The call is virtual, so states that keep their own node list have those nodes considered
        // first. A part without an affected feature is not rolled back.
        const DbRef__TsFwDepNode feature = earliestAffectedFeature(parts[i]);
        if (feature.isNull())
            continue;
        // A part that an edit rolled back to a later feature drops its history
        // and is rebuilt up to this one.
        bool further = false;
        const int k = rolled.find(parts[i].id());
        if (k >= 0)
            FwPartAccess::read(parts[i].id(), [&](const TsFwPart& p) {
                // If an edit left the part at feature 5 and the earliest affected one is 3, then 3
                // < 5 and the history is discarded; with 7 it is kept.
                further = p.featureIndex(feature.id()) < p.featureIndex(to[k].id());
            });
        // Only a cancellation ends the loop; after another failure the remaining parts still get
        // their turn. The computed nodes are handed out only when no edit had rolled parts back.
        if (rollbackPart(parts[i], feature, further, rolled.isEmpty() ? computed : nullptr) == Fw::eCancelled)
            return Fw::eCancelled;
    }
    return Fw::eOk;
}

// Each part goes back to just before its earliest affected feature.
Fw::Status TsFwDepMgrState::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    return rollbackPartsAfterEdits(parts, nullptr);
}
Fw::Status TsFwDepMgrState::preliminaryTasks(const TsFwPartTsMeDbRefSet&) { return Fw::eOk; }

Fw::Status TsFwDepMgrState::computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status)
{
    TsDbObject* obj = nullptr;
    // A node that cannot be opened still gives eOk: the failure is noted on the node where
    // possible, and the caller is not stopped by it.
    if (tsdbOpenObject(obj, node.id(), TsDb::kForWrite) != Tsrn::eOk)
        return Fw::eOk;
    if (TsFwDepNode* n = TsFwDepNode::cast(obj)) {
        n->setComputeFailed();
        n->addComputeFailedInfo(status);
    }
    obj->close();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrState::addDepNode(const DbRef__TsFwDepNode&, int) { return Fw::eNotAllowedInState; }

Fw::Status TsFwDepMgrState::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    mgr->addChangedNode(node);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrState::eraseDepNode(const DbRef__TsFwDepNode&) { return Fw::eNotAllowedInState; }
int TsFwDepMgrState::removeToolBodyEditedDecorator() const { return 0; }
Fw::Status TsFwDepMgrState::removeToolBodyEdited() { return Fw::eNotAllowedInState; }
Fw::Status TsFwDepMgrState::setTargetActivePart(long) { return Fw::eNotAllowedInState; }
long TsFwDepMgrState::nbrEditedToolBodies() const { return 0; }
void TsFwDepMgrState::prioritizedParts(TsFwPartTsMeDbRefSet&) const {}
DbRef__TsFwPart TsFwDepMgrState::targetActivePart() const
{
    const TsFwAppl* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(FwDrawing::current()).id()));
    return appl != nullptr ? appl->activePart() : DbRef__TsFwPart();
}
DbRef__TsFwPart TsFwDepMgrState::lastStackedToolBody() const { return {}; }
Fw::Status TsFwDepMgrState::addParametricBoolean(const DbRef<TsFwFeature>&, const TsFwFeatureId&,
                                                 const TsFwPartInstance&)
{
    return Fw::eNotAllowedInState;
}
Fw::Status TsFwDepMgrState::removeParametricBoolean(const DbRef<TsFwFeature>& boolean)
{
    // Removing the boolean counts as cleaning its node, so if it was the last changed node the
    // manager settles here.
    return cleanDepNode(DbRef__TsFwDepNode(boolean.id()));
}
int TsFwDepMgrState::allowInvisibleActivePart() const { return 0; }
int TsFwDepMgrState::allowableSketch(const TsDbObjectId&) const { return 0; }
Fw::Status TsFwDepMgrState::removePartInstInvalid() { return Fw::eNotAllowedInState; }
Fw::Status TsFwDepMgrState::removeAssmNotInModelMode() { return Fw::eNotAllowedInState; }
Fw::Status TsFwDepMgrState::removeDetermineComputeFailures() { return Fw::eNotAllowedInState; }
Fw::Status TsFwDepMgrState::removeDetermineUnsuppressFailures() { return Fw::eNotAllowedInState; }
Fw::Status TsFwDepMgrState::removeXrefPartsOutOfDate() { return Fw::eNotAllowedInState; }
int TsFwDepMgrState::purgeAllowed() const { return 0; }
int TsFwDepMgrState::permanentUpdate() const { return 1; }
Fw::Status TsFwDepMgrState::setup()
{
    // Both values are statics shared by all managers. Resetting them keeps the choices of an
    // earlier update from steering this one.
    TsFwDepMgr::updateModelTieBreakerFcn = &TsMeDGraph::rFIFOSelectNode;
    TsFwDepMgr::prsStaticPrioritizedParts = nullptr;
    return Fw::eOk;
}
Fw::Status TsFwDepMgrState::cleanup() { return Fw::eOk; }

long TsFwDepMgrState::lastIndexToCompute() const
{
    TsFwDepMgr* mgr = manager();
    // Gives -1 for an empty list as well as for a missing manager, so loops up to and including
    // this index do not run; four changed nodes give 3.
    return mgr != nullptr ? mgr->nbrChangedNodes() - 1 : -1;
}

BODY* TsFwDepMgrState::body(const DbRef__TsFwPart& part) const
{
    // Stays null when the part cannot be read, so callers cannot tell that case from a part
    // without a body.
    BODY* b = nullptr;
    FwPartAccess::read(part.id(), [&](const TsFwPart& p) { b = p.physicalBody(); });
    return b;
}

void TsFwDepMgrState::setBody(const DbRef__TsFwPart& part, BODY* body)
{
    TsMeWriteAccess access(part.id());
    if (auto* p = TsFwPart::cast(access.object()))
        p->setPhysicalBody(body);
}

bool TsFwDepMgrState::isFiled(TsDb::FilerType kind) const
{
    // Other filers, such as those used for copying, get eNotApplicable from both field methods,
    // and derived classes stop at that status before writing their own data.
    return kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler;
}

Tsrn::ErrorStatus TsFwDepMgrState::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!isFiled(filer->filerType()))
        return Tsrn::eNotApplicable;
    // dwgInFields starts at the manager id, so this byte must already have been consumed when it
    // is called.
    filer->writeUInt8(type());
    filer->writeSoftPointerId(mDepMgr);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDepMgrState::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion&)
{
    if (!isFiled(filer->filerType()))
        return Tsrn::eNotApplicable;
    filer->readObjectId(&mDepMgr);
    return filer->filerStatus();
}

// Puts the new state into the chain without asking whether it is acceptable; applyRule has checked
// that. On eOk the chain owns the new state, and the plain state it replaces has been deleted.
Fw::Status TsFwDepMgrState::wrapOrReplace(TsFwDepMgrState* newState)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsFwDepMgrState* current = mgr->currentState();
    if (newState->isDecorator()) {
        // The decorator is linked to the present chain before it becomes current, so the manager
        // never has a current state cut off from the rest.
        newState->nextState(current);
        mgr->setCurrentState(newState);
        return Fw::eOk;
    }
    if (current != nullptr && current->isDecorator()) {
        // In a chain D1, D2, S the loop stops at D2; the new state N takes the place of S, giving
        // D1, D2, N, and the decorators stay as they are.
        TsFwDepMgrState* innermost = current;
        while (innermost->nextState() != nullptr && innermost->nextState()->isDecorator())
            innermost = innermost->nextState();
        TsFwDepMgrState* old = innermost->nextState();
        innermost->nextState(newState);
        delete old;
        return Fw::eOk;
    }
    // The manager gets the new state before the old one is deleted, so it never points to a
    // destroyed one.
    mgr->setCurrentState(newState);
    delete current;
    return Fw::eOk;
}

// Each failure leaves newState with the caller, while eOk means the chain has taken it.
Fw::Status TsFwDepMgrState::applyRule(Rule rule, TsFwDepMgrState* newState)
{
    if (newState == nullptr)
        return Fw::eGenericError;
    if (rule == Rule::RefuseAll || !acceptedBy(newState))
        return Fw::eStateTransitionRefused;
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    switch (rule) {
    case Rule::Forward: {
        // The request moves one state inwards, where the wrapped state applies its own rule; this
        // state's acceptance has already been tested above.
        TsFwDepMgrState* inner = nextState();
        return inner != nullptr ? inner->changeState(newState) : Fw::eGenericError;
    }
    case Rule::DecoratorsOnly:
        if (!newState->isDecorator())
            return Fw::eStateTransitionRefused;
        // Wrapping destroys no state, so beforeReplacing and the notification are left out here
        // and in the default case.
        return wrapOrReplace(newState);
    case Rule::ReplaceOnly:
        if (newState->isDecorator())
            return Fw::eNotAllowedInState;
        break;
    default:
        if (newState->isDecorator())
            return wrapOrReplace(newState);
        break;
    }
    // A replacement may destroy this state: nothing of it is used afterwards
    // but what afterChange was handed.
    beforeReplacing();
    const std::uint8_t leaving = type();
    Fw::Status st = wrapOrReplace(newState);
    // mgr was fetched before the exchange and is not part of the chain, so it remains usable when
    // this state is gone.
    if (st == Fw::eOk)
        mgr->notifyAfterChange(leaving, newState);
    return st;
}

Fw::Status TsFwDepMgrState::unlinkSelf()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    if (mgr->currentState() == this) {
        mgr->setCurrentState(nextState());
    } else {
        // Links point inwards only, so the state that wraps this one is found by walking from the
        // outermost. If none does, the chain and this object stay as they are.
        TsFwDepMgrState* s = mgr->currentState();
        while (s != nullptr && s->nextState() != this)
            s = s->nextState();
        if (s == nullptr)
            return Fw::eGenericError;
        s->nextState(nextState());
    }
    // The wrapped state has been linked to the outer one or to the manager and lives on. Callers
    // must return without touching any member.
    delete this;
    return Fw::eOk;
}

// Takes over the state it is given: on refusal or without a manager it is deleted, otherwise the
// chain owns it. Callers must not delete it themselves.
Fw::Status TsFwDepMgrState::offerAndPass(TsFwDepMgrState* state,
                                         const std::function<Fw::Status(TsFwDepMgrState*)>& request)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr || mgr->currentState() == nullptr) {
        delete state;
        return Fw::eGenericError;
    }
    if (mgr->currentState()->changeState(state) != Fw::eOk) {
        delete state;
        return Fw::eStateTransitionRefused;
    }
    // The change may have destroyed this object, so only the arguments are used here. If the
    // request fails, the new state stays in place, and whatever the cause the answer is
    // eNotAllowedInState.
    return request(state) != Fw::eOk ? Fw::eNotAllowedInState : Fw::eOk;
}

Fw::Status TsFwDepMgrState::queueWhenFlagged(const DbRef__TsFwDepNode& node, int flag)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // With a flag of 0 the node is accepted but not queued, and the answer is eOk all the same.
    if (flag != 0)
        mgr->addChangedNode(node);
    return Fw::eOk;
}
