#pragma once
// Model state 16: decorator: sketches were modified since the last update.
#include "depmgr/TsFwDepMgrState.h"

#include <vector>

class TsFwDepMgrStateSketchModified : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateSketchModified(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateSketchModified() override;

    std::uint8_t type() const override { return FwModelState::SketchModified; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    Fw::Status nextState(TsFwDepMgrState* wrapped) override
    {
        mWrapped = wrapped;
        return Fw::eOk;
    }
    TsFwDepMgrState* nextState() const override { return mWrapped; }
    int isDecorator(ModelState& kind) const override
    {
        kind = FwModelState::SketchModified;
        return 1;
    }
    int isDecorator() const override { return 1; }
    ModelState modelState() const override { return FwModelState::SketchModified; }
    int isStable() const override { return mWrapped != nullptr ? mWrapped->isStable() : 0; }
    int isPersistentEditedState() const override { return mWrapped != nullptr ? mWrapped->isPersistentEditedState() : 0; }
    int hasPartInstanceInvalidDecorator() const override { return mWrapped != nullptr ? mWrapped->hasPartInstanceInvalidDecorator() : 0; }
    int hasAssemblyModelerNotInModelModeDecorator() const override { return mWrapped != nullptr ? mWrapped->hasAssemblyModelerNotInModelModeDecorator() : 0; }
    int hasToolBodyEditedDecorator() const override { return mWrapped != nullptr ? mWrapped->hasToolBodyEditedDecorator() : 0; }
    int hasXrefPartsOutOfDateDecorator() const override { return mWrapped != nullptr ? mWrapped->hasXrefPartsOutOfDateDecorator() : 0; }
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override
    {
        return mWrapped != nullptr ? mWrapped->addDepNode(node, flag) : Fw::eNotAllowedInState;
    }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override
    {
        return mWrapped != nullptr ? mWrapped->dirtyDepNode(node) : Fw::eNotAllowedInState;
    }
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override
    {
        return mWrapped != nullptr ? mWrapped->eraseDepNode(node) : Fw::eNotAllowedInState;
    }
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override
    {
        return mWrapped != nullptr ? mWrapped->cleanDepNode(node) : Fw::eNotAllowedInState;
    }

    // The sketches modified since the last update, in order.
    const std::vector<TsDbObjectId>& sketches() const { return mSketches; }
    bool hasSketch(const TsDbObjectId& sketch) const;
    // Appends when absent; true when the sketch is in the list afterwards.
    bool addSketch(const TsDbObjectId& sketch);
    bool removeSketch(const TsDbObjectId& sketch);
    void clearSketches() { mSketches.clear(); }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsFwDepMgrState* mWrapped = nullptr; // not owned: the manager owns the chain
    std::vector<TsDbObjectId> mSketches;
};
