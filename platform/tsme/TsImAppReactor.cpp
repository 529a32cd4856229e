/*
 * Supplies the do-nothing bodies behind the reactor interface, so a derived reactor overrides just
 * the notifications it needs and inherits an empty answer for the rest. No body here reads an
 * argument, keeps state or calls another, so an override has no base work to chain to.
 */
#include "TsImAppReactor.h"

#include <tsdb/TsRxClass.h>

// The second argument names the parent class and must stay in step with the base given in the
// header.
TSRX_CONS_DEFINE_MEMBERS(TsImAppReactor, TsRxObject);

TsImAppReactor::TsImAppReactor() = default;
TsImAppReactor::~TsImAppReactor() = default;

// The default is null, so a caller has to test the result before using it.
TsImService* TsImAppReactor::service() const { return nullptr; }

// An override has to repeat the signature exactly, const references included. A differing one
// without the override keyword would compile as a new function, and this empty body would still be
// called.
void TsImAppReactor::onErasePart(const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureAdded(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureRemoved(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureModified(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureSetVersioned(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureSetSuppressed(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureClearVersioned(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureClearSuppressed(const Id&, const Id&, ImReactorContext) {}
// The old name is a bare pointer, so an override that needs the text after it returns should copy
// it.
void TsImAppReactor::onFeatureNameChanged(const Id&, const Id&, const char*, ImReactorContext) {}
void TsImAppReactor::onComputeFailed(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onFeatureAboutToChange(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onComputeBegins(const Id&, const Id&, ImReactorContext) {}
// The int before the context is a kind here and a status in onComputeEnded. The context is an int
// as well, so swapping the two compiles without complaint.
void TsImAppReactor::onComputeStage(const Id&, const Id&, int, ImReactorContext) {}
void TsImAppReactor::onComputeEnded(const Id&, const Id&, int, ImReactorContext) {}
void TsImAppReactor::onFeatureReordered(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onLoftUiObjectChanged(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onLoftUiObjectRemoved(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onLoftUiObjectRenamed(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onNewPart(const Id&, ImReactorContext) {}
void TsImAppReactor::onPartSelected(const Id&, ImReactorContext) {}
void TsImAppReactor::onPartHistoryModified(const Id&, ImReactorContext) {}
void TsImAppReactor::onUpdatePart(TsDbDatabase*, const Id&, ImReactorContext) {}
void TsImAppReactor::onActivatePart(const Id&, ImReactorContext) {}
void TsImAppReactor::onSpaceChanged(ImReactorContext) {}
// The reserved notifications hold places in the slot order; taking one out would shift the
// virtuals declared after it.
void TsImAppReactor::onReserved1(ImReactorContext) {}
void TsImAppReactor::onReserved2(ImReactorContext) {}
void TsImAppReactor::onSurfCutSurfaceReleased(const Id&, ImReactorContext) {}
void TsImAppReactor::onToolPartInstanceChanged(const Id&, ImReactorContext) {}
void TsImAppReactor::onToolBodyReleased(const Id&, ImReactorContext) {}
void TsImAppReactor::onReserved3(ImReactorContext) {}
void TsImAppReactor::onStackedToolBodyAdded(const std::vector<Id>&, ImReactorContext) {}
void TsImAppReactor::onStackedToolBodyRemoved(const std::vector<Id>&, ImReactorContext) {}
void TsImAppReactor::onStateChangeStableToEdited(ImReactorContext) {}
void TsImAppReactor::onStateChangeEditedToStable(ImReactorContext) {}
// Attaching names the part and the table, but onPartTableDetached names the part alone. An
// override that needs the table at that point must have remembered it from here.
void TsImAppReactor::onPartTableAttached(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onParamMgrTableAttached(const Id&, ImReactorContext) {}
void TsImAppReactor::onPartTableDetached(const Id&, ImReactorContext) {}
void TsImAppReactor::onParamMgrTableDetached(const Id&, ImReactorContext) {}
void TsImAppReactor::onTableVersionAdded(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onTableVersionErased(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onTableVersionActivated(const Id&, const Id&, ImReactorContext) {}
void TsImAppReactor::onTableConflictPosted(const Id&, ImReactorContext) {}
void TsImAppReactor::onTableReset(const Id&, ImReactorContext) {}
