#pragma once
// Application reactor of a document's menu state: turns the modeller's
// notifications (part activated, feature added, part updated, edit state
// entered and left) and the model/paper space switch into the conditions of
// the document's KlvxFwMenuState. A document without a menu state is left
// alone.
#include <tsme/TsImAppReactor.h>

class KlvxFwMenuState;
class TsMeDoc;

class TsFwDocImReactor : public TsImAppReactor {
public:
    TsImService* service() const override;

    void onActivatePart(const Id& part, ImReactorContext ctx) override;
    void onFeatureAdded(const Id& part, const Id& feature, ImReactorContext ctx) override;
    void onUpdatePart(TsDbDatabase* db, const Id& part, ImReactorContext ctx) override;
    void onStateChangeStableToEdited(ImReactorContext ctx) override;
    void onStateChangeEditedToStable(ImReactorContext ctx) override;
    // The model/paper space switch of the common programming interface.
    void onSpaceSwitched();
};
