#pragma once
// One element of a dependency manager's chain of model states. The chain is
// one plain state, optionally wrapped by decorator states; the manager owns
// every state of it. A state decides what graph requests mean while the model
// is in it, and which state may follow it: the current state asks the new
// state (isValid, by the current state's class) and then applies its rule.
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwDepNode.h"

#include "app/TsFwVersion.h"

#include <cstdint>
#include <functional>

class BODY;
class TsFwDepMgr;
class TsFwFeature;
class TsFwFeatureId;
class TsFwPart;
class TsFwPartInstance;
// Parts whose bodies an update changes, in the order they were found.
using TsFwPartTsMeDbRefSet = DbRefTsMeValArray<TsFwPart>;
class TsFwFeature;
using TsFwFeatureTsMeDbRefArray = DbRefTsMeValArray<TsFwFeature>;
class TsFwDepMgrStateStable;
class TsFwDepMgrStateEdited;
class TsFwDepMgrStateSketchEdited;
class TsFwDepMgrStateSurfCutEdited;
class TsFwDepMgrStateFeatureDeleted;
class TsFwDepMgrStateBehind;
class TsFwDepMgrStateUpdateOnly;
class TsFwDepMgrStateUnsuppressOnly;
class TsFwDepMgrStatePartInstInvalid;
class TsFwDepMgrStateAssmNotInModelMode;
class TsFwDepMgrStateShellEdited;
class TsFwDepMgrStateUpdateFailure;
class TsFwDepMgrStateUpdateAll;
class TsFwDepMgrStateToolBodyEdited;
class TsFwDepMgrStateDetermineComputeFailures;
class TsFwDepMgrStateDetermineUnsuppressFailures;
class TsFwDepMgrStateSketchModified;
class TsFwDepMgrStateXrefEdit;
class TsFwDepMgrStateXrefPartsOutOfDate;
class TsFwDepMgrStateTranslateParts;
class TsFwDepMgrStateBaseEdited;

namespace FwModelState {
// TsFwDepMgr::ModelState values (20 is not used).
enum Value : std::uint8_t {
    Stable = 0,
    Edited = 1,
    SketchEdited = 2,
    SurfCutEdited = 3,
    FeatureDeleted = 4,
    Behind = 5,
    UpdateOnly = 6,
    UnsuppressOnly = 7,
    PartInstInvalid = 8,
    AssmNotInModelMode = 9,
    ShellEdited = 10,
    UpdateFailure = 11,
    UpdateAll = 12,
    ToolBodyEdited = 13,
    DetermineComputeFailures = 14,
    DetermineUnsuppressFailures = 15,
    SketchModified = 16,
    XrefEdit = 17,
    XrefPartsOutOfDate = 18,
    TranslateParts = 19,
    BaseEdited = 21,
};
} // namespace FwModelState

class TsFwDepMgrState {
public:
    using ModelState = FwModelState::Value;

    explicit TsFwDepMgrState(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    virtual ~TsFwDepMgrState();
    TsFwDepMgrState(const TsFwDepMgrState&) = delete;
    TsFwDepMgrState& operator=(const TsFwDepMgrState&) = delete;

    const TsDbObjectId& depMgrId() const { return mDepMgr; }
    void setDepMgr(const TsDbObjectId& mgr) { mDepMgr = mgr; }

    virtual bool notifying() const;
    // Answers 0 when newState now belongs to the manager.
    virtual Fw::Status changeState(TsFwDepMgrState* newState);
    virtual ModelState modelState() const;
    virtual Fw::Status nextState(TsFwDepMgrState* wrapped);
    virtual TsFwDepMgrState* nextState() const;
    virtual int isStable() const;
    virtual int isPersistentEditedState() const;
    virtual int isDecorator(ModelState& kind) const;
    virtual int isDecorator() const;
    virtual int hasToolBodyEditedDecorator() const;
    virtual int hasPartInstanceInvalidDecorator() const;
    virtual int hasAssemblyModelerNotInModelModeDecorator() const;
    virtual int hasXrefPartsOutOfDateDecorator() const;

    // Asked of the NEW state: may it follow a current state of that class?
    virtual int isValid(const TsFwDepMgrStateTranslateParts*) const;
    virtual int isValid(const TsFwDepMgrStateXrefEdit*) const;
    virtual int isValid(const TsFwDepMgrStateXrefPartsOutOfDate*) const;
    virtual int isValid(const TsFwDepMgrStateSketchModified*) const;
    virtual int isValid(const TsFwDepMgrStateDetermineUnsuppressFailures*) const;
    virtual int isValid(const TsFwDepMgrStateDetermineComputeFailures*) const;
    virtual int isValid(const TsFwDepMgrStateAssmNotInModelMode*) const;
    virtual int isValid(const TsFwDepMgrStatePartInstInvalid*) const;
    virtual int isValid(const TsFwDepMgrStateToolBodyEdited*) const;
    virtual int isValid(const TsFwDepMgrStateUpdateAll*) const;
    virtual int isValid(const TsFwDepMgrStateUpdateFailure*) const;
    virtual int isValid(const TsFwDepMgrStateUnsuppressOnly*) const;
    virtual int isValid(const TsFwDepMgrStateUpdateOnly*) const;
    virtual int isValid(const TsFwDepMgrStateFeatureDeleted*) const;
    virtual int isValid(const TsFwDepMgrStateBehind*) const;
    virtual int isValid(const TsFwDepMgrStateShellEdited*) const;
    virtual int isValid(const TsFwDepMgrStateSurfCutEdited*) const;
    virtual int isValid(const TsFwDepMgrStateSketchEdited*) const;
    virtual int isValid(const TsFwDepMgrStateBaseEdited*) const;
    virtual int isValid(const TsFwDepMgrStateEdited*) const;
    virtual int isValid(const TsFwDepMgrStateStable*) const;

    virtual Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node);
    virtual Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag);
    virtual Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node);
    virtual Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node);
    virtual int removeToolBodyEditedDecorator() const;
    virtual Fw::Status removeToolBodyEdited();
    virtual Fw::Status setTargetActivePart(long index);
    virtual long nbrEditedToolBodies() const;
    // Tool bodies opened for editing in place (the tool-body-edited decorator).
    virtual void prioritizedParts(TsFwPartTsMeDbRefSet& parts) const;
    // The part an update computes up to: the active part of the current document.
    virtual DbRef__TsFwPart targetActivePart() const;
    virtual DbRef__TsFwPart lastStackedToolBody() const;
    virtual Fw::Status addParametricBoolean(const DbRef<TsFwFeature>& boolean, const TsFwFeatureId& featureId,
                                            const TsFwPartInstance& instance);
    // Cleans the boolean's node.
    virtual Fw::Status removeParametricBoolean(const DbRef<TsFwFeature>& boolean);
    virtual int allowInvisibleActivePart() const;
    // Whether the sketch may be edited in this state (non-zero when it may).
    virtual int allowableSketch(const TsDbObjectId& sketch) const;
    virtual Fw::Status removePartInstInvalid();
    virtual Fw::Status removeAssmNotInModelMode();
    virtual Fw::Status removeDetermineComputeFailures();
    virtual Fw::Status removeDetermineUnsuppressFailures();
    virtual Fw::Status removeXrefPartsOutOfDate();
    virtual int purgeAllowed() const;
    virtual int permanentUpdate() const;
    virtual Fw::Status setup();
    virtual Fw::Status cleanup();
    virtual long lastIndexToCompute() const;
    // The body a node of the part computes on: the part's own, or a trial's copy.
    virtual BODY* body(const DbRef__TsFwPart& part) const;
    virtual void setBody(const DbRef__TsFwPart& part, BODY* body);

    // The update protocol, in the order an update calls it.
    virtual Fw::Status determineAffectedNodes();
    virtual Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet& parts);
    virtual Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts);
    // The parts an edit in place has rolled back already, with the feature each
    // went back to (parallel arrays); none by default.
    virtual Fw::Status listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts, TsFwFeatureTsMeDbRefArray& features) const;
    // The first feature of the part among the nodes this update computes.
    virtual DbRef__TsFwDepNode earliestAffectedFeature(const DbRef__TsFwPart& part) const;
    virtual Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts);
    // Answers 0 when the update goes on after the node failed.
    virtual Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status);
    virtual std::uint8_t type() const = 0;
    // Whether the state writes itself into the manager's record for this filer.
    virtual bool isFiled(TsDb::FilerType kind) const;
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;

    // Double dispatch: asks newState->isValid(this) with this state's class.
    virtual int acceptedBy(const TsFwDepMgrState* newState) const = 0;

protected:
    // The transition rules; `self` is the state whose changeState runs.
    enum class Rule { WrapOrReplace, ReplaceOnly, Forward, DecoratorsOnly, RefuseAll };
    Fw::Status applyRule(Rule rule, TsFwDepMgrState* newState);
    // Links newState in: a decorator wraps the chain, a plain state replaces
    // the innermost plain state (which is destroyed).
    Fw::Status wrapOrReplace(TsFwDepMgrState* newState);
    // Unlinks this decorator from its manager's chain and destroys it.
    Fw::Status unlinkSelf();
    // Hook of the rules W and R, run before a replacement.
    virtual void beforeReplacing() {}
    // After the last changed node: Stable, or UpdateFailure when a node
    // failed, offered to the current state.
    Fw::Status settleAfterUpdate();
    // The short rule of the update states: drop the node from the changed
    // nodes; after the last one, settle as above.
    Fw::Status cleanShort(const DbRef__TsFwDepNode& node);
    // The manager's closure of the changed nodes in update order.
    Fw::Status affectedByChanged(TsMeDGrNodeTsMeDbRefArray& out) const;
    // Offers `state` (made for this manager) to the current state and, when it
    // is taken, passes the request on to it: 5078 (and the state destroyed)
    // when refused, 5077 when the request fails.
    Fw::Status offerAndPass(TsFwDepMgrState* state, const std::function<Fw::Status(TsFwDepMgrState*)>& request);
    static bool isFeatureOf(const TsDbObjectId& node, const DbRef__TsFwPart& part);
    // Rolls the part back to just before the feature (5014: cancelled), first
    // dropping its history when `discard` is set; the nodes computed on the way
    // are appended to `computed` when given.
    static Fw::Status rollbackPart(const DbRef__TsFwPart& part, const DbRef__TsFwDepNode& feature,
                                   bool discard = false, TsMeDGrNodeTsMeDbRefArray* computed = nullptr);
    // The roll-back of the affected parts that takes the parts an edit in place
    // rolled back into account: a part that must go back further loses its
    // history first. While no edit has rolled parts back, the nodes computed
    // by the roll-backs go to `computed`.
    Fw::Status rollbackPartsAfterEdits(const TsFwPartTsMeDbRefSet& parts, TsMeDGrNodeTsMeDbRefArray* computed);
    // Appends the feature's part and the feature (a set feature of a part).
    static void appendRolledBack(const TsDbObjectId& feature, TsFwPartTsMeDbRefSet& parts,
                                 TsFwFeatureTsMeDbRefArray& features);
    // Appends the node to the changed-node list when flag is set.
    Fw::Status queueWhenFlagged(const DbRef__TsFwDepNode& node, int flag);
    // The manager of the chain. States are driven through their manager,
    // which is open while it forwards to them.
    TsFwDepMgr* manager() const;

private:
    TsDbObjectId mDepMgr;
};
