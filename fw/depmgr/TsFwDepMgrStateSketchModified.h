#pragma once
// Model state 16: decorator: sketches were modified since the last update.
#include "depmgr/TsFwDepMgrDecoratorState.h"

#include <vector>

class TsFwDepMgrStateSketchModified : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateSketchModified(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateSketchModified() override;

    std::uint8_t type() const override { return FwModelState::SketchModified; }
    int purgeAllowed() const override { return 0; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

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
    std::vector<TsDbObjectId> mSketches;
};
