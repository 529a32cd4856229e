#pragma once
// Application reactor: what the modeller tells the product's other modules
// about parts and features. Every notification does nothing by default;
// reactors override the ones they need. The last argument of each is the
// sender's context, passed through unchanged. The order of the notifications
// is the interface's slot order.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

#include <vector>

class TsDbDatabase;
class TsImService;

class TsImAppReactor : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsImAppReactor);

    // 0 ordinary; the graph uses 3 for nodes read back by a restore of kind
    // 3 or 8 and 4 for every other node it adds.
    using ImReactorContext = int;
    using Id = TsDbObjectId;

    TsImAppReactor();
    ~TsImAppReactor() override;

    // The service the reactor belongs to (null for none).
    virtual TsImService* service() const;

    virtual void onErasePart(const Id& part, ImReactorContext ctx);
    virtual void onFeatureAdded(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureRemoved(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureModified(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureSetVersioned(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureSetSuppressed(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureClearVersioned(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureClearSuppressed(const Id& part, const Id& feature, ImReactorContext ctx);
    // The feature was renamed; oldName is the name it had before.
    virtual void onFeatureNameChanged(const Id& part, const Id& feature, const char* oldName, ImReactorContext ctx);
    virtual void onComputeFailed(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onFeatureAboutToChange(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onComputeBegins(const Id& part, const Id& node, ImReactorContext ctx);
    virtual void onComputeStage(const Id& part, const Id& node, int kind, ImReactorContext ctx);
    virtual void onComputeEnded(const Id& part, const Id& node, int status, ImReactorContext ctx);
    virtual void onFeatureReordered(const Id& part, const Id& feature, ImReactorContext ctx);
    virtual void onLoftUiObjectChanged(const Id& part, const Id& object, ImReactorContext ctx);
    virtual void onLoftUiObjectRemoved(const Id& part, const Id& object, ImReactorContext ctx);
    virtual void onLoftUiObjectRenamed(const Id& part, const Id& object, ImReactorContext ctx);
    virtual void onNewPart(const Id& part, ImReactorContext ctx);
    virtual void onPartSelected(const Id& part, ImReactorContext ctx);
    virtual void onPartHistoryModified(const Id& part, ImReactorContext ctx);
    virtual void onUpdatePart(TsDbDatabase* db, const Id& part, ImReactorContext ctx);
    virtual void onActivatePart(const Id& part, ImReactorContext ctx);
    virtual void onSpaceChanged(ImReactorContext ctx);
    virtual void onReserved1(ImReactorContext ctx);
    virtual void onReserved2(ImReactorContext ctx);
    virtual void onSurfCutSurfaceReleased(const Id& feature, ImReactorContext ctx);
    virtual void onToolPartInstanceChanged(const Id& feature, ImReactorContext ctx);
    virtual void onToolBodyReleased(const Id& feature, ImReactorContext ctx);
    virtual void onReserved3(ImReactorContext ctx);
    virtual void onStackedToolBodyAdded(const std::vector<Id>& ids, ImReactorContext ctx);
    virtual void onStackedToolBodyRemoved(const std::vector<Id>& ids, ImReactorContext ctx);
    virtual void onStateChangeStableToEdited(ImReactorContext ctx);
    virtual void onStateChangeEditedToStable(ImReactorContext ctx);
    virtual void onPartTableAttached(const Id& part, const Id& table, ImReactorContext ctx);
    virtual void onParamMgrTableAttached(const Id& table, ImReactorContext ctx);
    virtual void onPartTableDetached(const Id& part, ImReactorContext ctx);
    virtual void onParamMgrTableDetached(const Id& table, ImReactorContext ctx);
    // Design tables: a version of the table's master section was read or made,
    // or is gone; the version now active (null for none); a conflict was
    // recorded; a recorded conflict was dropped.
    virtual void onTableVersionAdded(const Id& table, const Id& version, ImReactorContext ctx);
    virtual void onTableVersionErased(const Id& table, const Id& version, ImReactorContext ctx);
    virtual void onTableVersionActivated(const Id& table, const Id& version, ImReactorContext ctx);
    virtual void onTableConflictPosted(const Id& table, ImReactorContext ctx);
    virtual void onTableReset(const Id& table, ImReactorContext ctx);
};
