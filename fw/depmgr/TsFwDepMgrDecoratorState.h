#pragma once
// Common part of the decorator states: the state a decorator wraps (not
// owned: the manager owns the chain) and what it passes on to it.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrDecoratorState : public TsFwDepMgrState {
public:
    // Opaque (14, 15): answers as a state of its own. Queries (16, 18): the
    // stability and decorator queries and the graph requests are the wrapped
    // state's. Everything (8, 9, 13): its model state, whether it notifies and
    // the removal of other decorators too.
    enum class Wrapping { Opaque, Queries, Everything };

    TsFwDepMgrDecoratorState(const DbRef__TsFwDepMgr& mgr, Wrapping wrapping);
    ~TsFwDepMgrDecoratorState() override;

    Fw::Status nextState(TsFwDepMgrState* wrapped) override;
    TsFwDepMgrState* nextState() const override { return mWrapped; }
    // Purging is what the wrapped state allows.
    int purgeAllowed() const override { return mWrapped != nullptr ? mWrapped->purgeAllowed() : 0; }
    // So is editing a sketch.
    int allowableSketch(const TsDbObjectId& sketch) const override
    {
        return mWrapped != nullptr ? mWrapped->allowableSketch(sketch) : 0;
    }
    // The parts an edit rolled back are those of the wrapped state.
    Fw::Status listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts, TsFwFeatureTsMeDbRefArray& features) const override
    {
        return mWrapped != nullptr ? mWrapped->listOfRolledBackParts(parts, features) : Fw::eOk;
    }
    int isDecorator(ModelState& kind) const override;
    int isDecorator() const override { return 1; }
    // Decorators edit no tool body of their own and name no target part.
    DbRef__TsFwPart targetActivePart() const override { return {}; }

    ModelState modelState() const override;
    bool notifying() const override;
    int isStable() const override;
    int isPersistentEditedState() const override;
    int hasToolBodyEditedDecorator() const override;
    int hasPartInstanceInvalidDecorator() const override;
    int hasAssemblyModelerNotInModelModeDecorator() const override;
    int hasXrefPartsOutOfDateDecorator() const override;

    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override;
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;

    // A decorator asked to remove its own kind unlinks itself.
    Fw::Status removePartInstInvalid() override;
    Fw::Status removeAssmNotInModelMode() override;
    Fw::Status removeToolBodyEdited() override;
    Fw::Status removeDetermineComputeFailures() override;
    Fw::Status removeDetermineUnsuppressFailures() override;
    Fw::Status removeXrefPartsOutOfDate() override;

private:
    // The answer to a decorator query of `kind`: 1 for its own kind, else the
    // wrapped state's (0 when opaque).
    int hasDecorator(ModelState kind, int (TsFwDepMgrState::*query)() const) const;
    Fw::Status remove(ModelState kind, Fw::Status (TsFwDepMgrState::*request)());
    bool passes() const { return mWrapping != Wrapping::Opaque && mWrapped != nullptr; }

    TsFwDepMgrState* mWrapped = nullptr;
    Wrapping mWrapping;
};
