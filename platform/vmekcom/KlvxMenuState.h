#pragma once
// Menu state of a drawing, as the product family's common services keep it:
// a persistent object (undone and redone with the drawing) that a module
// derives to enable and disable the product's menu items by what its model
// allows. The base holds nothing of its own and changes no menu.
#include <tsme/TsMeObject.h>

class KlvxMenuState : public TsMeObject {
    TSRX_DECLARE_MEMBERS(KlvxMenuState);

    KlvxMenuState();
    ~KlvxMenuState() override;
    KlvxMenuState(const KlvxMenuState& other);
    KlvxMenuState& operator=(const KlvxMenuState& other);

    // Greys out every item the current conditions forbid.
    virtual void disableItems();
    // Recomputes the conditions from the model (the user interface was
    // re-initialised); touches no menu.
    virtual void InitializeUI();
    // The object's document became the active one.
    virtual void DocumentActivated();
};
